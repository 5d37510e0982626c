/*
 * Runs the flower shop and garden scripts in a simulated world and checks what they leave behind:
 * enabled components, parents, sprites, log lines and played sounds. The fixtures build on one
 * another: Room supplies content, camera, canvas and sound manager, Shop and GardenRoom add the
 * script under test with its references, and Balloons, Swings, Bin and Painting add props to the
 * garden. Those fixtures finish by stepping a frame, so a test starts on objects that have already
 * run once. Tests call script methods directly or feed pointer input, advance the clock, then read
 * the state. The last tests leave the fixtures aside and open the built rooms in a default World.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animation.h"
#include "engine/audio/audio.h"
#include "engine/core/camera.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/render/graphics.h"
#include "engine/store/store.h"
#include "engine/ui/ui.h"
#include "game/characters/DragAndDropOberin.h"
#include "game/rooms/flowershop/FlowerShop.h"
#include "game/rooms/garden/BinController.h"
#include "game/rooms/garden/BurshTipHandler.h"
#include "game/rooms/garden/CloudMovement.h"
#include "game/rooms/garden/Garden.h"
#include "game/rooms/garden/LeaveController.h"
#include "game/rooms/garden/MudController.h"
#include "game/rooms/garden/PaintingEasel.h"
#include "game/shell/LeafDrift.h"
#include "game/shell/SoundManager.h"
#include "test_support.h"

using namespace engine;
using namespace game;

namespace {

// Positions here are in world units but rect sizes are in canvas units; box() and Bin::screen()
// multiply by this to get from one to the other.
constexpr float kPx = kCanvasUnitsPerWorldUnit;
// The painting tests count rubs by calls, so one step has to stay one tick: 90 calls of tipTo()
// are meant as 90 ticks of contact.
constexpr float kTick = 0.02f;  // one physics tick per step

// A room with a camera, a canvas with the item container, the drag-and-drop controller and the
// real sound manager, so that what the scripts play can be counted.
class Room : public ::testing::Test {
 protected:
  Room() {
    // The room's number stands in the file name, not in the JSON; it is the 4 that openNow() is
    // given below.
    content.write("rooms/4-Shop.json", R"({"objects": [{"name": "Room"}]})");
    // The track moves the child called Body and leaves the balloon object itself alone, so the
    // balloon can change parent without disturbing the flight.
    content.write("anims/fly.json", R"({"duration": 2, "tracks": [
        {"path": "Body", "property": "position",
         "keys": [{"time": 0, "value": [0, 0]}, {"time": 2, "value": [0, 1400]}]}]})");
    // With no path the track turns the object that carries the Animation. The key of 20 degrees at
    // 0.5 s is the one the swing test reads.
    content.write("anims/swing.json", R"({"duration": 2, "loop": true, "tracks": [
        {"property": "rotation", "keys": [{"time": 0, "value": 0}, {"time": 0.5, "value": 20},
                                          {"time": 1.5, "value": -20}, {"time": 2, "value": 0}]}]})");
    // The clip shrinks a child by the name cokeBottle, so an item has to bear that name to be
    // animated. BinItemsDestroy fires only when the clip reaches its end at 0.5 s.
    content.write("anims/bin_eat.json", R"({"duration": 0.5, "tracks": [
        {"path": "cokeBottle", "property": "scale",
         "keys": [{"time": 0, "value": [1, 1]}, {"time": 0.5, "value": [0, 0]}]}],
        "events": [{"time": 0.5, "op": "BinItemsDestroy"}]})");
    // Eat is the default state, so switching the animator on is enough to start a meal; the
    // clipless Idle state follows once the clip has run out.
    content.write("anims/bin.controller.json",
                  R"({"default": "Eat", "states": {"Eat": {"clip": "bin_eat"}, "Idle": {}},
                      "transitions": [{"from": "Eat", "to": "Idle", "exitTime": true}]})");
    // Sounds and shell prefabs are linked from the source tree, so the sound manager works with
    // the project's own data, while rooms and clips are the small ones written above.
    const std::filesystem::path repo = std::filesystem::path(SUNNY_SOURCE_DIR) / "content";
    std::filesystem::create_directory_symlink(repo / "sounds", content.dir() / "sounds");
    // This call creates no parent directories and throws on failure, so the prefabs directory has
    // to exist in the temporary content by now.
    std::filesystem::create_directory_symlink(repo / "prefabs" / "shell",
                                              content.dir() / "prefabs" / "shell");
    // Built after the files are written and linked, because its options point it at that content.
    world = std::make_unique<World>(content.options());
    // A constructor cannot use the ASSERT macros, which return from the function, so a failure
    // here is recorded and the set-up goes on.
    EXPECT_TRUE(w().rooms().openNow(4));
    auto& cam = w().createObject("Main Camera");
    cam.tag = "MainCamera";
    cam.addComponent<Camera>();
    canvas = &w().createObject("Canvas");
    canvas->addComponent<Canvas>();
    // Carried items live under this object, and a balloon that is let go ends up here too.
    items = &w().createObject("ItemParent", canvas);
    drag = &w().createObject("DragAndDrop").addComponent<DragAndDropOberin>();
    drag->ItemParent = items->shared_from_this();
    // soundManagerPlaying() goes through SoundManager::Instance, so the manager has to be in the
    // world before a test asks about it.
    EXPECT_NE(w().rooms().instantiatePrefab("shell/sound_manager.json"), nullptr);
  }

  World& w() { return *world; }

  // Without a parent the object goes straight under the canvas.
  SceneObject& ui(const std::string& name, SceneObject* parent = nullptr) {
    return w().createObject(name, parent ? parent : canvas);
  }
  Image& image(const std::string& name, bool enabled = true) {
    auto& img = ui(name).addComponent<Image>();
    img.setEnabled(enabled);
    return img;
  }
  // A box at a world centre, with a body of its own when `body` is set.
  SceneObject& box(const std::string& name, Vec2 centre, Vec2 size, const std::string& tag,
                   bool body, bool trigger, SceneObject* parent = nullptr) {
    auto& o = ui(name, parent);
    o.tag = tag;
    // Set in world space after the parent is known, so a nested box such as the brush tip lands on
    // the given point wherever its parent stands.
    o.setPosition({centre.x, centre.y, 1.0f});
    o.rect.size = {size.x * kPx, size.y * kPx};
    // No gravity, so a box stays where it is put; the packet test turns it back on to let its
    // packet fall.
    if (body) o.addComponent<Rigidbody2D>().gravityScale = 0.0f;
    o.addComponent<BoxCollider2D>().isTrigger = trigger;
    return o;
  }
  // Counts exact name matches over the whole list, so the totals build up in the course of a test.
  std::size_t played(const std::string& name) const {
    std::size_t n = 0;
    for (const auto& p : world->system<AudioSystem>()->played()) n += p.name == name ? 1 : 0;
    return n;
  }
  // Looks only at the sound manager's Controller. The swings and the fountain have AudioSources of
  // their own, which their tests check directly.
  bool soundManagerPlaying() const { return SoundManager::Instance->Controller->isPlaying(); }

  // Declared before world and therefore destroyed after it, so the content outlives the World that
  // reads it.
  test::TempContent content;
  std::unique_ptr<World> world;
  SceneObject* canvas = nullptr;
  SceneObject* items = nullptr;
  DragAndDropOberin* drag = nullptr;
};

// ---- Flower shop ----------------------------------------------------------------------------

class Shop : public Room {
 protected:
  Shop() {
    auto& o = w().createObject("FlowerShop");
    shop = &o.addComponent<FlowerShop>();
    shop->Light1 = image("Light1", false).ref<Image>();
    shop->Light2 = image("Light2", false).ref<Image>();
    // Starts lit, unlike the other two, so the lamp test sees a light go off on its first tap as
    // well as come on.
    shop->Light3 = image("Light3", true).ref<Image>();
    for (int i = 1; i <= 4; ++i) {
      // Door d sits at index d - 1 in both vectors. The open pictures start hidden and the closed
      // ones shown, which is the state the door test counts from.
      open.push_back(&ui("OpenDoor" + std::to_string(i)));
      open.back()->setActive(false);
      closed.push_back(&ui("CloseDoor" + std::to_string(i)));
    }
    shop->OpenDoor1 = open[0]->shared_from_this();
    shop->OpenDoor2 = open[1]->shared_from_this();
    shop->OpenDoor3 = open[2]->shared_from_this();
    shop->OpenDoor4 = open[3]->shared_from_this();
    shop->CloseDoor1 = closed[0]->shared_from_this();
    shop->CloseDoor2 = closed[1]->shared_from_this();
    shop->CloseDoor3 = closed[2]->shared_from_this();
    shop->CloseDoor4 = closed[3]->shared_from_this();
    shop->WaterLayer = image("WaterLayer", false).ref<Image>();
    shop->FullWater = image("FullWater", false).ref<Image>();
    shop->HalfWater = image("HalfWater", false).ref<Image>();
    shop->Full = ui("Full").addComponent<ParticleSystem>().ref<ParticleSystem>();
    shop->Half = ui("Half").addComponent<ParticleSystem>().ref<ParticleSystem>();
    auto& tap = ui("Tap");
    tap.addComponent<Image>();
    shop->Tap = tap.addComponent<Button>().ref<Button>();
    w().stepFrames(1);
  }
  FlowerShop* shop = nullptr;
  std::vector<SceneObject*> open, closed;
};

// Seven taps cover both sides of the change: 1 to 4 give the full stream, 5 to 7 the half one. The
// script is called directly, so the count does not depend on the button being enabled.
TEST_F(Shop, TheTapRunsStrongForFourTapsThenWeakForAsLongAsTheRoomLasts) {
  for (int tap = 1; tap <= 7; ++tap) {
    shop->WaterTapClicked();
    const bool strong = tap < 5;
    EXPECT_EQ(shop->tapClicked, tap);
    EXPECT_EQ(shop->FullWater->enabled(), strong) << "tap " << tap;
    EXPECT_EQ(shop->Full->isPlaying(), strong) << "tap " << tap;
    EXPECT_EQ(shop->HalfWater->enabled(), !strong) << "tap " << tap;
    EXPECT_EQ(shop->Half->isPlaying(), !strong) << "tap " << tap;
    EXPECT_TRUE(shop->WaterLayer->enabled());
    EXPECT_FALSE(shop->Tap->enabled()) << "the tap waits while the water runs";
    // 0.95 s and a further 0.1 s bracket a pour of one second: the water still runs at 0.95 s and
    // has stopped by 1.05 s.
    w().runFor(0.95);
    EXPECT_TRUE(shop->WaterLayer->enabled());
    w().runFor(0.1);
    EXPECT_FALSE(shop->WaterLayer->enabled()) << "tap " << tap;
    EXPECT_TRUE(shop->Tap->enabled());
    EXPECT_FALSE(shop->Full->isPlaying());
    EXPECT_FALSE(shop->Half->isPlaying());
    EXPECT_FALSE(soundManagerPlaying()) << "the pouring stops with the water";
  }
  EXPECT_EQ(played("coffee_pour"), 7u);
}

// Uses real pointer input, so it is the disabled Button that has to hold back the extra taps.
TEST_F(Shop, ATapOnTheRunningTapIsIgnored) {
  auto& tap = shop->Tap->object();
  // ui() gives no size, and the pointer needs an area to hit.
  tap.rect.size = {200, 200};
  // The target is given as strings, so renaming the class or method would still compile here and
  // show up only when the test runs.
  tap.getComponent<Button>()->onClick.push_back(
      {shop->object().shared_from_this(), "FlowerShop", "WaterTapClicked", nullptr});
  const Vec2 centre = screenRectOf(tap).center();
  // Three taps take six frames, far less than the one-second pour, so only the first one gets
  // through.
  for (int i = 0; i < 3; ++i) {
    w().input().press(centre);
    w().stepFrames(1);
    w().input().release(centre);
    w().stepFrames(1);
  }
  EXPECT_EQ(shop->tapClicked, 1);
  // Long enough for the pour to end and the button to be enabled again.
  w().runFor(1.1);
  w().input().press(centre);
  w().stepFrames(1);
  w().input().release(centre);
  w().stepFrames(1);
  EXPECT_EQ(shop->tapClicked, 2);
}

TEST_F(Shop, LampsToggleTheirLightAndEveryTapSounds) {
  shop->LightClicked(1);
  shop->LightClicked(3);
  EXPECT_TRUE(shop->Light1->enabled());
  EXPECT_FALSE(shop->Light2->enabled());
  EXPECT_FALSE(shop->Light3->enabled());
  shop->LightClicked(1);
  EXPECT_FALSE(shop->Light1->enabled());
  shop->LightClicked(4);  // no such lamp: only the sound
  EXPECT_FALSE(shop->Light1->enabled());
  EXPECT_FALSE(shop->Light2->enabled());
  EXPECT_FALSE(shop->Light3->enabled());
  // The calls were for lamps 1, 3, 1 and 4, and the unknown lamp counts as well.
  EXPECT_EQ(played("lamp"), 4u);
}

TEST_F(Shop, DoorsOpenAndCloseAndAnUnknownDoorOnlySounds) {
  // Round 0 opens the doors one after another, and round 1 closes them in the same order.
  for (int round = 0; round < 2; ++round) {
    for (int d = 1; d <= 4; ++d) {
      shop->DoorClicked(d);
      const bool nowOpen = round == 0;
      for (int i = 0; i < 4; ++i) {
        // Doors up to d have been clicked in this round and the rest keep their earlier state.
        // After DoorClicked(2) in round 0, indices 0 and 1 are open while 2 and 3 are still
        // closed.
        const bool changed = i < d;
        EXPECT_EQ(open[i]->activeSelf(), changed ? nowOpen : !nowOpen) << d << " " << i;
        EXPECT_EQ(closed[i]->activeSelf(), changed ? !nowOpen : nowOpen) << d << " " << i;
      }
    }
  }
  shop->DoorClicked(5);
  EXPECT_EQ(w().log().count("Door Not Matched"), 1u);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(closed[i]->activeSelf());
  // Two rounds of four doors make 8, and the unknown door 5 adds one.
  EXPECT_EQ(played("cabin"), 9u);
}

TEST_F(Shop, AnEmptyReferenceIsLoggedAndTheShopCarriesOn) {
  shop->Light2 = nullptr;
  shop->CloseDoor3 = nullptr;
  shop->LightClicked(2);
  shop->DoorClicked(3);
  EXPECT_EQ(w().log().count("FlowerShop.LightClicked: Light2 is not set"), 1u);
  EXPECT_EQ(w().log().count("FlowerShop.DoorClicked: door 3 is not set"), 1u);
  // A door with one half missing is left alone as a whole: OpenDoor3 is set, yet it is not shown.
  EXPECT_FALSE(open[2]->activeSelf());
  shop->LightClicked(1);
  EXPECT_TRUE(shop->Light1->enabled());
}

// ---- Garden ---------------------------------------------------------------------------------

Sprite sprite(const std::string& source) {
  Sprite s;
  s.source = source;
  return s;
}

// The index is part of the source, so a test can tell which entry a script picked: sprites("pot",
// 4) gives emoji:pot0 to emoji:pot3.
std::vector<Sprite> sprites(const std::string& stem, int n) {
  std::vector<Sprite> out;
  for (int i = 0; i < n; ++i) out.push_back(sprite("emoji:" + stem + std::to_string(i)));
  return out;
}

class GardenRoom : public Room {
 protected:
  GardenRoom() {
    // The static instance outlasts a test's World, so it is cleared before the new Garden exists;
    // otherwise it could still refer to the garden of an earlier test.
    Garden::_Instance = nullptr;
    auto& o = w().createObject("Garden");
    garden = &o.addComponent<Garden>();
    // Set before the first frame, because the leaf tests call or schedule GenerateLeave themselves
    // and count what it drops.
    garden->leafInterval = 0.0f;
    garden->Pot = sprites("pot", 4);
    garden->Flower = sprites("flower", 4);
    garden->OrignalPot = image("Pot0").ref<Image>();
    garden->OrignalFlower = image("Flower0").ref<Image>();
    garden->OrignalPot1 = image("Pot1").ref<Image>();
    garden->OrignalFlower1 = image("Flower1").ref<Image>();
    garden->Characters = sprites("picture", 8);
    garden->burshTip = sprites("tip", 8);
    garden->OrignalTip = image("Tip").ref<Image>();
    garden->orignalChar = image("Layer").ref<Image>();
    w().stepFrames(1);
  }
  static int lookOf(const Image& img, const std::string& stem) {
    // Undoes sprites(): emoji:pot2 with the stem pot gives 2. A source shorter than the prefix
    // makes substr throw, and one without a number after it makes stoi throw, so a wrong picture
    // cannot pass for a look.
    return std::stoi(img.sprite.source.substr(("emoji:" + stem).size()));
  }
  Garden* garden = nullptr;
};

TEST_F(GardenRoom, TheLiveGardenIsTheInstance) {
  EXPECT_EQ(Garden::Instance(), garden);
}

TEST_F(GardenRoom, PotsGoRoundTheirLooksInPairsFromZeroAndFromTwo) {
  // Six taps on four looks carry both pots past the step from 3 back to 0.
  const std::vector<int> first = {0, 1, 2, 3, 0, 1};
  const std::vector<int> second = {2, 3, 0, 1, 2, 3};
  for (std::size_t i = 0; i < first.size(); ++i) {
    garden->FlowerClicked(0);
    garden->FlowerClicked(7);  // any value but 0 is the second pot
    EXPECT_EQ(lookOf(*garden->OrignalPot, "pot"), first[i]) << "tap " << i;
    EXPECT_EQ(lookOf(*garden->OrignalFlower, "flower"), first[i]) << "tap " << i;
    EXPECT_EQ(lookOf(*garden->OrignalPot1, "pot"), second[i]) << "tap " << i;
    EXPECT_EQ(lookOf(*garden->OrignalFlower1, "flower"), second[i]) << "tap " << i;
  }
}

TEST_F(GardenRoom, APotWithTooFewFlowerLooksIsLoggedNotCrashed) {
  // One flower look against four pots: the first tap finds picture 0, the second needs picture 1,
  // which is not there.
  garden->Flower.resize(1);
  garden->FlowerClicked(0);
  garden->FlowerClicked(0);
  EXPECT_EQ(w().log().count("Garden.FlowerClicked: Flower has no picture 1"), 1u);
  EXPECT_EQ(garden->p1, 1) << "the look that failed is tried again at the next tap";
}

class Balloons : public GardenRoom {
 protected:
  Balloons() {
    auto& bunch = ui("Bunch");
    for (int i = 0; i < 5; ++i) {
      auto& balloon = ui("Balloon" + std::to_string(i), &bunch);
      // The balloons hang 100 units apart, so the check for a jump is made from five different
      // places.
      balloon.transform.localPosition = {100.0f * static_cast<float>(i), 0, 0};
      balloon.addComponent<Animation>().clips = {"fly"};
      // Otherwise the clip could run without a click, and the test could not tell who started it.
      balloon.getComponent<Animation>()->playAutomatically = false;
      // Body carries the button and is the part the fly clip moves; the balloon above it only
      // holds the Animation.
      auto& body = ui("Body", &balloon);
      body.addComponent<Image>();
      body.addComponent<Button>();
      garden->Balloons.push_back(balloon.shared_from_this());
    }
    w().stepFrames(1);
  }
};

TEST_F(Balloons, EachBalloonFliesOnceFromWhereItWasTied) {
  for (int i = 0; i < 5; ++i) {
    SceneObject& balloon = *garden->Balloons[static_cast<std::size_t>(i)];
    // Read before the click, because the click changes the parent. The world position has to
    // survive that change.
    const Vec3 tied = balloon.position();
    garden->BalloonsClicked(i);
    EXPECT_EQ(balloon.parent(), items);
    EXPECT_NEAR(balloon.position().x, tied.x, 1e-4f) << "no jump when it is let go";
    EXPECT_TRUE(balloon.getComponent<Animation>()->isPlaying());
    EXPECT_FALSE(balloon.getComponentInChildren<Button>()->enabled());
  }
  // Half of the two-second clip, so Body should be near 700 of its 1400 units; asking for more
  // than 500 leaves room for the easing.
  w().runFor(1.0);
  SceneObject& first = *garden->Balloons[0]->findChild("Body");
  const float halfway = first.transform.localPosition.y;
  EXPECT_GT(halfway, 500.0f);
  garden->BalloonsClicked(0);  // once more, on its way up
  w().stepFrames(1);
  // A restarted clip would put Body back near 0, well under the halfway reading.
  EXPECT_GT(first.transform.localPosition.y, halfway) << "it does not start over";
  // Together with the first second this goes past the clip's two seconds, so Body has to rest
  // exactly on its last key.
  w().runFor(1.5);
  EXPECT_NEAR(first.transform.localPosition.y, 1400.0f, 1e-3f);
  EXPECT_EQ(garden->Balloons[0]->parent(), items) << "a flown balloon stays with the items";
}

TEST_F(Balloons, NumbersOutsideTheBunchDoNothing) {
  // Valid numbers are 0 to 4, so 5 is the first one past the end and -1 lies just below the start.
  garden->BalloonsClicked(5);
  garden->BalloonsClicked(-1);
  for (const auto& b : garden->Balloons) EXPECT_NE(b->parent(), items);
  EXPECT_EQ(w().log().count("Garden."), 0u);
}

class Swings : public GardenRoom {
 protected:
  Swings() {
    for (int i = 0; i < 3; ++i) {
      // The names count from 1 but SwingClicked() counts from 0: SwingClicked(0) works Swing1.
      auto& seat = ui("Swing" + std::to_string(i + 1));
      auto& anim = seat.addComponent<Animation>();
      anim.clips = {"swing"};
      anim.playAutomatically = false;
      seat.addComponent<AudioSource>().clip.path = "sounds/walk_through.wav";
      seat.getComponent<AudioSource>()->loop = true;
      swings.push_back(&anim);
    }
    garden->Swing1 = swings[0]->ref<Animation>();
    garden->Swing2 = swings[1]->ref<Animation>();
    garden->Swing3 = swings[2]->ref<Animation>();
    w().stepFrames(1);
  }
  std::vector<Animation*> swings;
};

TEST_F(Swings, EachSwingStartsAndStopsWithItsSoundAndSettlesBackUnderItsBeam) {
  for (int i = 0; i < 3; ++i) {
    Animation& swing = *swings[static_cast<std::size_t>(i)];
    auto* creak = swing.object().getComponent<AudioSource>();
    garden->SwingClicked(i);
    EXPECT_TRUE(swing.isPlaying());
    EXPECT_TRUE(creak->isPlaying());
    // Only the swings not yet clicked are checked; the earlier ones are still swinging.
    for (int other = i + 1; other < 3; ++other)
      EXPECT_FALSE(swings[static_cast<std::size_t>(other)]->isPlaying());
  }
  // Brings the first swing to its 20 degree key, so it is stopped while well off the vertical and
  // the way back to 0 is really tested.
  w().runFor(0.5);
  EXPECT_NEAR(swings[0]->object().transform.localEulerAngles.z, 20.0f, 1.0f);
  garden->SwingClicked(0);
  EXPECT_FALSE(swings[0]->isPlaying());
  EXPECT_FALSE(swings[0]->object().getComponent<AudioSource>()->isPlaying());
  EXPECT_TRUE(swings[1]->isPlaying());
  // A stopped swing has one second to come back to 0.
  w().runFor(1.0);
  EXPECT_NEAR(swings[0]->object().transform.localEulerAngles.z, 0.0f, 1e-3f);
  garden->SwingClicked(3);  // no such swing
  EXPECT_TRUE(swings[1]->isPlaying());
}

TEST_F(GardenRoom, TheFountainTurnsOnAndOffWithItsSound) {
  auto& fountain = ui("Fountain");
  auto& water = fountain.addComponent<ParticleSystem>();
  // The water and the sound both loop, so neither runs out by itself and a stop has to come from a
  // tap.
  water.loop = true;
  auto& splash = fountain.addComponent<AudioSource>();
  splash.clip.path = "sounds/flush.wav";
  splash.loop = true;
  garden->water = water.ref<ParticleSystem>();
  for (bool on : {true, false, true}) {
    garden->FountainClicked();
    EXPECT_EQ(water.isPlaying(), on);
    EXPECT_EQ(splash.isPlaying(), on);
    w().runFor(0.5);
    EXPECT_EQ(water.isPlaying(), on) << "it runs until tapped again";
  }
}

// ---- Leaves ---------------------------------------------------------------------------------

TEST_F(GardenRoom, LeavesDropThreeAtATimeAndTheGroundTakesThemAway) {
  auto& ground = box("Ground", {0, -4}, {20, 1}, "surface", false, false);
  // The controller belongs to the ground, not to the leaves: a leaf goes when it lands on an
  // object that has one.
  ground.addComponent<LeaveController>();
  for (int i = 0; i < 3; ++i) {
    auto& point = ui("Point" + std::to_string(i));
    // Points at x -3, 0 and 3, which are well inside the 20 units of ground below.
    point.setPosition({-3.0f + 3.0f * static_cast<float>(i), 3.0f, 0.0f});
    garden->Leave_Emitted_Point.push_back(point.shared_from_this());
  }
  auto& templates = ui("Templates");
  // The inactive parent keeps the originals from falling and out of the tag search, which has to
  // find no leaf at the end.
  templates.setActive(false);
  // The garden has three separate members for its leaves; pointers to them let one loop fill them.
  std::vector<Ref<SceneObject>*> slots = {&garden->Leave1, &garden->Leave2, &garden->Leave3};
  for (int i = 0; i < 3; ++i) {
    auto& leaf =
        box("Leaf" + std::to_string(i + 1), {0, 0}, {0.3f, 0.3f}, "Leave", true, false, &templates);
    // The fall from y 3 to the top of the ground at -3.5 has to be over within the four seconds
    // run below.
    leaf.addComponent<LeafDrift>().fallSpeed = 300.0f;
    *slots[static_cast<std::size_t>(i)] = leaf.shared_from_this();
  }
  garden->GenerateLeave();
  // Plain pointers, good only until the world runs on: a leaf is destroyed once it lands, so the
  // copies are examined before runFor().
  const std::vector<SceneObject*> copies = {garden->TempLeave1.get(), garden->TempLeave2.get(),
                                            garden->TempLeave3.get()};
  for (int i = 0; i < 3; ++i) {
    ASSERT_NE(copies[i], nullptr);
    EXPECT_EQ(copies[i]->name, "Leaf" + std::to_string(i + 1) + "(Clone)");
    EXPECT_EQ(copies[i]->transform.localPosition, (Vec3{0, 0, 0}));
    // rfind with position 0 tests for a prefix. The point is drawn at random, so any of the three
    // is accepted.
    EXPECT_EQ(copies[i]->parent()->name.rfind("Point", 0), 0u);
  }
  EXPECT_EQ(copies[2]->parent(),
            garden->Leave_Emitted_Point[static_cast<std::size_t>(garden->rand_point)].get())
      << "the last draw is kept";
  w().runFor(4.0);
  EXPECT_EQ(w().findAllWithTag("Leave").size(), 0u) << "all three landed and are gone";
}

TEST_F(GardenRoom, TheGardenKeepsDroppingLeavesButNeverPilesThemUp) {
  box("Ground", {0, -4}, {20, 1}, "surface", false, false).addComponent<LeaveController>();
  auto& point = ui("Point");
  point.setPosition({0, 3, 0});
  garden->Leave_Emitted_Point.push_back(point.shared_from_this());
  auto& templates = ui("Templates");
  templates.setActive(false);
  auto& leaf = box("Leaf", {0, 0}, {0.3f, 0.3f}, "Leave", true, false, &templates);
  // The bench has no LeaveController, so this limit is what clears the leaves lying on it.
  leaf.addComponent<LeafDrift>().maxLifetime = 10.0f;
  garden->Leave1 = garden->Leave2 = garden->Leave3 = leaf.shared_from_this();
  // A bench over the ground catches the leaves; they must go all the same.
  box("Bench", {0, -1}, {4, 0.3f}, "surface", false, false);
  garden->invokeRepeating("GenerateLeave", 0.0, 2.0);
  w().runFor(30.0);
  const std::size_t settled = w().findAllWithTag("Leave").size();
  EXPECT_GT(settled, 3u) << "the bench holds some";
  // Three leaves drop every 2 s and live for 10 s: 10 / 2 = 5 drops, plus one right on the
  // boundary, is 6 * 3 = 18.
  EXPECT_LE(settled, 18u) << "no more than ten seconds of drops";
  // A second half minute shows that the number levels off and does not go on rising.
  w().runFor(30.0);
  EXPECT_LE(w().findAllWithTag("Leave").size(), 18u);
}

// ---- Bin ------------------------------------------------------------------------------------

class Bin : public GardenRoom {
 protected:
  Bin() {
    // Furniture: the finger never picks it up.
    bin = &box("Bin", {2, -2}, {1.2f, 1.4f}, "surface", false, true);
    bin->addComponent<BinController>();
    auto& animator = bin->addComponent<Animator>();
    animator.controller = "bin";
    // Off at first, since the controller's default state is Eat and would start at once; the bin
    // turns it on when it has something to eat.
    animator.setEnabled(false);
    box("Floor", {0, -4}, {20, 1}, "surface", false, false);
    w().stepFrames(1);
  }
  // World (0, 0) is screen (960, 540), and y changes sign because it runs downward on the screen:
  // (2, -2) becomes (960 + 2 * kPx, 540 + 2 * kPx).
  static Vec2 screen(Vec2 world) { return {960.0f + world.x * kPx, 540.0f - world.y * kPx}; }
  // Presses on the item, gives the controller a frame to pick it up, then moves in twenty even
  // steps, one a frame. The pointer stays down, so the caller has to release it.
  void dragTo(SceneObject& item, Vec2 to) {
    w().input().press(screen(item.position().xy()));
    w().stepFrames(1);
    const Vec2 from = item.position().xy();
    for (int f = 1; f <= 20; ++f) {
      w().input().move(screen(from + (to - from) * (static_cast<float>(f) / 20.0f)));
      w().stepFrames(1);
    }
  }
  SceneObject* bin = nullptr;
};

TEST_F(Bin, RubbishIsTakenFromTheFingerHeldInTheBinAndEaten) {
  auto& bottle = box("Bottle", {-2, -2}, {0.3f, 0.6f}, "BinItem", true, false, items);
  dragTo(bottle, {2, -2});
  EXPECT_EQ(drag->draggedObject.get(), nullptr) << "taken from the finger";
  // The bin renames what it takes, because bin_eat looks for its child under this name.
  EXPECT_EQ(bottle.name, "cokeBottle");
  EXPECT_EQ(bottle.parent(), bin);
  EXPECT_FALSE(bottle.getComponent<BoxCollider2D>()->enabled());
  // The Rigidbody2D is gone only after another frame, so it cannot be checked together with the
  // collider.
  w().stepFrames(1);
  EXPECT_EQ(bottle.getComponent<Rigidbody2D>(), nullptr);
  EXPECT_FALSE(bin->getComponent<Animator>()->enabled());
  w().runFor(0.12);
  EXPECT_TRUE(bin->getComponent<Animator>()->enabled()) << "the bin eats 0.1 s later";
  w().input().release(screen({2, -2}));
  w().stepFrames(1);
  EXPECT_EQ(bin->childCount(), 1u) << "still in the bin while it is eaten";
  // The clip takes 0.5 s and destroys the item with its last event, so 0.6 s more covers it.
  w().runFor(0.6);
  EXPECT_EQ(bin->childCount(), 0u);
}

TEST_F(Bin, ThingsThatAreNotRubbishPassTheBinUntouched) {
  // Dragged just like the bottle, but without a rubbish tag, so the finger has to keep hold of it.
  auto& ball = box("Ball", {-2, -2}, {0.3f, 0.3f}, "Untagged", true, false, items);
  dragTo(ball, {2, -2});
  EXPECT_EQ(drag->draggedObject.get(), &ball);
  w().input().release(screen({2, -2}));
  w().runFor(0.5);
  EXPECT_EQ(ball.name, "Ball");
  EXPECT_EQ(ball.parent(), items);
  EXPECT_TRUE(ball.getComponent<BoxCollider2D>()->enabled());
}

TEST_F(Bin, RubbishNeverEscapesTheBin) {
  // A packet with a part of its own that could be picked, and a bin without a working animation.
  bin->getComponent<Animator>()->controller = "no_such_bin";
  // A second tag the bin accepts, besides BinItem.
  auto& packet = box("Packet", {2, 1}, {0.4f, 0.4f}, "Eatable3Parts", true, false, items);
  packet.getComponent<Rigidbody2D>()->gravityScale = 1.0f;
  auto& part = box("Part", {2, 1.3f}, {0.3f, 0.3f}, "Untagged", false, false, &packet);
  w().runFor(1.5);  // it falls into the bin by itself
  ASSERT_EQ(packet.parent(), bin);
  // The part has a collider of its own; left on, it would still offer the finger something to pick
  // up.
  EXPECT_FALSE(part.getComponent<BoxCollider2D>()->enabled());
  w().input().press(screen(packet.position().xy()));
  w().stepFrames(2);
  EXPECT_EQ(drag->draggedObject.get(), nullptr) << "nothing of it can be picked out again";
  w().input().release(screen(packet.position().xy()));
  // The wait inside the bin began before this run, so a full backstop from here is certain to
  // reach past its end.
  w().runFor(BinController::kSwallowBackstopSeconds);
  EXPECT_EQ(bin->childCount(), 0u) << "gone although the bin never ate it";
}

// ---- Mud and cloud --------------------------------------------------------------------------

TEST_F(GardenRoom, MudShowsThreeSecondsAfterItIsStarted) {
  auto& mudImage = image("Mud", false);
  // Transparent as well as disabled, so the script has to change both for the mud to be seen.
  mudImage.color = {1, 1, 1, 0};
  auto& mud = mudImage.object().addComponent<MudController>();
  mud.enabledMud();
  // 2.95 s and then 0.1 s bracket the three-second delay.
  w().runFor(2.95);
  EXPECT_FALSE(mudImage.enabled());
  w().runFor(0.1);
  EXPECT_TRUE(mudImage.enabled());
  EXPECT_FLOAT_EQ(mudImage.color.a, 1.0f);
}

TEST_F(GardenRoom, TheCloudDriftsToItsFarPointAndBackForEver) {
  auto& cloud = ui("Cloud");
  cloud.setPosition({-5.0f, 3.5f, 0.0f});
  cloud.addComponent<CloudMovement>();
  // Both start outside the cloud's range, so the first reading replaces them.
  float lo = 100.0f, hi = -100.0f;
  for (int i = 0; i < 150; ++i) {
    w().runFor(1.0);
    const Vec3 p = cloud.position();
    lo = std::min(lo, p.x);
    hi = std::max(hi, p.x);
    EXPECT_NEAR(p.y, 3.5f, 1e-4f);
  }
  EXPECT_GE(lo, -5.0f - 1e-3f);
  EXPECT_LE(hi, CloudMovement::kFarX + 1e-3f);
  // Readings come once a second and can miss the exact turning point, so reaching the ends is
  // checked to 0.1 while the limits above hold to 0.001.
  EXPECT_NEAR(hi, CloudMovement::kFarX, 0.1f);
  EXPECT_NEAR(lo, -5.0f, 0.1f) << "back where it started";
}

// ---- Painting -------------------------------------------------------------------------------

struct ColourCase {
  const char* pot;
  int index;  // -1: a pot without a colour
};

class ColourTable : public ::testing::TestWithParam<ColourCase> {};

TEST_P(ColourTable, PotNamesGiveTheirColourIndex) {
  // Called without an object, so the table needs no world.
  const auto got = BurshTipHandler::colourIndex(GetParam().pot);
  if (GetParam().index < 0)
    EXPECT_FALSE(got.has_value());
  else
    EXPECT_EQ(got, GetParam().index);
}

// The index falls as the pot number rises, with 7 left out: Color6 is 2, Color8 is 1 and Color9 is
// 0. Color10 and color1 show that the whole name has to match, case included.
INSTANTIATE_TEST_SUITE_P(Painting, ColourTable,
                         ::testing::Values(ColourCase{"Color1", 7}, ColourCase{"Color2", 6},
                                           ColourCase{"Color3", 5}, ColourCase{"Color4", 4},
                                           ColourCase{"Color5", 3}, ColourCase{"Color6", 2},
                                           ColourCase{"Color8", 1}, ColourCase{"Color9", 0},
                                           ColourCase{"Color7", -1}, ColourCase{"Color10", -1},
                                           ColourCase{"color1", -1},
                                           ColourCase{"CharacterImgs", -1}));

// The easel: eight pots in a row, the picture beside them, the brush with its tip on the left.
class Painting : public GardenRoom {
 protected:
  Painting() {
    // The two ends of the table, index 7 and index 0, and a pot that has no colour.
    for (const char* pot : {"Color1", "Color9", "Color7"}) {
      // pots.size() is still the index of the pot being made, so they stand at x -3, -2 and -1.
      pots.push_back(&box(pot, {-3.0f + 1.0f * static_cast<float>(pots.size()), -2.0f},
                          {0.5f, 0.5f}, "Color", false, true));
    }
    // It has the same tag as the pots, so its name has to tell it apart; colourIndex() gives no
    // colour for it.
    picture = &box("CharacterImgs", {2, 0}, {2, 2}, "Color", false, true);
    layer = &picture->addComponent<Image>();
    layer->color = {1, 1, 1, 0};
    // Takes the place of the plain image from GardenRoom, so the layer sits on the picture that
    // the brush touches.
    garden->orignalChar = layer->ref<Image>();
    brush = &box("Bursh", {-3, 2}, {0.2f, 1}, "Untagged", true, true, items);
    auto& tipObject = box("Tip", {-3, 1.5f}, {0.2f, 0.2f}, "Untagged", false, true, brush);
    tip = &tipObject.addComponent<BurshTipHandler>();
    garden->OrignalTip = tipObject.addComponent<Image>().ref<Image>();
    w().stepFrames(1);
  }
  // Puts the tip over a point (the brush moves with it) and runs one physics tick.
  void tipTo(Vec2 at) {
    // The tip hangs 0.5 below the brush, so to put it at (2, 0) the brush goes to (2, 0.5).
    const Vec2 offset = brush->position().xy() - tip->object().position().xy();
    brush->setPosition({at.x + offset.x, at.y + offset.y, 0.0f});
    w().step(kTick);
  }
  void dip(SceneObject& pot) {
    tipTo(pot.position().xy());
    // An empty spot away from pots and picture: the contact has to end, so that the next touch
    // counts as a new one.
    tipTo({-3, 2});
  }
  std::vector<SceneObject*> pots;
  SceneObject* picture = nullptr;
  Image* layer = nullptr;
  SceneObject* brush = nullptr;
  BurshTipHandler* tip = nullptr;
};

TEST_F(Painting, ADipSwitchesTheTipAndTheColourLayerFaintly) {
  dip(*pots[0]);  // Color1
  EXPECT_EQ(tip->object().name, "Color1");
  EXPECT_EQ(garden->OrignalTip->sprite.source, "emoji:tip7");
  EXPECT_EQ(layer->sprite.source, "emoji:picture7");
  // The layer was fully transparent; a dip sets it to the value from which rubbing goes on.
  EXPECT_FLOAT_EQ(layer->color.a, 0.125f);
  EXPECT_FLOAT_EQ(layer->color.r, 1.0f);
  dip(*pots[1]);  // Color9
  EXPECT_EQ(garden->OrignalTip->sprite.source, "emoji:tip0");
  EXPECT_EQ(layer->sprite.source, "emoji:picture0");
}

TEST_F(Painting, APotWithoutAColourNamesTheTipButChangesNothing) {
  dip(*pots[0]);
  dip(*pots[2]);  // Color7
  // The name follows the last pot touched even when it has no colour, while both pictures stay at
  // index 7 from the dip before.
  EXPECT_EQ(tip->object().name, "Color7");
  EXPECT_EQ(garden->OrignalTip->sprite.source, "emoji:tip7");
  EXPECT_EQ(layer->sprite.source, "emoji:picture7");
}

TEST_F(Painting, EveryRubTickRaisesTheAlphaUntilOpaqueAndADipStartsAfresh) {
  dip(*pots[0]);
  const Vec2 middle = picture->position().xy();
  tipTo(middle);  // the contact begins
  EXPECT_EQ(played("painting"), 1u);
  std::vector<float> alphas;
  for (int t = 0; t < 90; ++t) {
    // Offsets of 0, 0.3 and 0.6 stay within the picture's half width of 1, so the contact is not
    // broken and no new one starts.
    tipTo(middle + Vec2{0.3f * static_cast<float>(t % 3), 0.0f});
    alphas.push_back(layer->color.a);
  }
  EXPECT_NEAR(alphas[0], 0.125f, 1e-5f);
  EXPECT_NEAR(alphas[1], 0.135f, 1e-5f);
  // A tick adds 0.01 to the 0.125 of the dip, so reading t is 0.125 + 0.01 * t: reading 87 is
  // 0.995 and reading 88 is 1.005.
  EXPECT_LT(alphas[87], 1.0f);
  EXPECT_GE(alphas[88], 1.0f) << "opaque from the 89th tick";
  EXPECT_GT(tip->tempcolor, 1.0f);
  EXPECT_TRUE(soundManagerPlaying()) << "the painting sound goes on while it rubs";
  tipTo({-3, 2});
  EXPECT_FALSE(soundManagerPlaying()) << "and stops when the brush leaves the picture";

  dip(*pots[1]);
  EXPECT_FLOAT_EQ(tip->tempcolor, 0.125f);
  EXPECT_FLOAT_EQ(layer->color.a, 0.125f);
  // The first call makes the contact and the second is the first rub, which shows the starting
  // value before it is raised.
  tipTo(middle);
  tipTo(middle);
  EXPECT_NEAR(layer->color.a, 0.125f, 1e-5f);
}

TEST_F(Painting, ADryBrushLeavesNoMark) {
  const Vec2 middle = picture->position().xy();
  // No dip has gone before, so ten ticks on the picture must give neither colour nor sound.
  for (int t = 0; t < 10; ++t) tipTo(middle);
  EXPECT_FLOAT_EQ(layer->color.a, 0.0f);
  EXPECT_EQ(played("painting"), 0u);
}

TEST_F(Painting, TheEaselTurnsToACleanPageInTheBrushColour) {
  auto& easel = w().createObject("Easel").addComponent<PaintingEasel>();
  // A page is an outline and eight coloured pictures, picked by colour index. The stems a and b
  // show which page a picture came from.
  easel.Pages = {{sprite("emoji:lines0"), sprites("a", 8)},
                 {sprite("emoji:lines1"), sprites("b", 8)}};
  easel.Outline = image("Outline").ref<Image>();
  easel.Tip = tip->ref<BurshTipHandler>();
  w().stepFrames(1);
  EXPECT_EQ(easel.Outline->sprite.source, "emoji:lines0");
  dip(*pots[0]);
  // One tick for the contact and one rub, so there is paint on the layer when the page turns.
  tipTo(picture->position().xy());
  tipTo(picture->position().xy());
  easel.NextPicture();
  EXPECT_EQ(easel.page, 1);
  EXPECT_EQ(easel.Outline->sprite.source, "emoji:lines1");
  // The brush still holds Color1, index 7, so the new page takes its own picture 7 but shows it
  // transparent until it is rubbed.
  EXPECT_EQ(layer->sprite.source, "emoji:b7");
  EXPECT_FLOAT_EQ(layer->color.a, 0.0f);
  EXPECT_FLOAT_EQ(tip->tempcolor, 0.125f);
  easel.NextPicture();
  EXPECT_EQ(easel.page, 0) << "round again";
}

}  // namespace

namespace {

// ---- The rooms as built -----------------------------------------------------------------------

class Rooms : public ::testing::TestWithParam<const char*> {};

TEST_P(Rooms, EveryButtonOfTheRoomAnswersWithoutAnError) {
  World world;
  const auto* room = world.rooms().find(GetParam());
  // The pointer is tested before its index is used, and a failure ends the test before anything is
  // clicked.
  ASSERT_TRUE(room && world.rooms().openNow(room->index));
  world.stepFrames(2);
  int clicked = 0;
  for (const auto& root : world.roomRoots()) {
    if (root->name != "Canvas") continue;
    for (auto* button : root->findChild("Room")->getComponentsInChildren<Button>()) {
      // Clicks the button itself with no pointer involved, so its place on the screen does not
      // matter here.
      button->click();
      world.stepFrames(2);
      ++clicked;
    }
  }
  // Without a lower limit, a room whose buttons were not found would pass with nothing clicked.
  EXPECT_GE(clicked, 9);
  // Gives delayed actions such as the end of a pour time to run, so that their errors reach the
  // log as well.
  world.runFor(4.0);
  for (const auto& line : world.log().lines())
    EXPECT_NE(line.level, Log::Level::Error) << line.text;
}

INSTANTIATE_TEST_SUITE_P(FlowerShopAndGarden, Rooms, ::testing::Values("4-FlowerShop", "5-Garden"));

TEST(RealGarden, BalloonsAndDipsAreCredited) {
  World world;
  ASSERT_TRUE(world.rooms().openNow(5));
  world.stepFrames(2);
  Garden* garden = Garden::Instance();
  ASSERT_NE(garden, nullptr);
  for (int i = 0; i < 5; ++i) garden->BalloonsClicked(i);
  garden->BalloonsClicked(2);  // a flown one again: credited all the same
  // Six calls, five balloons and one repeat, at 10 each.
  EXPECT_FLOAT_EQ(world.store().getFloat("baloons", 0.0f), 60.0f);

  SceneObject* brush = world.findPath("Canvas/ItemParent/Bursh");
  SceneObject* tip = world.findPath("Canvas/ItemParent/Bursh/BrushTip");
  ASSERT_TRUE(brush && tip);
  const Vec3 rest = brush->position();
  // The same movement as Painting::dip(), but on the room's own objects: tip over the pot for a
  // tick, then back to rest so that the contact ends.
  auto dipInto = [&](const char* pot) {
    const Vec3 at = world.findPath(std::string("Canvas/Room/PaintPots/") + pot)->position();
    const Vec3 offset = brush->position() - tip->position();
    brush->setPosition(at + offset);
    world.step(kTick);
    brush->setPosition(rest);
    world.step(kTick);
  };
  dipInto("Color1");
  dipInto("Color9");
  // Two dips at 25 each.
  EXPECT_FLOAT_EQ(world.store().getFloat("colour", 0.0f), 50.0f);
  EXPECT_EQ(tip->name, "Color9");
  // Color9, the last dip, has index 0, so both pictures are the ones numbered 0.
  EXPECT_EQ(garden->orignalChar->sprite.source, "svg:garden/paint_boy_0.svg");
  EXPECT_EQ(garden->OrignalTip->sprite.source, "svg:garden/brush_tip_0.svg");
}

}  // namespace
