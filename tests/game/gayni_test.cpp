/*
 * Drives a hospital ward room inside a real World: one fixture lays characters on beds and gets
 * them up again, the other taps the ward's toys. Both write small room files with empty object
 * lists and build the scene in code, so a test knows what is in the room. Checks made straight
 * after a call see its immediate effect; delayed effects are reached by advancing the world with
 * stepFrames or runFor. Outcomes are read from component state, from the world's log and, for the
 * toys, from the list of sounds played. The raw pointers in the fixtures point into the current
 * world and go stale with it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/anim/animation.h"
#include "engine/audio/audio.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/render/graphics.h"
#include "engine/ui/ui.h"
#include "game/characters/PlayerSittingController.h"
#include "game/rooms/gayni/BedCollider.h"
#include "game/rooms/gayni/Gayni.h"
#include "game/shell/SoundManager.h"
#include "test_support.h"

using namespace engine;
using namespace game;

namespace {

// Gives each index its own sprite, so comparing with head(10) shows exactly which entry of Heads
// was chosen.
Sprite head(int i) {
  return Sprite{"emoji:" + std::to_string(i)};
}

// A room of the given name with a bed script for two beds, the ward's script with its curtain and
// newborn, and characters that can lie down.
class Beds : public ::testing::Test {
 protected:
  // Tests that loop over rooms call this once per case; each call replaces the world and resets
  // beds, gayni and curtain. A failed ASSERT leaves only this function, not the calling test.
  void open(const std::string& roomName) {
    // All four rooms get a file, whichever one is opened, because a test may move on to another
    // room in the same world.
    for (const char* name : {"3-Playroom", "6-Gayni", "7-HeartPatient", "8-PatientWard"})
      content.write(std::string("rooms/") + name + ".json", R"({"objects": []})");
    // Move starts at 2, the value for an open curtain. A birth sets it to 1 and later back to 2.
    content.write("anims/curtain.controller.json",
                  R"({"parameters": {"Move": 2}, "default": "Idle", "states": {"Idle": {}}})");
    // The new World is built before the assignment destroys the old one. Characters and components
    // obtained before an earlier open must not be used after this line.
    world = std::make_unique<World>(content.options());
    ASSERT_TRUE(world->rooms().openNow(world->rooms().find(roomName)->index));

    auto& script = world->createObject("Beds");
    beds = &script.addComponent<BedCollider>();
    // Both beds exist in every room, so the one-bed and two-bed forms of BedTrigger run against
    // the same scene.
    for (int bed : {1, 2}) {
      const std::string n = std::to_string(bed);
      auto& zone = world->createObject("Bed" + n);
      zone.tag = "Bed";
      auto& box = zone.addComponent<BoxCollider2D>();
      box.isTrigger = true;
      auto& blanket = world->createObject("Blanket" + n);
      // Blanket and head start hidden, so finding them active later shows that the bed script
      // switched them on.
      blanket.setActive(false);
      auto& sleeping = world->createObject("SleepingHead" + n);
      auto& image = sleeping.addComponent<Image>();
      sleeping.setActive(false);
      (bed == 1 ? beds->Bed1 : beds->Bed2) = box.ref<BoxCollider2D>();
      (bed == 1 ? beds->Blanket : beds->Blanket2) = blanket.shared_from_this();
      (bed == 1 ? beds->SleepingHead : beds->SleepingHead2) = image.ref<Image>();
    }
    // Indices 0 to 24 are needed: the highest one in the name table is 24, for Girl3.
    for (int i = 0; i < 25; ++i) beds->Heads.push_back(head(i));

    auto& ward = world->createObject("Gayni");
    gayni = &ward.addComponent<Gayni>();
    curtain = &world->createObject("Curtain").addComponent<Animator>();
    curtain->controller = "curtain";
    gayni->CurtainAnim = curtain->ref<Animator>();
    auto& born = world->createObject("BornPosition");
    // The offset keeps the parent's own place distinct from the (0, 0) that the tests expect of
    // the baby's position().
    born.transform.localPosition = {40.0f, -30.0f, 0.0f};
    gayni->BornPosition = born.shared_from_this();
    auto& newborn = world->createObject("BabyBoy3");
    newborn.setActive(false);
    gayni->baby = newborn.shared_from_this();
    // Gives the new components one frame before a test starts calling them.
    world->stepFrames(1);
  }

  // A character as the strip holds one: body, collider, script, and a figure whose first and
  // third pictures the ward switches when a mother gets up.
  SceneObject& character(const std::string& name, bool listed = true) {
    // With listed set to false the character exists in the world but not in beds->Characters,
    // which is how the missing-character test is set up.
    auto& o = world->createObject(name);
    // Three different values let the tests show that getting up changes x alone: y must still be
    // 20 and z 1 afterwards.
    o.transform.localPosition = {10.0f, 20.0f, 1.0f};
    // Without this the body could fall while a test runs the clock, and the checks on y would
    // fail.
    o.addComponent<Rigidbody2D>().gravityScale = 0.0f;
    o.addComponent<BoxCollider2D>().isTrigger = true;
    o.addComponent<PlayerSittingController>();
    auto& figure = world->createObject("Stand", &o);
    // The order counts, since tests reach the parts by index: child 0 is Slim, child 2 is Belly.
    // Slim starts off and the others on, the reverse of what a mother should show after a birth.
    for (const char* part : {"Slim", "Face", "Belly"}) {
      world->createObject(part, &figure)
          .addComponent<Image>()
          .setEnabled(part != std::string("Slim"));
    }
    if (listed) beds->Characters.push_back(o.shared_from_this());
    return o;
  }

  // What the character script does with a character dropped on a bed.
  void layDown(SceneObject& c, int bed = 0) {
    // Stands in for the character script, so the steps keep a fixed order. The bed zone is
    // switched off after BedTrigger, so the bed ends up closed even if that call got an earlier
    // occupant up and reopened it.
    c.getComponent<BoxCollider2D>()->setEnabled(false);
    // Bed 0 selects the one-argument form, which uses the first bed; 1 and 2 pass "Bed1" or "Bed2"
    // to the two-argument form.
    if (bed == 0)
      beds->BedTrigger(c.name);
    else
      beds->BedTrigger(c.name, "Bed" + std::to_string(bed));
    // Hides the standing figure, so a later activeSelf() of true means the bed script brought it
    // back.
    c.setActive(false);
    (bed == 2 ? beds->Bed2 : beds->Bed1)->setEnabled(false);
  }

  bool logged(const std::string& text) const { return world->log().contains(text); }
  std::size_t count(const std::string& text) const { return world->log().count(text); }

  // Declared before world and therefore destroyed after it, so the content stays in place for as
  // long as the World made from it.
  test::TempContent content;
  std::unique_ptr<World> world;
  BedCollider* beds = nullptr;
  Gayni* gayni = nullptr;
  Animator* curtain = nullptr;
};

// headIndex is called on the class itself, so no fixture or world is needed. The nineteen known
// names cover indices 6 to 24 once each, but not in name order: Man1 gives 7 and Man2 gives 6.
TEST(BedColliderHeads, EveryNameOfTheTableGivesItsPictureAndNoOtherDoes) {
  struct Case {
    const char* name;
    // An empty optional means the name has no picture. The last rows show that the match is exact:
    // a lower-case first letter, an unlisted number, a "(Clone)" suffix and an empty name all
    // miss.
    std::optional<int> oneBed, twoBeds;
  };
  const std::vector<Case> cases = {
      {"Man1", 7, 7},        {"Man2", 6, 6},          {"Man3", 8, 8},        {"Women1", 9, 9},
      {"Women2", 10, 10},    {"Women3", 11, 11},      {"Women4", 12, 12},    {"Boy1", 14, 14},
      {"Boy2", 13, 13},      {"Boy3", 15, 15},        {"Girl1", 23, 23},     {"Girl2", 22, 22},
      {"Girl3", 24, 24},     {"BabyBoy1", 18, 18},    {"BabyBoy2", 17, 17},  {"BabyBoy3", 16, 16},
      {"BabyGirl1", 21, 21}, {"BabyGirl2", 20, 20},   {"BabyGirl3", 19, 19}, {"man1", {}, {}},
      {"Women5", {}, {}},    {"Man1(Clone)", {}, {}}, {"", {}, {}},
  };
  // Both values of the flag are checked for each name, so a change to one table alone is noticed.
  for (const auto& c : cases) {
    EXPECT_EQ(BedCollider::headIndex(c.name, false), c.oneBed) << c.name;
    EXPECT_EQ(BedCollider::headIndex(c.name, true), c.twoBeds) << c.name;
  }
}

TEST_F(Beds, AMotherGivesBirthBehindTheCurtainAndTheBabyShowsWhenItOpens) {
  open("6-Gayni");
  auto& mother = character("Women2");
  layDown(mother);
  EXPECT_TRUE(logged("Char Name : Women2"));
  EXPECT_TRUE(beds->Blanket->activeSelf());
  EXPECT_TRUE(beds->SleepingHead->object().activeSelf());
  EXPECT_EQ(beds->SleepingHead->sprite, head(10));
  EXPECT_EQ(beds->SleepingCharName, "Women2");
  // The curtain closes at once when the mother lies down, and chk_bed goes false with it.
  EXPECT_EQ(curtain->getInteger("Move"), 1);
  EXPECT_FALSE(gayni->chk_bed);
  EXPECT_FALSE(beds->Bed1->enabled());

  // The two runs bracket the birth: at 1.4 seconds nothing has changed, at 1.6 the curtain is open
  // and the baby is there.
  world->runFor(1.4);
  EXPECT_EQ(curtain->getInteger("Move"), 1);
  EXPECT_FALSE(gayni->baby->activeSelf());

  world->runFor(0.2);
  EXPECT_EQ(curtain->getInteger("Move"), 2);
  EXPECT_TRUE(gayni->chk_bed);
  SceneObject& baby = *gayni->baby;
  EXPECT_TRUE(baby.activeSelf());
  EXPECT_EQ(baby.parent(), gayni->BornPosition.get());
  EXPECT_NEAR(baby.position().x, 0.0f, 1e-4f);
  EXPECT_NEAR(baby.position().y, 0.0f, 1e-4f);
  // The mother still lies in bed, so pulling the curtain aside does not open the bed to others.
  EXPECT_FALSE(beds->Bed1->enabled());

  // Up again, slim: the first picture of her figure on, the third off; the bed takes others.
  beds->HeadUp();
  EXPECT_TRUE(mother.activeSelf());
  EXPECT_FLOAT_EQ(mother.transform.localPosition.x, 750.0f);
  // child(0) is the Stand figure. Slim started disabled and Belly enabled, so both checks need a
  // real switch.
  EXPECT_TRUE(mother.child(0)->child(0)->getComponent<Image>()->enabled());
  EXPECT_FALSE(mother.child(0)->child(2)->getComponent<Image>()->enabled());
  EXPECT_TRUE(beds->Bed1->enabled());

  // A second birth brings the same newborn back to the birth place.
  baby.setParent(nullptr);
  // Detached and moved away first, so the checks below cannot pass on what the first birth left
  // behind.
  baby.setPosition({3.0f, 2.0f, 0.0f});
  layDown(character("Women4"));
  world->runFor(1.6);
  EXPECT_EQ(baby.parent(), gayni->BornPosition.get());
  EXPECT_NEAR(baby.position().x, 0.0f, 1e-4f);
}

TEST_F(Beds, OnlyAMotherInTheMaternityWardGivesBirth) {
  struct Case {
    const char* room;
    const char* name;
  };
  // The first four cases have the right ward but no mother, including a name outside the picture
  // table; the last two have a mother in another ward.
  for (const Case c : {Case{"6-Gayni", "Man1"}, Case{"6-Gayni", "Boy2"},
                       Case{"6-Gayni", "BabyGirl1"}, Case{"6-Gayni", "Nurse"},
                       Case{"7-HeartPatient", "Women1"}, Case{"8-PatientWard", "Women3"}}) {
    SCOPED_TRACE(std::string(c.room) + " " + c.name);
    open(c.room);
    layDown(character(c.name));
    EXPECT_TRUE(beds->Blanket->activeSelf());
    EXPECT_TRUE(beds->SleepingHead->object().activeSelf());
    // Two seconds is longer than a birth takes. A finished birth would also leave Move at 2, so
    // the inactive baby is the proof that none took place.
    world->runFor(2.0);
    EXPECT_EQ(curtain->getInteger("Move"), 2);
    EXPECT_FALSE(gayni->baby->activeSelf());
  }
}

TEST_F(Beds, ATapOnTheCurtainDuringABirthNeverLeavesMotherAndBabyBehindIt) {
  open("6-Gayni");
  layDown(character("Women1"));
  world->runFor(0.5);
  // The tap turns Move from 1 to 2 while the birth is still running.
  gayni->CurtainClicked();  // pulled aside by the child meanwhile
  EXPECT_EQ(curtain->getInteger("Move"), 2);
  // This makes 1.7 seconds in all, past the end of the birth. A plain toggle at that point would
  // turn 2 back to 1 and close the curtain again, so the end of a birth has to leave an open
  // curtain open.
  world->runFor(1.2);
  EXPECT_EQ(curtain->getInteger("Move"), 2);
  EXPECT_TRUE(gayni->baby->activeSelf());
}

TEST_F(Beds, ASecondMotherDuringABirthStartsNoSecondBirth) {
  open("6-Gayni");
  layDown(character("Women1"));
  world->runFor(0.5);
  // Only the name is passed and no Women3 object exists. The running birth goes on, while Women1
  // is got up because the bed changes hands.
  beds->BedTrigger("Women3");  // straight from code: the bed is still taken
  EXPECT_TRUE(logged("A baby is being born already"));
  EXPECT_TRUE(logged("Bed 1 taken: Women1 gets up"));
  // 0.5 + 1.1 = 1.6 seconds after the first mother lay down, so the baby arrives on her schedule.
  world->runFor(1.1);
  EXPECT_EQ(curtain->getInteger("Move"), 2);
  EXPECT_TRUE(gayni->baby->activeSelf());
  // A second birth begun at 0.5 would end at about 2 seconds. Waiting until 3.6 would reveal its
  // toggle as a Move of 1.
  world->runFor(2.0);
  EXPECT_EQ(curtain->getInteger("Move"), 2);  // no second toggle later
}

TEST_F(Beds, ANameNotInTheTableKeepsThePreviousPicture) {
  open("7-HeartPatient");
  layDown(character("Man3"));
  // Frees the bed and hides the head but leaves its sprite alone, which is why Man3's picture,
  // index 8, can still be there for Doctor.
  beds->HeadUp();
  layDown(character("Doctor"));
  EXPECT_TRUE(logged("Character Not Matched"));
  EXPECT_TRUE(beds->Blanket->activeSelf());
  EXPECT_TRUE(beds->SleepingHead->object().activeSelf());
  EXPECT_EQ(beds->SleepingHead->sprite, head(8));
}

TEST_F(Beds, ATapOnTheHeadPutsTheCharacterBackWhereTheRoomSays) {
  struct Case {
    const char* room;
    // Empty for a room that has no getting-up place of its own.
    std::optional<float> x;
  };
  for (const Case c : {Case{"6-Gayni", 750.0f}, Case{"7-HeartPatient", -700.0f},
                       Case{"8-PatientWard", -300.0f}, Case{"3-Playroom", {}}}) {
    SCOPED_TRACE(c.room);
    open(c.room);
    auto& man = character("Man2");
    layDown(man);
    beds->HeadUp();
    EXPECT_FALSE(beds->Blanket->activeSelf());
    EXPECT_FALSE(beds->SleepingHead->object().activeSelf());
    EXPECT_TRUE(man.activeSelf());
    // 10 is the x that character() assigns, so in the playroom the character gets up where it was.
    EXPECT_FLOAT_EQ(man.transform.localPosition.x, c.x.value_or(10.0f));
    EXPECT_FLOAT_EQ(man.transform.localPosition.y, 20.0f);
    EXPECT_FLOAT_EQ(man.transform.localPosition.z, 1.0f);
    // The collider that layDown switched off comes back only in rooms with a set place. The bed
    // itself reopens in either case.
    EXPECT_EQ(man.getComponent<BoxCollider2D>()->enabled(), c.x.has_value());
    EXPECT_TRUE(beds->Bed1->enabled());
  }
}

TEST_F(Beds, TwoBedsTakeOneCharacterEachAndBed2GetsUpAt1100) {
  open("8-PatientWard");
  auto& girl = character("BabyGirl1");
  auto& boy = character("Boy1");
  layDown(girl, 1);
  EXPECT_EQ(beds->_bednumber, 1);
  EXPECT_EQ(beds->SleepingCharName, "BabyGirl1");
  EXPECT_EQ(beds->SleepingHead->sprite, head(21));
  // Using bed 1 must not touch the parts of bed 2.
  EXPECT_FALSE(beds->Blanket2->activeSelf());
  layDown(boy, 2);
  EXPECT_EQ(beds->_bednumber, 2);
  EXPECT_EQ(beds->SleepingCharName2, "Boy1");
  EXPECT_TRUE(beds->Blanket2->activeSelf());
  EXPECT_TRUE(beds->SleepingHead2->object().activeSelf());
  EXPECT_EQ(beds->SleepingHead2->sprite, head(14));
  // Bed 1 keeps BabyGirl1's picture, 21, while bed 2 shows Boy1's, 14.
  EXPECT_EQ(beds->SleepingHead->sprite, head(21));
  // The "Char Name" line belongs to the one-argument form of BedTrigger; the two-argument form
  // does not write it.
  EXPECT_FALSE(logged("Char Name"));

  // Another bed name changes no bed; the picture goes to the last bed used.
  beds->BedTrigger("Man1", "Bed3");
  EXPECT_EQ(beds->SleepingCharName2, "Boy1");
  // Bed 2 was used last, so Man1's picture, index 7, lands on its head. The stored name is still
  // Boy1, so a tap on that head gets Boy1 up.
  EXPECT_EQ(beds->SleepingHead2->sprite, head(7));

  beds->Head2CLicked();
  EXPECT_TRUE(boy.activeSelf());
  EXPECT_FALSE(girl.activeSelf());
  EXPECT_FLOAT_EQ(boy.transform.localPosition.x, 1100.0f);
  EXPECT_FLOAT_EQ(boy.transform.localPosition.y, 20.0f);
  EXPECT_TRUE(boy.getComponent<BoxCollider2D>()->enabled());
  // Spelled without a space, this text does not match the "Character Not Matched" line written for
  // a name outside the picture table.
  EXPECT_EQ(count("NotMatched"), 1u);
  EXPECT_TRUE(beds->Bed2->enabled());
  EXPECT_FALSE(beds->Blanket2->activeSelf());
  EXPECT_TRUE(beds->Blanket->activeSelf());
}

TEST_F(Beds, ABedShowsOneHeadAndNobodyIsLeftInIt) {
  open("8-PatientWard");
  auto& first = character("Man1");
  auto& second = character("Girl2");
  layDown(first, 1);
  // Calls the script for a bed that is already closed, so the script has to make room by getting
  // Man1 up.
  layDown(second, 1);
  EXPECT_TRUE(first.activeSelf());  // got up for the newcomer
  EXPECT_FLOAT_EQ(first.transform.localPosition.x, -300.0f);
  EXPECT_FALSE(second.activeSelf());
  EXPECT_EQ(beds->SleepingCharName, "Girl2");
  EXPECT_EQ(beds->SleepingHead->sprite, head(22));
  // Getting up normally reopens a bed, but here it must stay closed because Girl2 now lies in it.
  EXPECT_FALSE(beds->Bed1->enabled());
}

TEST_F(Beds, ACharacterMissingFromTheListStillGetsUp) {
  open("6-Gayni");
  auto& boy = character("Boy3", /*listed=*/false);
  layDown(boy);
  // The boy is not in beds->Characters, so the script has to reach him by some other way than that
  // list.
  beds->HeadUp();
  EXPECT_TRUE(boy.activeSelf());
  EXPECT_FLOAT_EQ(boy.transform.localPosition.x, 750.0f);
}

