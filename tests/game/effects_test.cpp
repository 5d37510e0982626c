#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "engine/core/world.h"
#include "engine/render/graphics.h"
#include "game/effects/ArrowEffect.h"
#include "game/effects/BlinkEffect.h"
#include "game/effects/ButtonEffect.h"
#include "game/effects/CloudEffect.h"
#include "game/effects/DownArrowEffect.h"
#include "game/effects/IndicatorEffect.h"
#include "game/effects/LeftArrowEffect.h"
#include "game/effects/PlayButtonTween.h"
#include "game/effects/RotationAnim.h"
#include "game/effects/ScaleBtnEffect.h"
#include "game/effects/SlideEffect.h"
#include "game/effects/punchScale.h"

using namespace engine;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// One decoration on a fresh object at world (2, 3), with the frames it has been running.
struct Stage {
  template <class T>
  T& place() {
    SceneObject& o = world.createObject("Decoration");
    o.transform.localPosition = {2.0f, 3.0f, 0.0f};
    object = &o;
    return o.addComponent<T>();
  }
  // Runs to `seconds` after the effect's first frame.
  void runTo(double seconds) {
    const int frames = static_cast<int>(std::lround(seconds / kFrame));
    world.stepFrames(frames - done_);
    done_ = frames;
  }
  Vec3 pos() const { return object->position(); }
  Vec3 scale() const { return object->transform.localScale; }
  float angle() const { return object->transform.localEulerAngles.z; }

  World world;
  SceneObject* object = nullptr;
  int done_ = 0;
};

class Effects : public ::testing::Test, public Stage {};

// Each endless tween: a reading at the far end of the first swing, back at the start, and at the
// far end again one more cycle on (the loop does not stop).
TEST_F(Effects, EndlessTweensReachTheirFarEndAndKeepGoing) {
  struct Case {
    const char* name;
    std::function<void(Stage&)> place;
    double farEnd;  // seconds to the far end of the first swing
    double cycle;   // seconds of one whole cycle
    std::function<float(const Stage&)> read;
    float start, far;
    float within;
  };
  const Case cases[] = {
      {"DownArrowEffect", [](Stage& e) { e.place<game::DownArrowEffect>(); }, 0.5, 1.0,
       [](const Stage& e) { return e.pos().y; }, 3.0f, 2.8f, 0.02f},
      {"LeftArrowEffect", [](Stage& e) { e.place<game::LeftArrowEffect>(); }, 0.5, 1.0,
       [](const Stage& e) { return e.pos().x; }, 2.0f, 2.2f, 0.02f},
      {"ArrowEffect", [](Stage& e) { e.place<game::ArrowEffect>(); }, 0.2, 0.4,
       [](const Stage& e) { return e.scale().x; }, 1.0f, 0.98f, 0.002f},
      {"ButtonEffect", [](Stage& e) { e.place<game::ButtonEffect>(); }, 10.0 / 45.0, 20.0 / 45.0,
       [](const Stage& e) { return e.angle(); }, 5.0f, -5.0f, 0.8f},
      {"ScaleBtnEffect", [](Stage& e) { e.place<game::ScaleBtnEffect>(); }, 0.5, 1.0,
       [](const Stage& e) { return e.scale().x; }, 1.0f, 1.1f, 0.05f},
      {"PlayButtonTween", [](Stage& e) { e.place<game::PlayButtonTween>(); }, 0.3, 0.6,
       [](const Stage& e) { return e.scale().y; }, 1.0f, 1.06f, 0.005f},
  };
  for (const Case& c : cases) {
    Stage fixture;
    c.place(fixture);
    fixture.world.stepFrames(1);  // the effect starts with its object's first frame
    fixture.done_ = 1;
    EXPECT_NEAR(c.read(fixture), c.start, c.within) << c.name << " at its start";
    fixture.runTo(c.farEnd);
    EXPECT_NEAR(c.read(fixture), c.far, c.within) << c.name << " at the far end";
    fixture.runTo(c.cycle);
    EXPECT_NEAR(c.read(fixture), c.start, c.within) << c.name << " back at the start";
    fixture.runTo(c.cycle + c.farEnd);
    EXPECT_NEAR(c.read(fixture), c.far, c.within) << c.name << " a cycle later";
  }
}

TEST_F(Effects, RotationAnimTurnsClockwiseWithoutEnd) {
  place<game::RotationAnim>();
  world.stepFrames(1);
  runTo(1.0);
  EXPECT_NEAR(angle(), -65.0f, 1.5f);
  runTo(12.0);  // more than two whole turns
  EXPECT_NEAR(std::fmod(angle(), 360.0f), std::fmod(-65.0f * 12.0f, 360.0f), 3.0f);
  EXPECT_EQ(world.tweens().count(*object), 1);
}

