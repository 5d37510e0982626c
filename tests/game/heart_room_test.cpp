/*
 * Builds the heart room in a temporary game folder and taps its toys by calling the handlers of
 * HeartPatient directly, then reads the pictures, sounds, positions and stored numbers that
 * follow. Each test makes the few objects its toy needs, hands them to public fields of the
 * script, and calls the handler. Timed toys are driven by running the world for fractions of a
 * second, so positions can be worked out from the step size. The last two tests cover the hearts
 * to collect, whose count lives in the store and outlasts a world.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animation.h"
#include "engine/audio/audio.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/render/graphics.h"
#include "engine/store/store.h"
#include "engine/ui/ui.h"
#include "game/rewards/Tamsk_GameData.h"
#include "game/rooms/heart/HeartClickedScript.h"
#include "game/rooms/heart/HeartPatient.h"
#include "room_script_fixture.h"

using namespace engine;
using namespace game;

namespace {

using test::pic;
using test::pics;

// The heart room with its script and the room's sound manager, so handlers can be heard.
class HeartPatientRoom : public test::RoomScriptFixture {
 protected:
  // The clips and the controller are written before the room opens, so they are in the content
  // folder by the time a test names them.
  HeartPatientRoom() : RoomScriptFixture("7-HeartPatient") {
    content.write("anims/WalkingMachine.json", R"({"duration": 1, "loop": true, "tracks": []})");
    content.write("anims/Dance.json", R"({"duration": 1, "loop": true, "tracks": []})");
    content.write("anims/motor.controller.json",
                  R"({"parameters": {"Move": 0}, "default": "Idle", "states": {"Idle": {}}})");
    openWorld();
  }

  // Can be called again in the middle of a test to play a restart. The old pointer is cleared
  // first because it points into the room that is being replaced, and the step at the end gives
  // the new component its first frame before a handler is called.
  void openWorld() {
    heart = nullptr;
    openRoom();
    heart = &world->createObject("HeartPatient").addComponent<HeartPatient>();
    world->stepFrames(1);
  }

  HeartPatient* heart = nullptr;
};

TEST_F(HeartPatientRoom, PictureCyclesShowFromTheFirstAndWrap) {
  // Pointers to members let one loop body check three toys that differ in their handler, picture
  // list, image and index field.
  struct Case {
    const char* name;
    std::function<void()> tap;
    std::vector<Sprite> HeartPatient::*list;
    Ref<Image> HeartPatient::*target;
    int HeartPatient::*index;
  };
  for (const Case& c :
       {Case{"skeleton", [this] { heart->WallSkaltonClicked(); }, &HeartPatient::DancingSkelton,
             &HeartPatient::WallSkalton, &HeartPatient::DancingSkaltonIndex},
        Case{"heart", [this] { heart->WallHeartClicked(); }, &HeartPatient::Hearts,
             &HeartPatient::wallHeart, &HeartPatient::HeartIndex},
        Case{"lamp", [this] { heart->XrayLightClicked(); }, &HeartPatient::XrayLight,
             &HeartPatient::_light, &HeartPatient::LightIndex}}) {
    SCOPED_TRACE(c.name);
    heart->*c.list = pics(c.name, 3);
    Image& shown = image(c.name);
    heart->*c.target = shown.ref<Image>();
    std::vector<std::string> seen;
    // Four taps on three pictures show 0, 1, 2 and then 0 again, so the last tap proves the wrap.
    for (int i = 0; i < 4; ++i) {
      c.tap();
      seen.push_back(shown.sprite.source);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{pic(c.name, 0).source, pic(c.name, 1).source,
                                              pic(c.name, 2).source, pic(c.name, 0).source}));
    // The index names the picture the next tap will show, not the one on the wall: after the
    // fourth tap picture 0 hangs there and the index is 1.
    EXPECT_EQ(heart->*c.index, 1);
  }
}

TEST_F(HeartPatientRoom, XrayFilmsShowPairsAndOneFilmShowsTwice) {
  Image& left = image("Left");
  Image& right = image("Right");
  heart->LeftBtn = left.ref<Image>();
  heart->RightBtn = right.ref<Image>();
  heart->XrayBtns = pics("film", 3);
  std::vector<std::pair<std::string, std::string>> pairs;
  // Each click moves on by one film, not by two, so the right film of one pair is the left film of
  // the next: (0,1), (1,2), (2,0), then (0,1).
  for (int i = 0; i < 4; ++i) {
    heart->XrayWallBtnClick();
    pairs.emplace_back(left.sprite.source, right.sprite.source);
  }
  auto f = [](int i) { return pic("film", i).source; };
  EXPECT_EQ(pairs, (std::vector<std::pair<std::string, std::string>>{
                       {f(0), f(1)}, {f(1), f(2)}, {f(2), f(0)}, {f(0), f(1)}}));

  // With a single film the neighbour wraps onto the film itself, and the index must stay at 0 to
  // remain inside the list.
  heart->XrayBtns = pics("film", 1);
  heart->XrayIndex = 0;
  heart->XrayWallBtnClick();
  EXPECT_EQ(left.sprite.source, f(0));
  EXPECT_EQ(right.sprite.source, f(0));
  EXPECT_EQ(heart->XrayIndex, 0);
}

TEST_F(HeartPatientRoom, SkullAndXrayCreditsComeOnEveryTapEvenWhenTheToyIsMissing) {
  // The prefab brings the Tamsk_GameData that keeps the progress; the heart room of this fixture
  // is given it here by hand.
  ASSERT_NE(world->rooms().instantiatePrefab("shell/overlay_buttons.json"), nullptr);
  world->stepFrames(1);
  auto* data = world->findObjectOfType<Tamsk_GameData>();
  ASSERT_NE(data, nullptr);
  // Five skull taps and one lamp tap both end at 50, so a lamp tap is worth five skull taps.
  // Neither toy has its picture set, and the credit must not depend on that.
  for (int i = 0; i < 5; ++i) heart->WallSkaltonClicked();  // no WallSkalton set
  heart->XrayLightClicked();
  world->stepFrames(1);
  EXPECT_FLOAT_EQ(data->GetAchievementProgressData("skull"), 50.0f);
  EXPECT_FLOAT_EQ(data->GetAchievementProgressData("x_rays"), 50.0f);
  EXPECT_TRUE(world->log().contains("HeartPatient.WallSkaltonClicked"));
}

TEST_F(HeartPatientRoom, TheTreadmillCountsOnlyItsOwnClip) {
  auto& machine = world->createObject("WalkingMachine");
  auto& belt = machine.addComponent<Animation>();
  machine.addComponent<AudioSource>().clip.path = "sounds/walk_through.wav";
  heart->WalkingMachine = belt.ref<Animation>();
  // The other clip is started on the same Animation the treadmill uses. A handler that merely
  // asked whether something is playing would take the first tap for a stop.
  belt.play("Dance");
  ASSERT_TRUE(belt.isPlaying());
  heart->WalkingMachineClicked();
  EXPECT_TRUE(heart->treadmillRunning()) << "another clip playing is not the treadmill running";
  EXPECT_TRUE(machine.getComponent<AudioSource>()->isPlaying());
  heart->WalkingMachineClicked();
  EXPECT_FALSE(belt.isPlaying());
  EXPECT_FALSE(machine.getComponent<AudioSource>()->isPlaying());
}

TEST_F(HeartPatientRoom, DoorPlantMonitorAndCurtainSwap) {
  auto& open = world->createObject("OpenDoor");
  auto& closed = world->createObject("CloseDoor");
  // The pair starts in opposite states, and each click must flip both, so that one door shows at a
  // time.
  closed.setActive(false);
  heart->OpenDoor = open.shared_from_this();
  heart->CloseDoor = closed.shared_from_this();
  heart->DoorClicked();
  EXPECT_FALSE(open.activeSelf());
  EXPECT_TRUE(closed.activeSelf());
  heart->DoorClicked();
  EXPECT_TRUE(open.activeSelf());

  Image& plant = image("Plant");
  heart->Flower = plant.ref<Image>();
  heart->Plant = pics("plant", 2);
  heart->PlantClicked();
  EXPECT_EQ(plant.sprite.source, pic("plant", 0).source) << "an unset picture turns to the first";
  heart->PlantClicked();
  EXPECT_EQ(plant.sprite.source, pic("plant", 1).source);

  auto& monitorObject = world->createObject("Monitor");
  auto& monitor = monitorObject.addComponent<Animator>();
  auto& beep = monitorObject.addComponent<AudioSource>();
  beep.clip.path = "sounds/walk_through.wav";
  heart->HeartMachine = monitor.ref<Animator>();
  // The monitor starts enabled, so the first click is the one that switches it off; the beep has
  // not played yet and must not be started by it.
  heart->HeartMachineClicked();
  EXPECT_FALSE(monitor.enabled());
  EXPECT_FALSE(beep.isPlaying());
  heart->HeartMachineClicked();
  EXPECT_TRUE(monitor.enabled());
  EXPECT_TRUE(beep.isPlaying());

  auto& bed = world->createObject("Bed");
  // The collider is not handed to any field of the script, so the handler has to find it in the
  // world by itself.
  auto& zone = bed.addComponent<BoxCollider2D>();
  auto& full = world->createObject("CurtonFull");
  auto& half = world->createObject("CurtonHalf");
  full.setActive(false);
  heart->CurtonFull = full.shared_from_this();
  heart->CurtonHalf = half.shared_from_this();
  heart->CurtainClicked();
  EXPECT_TRUE(full.activeSelf());
  EXPECT_FALSE(half.activeSelf());
  EXPECT_FALSE(zone.enabled()) << "a drawn curtain closes the bed";
  heart->CurtainClicked();
  EXPECT_FALSE(full.activeSelf());
  EXPECT_TRUE(half.activeSelf());
  EXPECT_TRUE(zone.enabled());
}

TEST_F(HeartPatientRoom, TheTissueBoxGivesOneTissueASecondAndKeepsThePileSmall) {
  auto& box = world->createObject("TissueBox");
  auto& button = box.addComponent<Button>();
  auto& slot = world->createObject("Tissues", &box);
  // The tissue to copy sits hidden in the same slot that receives the copies, so it is a child of
  // the slot but never counts as a shown one below.
  auto& tissue = world->createObject("Tissue", &slot);
  tissue.addComponent<Animation>();
  tissue.setActive(false);
  heart->TissuePrefab = tissue.shared_from_this();
  heart->tissueParent = slot.shared_from_this();
  heart->TissueBtnClicked();
  ASSERT_TRUE(heart->tempTissue);
  EXPECT_EQ(heart->tempTissue->parent(), &slot);
  EXPECT_FLOAT_EQ(heart->tempTissue->transform.localPosition.y, -48.4f);
  EXPECT_FALSE(button.enabled());
  // Just over a second passes, enough for the wait to end: the button works again and the dropped
  // tissue stops being animated.
  world->runFor(1.1);
  EXPECT_TRUE(button.enabled());
  EXPECT_FALSE(heart->tempTissue->getComponent<Animation>()->enabled());
  // Calling the handler directly goes past the disabled button, so twenty tissues are asked for at
  // once. The step lets removed ones leave the slot before the shown children are counted.
  for (int i = 0; i < 20; ++i) heart->TissueBtnClicked();
  world->stepFrames(1);
  int shown = 0;
  for (const auto& c : slot.children()) shown += c->activeSelf() ? 1 : 0;
  EXPECT_LE(shown, 6);
}

TEST_F(HeartPatientRoom, TheMotorClimbsAndSinksWithinItsTravel) {
  auto& part = world->createObject("Motor");
  heart->motor = part.shared_from_this();
  heart->UpbtnClicked();
  // The motor moves 2 units every 0.1 seconds, the first time after a wait. In 0.55 seconds that
  // makes five steps, or 10 units, and the tolerance allows for one step more or less.
  world->runFor(0.55);
  const float climbed = part.transform.localPosition.y;
  EXPECT_NEAR(climbed, 10.0f, 2.1f) << "about 20 units a second";
  heart->DownBtnClicked();
  world->runFor(0.35);
  EXPECT_LT(part.transform.localPosition.y, climbed) << "the up sequence ended, it goes down";
  // The limit is checked before a step, not after it: at 0 one more step down is still made, which
  // ends at -2.
  world->runFor(3.0);
  EXPECT_NEAR(part.transform.localPosition.y, -2.0f, 0.01f) << "stops one step past the bottom";

  // Two clicks start two sequences. From -2, each makes two steps of 2 units in 0.25 seconds, so
  // the motor gains 8 and stands at 6.
  heart->UpbtnClicked();
  heart->UpbtnClicked();
  world->runFor(0.25);
  const float y = part.transform.localPosition.y;
  EXPECT_NEAR(y, 6.0f, 0.01f) << "two sequences step together";
  heart->StopMovement();
  world->runFor(1.0);
  const float stopped = part.transform.localPosition.y;
  EXPECT_LE(stopped, y + 4.0f) << "at most the step each sequence was waiting to make";
  // A second run without any change proves that both sequences have ended, not just slowed down.
  world->runFor(1.0);
  EXPECT_FLOAT_EQ(part.transform.localPosition.y, stopped);

  // The same rule at the top: 219 is still inside the travel and gets one step, 221 is outside and
  // gets none.
  part.transform.localPosition.y = 219.0f;
  heart->UpbtnClicked();
  world->runFor(1.0);
  EXPECT_FLOAT_EQ(part.transform.localPosition.y, 221.0f);
}

TEST_F(HeartPatientRoom, LeftRightMoveIsTwoForOneElseOne) {
  auto& anim = world->createObject("Arm").addComponent<Animator>();
  anim.controller = "motor";
  // The animator gets a frame with its controller, the file written by the fixture, before its
  // Move parameter is set and read.
  world->stepFrames(1);
  heart->leftRightAnimation = anim.ref<Animator>();
  // Index 1 comes first so that Move is 2 when index 0 is tried; the 1 that follows must then have
  // been written by the handler.
  for (const auto& [index, move] : {std::pair{1, 2}, std::pair{0, 1}, std::pair{2, 1}}) {
    heart->LeftRightClicked(index);
    EXPECT_EQ(anim.getInteger("Move"), move) << index;
  }
}

TEST_F(HeartPatientRoom, TheRoomsOwnBedTakesBoy1AndPutsHimBack) {
  auto& blanket = world->createObject("Blanket");
  blanket.setActive(false);
  Image& head = image("SleepingHead");
  head.object().setActive(false);
  auto& boy = world->createObject("Boy1");
  boy.setActive(false);
  heart->Blanket = blanket.shared_from_this();
  heart->SleepingHead = head.ref<Image>();
  // Boy1 uses head 14, so the list must hold at least fifteen pictures.
  heart->Heads = pics("head", 20);
  heart->Characters = {boy.shared_from_this()};
  // A character who is not Boy1 is turned away with a log line, and the bed stays free for the
  // next one.
  heart->BedTrigger("Girl1");
  EXPECT_TRUE(world->log().contains("Character Not Matched"));
  EXPECT_TRUE(heart->SleepingCharName.empty());
  heart->BedTrigger("Boy1");
  EXPECT_EQ(head.sprite.source, pic("head", 14).source);
  heart->HeadUp();
  EXPECT_FALSE(blanket.activeSelf());
  EXPECT_TRUE(boy.activeSelf());
  EXPECT_FLOAT_EQ(boy.transform.localPosition.x, -700.0f);
}

// ---- Hearts -------------------------------------------------------------------------------------

TEST_F(HeartPatientRoom, HeartsCountOnAcrossARestart) {
  // A folder for the data makes the store outlive the world, which the second opening below
  // depends on.
  dataDir = content.dir() / "data";
  openWorld();
  // The counter is a Text on a child of HeartBg. It belongs to the open world, so it has to be
  // built again after each opening.
  auto heartBg = [&] {
    auto& bg = world->createObject("HeartBg");
    return &world->createObject("Count", &bg).addComponent<Text>();
  };
  Text* label = heartBg();
  auto& first = world->createObject("Heart");
  first.addComponent<HeartClickedScript>().HeartClicked();
  EXPECT_EQ(label->text, "1");
  EXPECT_TRUE(world->log().contains("you need To  UpdateTextBox Value"));
  // The tapped heart is still there when the handler returns and is gone after the next frame.
  world->stepFrames(1);
  EXPECT_EQ(world->find("Heart"), nullptr) << "a tapped heart goes";

  world->stepFrames(1);
  openWorld();
  label = heartBg();
  world->createObject("Heart").addComponent<HeartClickedScript>().HeartClicked();
  EXPECT_EQ(label->text, "2");
}

TEST_F(HeartPatientRoom, AHeartWithoutTheCounterStillCountsAndABadCountStartsAgain) {
  auto& heartObject = world->createObject("Heart");
  // Without a HeartBg the count is stored all the same, but the heart is not taken away.
  heartObject.addComponent<HeartClickedScript>().HeartClicked();
  world->stepFrames(1);
  EXPECT_EQ(world->store().getInt("HeartCount"), 1);
  EXPECT_EQ(world->find("Heart"), &heartObject) << "the heart stays";

  // A negative count is treated as none at all: the tap gives 1, not -4.
  world->store().setInt("HeartCount", -5);
  heartObject.getComponent<HeartClickedScript>()->HeartClicked();
  EXPECT_EQ(world->store().getInt("HeartCount"), 1);
}

}  // namespace