TEST_F(Beds, TheBedScriptOfTheOpenRoomIsTheInstance) {
  open("7-HeartPatient");
  EXPECT_EQ(BedCollider::_instance.get(), beds);
  EXPECT_EQ(Gayni::_instance.get(), gayni);
  // A second bed script in the same room does not take over.
  auto& other = world->createObject("OtherBeds").addComponent<BedCollider>();
  // The extra frame covers a takeover that might come at start-up rather than when the component
  // is added.
  world->stepFrames(1);
  EXPECT_EQ(BedCollider::_instance.get(), beds);
  // The next room's script takes over from the closed one.
  ASSERT_TRUE(world->rooms().openNow(world->rooms().find("8-PatientWard")->index));
  // Closing the room clears the instance. From here on beds, gayni and other belong to the closed
  // room and must not be used.
  EXPECT_FALSE(BedCollider::_instance);
  auto& next = world->createObject("Beds").addComponent<BedCollider>();
  // Checked without stepping a frame: the instance must be set as soon as the component is added.
  EXPECT_EQ(BedCollider::_instance.get(), &next);
  (void)other;
}

// The ward's tap toys, each wired as the room file wires it, with the room's sound manager.
class WardToys : public ::testing::Test {
 protected:
  // The checks here are EXPECT because a fatal ASSERT returns from its function with a value-less
  // return, which a constructor does not allow.
  WardToys() {
    content.write("rooms/6-Gayni.json", R"({"objects": []})");
    content.write("anims/phone.controller.json",
                  R"({"default": "Idle", "states": {"Idle": {}, "TelePhoneRing": {}}})");
    // One controller serves three animators, so it declares the parameters of all of them: On for
    // the monitor light, LightOn for the patient lamp and Move for the curtain.
    content.write("anims/light.controller.json",
                  R"({"parameters": {"On": false, "LightOn": 0, "Move": 0},
                      "default": "Idle", "states": {"Idle": {}}})");
    // The clip has no tracks and loops, so it moves nothing and keeps playing until a toy stops
    // it.
    content.write("anims/loop.json", R"({"duration": 1, "loop": true, "tracks": []})");
    content.linkRepo("sounds");
    content.linkRepo("prefabs/shell");
    world = std::make_unique<World>(content.options());
    EXPECT_TRUE(world->rooms().openNow(world->rooms().find("6-Gayni")->index));
    // Supplies the sound manager that the telephone test later reads through
    // SoundManager::Instance.
    EXPECT_NE(world->rooms().instantiatePrefab("shell/sound_manager.json"), nullptr);