TEST_F(Effects, PunchScalePunchesAndSpringsBackEveryTime) {
  auto& punch = place<game::punchScale>();
  punch.x = 0.3f;
  punch.y = 0.3f;
  punch.time = 0.5f;
  world.stepFrames(1);
  float largest = 1.0f;
  for (int i = 0; i < 15; ++i) {
    world.stepFrames(1);
    largest = std::max(largest, scale().x);
  }
  EXPECT_GT(largest, 1.05f);
  runTo(1.5);  // three punches in
  EXPECT_EQ(world.tweens().count(*object), 1);
  largest = 1.0f;
  for (int i = 0; i < 15; ++i) {
    world.stepFrames(1);
    largest = std::max(largest, scale().x);
  }
  EXPECT_GT(largest, 1.05f);
}

TEST_F(Effects, IndicatorWaitsATenthThenMovesToAndFro) {
  auto& indicator = place<game::IndicatorEffect>();
  indicator.xAxis = 1.0f;
  indicator.yAxis = -0.5f;
  indicator.time = 0.8f;
  world.stepFrames(1);
  runTo(0.08);
  EXPECT_NEAR(pos().x, 2.0f, 1e-4f);
  runTo(0.1 + 0.8);
  EXPECT_NEAR(pos().x, 3.0f, 0.05f);
  EXPECT_NEAR(pos().y, 2.5f, 0.05f);
  runTo(0.1 + 1.6);
  EXPECT_NEAR(pos().x, 2.0f, 0.05f);
}

TEST_F(Effects, BlinkFlickersAndNeverWaitsLongerThanASecond) {
  SceneObject& o = world.createObject("Light");
  auto& image = o.addComponent<Image>();
  o.addComponent<game::BlinkEffect>();
  world.stepFrames(1);
  EXPECT_FLOAT_EQ(image.color.a, 0.0f);
  int changes = 0;
  double sinceChange = 0.0, longest = 0.0;
  float last = image.color.a;
  for (int i = 0; i < 600; ++i) {
    world.stepFrames(1);
    sinceChange += kFrame;
    if (image.color.a != last) {
      ++changes;
      longest = std::max(longest, sinceChange);
      sinceChange = 0.0;
      last = image.color.a;
      EXPECT_TRUE(last == 0.0f || last == 1.0f);
    }
  }
  EXPECT_GE(changes, 10);  // ten seconds at waits of up to a second each
  EXPECT_LE(longest, 1.0 + 2 * kFrame);
}

TEST_F(Effects, ACloudStaysUntilToldThenDriftsAndRestartsWithoutEnd) {
  auto& cloud = place<game::CloudEffect>();
  cloud.finalx = -6.0f;
  cloud.finaly = 3.0f;
  cloud.initialx = 8.0f;
  cloud.initialy = 3.5f;
  cloud.time = 2.0f;
  world.stepFrames(1);
  runTo(1.0);
  EXPECT_NEAR(pos().x, 2.0f, 1e-4f);  // never told to drift

  cloud.moveLeft();
  // Where the cloud is over each drift: it passes the middle and is back at the restart point
  // right after the end of the drift.
  // Two seconds a drift at 60 frames a second.
  for (int drift = 0; drift < 3; ++drift) {
    world.stepFrames(60);
    const float middle = drift == 0 ? -2.0f : 1.0f;  // from 2, then from the restart point 8
    EXPECT_NEAR(pos().x, middle, 0.4f) << "drift " << drift;
    world.stepFrames(57);
    EXPECT_NEAR(pos().x, -6.0f, 0.5f) << "drift " << drift;
    float highest = pos().x;
    for (int i = 0; i < 4; ++i) {
      world.stepFrames(1);
      highest = std::max(highest, pos().x);
    }
    EXPECT_NEAR(highest, 8.0f, 0.3f) << "drift " << drift << ": back at the restart point";
    EXPECT_NEAR(pos().y, 3.5f, 0.05f) << "drift " << drift;
  }
}

TEST_F(Effects, ACloudToldAtStartDriftsOnItsOwn) {
  auto& cloud = place<game::CloudEffect>();
  cloud.finalx = 0.0f;
  cloud.finaly = 3.0f;
  cloud.initialx = 4.0f;
  cloud.initialy = 3.0f;
  cloud.time = 1.0f;
  cloud.driftOnStart = true;
  world.stepFrames(1);
  runTo(0.5);
  EXPECT_NEAR(pos().x, 1.0f, 0.1f);
}

TEST_F(Effects, SlideSwingsOnceIntoItsAngleThenRemovesItself) {
  auto& slide = place<game::SlideEffect>();
  slide.angle = 30.0f;
  slide.time = 1.0f;
  world.stepFrames(1);
  EXPECT_TRUE(game::SlideEffect::isSlideEffectDone);
  slide.slide();
  EXPECT_FALSE(game::SlideEffect::isSlideEffectDone);
  world.runFor(0.45);
  EXPECT_NEAR(angle(), 0.0f, 1e-4f);  // it waits half a second first
  world.runFor(0.55);
  EXPECT_NEAR(angle(), 15.0f, 1.0f);  // half way through its one-second swing
  world.runFor(0.55);
  EXPECT_NEAR(angle(), 30.0f, 0.01f);
  EXPECT_TRUE(game::SlideEffect::isSlideEffectDone);
  world.runFor(0.1);
  EXPECT_EQ(object->getComponent<game::SlideEffect>(), nullptr);
  EXPECT_NEAR(angle(), 30.0f, 0.5f);
}

}  // namespace
