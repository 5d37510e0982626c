/*
 * Feeds raw pointer, touch and key events to Input and checks what each frame sees of them. Events
 * take effect at beginFrame, so a test posts them first, begins a frame and then reads the state,
 * which holds until the next beginFrame.
 */
#include <gtest/gtest.h>

#include "engine/core/input.h"

using engine::Input;
using engine::Vec2;

TEST(Input, AQuickClickIsStillAFrameOfHeldPointer) {
  Input in;
  in.press({100, 200});
  in.release({100, 200});
  in.beginFrame();
  EXPECT_TRUE(in.pointerDown());
  EXPECT_TRUE(in.pointerHeld());
  EXPECT_FALSE(in.pointerUp()) << "the release waits for the next frame";
  in.beginFrame();
  EXPECT_FALSE(in.pointerHeld());
  EXPECT_TRUE(in.pointerUp());
  EXPECT_EQ(in.touchCount(), 1) << "an ended touch is seen for one frame";
  in.beginFrame();
  EXPECT_FALSE(in.pointerUp());
  EXPECT_EQ(in.touchCount(), 0);
}

TEST(Input, TouchPhasesAndTheMultiTouchSwitch) {
  Input in;
  in.press({10, 10}, 0);
  in.press({50, 50}, 1);
  in.beginFrame();
  ASSERT_EQ(in.touchCount(), 2);
  EXPECT_EQ(in.touches()[1].phase, Input::Touch::Phase::Began);
  in.move({60, 50}, 1);
  // Finger 0 sent nothing since the last frame and so becomes Stationary, while finger 1 has
  // moved.
  in.beginFrame();
  EXPECT_EQ(in.touches()[0].phase, Input::Touch::Phase::Stationary);
  EXPECT_EQ(in.touches()[1].phase, Input::Touch::Phase::Moved);
  EXPECT_EQ(in.pointerPosition(), (Vec2{10, 10})) << "only the first finger moves the pointer";

  Input single;
  // The switch is set before the presses; the second finger is then ignored while the first is
  // still down.
  single.multiTouchEnabled = false;
  single.press({10, 10}, 0);
  single.press({50, 50}, 1);
  single.beginFrame();
  EXPECT_EQ(single.touchCount(), 1);
}

TEST(Input, BackKeyIsSeenForOneFrame) {
  Input in;
  in.pressBack();
  in.beginFrame();
  EXPECT_TRUE(in.backPressed());
  EXPECT_TRUE(in.keyPressed("back"));
  in.beginFrame();
  EXPECT_FALSE(in.backPressed());
}