    g = &world->createObject("Gayni").addComponent<Gayni>();
    // Three pictures per set make wrapping visible: the fourth tap must show picture 0 again.
    for (int i = 0; i < 3; ++i) {
      g->WallLight.push_back(pic("lamp", i));
      g->flowers.push_back(pic("flower", i));
      g->Deco2.push_back(pic("deco2", i));
    }
    // Pic and Toy1 start out showing picture 0 of these pairs, so their first tap shows picture 1.
    // The images for the sets of three start empty, and their first tap shows picture 0.
    g->WallPic = {pic("wall", 0), pic("wall", 1)};
    g->Deco1 = {pic("deco1", 0), pic("deco1", 1)};
    g->WallLamp = image("WallLamp");
    // Starts off, so the enabled check after tapping shows that the lamp was switched on.
    g->WallLamp->setEnabled(false);
    g->Flower = image("Flower");
    g->Pic = image("Pic", g->WallPic[0]);
    g->Toy1 = image("Toy1", g->Deco1[0]);
    g->Toy2 = image("Toy2");
    g->Water = image("Water");
    g->Water->color.a = 0.0f;
    g->Bubbles = {image("Bubble1"), image("Bubble2")};
    g->WaterFromTap = image("Stream");
    g->WaterFromTap->setEnabled(false);
    // The sound source sits on the same object as the stream image and loops, so it has to be
    // stopped when the tap is turned off.
    running = &g->WaterFromTap->object().addComponent<AudioSource>();
    running->clip.path = "sounds/flush.wav";
    running->loop = true;

