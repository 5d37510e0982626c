/*
 * Runs tweens in steps of 0.1 s and compares an object's position, scale or rotation with values
 * worked out by hand. Each test starts tweens through the world's tween system, advances time and
 * reads the transform back. Covered are easing curves, loops, completion calls, pausing, speeds,
 * delays, punches and named paths, and the clean-up when an object goes. Where no ease is named,
 * the expected numbers assume steady, linear progress.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/registry.h"
#include "engine/core/tween_path.h"
#include "engine/core/world.h"

using namespace engine;

namespace {

class Done : public Component {
 public:
  int count = 0;
  void Finished() { ++count; }
};
// onComplete is given the text "Finished" and can reach the method only through this registration.
SUNNY_REGISTER(Done) {
  describe<Done>("Done").op("Finished", &Done::Finished);
}

class Tweening : public ::testing::Test {
 protected:
  World world;
  SceneObject& o = world.createObject("O");
  // Steps of 0.1 s keep the arithmetic readable.
  void advance(float seconds) {
    // Rounds to the nearest step: a quotient such as 0.3 / 0.1 may come out just under 3 in
    // floating point, and cutting it off would lose a step. Fractions in the tests must therefore
    // be multiples of 0.1.
    for (int i = 0; i < static_cast<int>(std::lround(seconds / 0.1f)); ++i) world.step(0.1f);
  }
};

struct EaseCase {
  const char* ease;
  float at;  // fraction of the duration
};

TEST_F(Tweening, EasesByNameMatchTheirCurves) {
  const EaseCase cases[] = {{"linear", 0.5f},
                            {"easeOutBack", 0.5f},
                            {"easeOutBounce", 0.3f},
                            {"easeOutSine", 0.5f},
                            {"easeOutElastic", 0.2f}};
  for (const auto& c : cases) {
    // Each case starts from the origin again, so x is simply 10 times the eased fraction.
    o.transform.localPosition = {};
    world.tweens().moveTo(o, {10, 0, 0}, 1.0f).ease(c.ease);
    advance(c.at);
    EXPECT_NEAR(o.position().x, 10.0f * easeByName(c.ease)(c.at), 1e-3) << c.ease;
    // Runs past the end, which both checks that the object rests on the target and finishes the
    // tween before the next case starts its own.
    advance(1.0f);
    EXPECT_NEAR(o.position().x, 10.0f, 1e-4) << c.ease << " ends on the target";
  }
  EXPECT_NEAR(easeByName("easeOutSine")(0.5f), std::sin(3.14159265f / 4), 1e-4);
  EXPECT_GT(easeByName("easeOutBack")(0.5f), 0.5f) << "overshoots early";
  // An unknown name gives a null function, so a name from outside has to be checked before the
  // result is called.
  EXPECT_EQ(easeByName("easeOutWobble"), nullptr);
}

TEST_F(Tweening, LoopTypesAndCompletionByName) {
  auto& done = o.addComponent<Done>();
  // Two loops of a ping-pong are one way out and one way back: x is 5 at 0.5 s, 5 again at 1.5 s
  // and 0 at 2 s, when the completion call comes, once for the whole tween.
  world.tweens()
      .moveLocalTo(o, {10, 0, 0}, 1.0f)
      .loop(LoopType::PingPong, 2)
      .onComplete(done, "Finished");
  advance(0.5f);
  EXPECT_NEAR(o.transform.localPosition.x, 5, 1e-3);
  advance(1.0f);
  EXPECT_NEAR(o.transform.localPosition.x, 5, 1e-3) << "on the way back";
  advance(0.5f);
  EXPECT_NEAR(o.transform.localPosition.x, 0, 1e-3);
  EXPECT_EQ(done.count, 1);

  o.transform.localScale = {1, 1, 1};
  // A count of -1 repeats without end. At 1.5 s the second pass is half done, so the scale is 1.5
  // and the tween is still counted.
  world.tweens().scaleTo(o, {2, 2, 2}, 1.0f).loop(LoopType::Loop, -1);
  advance(1.5f);
  EXPECT_NEAR(o.transform.localScale.x, 1.5f, 1e-3) << "a loop restarts from the start";
  EXPECT_EQ(world.tweens().count(o), 1);
}

TEST_F(Tweening, PauseResumeAndStopAllTweensOfAnObject) {
  world.tweens().rotateBy(o, {0, 0, 90}, 1.0f);
  world.tweens().moveTo(o, {10, 0, 0}, 1.0f);
  advance(0.5f);
  // Holds both tweens at their half-way values, 45 degrees and x = 5; the 0.2 s after resuming
  // then bring x to 7, with the paused half second left out.
  world.tweens().pause(o);
  advance(0.5f);
  EXPECT_NEAR(o.transform.localEulerAngles.z, 45, 1e-3);
  world.tweens().resume(o);
  advance(0.2f);
  EXPECT_NEAR(o.position().x, 7, 1e-3);
  world.tweens().stop(o);
  advance(1.0f);
  EXPECT_NEAR(o.position().x, 7, 1e-3);
  EXPECT_EQ(world.tweens().count(o), 0);
}

TEST_F(Tweening, SpeedDelayPunchAndPaths) {
  // The 2.0 is a speed here, so 4 units take 2 s after the half second of delay: x is 0 at 0.5 s,
  // 2 at 1.5 s and 4 at 2.5 s.
  world.tweens().moveTo(o, {4, 0, 0}, 2.0f).speedBased().delay(0.5f);  // 2 units a second
  advance(0.5f);
  EXPECT_NEAR(o.position().x, 0, 1e-4);
  advance(1.0f);
  EXPECT_NEAR(o.position().x, 2, 1e-3);
  advance(1.0f);
  EXPECT_NEAR(o.position().x, 4, 1e-4);

  o.transform.localScale = {1, 1, 1};
  world.tweens().punchScale(o, {0.5f, 0.5f, 0}, 1.0f);
  advance(1.0f);
  EXPECT_NEAR(o.transform.localScale.x, 1.0f, 1e-4) << "a punch comes back to where it began";

  world.tweens().registerPath("arc", {{0, 0, 0}, {5, 5, 0}, {10, 0, 0}});
  // The object stands at x = 4 when this starts, yet is expected at (5, 5) half-way: the path's
  // own points decide the route, not where the object was.
  world.tweens().path(o, "arc", 1.0f);
  advance(0.5f);
  EXPECT_NEAR(o.position().x, 5, 1e-3) << "half-way along equal segments is the middle point";
  EXPECT_NEAR(o.position().y, 5, 1e-3);
  advance(0.5f);
  EXPECT_NEAR(o.position().x, 10, 1e-4);
  world.tweens().path(o, "nowhere", 1.0f);
  EXPECT_TRUE(world.log().contains("no tween path named 'nowhere'"));
}

TEST_F(Tweening, RoomsNamePathsByMarkerObjects) {
  auto& holder = world.createObject("Path");
  auto& a = world.createObject("A", &holder);
  auto& b = world.createObject("B", &holder);
  a.transform.localPosition = {0, 2, 0};
  b.transform.localPosition = {4, 2, 0};
  // The holder is off while the component is filled in, so the name and the nodes are already set
  // when it becomes active.
  holder.setActive(false);
  auto& path = holder.addComponent<TweenPath>();
  path.pathName = "shelf";
  path.nodes = {Ref<SceneObject>(a.shared_from_this()), Ref<SceneObject>(b.shared_from_this())};
  holder.setActive(true);
  world.tweens().path(o, "shelf", 1.0f);
  advance(0.5f);
  EXPECT_NEAR(o.position().x, 2, 1e-3);
  EXPECT_NEAR(o.position().y, 2, 1e-3);
  holder.setActive(false);
  EXPECT_EQ(world.tweens().namedPath("shelf"), nullptr) << "the path leaves with its object";
}

TEST_F(Tweening, ATweenEndsWithItsObject) {
  world.tweens().moveTo(o, {1, 0, 0}, 1.0f);
  // The reference o must not be used from here on; the test asks only the tween system what is
  // left.
  world.destroy(o);
  advance(0.2f);
  EXPECT_EQ(world.tweens().size(), 0u);
}

}  // namespace
