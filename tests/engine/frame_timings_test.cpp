// World::step times its phases; a slow hook is reported once.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/core/registry.h"
#include "engine/core/world.h"

using namespace engine;

namespace {

// Sleeps in its frame tick, so that the phase of frame ticks is at least that long.
class Sleeper : public Component {
 public:
  int sleepMs = 0;
  void update() override { std::this_thread::sleep_for(std::chrono::milliseconds(sleepMs)); }
};
SUNNY_REGISTER(Sleeper) {
  describe<Sleeper>("Sleeper");
}

TEST(FrameTimings, PhasesAddUpToTheFrameAndShowInTheDump) {
  World world;
  Sleeper& sleeper = world.createObject("Room").addComponent<Sleeper>();
  sleeper.sleepMs = 15;
  world.setSlowHookMs(10.0);
  world.stepFrames(3);

  const FrameTimings& t = world.frameTimings();
  const double phases[] = {t.input,  t.fixedTicks, t.updates, t.sequences,
                           t.tweens, t.draw,       t.loads};
  double sum = 0.0;
  for (double p : phases) {
    EXPECT_GE(p, 0.0);
    sum += p;
  }
  EXPECT_NEAR(sum, t.frame, 1e-6 * t.frame) << "the phases follow one another without a gap";
  EXPECT_GE(t.updates, 15.0) << "the sleeping frame tick is counted where it runs";
  EXPECT_GE(world.averageTimings().updates, 15.0);

  const Json dumped = world.dump()["timings"];
  for (const char* key :
       {"input", "fixedTicks", "updates", "sequences", "tweens", "draw", "loads", "frame"})
    EXPECT_TRUE(dumped.contains(key) && dumped[key].is_number()) << key;
  EXPECT_DOUBLE_EQ(dumped["frame"].get<double>(), t.frame);

  // Slow on every frame, reported once, with its type, hook and object.
  EXPECT_EQ(world.log().count("slow hook: Sleeper.update on 'Room' took "), 1u);
  EXPECT_TRUE(world.log().lastError().empty()) << "a slow hook is a note, not an error";
}

TEST(FrameTimings, FastHooksAreNotReported) {
  World world;
  world.createObject("Room").addComponent<Sleeper>();
  world.stepFrames(3);
  EXPECT_EQ(world.log().count("slow hook"), 0u);
}

}  // namespace