    auto& phone = world->createObject("TelePhone");
    phoneButton = &phone.addComponent<Button>();
    g->TelePhone = animator(phone, "phone");
    // Listing the addresses of the fields lets one loop fill all six. The open doors are hidden
    // afterwards, so each door starts closed.
    for (auto* door : {&g->CabinOpenDoorL, &g->CabinCloseDoorL, &g->CabinOpenDoorR,
                       &g->CabinCloseDoorR, &g->OpenDoor, &g->CloseDoor})
      *door = world->createObject("Door").shared_from_this();
    g->CabinOpenDoorL->setActive(false);
    g->CabinOpenDoorR->setActive(false);
    g->OpenDoor->setActive(false);

    auto& monitor = world->createObject("Trace");
    beep = &monitor.addComponent<AudioSource>();
    beep->clip.path = "sounds/oxygen_click.wav";
    beep->loop = true;
    g->LineAnimation = player(monitor);
    g->LightAnimator = animator(world->createObject("MonitorLight"), "light");
    g->Patientlight = world->createObject("Ray").shared_from_this();
    g->Patientlight->setActive(false);
    g->PatientlightAnim = animator(world->createObject("PatientLamp"), "light");
    g->CurtainAnim = animator(world->createObject("Curtain"), "light");
    g->JullaAnim = player(world->createObject("Cradles"));

