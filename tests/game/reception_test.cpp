/*
 * Drives the reception room through a headless run of the real engine: each test opens room 2 in a
 * fresh world, acts, steps time forward and checks the result. Some tests send pointer input at
 * screen positions, so hit testing is covered too; others call the scene's handlers directly,
 * which lets them repeat an action faster than a disabled button would allow. Results are read
 * from the scene's public fields, the list of played sounds, the store and the log. The scene
 * pointer belongs to the loaded room, so a test that loads a room again must look it up again
 * before using it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/anim/animation.h"
#include "engine/audio/audio.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/render/graphics.h"
#include "engine/store/store.h"
#include "engine/ui/ui.h"
#include "game/characters/DragAndDropOberin.h"
#include "game/rooms/reception/FrigItemColliderController.h"
#include "game/rooms/reception/ReceptionScene.h"

using namespace engine;
using game::ReceptionScene;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// The reception as the game opens it.
class Reception : public ::testing::Test {
 protected:
  void SetUp() override {
    // The flag is static, so it outlives the world and would carry an opened coin door from one
    // test into the next. It is cleared before the room opens, because the room's hint depends on
    // earlier visits.
    ReceptionScene::chk = false;
    ASSERT_TRUE(world.rooms().openNow(2));
    // One frame runs before the lookup, so the tests start from a room that has already been
    // updated once.
    world.step(kFrame);
    scene = world.findObjectOfType<ReceptionScene>();
    ASSERT_NE(scene, nullptr);
  }
  void TearDown() override { ReceptionScene::chk = false; }

  // Counts over the whole life of the world, not since the last action. A test that shares its
  // room with earlier actions must take the count first and compare the difference.
  std::size_t played(const std::string& clip) const {
    std::size_t n = 0;
    for (const auto& p : world.system<AudioSystem>()->played()) n += p.name == clip ? 1 : 0;
    return n;
  }
  // The centre is taken before the press, so both events land on the same point even if the object
  // moves or changes size in reaction. Press and release each get a frame of their own, so a tap
  // costs two frames.
  void tap(const SceneObject& o) {
    const Vec2 at = screenRectOf(o).center();
    world.input().press(at);
    world.step(kFrame);
    world.input().release(at);
    world.step(kFrame);
  }
  // Takes 32 frames: one for the press, 30 for the moves and one for the release. From x = 0 to x
  // = 300 the pointer advances 10 per frame, and the last step has a factor of 30/30, so it
  // reaches the target before the release.
  void drag(Vec2 from, Vec2 to) {
    world.input().press(from);
    world.step(kFrame);
    for (int i = 1; i <= 30; ++i) {
      world.input().move(from + (to - from) * (static_cast<float>(i) / 30.0f));
      world.step(kFrame);
    }
    world.input().release(to);
    world.step(kFrame);
  }
  // The path must name an existing object, since the result is a reference. The expectation prints
  // the path, which tells a renamed object apart from a wrong behaviour.
  SceneObject& at(const std::string& path) {
    SceneObject* o = world.findPath(path);
    EXPECT_NE(o, nullptr) << path;
    return *o;
  }
  // Looks at direct children only, and leaves out inactive ones and those already marked
  // destroyed, so a pile is measured by what is still in play.
  std::vector<SceneObject*> copiesIn(const SceneObject& parent) const {
    std::vector<SceneObject*> out;
    for (const auto& c : parent.children())
      if (c->activeSelf() && !c->isDestroyed()) out.push_back(c.get());
    return out;
  }
  // Reads the display back from its pictures rather than from count: each digit's sprite is looked
  // up in Numbers and its index appended, hundreds first. A count of 10 gives "010". A sprite that
  // matches no number adds nothing, so a broken display shows up as a shorter string.
  std::string counter() const {
    std::string s;
    for (const auto* d : {scene->Hundred.get(), scene->Ten.get(), scene->One.get()}) {
      for (int i = 0; i < 10; ++i)
        if (d->sprite == scene->Numbers[static_cast<std::size_t>(i)]) s += std::to_string(i);
    }
    return s;
  }

  World world;
  // Owned by the world; it is stale once another room has been loaded.
  ReceptionScene* scene = nullptr;
};

// Every tap toy: tapped where a child taps it, it makes its sound and its picture changes.
TEST_F(Reception, EveryTapToyAnswersWithItsSoundAndPicture) {
  const struct {
    const char* path;
    const char* sound;  // null: silent by design
    // Evaluated right after the two frames of the tap, so it has to test something that is visible
    // at once, not the end of an animation.
    std::function<bool(ReceptionScene&)> changed;
  } toys[] = {
      {"Canvas/Room/Lamp", "lamp", [](ReceptionScene& r) { return r.LampRay->enabled(); }},
      {"Canvas/Room/Desk/PlusSign", "lamp",
       [](ReceptionScene& r) { return r.PlusOutLine->sprite == r.PlusBg[1]; }},
      {"Canvas/Room/WallLight2", "lamp",
       [](ReceptionScene& r) { return r.WallLight2->color.a == 0.0f; }},
      {"Canvas/Room/TelePhone", "telephone",
       [](ReceptionScene& r) { return r.TelePhone->currentState() == "TelePhoneRing"; }},
      {"Canvas/Room/Mic", "flight_schedule",
       [](ReceptionScene& r) { return r.MicParticals->enabled() && r.Mic->isPlaying(); }},
      {"Canvas/Room/Fridge/Printer", "printer",
       [](ReceptionScene& r) {
         // The sheet is tested before its image is read, so a printer that produced nothing fails
         // the check instead of crashing. The colour is compared through tempcolor, so the test
         // holds whichever colour was chosen.
         return r.tempColorPaper && r.tempColorPaper->getComponent<Image>()->sprite ==
                                        r.DifferentColor[static_cast<std::size_t>(r.tempcolor)];
       }},
      {"Canvas/Room/TissueBox", nullptr, [](ReceptionScene& r) { return bool(r.tempTissue); }},
      {"Canvas/Room/TokenMachine", "token", [](ReceptionScene& r) { return r.count == 1; }},
      {"Canvas/Room/Door1", "cabin", [](ReceptionScene& r) { return r.OpenDoor1->activeSelf(); }},
      {"Canvas/Room/Door2", "cabin", [](ReceptionScene& r) { return r.OpenDoor2->activeSelf(); }},
      {"Canvas/Room/Desk/Door3", "cabin",
       [](ReceptionScene& r) { return r.OpenDoor3->activeSelf(); }},
      {"Canvas/Room/Desk/Door4", "cabin",
       [](ReceptionScene& r) { return r.OpenDoor4->activeSelf(); }},
      {"Canvas/Room/Vacuum", "vacuum_cleaner",
       [](ReceptionScene& r) { return r.Vacuum->isPlaying(); }},
      {"Canvas/Room/CoinBox/CoinDoor", nullptr,
       [](ReceptionScene& r) { return r.CoinDoor->getInteger("Door") == 1; }},
  };
  for (const auto& toy : toys) {
    SCOPED_TRACE(toy.path);
    // All toys are tapped in one room and several share a sound, such as "lamp" and "cabin", so
    // only the increase caused by this tap counts.
    const std::size_t before = toy.sound ? played(toy.sound) : 0;
    tap(at(toy.path));
    EXPECT_TRUE(toy.changed(*scene));
    if (toy.sound) {
      EXPECT_EQ(played(toy.sound), before + 1);
    }
    // Only the longer side has to reach 110, so a toy of 120 by 40 passes.
    const ScreenRect box = screenRectOf(at(toy.path));
    EXPECT_GE(std::max(box.width(), box.height()), 110.0f) << "a big tap target";
  }
}

TEST_F(Reception, PlusSignCyclesAndShowsTheFirstPictureTwiceAfterTheWrap) {
  ASSERT_EQ(scene->PlusBg.size(), 4u);
  // The cycle is five clicks long although there are four pictures: clicks 4 and 5 both show
  // picture 0, and click 6 moves on to picture 1.
  const int expected[] = {1, 2, 3, 0, 0, 1, 2, 3, 0, 0};
  for (int shown : expected) {
    scene->PlusClicked();
    EXPECT_EQ(scene->PlusOutLine->sprite, scene->PlusBg[static_cast<std::size_t>(shown)]);
  }
}

TEST_F(Reception, WallLightsToggleAndOtherNumbersChangeNothing) {
  scene->wallLightClicked(1);
  EXPECT_EQ(scene->WallLight1->color, (Color{1, 1, 1, 0}));
  scene->wallLightClicked(1);
  EXPECT_EQ(scene->WallLight1->color, (Color{1, 1, 1, 1}));
  // A tint and an alpha between the two normal states show that the click sets the whole colour to
  // opaque white, rather than just flipping the alpha.
  scene->WallLight3->color = {0.2f, 0.4f, 0.6f, 0.5f};
  scene->wallLightClicked(3);
  EXPECT_EQ(scene->WallLight3->color, (Color{1, 1, 1, 1})) << "half lit becomes fully lit";
  const Color two = scene->WallLight2->color;
  scene->wallLightClicked(4);
  EXPECT_EQ(scene->WallLight2->color, two);
}

TEST_F(Reception, DoorsSwapTheirPicturesAndAStrangeNumberIsLogged) {
  SceneObject* open[] = {scene->OpenDoor1.get(), scene->OpenDoor2.get(), scene->OpenDoor3.get(),
                         scene->OpenDoor4.get()};
  SceneObject* closed[] = {scene->CloseDoor1.get(), scene->CloseDoor2.get(),
                           scene->CloseDoor3.get(), scene->CloseDoor4.get()};
  for (int door = 1; door <= 4; ++door) {
    SCOPED_TRACE(door);
    scene->DoorClicked(door);
    EXPECT_TRUE(open[door - 1]->activeSelf());
    EXPECT_FALSE(closed[door - 1]->activeSelf());
    // Checks only the doors whose turn is still to come. With door 2 open, the indices 2 and 3 are
    // examined, which are doors 3 and 4; door 1 was shut again in its own round.
    for (int other = 0; other < 4; ++other)
      if (other != door - 1 && other >= door) {
        EXPECT_FALSE(open[other]->activeSelf());
      }
    scene->DoorClicked(door);
    EXPECT_FALSE(open[door - 1]->activeSelf());
    EXPECT_TRUE(closed[door - 1]->activeSelf());
  }
  // An unknown number still plays the door sound once, besides the log entry, and the count taken
  // here pins that down.
  const std::size_t cabin = played("cabin");
  scene->DoorClicked(5);
  EXPECT_TRUE(world.log().contains("Door Not Matched"));
  EXPECT_EQ(played("cabin"), cabin + 1);
}

TEST_F(Reception, DisabledButtonsComeBackAfterTheirDelay) {
  const struct {
    const char* path;
    double seconds;
  } timed[] = {{"Canvas/Room/TelePhone", 1.0},
               {"Canvas/Room/Fridge/Printer", 1.0},
               {"Canvas/Room/TissueBox", 1.0},
               {"Canvas/Room/TokenMachine", 1.0},
               {"Canvas/Room/Vacuum", 2.0}};
  for (const auto& t : timed) {
    SCOPED_TRACE(t.path);
    SceneObject& o = at(t.path);
    auto* button = o.getComponent<Button>();
    tap(o);
    EXPECT_FALSE(button->enabled()) << "one run at a time";
    // The two checks bracket the delay. For a delay of 1.0 s the button must still be off after
    // 0.9 s and on again after 1.05 s; for the vacuum the times are 1.9 s and 2.05 s.
    world.runFor(t.seconds - 0.1);
    EXPECT_FALSE(button->enabled());
    world.runFor(0.15);
    EXPECT_TRUE(button->enabled());
  }
  EXPECT_FALSE(scene->tempTissue->getComponent<Animation>()->enabled()) << "tissue stays out";
  // The amount is written to the store under the key as spelled here, and 0 is the fallback when
  // nothing was stored.
  EXPECT_FLOAT_EQ(world.store().getFloat("vaccum", 0.0f), 50.0f) << "one full run of the vacuum";
}

TEST_F(Reception, AMissingAchievementKeeperLeavesNoButtonDisabled) {
  // The room opened directly: the achievement objects may be missing; the vacuum must still work.
  world.findObjectOfType<ReceptionScene>()->VacuumClicked();
  // Removed after the click but before the two second run is over, so the keeper is absent at the
  // moment the run finishes. A room that never had one goes through the same check.
  if (auto* keeper = world.find("AchievementUpdater")) world.destroy(*keeper);
  world.runFor(2.1);
  EXPECT_TRUE(at("Canvas/Room/Vacuum").getComponent<Button>()->enabled());
}

TEST_F(Reception, TokenCounterShowsThreeDigitsWrapsAfter999AndStartsAfreshInANewVisit) {
  scene->TokenMachineClicked();
  EXPECT_EQ(counter(), "001");
  // Nine more clicks on top of the first make ten, which carries into the tens digit.
  for (int i = 0; i < 9; ++i) scene->TokenMachineClicked();
  EXPECT_EQ(counter(), "010");
  EXPECT_EQ(scene->_token->name, "Token");
  EXPECT_LE(copiesIn(*scene->TokenParent).size(), ReceptionScene::kMaxPile)
      << "the tray never overflows";
  // Jumps close to the end instead of clicking hundreds of times; the next two clicks then show
  // 999 and the wrap to 000.
  scene->count = 998;
  scene->TokenMachineClicked();
  EXPECT_EQ(counter(), "999");
  scene->TokenMachineClicked();
  EXPECT_EQ(counter(), "000");

  // Reloading replaces the scene object, so the pointer is fetched anew. The count must start from
  // zero, which shows that it lives in the scene and not in anything that survives the room.
  world.rooms().reload();
  world.step(kFrame);
  scene = world.findObjectOfType<ReceptionScene>();
  EXPECT_EQ(scene->count, 0);
  scene->TokenMachineClicked();
  EXPECT_EQ(counter(), "001");
}

// Ten rounds go past the limit, and the exact comparison shows that the pile fills up to it and
// then stays there. The last sheet and tissue must still sit at their usual place.
TEST_F(Reception, PrintedSheetsAndTissuesPileUpToALimit) {
  for (int i = 0; i < 10; ++i) {
    scene->PrinterClick();
    scene->TissueBtnClicked();
    world.step(kFrame);
  }
  EXPECT_EQ(copiesIn(*scene->ColorPaperPosition).size(), ReceptionScene::kMaxPile);
  EXPECT_EQ(copiesIn(*scene->tissueParent).size(), ReceptionScene::kMaxPile);
  EXPECT_EQ(scene->tempColorPaper->transform.localPosition, (Vec3{-29.5f, 14.0f, 0.0f}));
  EXPECT_EQ(scene->tempTissue->transform.localPosition.y, -48.4f);
}

TEST_F(Reception, ASecondMicTapRestartsTheSoundAndTheBlinkEndsHidden) {
  scene->MicClicked();
  world.runFor(1.0);
  scene->MicClicked();
  EXPECT_EQ(played("flight_schedule"), 2u);
  EXPECT_TRUE(scene->MicParticals->enabled());
  // The second tap came at 1.0 s, so after these two runs the clock stands at 2.5 s, which is 1.5
  // s after that tap and just past the 1.4 s blink.
  world.runFor(1.3);
  world.runFor(0.2);
  EXPECT_FALSE(scene->MicParticals->enabled()) << "hidden 1.4 s after the last tap";
  world.runFor(0.5);
  EXPECT_FALSE(scene->MicParticals->enabled()) << "the first blink was stopped";
}

TEST_F(Reception, CoinDoorOpensAndShutsItsCoinsAndTheHintStaysHiddenAcrossVisits) {
  // Returns the number of enabled coin colliders and the total, so equal numbers mean that all
  // coins can be picked up.
  auto coinsEnabled = [&] {
    int on = 0, all = 0;
    for (auto* box : scene->_CoinParent->getComponentsInChildren<BoxCollider2D>()) {
      ++all;
      on += box->enabled() ? 1 : 0;
    }
    return std::make_pair(on, all);
  };
  EXPECT_EQ(coinsEnabled().first, 0) << "behind a shut door";
  EXPECT_TRUE(world.find("ind1"));
  EXPECT_EQ(world.find("ind1")->transform.localScale.x, 1.0f);

  // The animator's "Door" value is 1 for open and 2 for shut. The coin colliders follow at once,
  // while the door's picture needs the half second below to move.
  scene->CoinDoorController();
  EXPECT_TRUE(ReceptionScene::chk);
  EXPECT_EQ(scene->CoinDoor->getInteger("Door"), 1);
  EXPECT_EQ(coinsEnabled().first, coinsEnabled().second);
  EXPECT_EQ(world.find("ind1")->transform.localScale, (Vec3{0, 0, 0}));
  world.runFor(0.5);
  EXPECT_NE(scene->CoinDoor->object().transform.localScale.x, 1.0f) << "swung open";

  scene->CoinDoorController();
  EXPECT_EQ(scene->CoinDoor->getInteger("Door"), 2);
  EXPECT_EQ(coinsEnabled().first, 0);
  world.runFor(0.5);
  EXPECT_EQ(scene->CoinDoor->object().transform.localScale.x, 1.0f) << "shut again";

  // Leaving and coming back builds the room anew, but the static flag remains set, so the new hint
  // starts hidden. The scene pointer is stale from here on.
  world.rooms().openNow(1);
  world.rooms().openNow(2);
  world.step(kFrame);
  EXPECT_EQ(world.find("ind1")->transform.localScale, (Vec3{0, 0, 0})) << "a later visit";
}

TEST_F(Reception, ACoinInTheSlotOpensTheFridgeForOneItemAndComesBackToTheBox) {
  // The door has to be opened first, because the coins' colliders are off while it is shut.
  tap(scene->CoinDoor->object());
  world.runFor(0.5);
  SceneObject* coin = scene->_CoinParent->findChild("Coin");
  ASSERT_NE(coin, nullptr);
  // Lets the test see the coin's destruction later: the reference turns false once the object is
  // gone, which the raw pointer could not tell.
  const Ref<SceneObject> spent = coin->shared_from_this();
  SceneObject& slot = at("Canvas/Room/Fridge/CoinSlot");
  const Vec2 from = screenRectOf(*coin).center();
  const Vec2 to = screenRectOf(slot).center();

  // The first half of the way is done by hand, so that the hint can be checked while the coin is
  // still held. The helper then presses again at the halfway point and carries the coin on to the
  // slot.
  world.input().press(from);
  world.step(kFrame);
  world.input().move((from + to) * 0.5f);
  world.step(kFrame);
  EXPECT_TRUE(scene->CoinIndicator->activeSelf()) << "the hint shows where the coin goes";
  drag((from + to) * 0.5f, to);
  world.step(kFrame);

  EXPECT_EQ(coin->parent(), &slot);
  EXPECT_EQ(game::DragAndDropOberin::Instance()->draggedObject, nullptr);
  EXPECT_FALSE(scene->CoinIndicator->activeSelf());
  for (const auto& button : scene->itemsButton) EXPECT_TRUE(button->enabled());
  EXPECT_FALSE(scene->frigMirroe->raycastTarget) << "the glass lets taps through";

  // The first button corresponds to item number 1, and taking it uses up the coin: every item
  // button goes off and the glass blocks taps again.
  tap(scene->itemsButton[0]->object());
  ASSERT_TRUE(scene->_tempItem);
  EXPECT_EQ(scene->_tempItem->name, "ChocoMilk");
  for (const auto& button : scene->itemsButton) EXPECT_FALSE(button->enabled()) << "one coin";
  EXPECT_TRUE(scene->frigMirroe->raycastTarget);
  EXPECT_FLOAT_EQ(world.store().getFloat("fridge", 0.0f), 10.0f);

  world.runFor(2.1);
  EXPECT_FALSE(spent) << "the coin is spent";
  // The spent coin had been moved under the slot, so neither of the two counted here is that one.
  int coins = 0;
  for (const auto& c : scene->_CoinParent->children()) coins += c->name == "Coin" ? 1 : 0;
  EXPECT_EQ(coins, 2) << "a new coin waits in the box";
}

TEST_F(Reception, EachFridgeButtonGivesItsItemAndOtherNumbersOnlyClose) {
  const char* names[] = {"ChocoMilk",   "Can2", "JuiceGlass", "Juice2", "Juice",
                         "WaterBottel", "cola", "Milk",       "Can1"};
  for (int n = 1; n <= 9; ++n) {
    SCOPED_TRACE(n);
    // Each item click switches the buttons off, so they are switched on again before every round,
    // as a coin would do.
    scene->FrigItemsButtonController(true);
    scene->FrigItemClicked(n);
    EXPECT_EQ(scene->_tempItem->name, names[n - 1]) << "exactly the template's name";
    EXPECT_EQ(scene->_tempItem->parent(), scene->ItemParent.get());
    EXPECT_EQ(scene->_tempItem->tag, "PickAbleItems");
    EXPECT_FALSE(scene->itemsButton[0]->enabled());
  }
  // Nine items at 10 each.
  EXPECT_FLOAT_EQ(world.store().getFloat("fridge", 0.0f), 90.0f);
  const std::size_t items = scene->ItemParent->childCount();
  // The numbers just below and just above the valid range close the fridge, but add no item and
  // leave the stored 90 as it was.
  for (int n : {0, 10}) {
    scene->FrigItemsButtonController(true);
    scene->FrigItemClicked(n);
    EXPECT_FALSE(scene->itemsButton[0]->enabled());
  }
  EXPECT_EQ(scene->ItemParent->childCount(), items);
  EXPECT_FLOAT_EQ(world.store().getFloat("fridge", 0.0f), 90.0f);
}

TEST_F(Reception, AnItemDroppedOnTheDeskStaysThereAndAMaleIsLeftToThePhysics) {
  SceneObject& desk = at("Canvas/Room/DeskTop");
  scene->FrigItemClicked(5);
  SceneObject& item = *scene->_tempItem;
  item.setPosition(desk.position() + Vec3{0.8f, 0.6f, 0.0f});
  // Copied from the item so that it has the same components and differs in its tag and its place.
  // The two stand 1.2 units apart along the desk.
  SceneObject& male = world.instantiate(item, scene->ItemParent.get());
  male.tag = "Male";
  male.setPosition(desk.position() + Vec3{2.0f, 0.6f, 0.0f});
  world.runFor(1.0);
  // The desk has taken the item as its child, with gravity off and the collider turned into a
  // trigger, so it no longer falls.
  EXPECT_EQ(item.parent(), &desk);
  EXPECT_EQ(item.getComponent<Rigidbody2D>()->gravityScale, 0.0f);
  EXPECT_TRUE(item.getComponent<BoxCollider2D>()->isTrigger);
  EXPECT_NE(male.parent(), &desk);
  // This flag belongs to the desk's own controller and is separate from the scene's static one of
  // the same name.
  EXPECT_TRUE(desk.getComponent<game::FrigItemColliderController>()->chk);
}

}  // namespace
