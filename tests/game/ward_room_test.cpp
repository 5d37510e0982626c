/*
 * Exercises the toys of the patient ward, its wall clock and a spinning ornament by calling their
 * handlers directly, with no pointer input. Each test starts in the shipped ward room with a
 * PatientWard added on an object of its own; the constructor hands it two stools, and the test
 * assigns the other fields it needs, so those it leaves out stay unset. Motion is checked after
 * moving simulated time on, toggles right after the call.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animation.h"
#include "engine/audio/audio.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/render/graphics.h"
#include "game/rooms/ward/PatientWard.h"
#include "game/rooms/ward/Rotation.h"
#include "game/rooms/ward/WallClock.h"
#include "room_script_fixture.h"

using namespace engine;
using namespace game;

namespace {

using test::pic;
using test::pics;

class Ward : public test::RoomScriptFixture {
 protected:
  Ward() : RoomScriptFixture("8-PatientWard") {
    openRoom();
    ward = &world->createObject("PatientWard").addComponent<PatientWard>();
    for (int i = 0; i < 2; ++i) {
      auto& stool = world->createObject("Stool" + std::to_string(i));
      ward->Stool.push_back(stool.shared_from_this());
    }
    world->stepFrames(1);
  }
  float stoolY(int i) const {
    return ward->Stool[static_cast<std::size_t>(i)]->transform.localPosition.y;
  }
  // rfind with position 0 matches only at the start of the name, so any drop_click_ variant
  // counts. The total covers the whole played() list, so a test compares it with an earlier count.
  std::size_t clicks() const {
    std::size_t n = 0;
    for (const auto& p : world->system<AudioSystem>()->played())
      n += p.name.rfind("drop_click_", 0) == 0 ? 1 : 0;
    return n;
  }

  PatientWard* ward = nullptr;
};

TEST_F(Ward, AStoolSinksOnTheFirstTapAndRisesOnTheNext) {
  ward->StoolMove(0);
  world->runFor(8.0);
  EXPECT_FLOAT_EQ(stoolY(0), PatientWard::kStoolBottom);
  // down and up say which way stool 0 goes on its next tap: after sinking, down is false and up is
  // true. Stool 1 has flags of its own, up1 among them.
  EXPECT_FALSE(ward->down);
  EXPECT_TRUE(ward->up);
  EXPECT_FLOAT_EQ(stoolY(1), 0.0f) << "the other stool stays";
  ward->StoolMove(0);
  world->runFor(8.0);
  EXPECT_FLOAT_EQ(stoolY(0), PatientWard::kStoolTop);
  EXPECT_TRUE(ward->down);
}

TEST_F(Ward, AStoolNeverSinksPastItsBottomOnALongFrame) {
  ward->StoolMove(1);
  world->runFor(0.2);
  // This is one single step of 5 s: a move scaled by the frame's length would carry the stool far
  // below its bottom unless it is clamped.
  world->step(5.0f);  // the game was held up for seconds
  world->runFor(0.5);
  EXPECT_FLOAT_EQ(stoolY(1), PatientWard::kStoolBottom);
  EXPECT_TRUE(ward->up1);
}

TEST_F(Ward, AnUnknownStoolOnlyClicks) {
  const std::size_t before = clicks();
  // The ward has stools 0 and 1, so 2 is out of range and has to be turned down before the list is
  // indexed; the click still sounds once.
  ward->StoolMove(2);
  world->runFor(1.0);
  EXPECT_EQ(clicks(), before + 1);
  EXPECT_FLOAT_EQ(stoolY(0), 0.0f);
  EXPECT_FLOAT_EQ(stoolY(1), 0.0f);
}

TEST_F(Ward, TheTelevisionStartsAtScreenOneAndWraps) {
  Image& tv = image("Tv");
  ward->Tv = tv.ref<Image>();
  ward->Screens = pics("screen", 4);
  std::vector<std::string> seen;
  // Five taps on four screens: index 0 counts as already showing, so the order is 1, 2, 3, 0, 1.
  for (int i = 0; i < 5; ++i) {
    ward->TvScreenClicked();
    seen.push_back(tv.sprite.source);
  }
  auto s = [](int i) { return pic("screen", i).source; };
  EXPECT_EQ(seen, (std::vector<std::string>{s(1), s(2), s(3), s(0), s(1)}));
}

TEST_F(Ward, TheCalendarCountsToThirtyOneAndWrapsToOne) {
  Image& once = image("Once");
  Image& tenth = image("Tenth");
  ward->CalenderOnce = once.ref<Image>();
  ward->CalenderTenth = tenth.ref<Image>();
  ward->CalenderFigures = pics("digit", 10);
  // The first 11 characters come before the digit in a picture's source; cutting them off leaves
  // the digit, so tens 3 and ones 1 read "31".
  auto shows = [&] { return tenth.sprite.source.substr(11) + once.sprite.source.substr(11); };
  ward->CalenderClicked();
  EXPECT_EQ(shows(), "02");
  // Day 1 needs no tap, so the one tap above and these 29 lead to 1 + 30 = 31.
  for (int i = 0; i < 29; ++i) ward->CalenderClicked();
  EXPECT_EQ(shows(), "31") << "30 taps after the room opens";
  ward->CalenderClicked();
  EXPECT_EQ(shows(), "01");
  ward->CalenderClicked();
  EXPECT_EQ(shows(), "02");
}

TEST_F(Ward, CurtainsOpenAndCloseTheirBedsDropZone) {
  for (int bed : {1, 2}) {
    SCOPED_TRACE(bed);
    // The ward is not handed the zone; its name, Bed1 or Bed2, is the only link made here.
    auto& zone = world->createObject("Bed" + std::to_string(bed)).addComponent<BoxCollider2D>();
    auto& open = world->createObject("Open");
    auto& close = world->createObject("Close");
    open.setActive(false);
    (bed == 1 ? ward->Curtain1Open : ward->Curtain2Open) = open.shared_from_this();
    (bed == 1 ? ward->Curtain1Close : ward->Curtain2Close) = close.shared_from_this();
    auto tap = [&] { bed == 1 ? ward->Curtain1Clicked() : ward->Curtain2Clicked(); };
    tap();
    EXPECT_FALSE(close.activeSelf());
    EXPECT_TRUE(open.activeSelf());
    EXPECT_FALSE(zone.enabled());
    tap();
    EXPECT_TRUE(close.activeSelf());
    EXPECT_TRUE(zone.enabled());
  }
}

TEST_F(Ward, MonitorsLightsDoorAndWallToysToggle) {
  auto& monitorObject = world->createObject("Monitor");
  auto& monitor = monitorObject.addComponent<Animator>();
  auto& beep = monitorObject.addComponent<AudioSource>();
  beep.clip.path = "sounds/walk_through.wav";
  ward->heartMachine2 = monitor.ref<Animator>();
  ward->HeartMachine2Clicked();
  EXPECT_FALSE(monitor.enabled());
  ward->HeartMachine2Clicked();
  EXPECT_TRUE(monitor.enabled());
  EXPECT_TRUE(beep.isPlaying());

  auto& ray = world->createObject("Ray");
  ward->ray1 = ray.shared_from_this();
  ward->PatientLightClicked();
  EXPECT_FALSE(ray.activeSelf());
  ward->PatientLightClicked();
  EXPECT_TRUE(ray.activeSelf());

  auto& open = world->createObject("DoorOpen");
  auto& closed = world->createObject("DoorClose");
  closed.setActive(false);
  ward->DoorOpen = open.shared_from_this();
  ward->DoorClose = closed.shared_from_this();
  ward->DoorClicked();
  EXPECT_TRUE(closed.activeSelf());
  EXPECT_FALSE(open.activeSelf());

  Image& plant = image("Plant");
  ward->_Plant = plant.ref<Image>();
  ward->Plants = pics("plant", 2);
  ward->PlantClicked();
  EXPECT_EQ(plant.sprite.source, pic("plant", 0).source);
  // The plant shows 0, 1, 0 over three taps, whereas the television's first tap shows index 1.
  ward->PlantClicked();
  ward->PlantClicked();
  EXPECT_EQ(plant.sprite.source, pic("plant", 0).source);

  ward->HeartClicked();  // no heart set: logged, the game carries on
  EXPECT_TRUE(world->log().contains("PatientWard.HeartClicked"));
}

TEST_F(Ward, TheClockTurnsWhileRunningAndStopsWhereItIs) {
  auto& clockObject = world->createObject("Clock");
  auto& clock = clockObject.addComponent<WallClock>();
  auto& ticking = clockObject.addComponent<AudioSource>();
  ticking.clip.path = "sounds/walk_through.wav";
  auto& minute = world->createObject("Mint", &clockObject);
  auto& hour = world->createObject("Hour", &clockObject);
  clock.Mint = minute.shared_from_this();
  clock.Hour = hour.shared_from_this();
  world->stepFrames(2);
  EXPECT_FLOAT_EQ(minute.transform.localEulerAngles.z, 0.0f);
  clock.StartClock();
  EXPECT_TRUE(ticking.isPlaying());
  world->stepFrames(3);
  // Three frames make -15 and -6, so the hands move by -5 and -2 a frame.
  EXPECT_FLOAT_EQ(minute.transform.localEulerAngles.z, -15.0f);
  EXPECT_FLOAT_EQ(hour.transform.localEulerAngles.z, -6.0f);
  clock.StartClock();
  EXPECT_FALSE(ticking.isPlaying());
  world->stepFrames(3);
  EXPECT_FLOAT_EQ(minute.transform.localEulerAngles.z, -15.0f);
}

TEST_F(Ward, ARotationSpinsOnAndOn) {
  auto& deco = world->createObject("Spinner");
  deco.addComponent<Rotation>();
  world->stepFrames(1);
  const float first = deco.transform.localEulerAngles.z;
  world->runFor(1.0);
  EXPECT_GT(deco.transform.localEulerAngles.z, first + 150.0f) << "about 200 degrees a second";
  // Still one tween after a second: a spin that goes on must not pile up a new tween for each
  // turn.
  EXPECT_EQ(world->tweens().count(deco), 1);
}

}  // namespace