    auto& machine = world->createObject("CoffeeMachine");
    coffeeButton = &machine.addComponent<Button>();
    // The coffee image hangs two levels below the object with the Button. Only the image is handed
    // to Gayni, although the tap must disable that button too.
    auto& spout = world->createObject("Spout", &machine);
    g->CoffeeLayer = image("Coffee", {}, &spout);
    g->CoffeeLayer->setEnabled(false);

    // Gayni gets no reference to this bed; it looks the object up by the name "Bed1", so the name
    // must stay as it is.
    auto& bed = world->createObject("Bed1");
    bedZone = &bed.addComponent<BoxCollider2D>();
    world->stepFrames(1);
  }

  static Sprite pic(const std::string& what, int i) {
    return Sprite{"emoji:" + what + std::to_string(i)};
  }
  Ref<Image> image(const std::string& name, Sprite sprite = {}, SceneObject* parent = nullptr) {
    auto& img = world->createObject(name, parent).addComponent<Image>();
    img.sprite = std::move(sprite);
    return img.ref<Image>();
  }
  Ref<Animator> animator(SceneObject& o, const std::string& controller) {
    auto& a = o.addComponent<Animator>();
    a.controller = controller;
    return a.ref<Animator>();
  }
  Ref<Animation> player(SceneObject& o) {
    auto& a = o.addComponent<Animation>();
    a.clips = {"loop"};
    // Nothing plays until the first tap, so that tap must start the clip and the second must stop
    // it.
    a.playAutomatically = false;
    return a.ref<Animation>();
  }
  // The names of the clips played since the last call.
  std::vector<std::string> heard() {
    // Moves a mark along the played list instead of emptying it. Each call uses up what it
    // returns, so a test that skips a check finds those sounds in its next one.
    std::vector<std::string> out;
    const auto& played = world->system<AudioSystem>()->played();
    for (std::size_t i = heardSoFar; i < played.size(); ++i) out.push_back(played[i].name);
    heardSoFar = played.size();
    return out;
  }

  test::TempContent content;
  std::unique_ptr<World> world;
  Gayni* g = nullptr;
  AudioSource* running = nullptr;
  AudioSource* beep = nullptr;
  Button* phoneButton = nullptr;
  Button* coffeeButton = nullptr;
  BoxCollider2D* bedZone = nullptr;
  std::size_t heardSoFar = 0;
};

