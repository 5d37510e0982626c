// A steady frame allocates nothing: this binary counts every operator new of the program.
#include <gtest/gtest.h>

#include <cstdint>

#include "counting_new.h"
#include "engine/core/world.h"
#include "engine/render/render_system.h"
#include "engine/ui/ui.h"

using namespace engine;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

class SteadyFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    drawing = world.system<RenderSystem>();
    ASSERT_TRUE(drawing->open(1280, 720, false));
    drawing->setDrawEveryFrame(true);
    ASSERT_TRUE(world.rooms().openNow(2));
    world.stepFrames(120);  // settled: the room's pictures made, its openings played out
  }
  // Heap allocations over `frames` frames, with the pointer moved by `step` every frame.
  std::uint64_t allocationsOver(int frames, Vec2 from, Vec2 step) {
    const std::uint64_t before = test::allocationCount();
    for (int i = 0; i < frames; ++i) {
      if (step.x != 0.0f || step.y != 0.0f) world.input().move(from + step * static_cast<float>(i));
      world.step(kFrame);
    }
    return test::allocationCount() - before;
  }

  World world;
  RenderSystem* drawing = nullptr;
};

TEST_F(SteadyFrame, TheReceptionDrawnAndStillAllocatesNothing) {
  EXPECT_EQ(allocationsOver(60, {}, {}), 0u);
}

// A boy taken from the strip and carried about the room: the carry runs on every frame.
TEST_F(SteadyFrame, ABoyCarriedAboutTheRoomAllocatesNothing) {
  SceneObject* boy = world.find("Boy1");
  ASSERT_NE(boy, nullptr);
  const Vec2 at = screenRectOf(*boy).center();
  world.input().press(at);
  world.step(kFrame);
  const Vec2 room{1000.0f, 600.0f};
  for (int i = 1; i <= 20; ++i) {
    world.input().move(at + (room - at) * (static_cast<float>(i) / 20.0f));
    world.step(kFrame);
  }
  // The first frames of the carry settle in, and the game's one-off starts have run.
  allocationsOver(150, room, {0.5f, 0.25f});
  ASSERT_TRUE(world.input().pointerHeld());
  const float x = boy->position().x;
  EXPECT_EQ(allocationsOver(60, room, {-2.0f, -1.0f}), 0u);
  EXPECT_LT(boy->position().x, x) << "the boy follows the finger";
}

}  // namespace