using Strings = std::vector<std::string>;

TEST_F(WardToys, PicturesFollowInOrderAndWrap) {
  struct Case {
    const char* toy;
    std::function<void()> tap;
    // A function rather than a pointer, so the image is fetched from Gayni at the time of each
    // check.
    std::function<Image*()> image;
    std::vector<Sprite> shown;
    Strings sound;
  };
  const std::vector<Case> cases = {
      {"wall lamp",
       [this] { g->WallLightClicked(); },
       [this] { return g->WallLamp.get(); },
       {pic("lamp", 0), pic("lamp", 1), pic("lamp", 2), pic("lamp", 0), pic("lamp", 1)},
       {"lamp"}},
      {"plant",
       [this] { g->PlantClick(); },
       [this] { return g->Flower.get(); },
       {pic("flower", 0), pic("flower", 1), pic("flower", 2), pic("flower", 0)},
       {}},
      {"wall picture",
       [this] { g->wallImageClicked(); },
       [this] { return g->Pic.get(); },
       {pic("wall", 1), pic("wall", 0), pic("wall", 1)},
       {"lamp"}},
      {"first cradle toy",
       [this] { g->Jula1Clicked(); },
       [this] { return g->Toy1.get(); },
       {pic("deco1", 1), pic("deco1", 0), pic("deco1", 1)},
       {}},
      {"second cradle toy",
       [this] { g->Jula2Click(); },
       [this] { return g->Toy2.get(); },
       {pic("deco2", 0), pic("deco2", 1), pic("deco2", 2), pic("deco2", 0)},
       {}},
  };
  // The cases share one world, but each taps a different toy. An empty sound list means that the
  // tap must be silent.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.toy);
    for (const auto& expected : c.shown) {
      c.tap();
      EXPECT_EQ(c.image()->sprite, expected);
      EXPECT_EQ(heard(), c.sound);
    }
    EXPECT_TRUE(c.image()->enabled());
  }
  // A picture that is not one of the two turns the wall picture back to the first.
  g->Pic->sprite = pic("other", 0);
  // The rule is that the first picture leads to the second and anything else leads back to the
  // first.
  g->wallImageClicked();
  EXPECT_EQ(g->Pic->sprite, pic("wall", 0));
}

TEST_F(WardToys, SwitchesAndDoorsToggle) {
  g->CabinDoorClicked(1);
  EXPECT_TRUE(g->CabinOpenDoorL->activeSelf());
  EXPECT_FALSE(g->CabinCloseDoorL->activeSelf());
  EXPECT_FALSE(g->CabinOpenDoorR->activeSelf());
  EXPECT_EQ(heard(), Strings{"cabin"});
  // Index 1 means the left cabinet and other values the right one, so 2 opens the right door and 7
  // closes that same door.
  for (int index : {2, 7}) {
    g->CabinDoorClicked(index);
    EXPECT_EQ(g->CabinOpenDoorR->activeSelf(), index == 2) << index;
    EXPECT_EQ(g->CabinCloseDoorR->activeSelf(), index != 2) << index;
  }
  EXPECT_TRUE(g->CabinOpenDoorL->activeSelf());
  EXPECT_EQ(heard(), (Strings{"cabin", "cabin"}));

  g->DoorClicked();
  EXPECT_TRUE(g->OpenDoor->activeSelf());
  EXPECT_FALSE(g->CloseDoor->activeSelf());
  g->DoorClicked();
  EXPECT_FALSE(g->OpenDoor->activeSelf());
  EXPECT_TRUE(g->CloseDoor->activeSelf());

  // LightOn takes 1 for on and 2 for off; the 0 from the controller file is only its starting
  // value.
  g->PatientLightClicked();
  EXPECT_TRUE(g->Patientlight->activeSelf());
  EXPECT_EQ(g->PatientlightAnim->getInteger("LightOn"), 1);
  g->PatientLightClicked();
  EXPECT_FALSE(g->Patientlight->activeSelf());
  EXPECT_EQ(g->PatientlightAnim->getInteger("LightOn"), 2);

  // Covers everything since the last cabinet check, so the room door and the patient light must
  // both be silent.
  EXPECT_EQ(heard(), Strings{});

  g->HeartMachineClicked();
  EXPECT_TRUE(g->LineAnimation->isPlaying());
  EXPECT_TRUE(beep->isPlaying());
  // The name in the list is the clip's file name without folder or extension.
  EXPECT_EQ(heard(), Strings{"oxygen_click"});
  EXPECT_TRUE(g->LightAnimator->getBool("On"));
  g->HeartMachineClicked();
  EXPECT_FALSE(g->LineAnimation->isPlaying());
  EXPECT_FALSE(beep->isPlaying());
  EXPECT_FALSE(g->LightAnimator->getBool("On"));

  g->PlayJullaAnimation();
  EXPECT_TRUE(g->JullaAnim->isPlaying());
  g->PlayJullaAnimation();
  EXPECT_FALSE(g->JullaAnim->isPlaying());
  EXPECT_EQ(heard(), Strings{});
}

TEST_F(WardToys, TheCurtainOpensAndClosesTheBed) {
  struct Case {
    int before;
    bool chkBefore;
    int after;
    bool chkAfter;
    bool bedOpen;
  };
  // Only a Move of 1 opens the curtain, setting chk_bed and enabling the bed. From 2 it closes and
  // clears chk_bed; from 0 or 5 it becomes 1 and chk_bed stays as it was.
  for (const Case c : {Case{1, false, 2, true, true}, Case{2, true, 1, false, false},
                       Case{0, true, 1, true, false}, Case{5, false, 1, false, false}}) {
    SCOPED_TRACE(c.before);
    g->CurtainAnim->setInteger("Move", c.before);
    g->chk_bed = c.chkBefore;
    // Set to the opposite of the expected result, so the check passes only if the click really
    // changes the zone.
    bedZone->setEnabled(!c.bedOpen);
    g->CurtainClicked();
    EXPECT_EQ(g->CurtainAnim->getInteger("Move"), c.after);
    EXPECT_EQ(g->chk_bed, c.chkAfter);
    EXPECT_EQ(bedZone->enabled(), c.bedOpen);
  }
  // Without a bed object the curtain still moves; the failure is logged.
  world->destroy(bedZone->object());
  // Lets the removal take effect before the bed is looked up by name. bedZone must not be used
  // after this.
  world->stepFrames(1);
  g->CurtainAnim->setInteger("Move", 1);
  g->CurtainClicked();
  EXPECT_EQ(g->CurtainAnim->getInteger("Move"), 2);
  EXPECT_TRUE(g->chk_bed);
  EXPECT_TRUE(world->log().contains("Gayni.CurtainClicked: no object named 'Bed1'"));
}

TEST_F(WardToys, TelephoneAndCoffeeMachineRestForASecond) {
  g->TelePhoneClicked();
  g->CoffeeMachineClicked();
  EXPECT_EQ(heard(), (Strings{"telephone", "coffee_pour"}));
  EXPECT_EQ(g->TelePhone->currentState(), "TelePhoneRing");
  EXPECT_FALSE(phoneButton->enabled());
  EXPECT_FALSE(coffeeButton->enabled());
  EXPECT_TRUE(g->CoffeeLayer->enabled());
  // 0.9 and then 0.2 more seconds bracket the one-second rest: still disabled at 0.9, enabled
  // again at 1.1.
  world->runFor(0.9);
  EXPECT_FALSE(phoneButton->enabled());
  world->runFor(0.2);
  EXPECT_TRUE(phoneButton->enabled());
  EXPECT_TRUE(coffeeButton->enabled());
  EXPECT_FALSE(g->CoffeeLayer->enabled());
  auto* sound = SoundManager::Instance.get();
  ASSERT_NE(sound, nullptr);
  // The end of the rest also silences the sound manager's own source.
  EXPECT_FALSE(sound->object().getComponent<AudioSource>()->isPlaying());
}

TEST_F(WardToys, WaterFadesInTenStepsAndOffStopsItHalfway) {
  g->WaterOnClicked();
  EXPECT_TRUE(running->isPlaying());
  world->stepFrames(1);
  EXPECT_TRUE(g->WaterFromTap->enabled());
  // About half of the ten steps have run by now. The bounds are wide because the exact count
  // depends on how frames fall on the steps.
  world->runFor(0.55);
  const float halfway = g->Water->color.a;
  EXPECT_GT(halfway, 0.2f);
  EXPECT_LT(halfway, 0.8f);
  g->WaterOffClicked();
  EXPECT_FALSE(running->isPlaying());
  world->stepFrames(1);
  EXPECT_FALSE(g->WaterFromTap->enabled());
  // Turning the water off must end the fade-in as well; if it went on, alpha would rise above the
  // value saved here.
  EXPECT_LE(g->Water->color.a, halfway);
  world->runFor(1.5);
  EXPECT_FLOAT_EQ(g->Water->color.a, 0.0f);
  EXPECT_FLOAT_EQ(g->Bubbles[0]->color.a, 0.0f);
  // "Done" marks a completed fade-in, so stopping halfway must not write it.
  EXPECT_FALSE(world->log().contains("Done"));

  g->WaterOnClicked();
  // A first wait of 0.1, ten steps of 0.1 and a margin of 0.05 give 1.15 seconds, just enough for
  // full alpha.
  world->runFor(0.1 + 10 * 0.1 + 0.05);
  EXPECT_FLOAT_EQ(g->Water->color.a, 1.0f);
  EXPECT_FLOAT_EQ(g->Bubbles[1]->color.a, 1.0f);
  EXPECT_EQ(world->log().count("Done"), 1u);
  // A further second shows that the fade has ended and does not report again.
  world->runFor(1.0);
  EXPECT_EQ(world->log().count("Done"), 1u);
}

TEST_F(WardToys, AToyWithoutItsPartsIsLoggedAndTheRoomCarriesOn) {
  // One toy loses its image and another its pictures, covering both a null reference and an empty
  // list. Each tap must log the missing part by name and return.
  g->WallLamp = nullptr;
  g->Deco2.clear();
  g->WallLightClicked();
  g->Jula2Click();
  EXPECT_TRUE(world->log().contains("Gayni.WallLightClicked: WallLamp is not set"));
  EXPECT_TRUE(world->log().contains("Gayni.Jula2Click: Deco2 has no picture 0"));
  // A tap on an intact toy shows that the two failures did not disturb the rest of the script.
  g->PlantClick();
  EXPECT_EQ(g->Flower->sprite, pic("flower", 0));
}

}  // namespace
