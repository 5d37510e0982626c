/*
 * Plays the real cafeteria through its script, its buttons and the world's physics and input: the
 * oven, coffee machine, door and juicer, the fruit in the jug, and things let go near the star
 * bar. The fixture opens the room, steps two frames and takes the script from its static instance.
 * Tests then call script methods, click buttons or place items, advance the world by frames or
 * seconds, and read images, transforms, sounds and stored values. Timed effects are sampled
 * shortly before and shortly after the moment they are due, so changing a duration in the room
 * means changing the waits here.
 */
#include <gtest/gtest.h>

#include <algorithm>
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
#include "game/characters/DragAndDropOberin.h"
#include "game/rooms/cafeteria/Cafeteria.h"
#include "game/rooms/cafeteria/JugColliderController.h"
#include "game/rooms/cafeteria/OvenItemController.h"

using namespace engine;
using namespace game;

namespace {

// The real cafeteria, opened as the game opens it.
class CafeteriaRoom : public ::testing::Test {
 protected:
  // GoogleTest's fatal assertions cannot be used in a constructor, so a room that fails to open is
  // reported with EXPECT. The script is fetched only after the room has been opened and stepped.
  CafeteriaRoom() {
    world = std::make_unique<World>();
    const auto* entry = world->rooms().find("3-Cafeteria");
    EXPECT_TRUE(entry && world->rooms().openNow(entry->index));
    world->stepFrames(2);
    cafe = Cafeteria::_instance.get();
  }

  World& w() { return *world; }
  SceneObject& at(const std::string& path) {
    SceneObject* o = w().findPath(path);
    EXPECT_NE(o, nullptr) << path;
    return *o;
  }
  Image& image(const std::string& path) { return *at(path).getComponent<Image>(); }
  // Open and closed are two separate pictures, not one flag, so a test that cares about a clean
  // switch has to check both.
  bool ovenOpen() { return image("Canvas/Room/Oven/OvenDooropen").enabled(); }
  bool ovenClosed() { return image("Canvas/Room/Oven/OvenDoorClose").enabled(); }
  bool hintShown() { return at("Canvas/OvenitemIndicator").activeSelf(); }
  // Counts over the whole list of played sounds, not just those since the last action.
  int sounds(const std::string& name) const {
    int n = 0;
    for (const auto& p : world->system<AudioSystem>()->played()) n += p.name == name;
    return n;
  }
  // Puts an item at the world place of another object and lets physics see it.
  void putAt(SceneObject& item, const SceneObject& place) {
    item.setPosition(place.position());
    // Without gravity the item stays on the spot for the three frames in which physics has to
    // notice the overlap.
    if (auto* body = item.getComponent<Rigidbody2D>()) body->gravityScale = 0.0f;
    w().stepFrames(3);
  }
  // The second wait belongs to the switching off: the colour changes only when the running flip
  // ends, not inside the call. Checking straight after the second press would still see the old
  // colour.
  void juicerOnOff() {
    cafe->JuicerBtnCliked();
    w().runFor(0.5);
    cafe->JuicerBtnCliked();
    w().runFor(0.5);
  }

  std::unique_ptr<World> world;
  // Borrowed from the world above, which owns the script.
  Cafeteria* cafe = nullptr;
};

TEST_F(CafeteriaRoom, StartsWithTheOvenClosedAndTheFirstTimeKeyWritten) {
  ASSERT_NE(cafe, nullptr);
  EXPECT_TRUE(w().store().hasKey("IsFirstTimeClicked"));
  // The fallback of -1 tells a stored 0 from a key that was never written.
  EXPECT_EQ(w().store().getInt("IsFirstTimeClicked", -1), 0);
  EXPECT_TRUE(ovenClosed());
  EXPECT_FALSE(ovenOpen());
  EXPECT_FALSE(cafe->juicerPlay);
  EXPECT_EQ(cafe->_tempjuice, 0);
}

// The first opening stores 1, and that value keeps the hint away at the third press. The second
// press closes the oven and hides the hint, whether or not anything was baked.
TEST_F(CafeteriaRoom, TheFirstOpeningShowsTheItemHintUntilTheNextPressAndNeverAgain) {
  cafe->OvenBtnController();
  EXPECT_TRUE(ovenOpen());
  EXPECT_FALSE(ovenClosed());
  EXPECT_EQ(w().store().getInt("IsFirstTimeClicked"), 1);
  EXPECT_TRUE(hintShown());
  cafe->OvenBtnController();  // closing hides it
  EXPECT_TRUE(ovenClosed());
  EXPECT_FALSE(hintShown());
  cafe->OvenBtnController();  // later openings never show it
  EXPECT_TRUE(ovenOpen());
  EXPECT_FALSE(hintShown());
  EXPECT_EQ(w().store().getInt("IsFirstTimeClicked"), 1);
}

TEST_F(CafeteriaRoom, TheOvenButtonClicksAndToggles) {
  Button* button = at("Canvas/Room/Oven/OvenButton").getComponent<Button>();
  button->click();
  w().stepFrames(1);
  EXPECT_TRUE(ovenOpen());
  // Any one of the four click sounds may be played, so the test adds up their counts and expects
  // exactly one in total.
  EXPECT_EQ(sounds("drop_click_1") + sounds("drop_click_2") + sounds("drop_click_3") +
                sounds("drop_click_4"),
            1);
}

TEST_F(CafeteriaRoom, AnItemOnTheSpotWhileClosedIsNotBaked) {
  SceneObject& dough = at("Canvas/ItemParent/Dough1");
  putAt(dough, at("Canvas/Room/Oven/OvenDoorClose"));
  EXPECT_EQ(dough.parent()->name, "ItemParent");
  EXPECT_TRUE(ovenClosed());
  // Six seconds is longer than a whole baking, so a baking started by mistake would have changed
  // the picture by now.
  w().runFor(6.0);
  EXPECT_EQ(dough.getComponent<Image>()->sprite.source, "svg:cafeteria/dough.svg");
}

TEST_F(CafeteriaRoom, AnItemPutIntoTheOpenOvenBakesForFiveSecondsAndIsSetOut) {
  cafe->OvenBtnController();
  SceneObject& dough = at("Canvas/ItemParent/Dough1");
  // Sets the item as the dragged one by hand, so the test can see the oven take it out of the
  // finger's hold.
  DragAndDropOberin::Instance()->draggedObject = dough.shared_from_this();
  putAt(dough, at("Canvas/Room/Oven/OvenDoorClose"));

  EXPECT_EQ(DragAndDropOberin::Instance()->draggedObject.get(), nullptr);
  EXPECT_EQ(dough.parent()->name, "BakeSpot");
  EXPECT_NEAR(dough.transform.localPosition.x, -33.0f, 1e-3);
  EXPECT_NEAR(dough.transform.localPosition.y, 728.0f, 1e-3);
  EXPECT_TRUE(ovenClosed());
  EXPECT_TRUE(image("Canvas/Room/Oven/OvenLight").enabled());
  // With the collider off and the body out of the simulation, nothing can push the item or trigger
  // the oven again while it bakes.
  EXPECT_FALSE(dough.getComponent<BoxCollider2D>()->enabled());
  EXPECT_FALSE(dough.getComponent<Rigidbody2D>()->simulated);

  // The three frames in putAt have already used a little of the five seconds, so this sample falls
  // at about 4.85 s and the next one at about 5.25 s.
  w().runFor(4.8);
  EXPECT_EQ(dough.getComponent<Image>()->sprite.source, "svg:cafeteria/dough.svg");
  w().runFor(0.4);
  EXPECT_EQ(dough.getComponent<Image>()->sprite.source, "svg:cafeteria/bun.svg");
  EXPECT_TRUE(ovenOpen());
  EXPECT_FALSE(image("Canvas/Room/Oven/OvenLight").enabled());
  EXPECT_EQ(dough.parent()->name, "ItemParent");
  EXPECT_NEAR(dough.transform.localPosition.x, -1096.0f, 1.0f);
  EXPECT_NEAR(dough.transform.localPosition.y, 156.0f, 2.0f);
  auto* box = dough.getComponent<BoxCollider2D>();
  EXPECT_TRUE(box->enabled());
  EXPECT_FALSE(box->isTrigger);
  // Zero gravity is what keeps the item at its set-out place once its body is simulated again; the
  // last check looks for it there a second later.
  EXPECT_EQ(dough.getComponent<Rigidbody2D>()->gravityScale, 0.0f);
  EXPECT_TRUE(dough.getComponent<Rigidbody2D>()->simulated);
  // Set out on the oven top, where a child can take it again.
  w().runFor(1.0);
  EXPECT_NEAR(dough.transform.localPosition.y, 156.0f, 2.0f);
}

// The end of the baking toggles the door instead of forcing it open. Here the item's arrival
// closes it, the press opens it and the end closes it again, while the dough still becomes a bun.
TEST_F(CafeteriaRoom, PressingTheOvenButtonWhileBakingStillEndsWithOneMoreToggle) {
  cafe->OvenBtnController();
  SceneObject& dough = at("Canvas/ItemParent/Dough2");
  putAt(dough, at("Canvas/Room/Oven/OvenDoorClose"));
  ASSERT_TRUE(ovenClosed());
  cafe->OvenBtnController();  // opened by hand during the baking
  EXPECT_TRUE(ovenOpen());
  w().runFor(5.1);
  EXPECT_TRUE(ovenClosed());  // the end of the baking toggled it once more
  EXPECT_EQ(dough.getComponent<Image>()->sprite.source, "svg:cafeteria/bun.svg");
}

TEST_F(CafeteriaRoom, TheCoffeePoursForOneSecondWithTheButtonLocked) {
  Image& coffee = image("Canvas/Room/CoffeeMachine/Spout/CoffeeLayer");
  Button& button = *at("Canvas/Room/CoffeeMachine").getComponent<Button>();
  button.click();
  w().stepFrames(1);
  EXPECT_TRUE(coffee.enabled());
  EXPECT_FALSE(button.interactable);
  EXPECT_EQ(sounds("coffee_pour"), 1);
  // Together with the single frame above, the waits sample the pour just after 0.9 s and just
  // after 1.05 s, on either side of its one second.
  w().runFor(0.9);
  EXPECT_TRUE(coffee.enabled());
  w().runFor(0.15);
  EXPECT_FALSE(coffee.enabled());
  EXPECT_TRUE(button.interactable);
}

TEST_F(CafeteriaRoom, TheDoorSwingsAndItsButtonComesBackAfterTwoSeconds) {
  Button& button = *at("Canvas/Room/MainDoor/DoorButton").getComponent<Button>();
  button.click();
  w().stepFrames(1);
  EXPECT_FALSE(button.interactable);
  EXPECT_TRUE(at("Canvas/Room/MainDoor").getComponent<Animation>()->isPlaying());
  w().runFor(0.5);
  // The swing is seen as a narrowing of the panel: halfway through it is less than half as wide,
  // and it has to be back at full width when the button is usable again.
  EXPECT_LT(at("Canvas/Room/MainDoor/Panel").transform.localScale.x, 0.5f);
  w().runFor(1.6);
  EXPECT_TRUE(button.interactable);
  EXPECT_NEAR(at("Canvas/Room/MainDoor/Panel").transform.localScale.x, 1.0f, 1e-3);
}

TEST_F(CafeteriaRoom, EachStopShowsTheNextJuiceColourAndWrapsToTheFirst) {
  const std::vector<Sprite> colours = cafe->DiffertJuice;
  // With fewer colours a wrong wrap could pass for a right one.
  ASSERT_GE(colours.size(), 3u);
  Image& juice = image("Canvas/Room/Jug/Juice");
  // Runs one stop more than there are colours. With three colours the stops show 0, 1, 2 and then
  // 0 again.
  for (std::size_t stop = 0; stop <= colours.size(); ++stop) {
    juicerOnOff();
    EXPECT_EQ(juice.sprite.source, colours[stop % colours.size()].source) << "stop " << stop;
    // The spin mirrors the picture, so a stop must also bring it back to its unmirrored scale.
    EXPECT_EQ(at("Canvas/Room/Jug/Juice").transform.localScale.x, 1.0f);
  }
}

TEST_F(CafeteriaRoom, TheJuicerSpinsTheJuiceWithItsSoundAndAnimatorWhileOn) {
  cafe->JuicerBtnCliked();
  EXPECT_TRUE(cafe->juicerPlay);
  // The animator tells the states apart by number: 1 after switching on and 2 after switching off.
  EXPECT_EQ(cafe->JuicerBtn->getInteger("Click"), 1);
  EXPECT_TRUE(cafe->JuicerSound->isPlaying());
  EXPECT_EQ(cafe->JuicerSound->clip.name(), "juicer") << "a sound of its own";
  // The spin is a flip between scale -1 and 1. Collecting 24 frames catches both sides without
  // depending on the exact frame of a flip.
  std::vector<float> scales;
  for (int i = 0; i < 24; ++i) {
    w().stepFrames(1);
    scales.push_back(at("Canvas/Room/Jug/Juice").transform.localScale.x);
  }
  EXPECT_NE(std::find(scales.begin(), scales.end(), -1.0f), scales.end());
  EXPECT_NE(std::find(scales.begin(), scales.end(), 1.0f), scales.end());
  cafe->JuicerBtnCliked();
  EXPECT_EQ(cafe->JuicerBtn->getInteger("Click"), 2);
  EXPECT_FALSE(cafe->JuicerSound->isPlaying());
}

// Only the press that switches on adds 10: the total reads 10 after the first press, still 10
// after the stop, and 20 after the next round.
TEST_F(CafeteriaRoom, EachSwitchingOnCreditsJuiceAndSwitchingOffNothing) {
  cafe->JuicerBtnCliked();
  EXPECT_FLOAT_EQ(w().store().getFloat("juice"), 10.0f);
  w().runFor(0.5);
  cafe->JuicerBtnCliked();
  w().runFor(0.5);
  EXPECT_FLOAT_EQ(w().store().getFloat("juice"), 10.0f);
  juicerOnOff();
  EXPECT_FLOAT_EQ(w().store().getFloat("juice"), 20.0f);
}

// The first stop is overtaken by the new start before its flip ends, so it changes no colour. Only
// the last stop counts, which leaves the first colour showing and the index at 1 rather than 2.
TEST_F(CafeteriaRoom, SwitchingOnAgainBeforeTheFlipEndsSkipsNoColour) {
  const std::vector<Sprite> colours = cafe->DiffertJuice;
  cafe->JuicerBtnCliked();
  w().runFor(0.3);
  cafe->JuicerBtnCliked();
  w().stepFrames(1);
  cafe->JuicerBtnCliked();  // on again within the same flip
  w().runFor(0.5);
  cafe->JuicerBtnCliked();
  w().runFor(0.5);
  EXPECT_EQ(image("Canvas/Room/Jug/Juice").sprite.source, colours[0].source);
  EXPECT_EQ(cafe->_tempjuice, 1);
}

TEST_F(CafeteriaRoom, FruitDroppedIntoTheJugIsHeldThereAndSqueezedAtTheNextStop) {
  SceneObject& orange = at("Canvas/ItemParent/Orange");
  SceneObject& strawberry = at("Canvas/ItemParent/Strawberry");
  DragAndDropOberin::Instance()->draggedObject = orange.shared_from_this();
  putAt(orange, at("Canvas/Room/Jug/JugCollider"));
  EXPECT_EQ(DragAndDropOberin::Instance()->draggedObject.get(), nullptr);
  EXPECT_EQ(orange.parent()->name, "JugCollider");
  // The fruit snaps to a fixed place inside the jug wherever it was let go, and it must still be
  // there a second later.
  EXPECT_NEAR(orange.transform.localPosition.x, -7.0f, 1e-3);
  EXPECT_NEAR(orange.transform.localPosition.y, -14.0f, 1e-3);
  EXPECT_FALSE(orange.getComponent<Rigidbody2D>()->simulated);
  EXPECT_FALSE(orange.getComponent<BoxCollider2D>()->enabled());
  w().runFor(1.0);
  EXPECT_NEAR(orange.transform.localPosition.y, -14.0f, 1e-3);  // it stays in the jug

  juicerOnOff();
  EXPECT_FALSE(orange.activeSelf());
  EXPECT_TRUE(strawberry.activeSelf());  // fruit beside the jug is not squeezed
  // The list holds only what lies in the jug, so the strawberry beside it is neither listed nor
  // hidden.
  ASSERT_EQ(cafe->_fruit.size(), 1u);
  EXPECT_EQ(&cafe->_fruit[0]->object(), &orange);
  EXPECT_EQ(cafe->_Jug->name, "Jug");
}

TEST_F(CafeteriaRoom, OnlyFruitIsTakenByTheJug) {
  SceneObject& cup = at("Canvas/ItemParent/CoffeeCup");
  putAt(cup, at("Canvas/Room/Jug/JugCollider"));
  EXPECT_EQ(cup.parent()->name, "ItemParent");
}

TEST_F(CafeteriaRoom, MissingReferencesAreLoggedAndTheGameCarriesOn) {
  auto& o = w().createObject("Broken");
  // A second script in the same world with none of its references set; every call below goes to it
  // and not to the room's own script.
  auto& broken = o.addComponent<Cafeteria>();
  w().stepFrames(1);
  broken.MainDoorClicked();
  broken.OvenBtnController();
  broken.CoffeeMachineClicked();
  broken.JuicerBtnCliked();
  w().runFor(0.5);
  int errors = 0;
  for (const auto& line : w().log().lines())
    errors += line.text.find("MainDoor is not set") != std::string::npos ||
              line.text.find("OvenDoorClose is not set") != std::string::npos ||
              line.text.find("CoffeeLayer is not set") != std::string::npos ||
              line.text.find("JuicerSound is not set") != std::string::npos;
  // Each of the four actions must log its missing reference exactly once. A repeated message would
  // fail this as surely as a missing one.
  EXPECT_EQ(errors, 4);
  EXPECT_TRUE(broken.juicerPlay);  // inverted before the guarded steps
}

// With no colours there is nothing to take the next index from, so a stop must leave both the
// picture and the index alone.
TEST_F(CafeteriaRoom, AJuicerWithoutColoursStopsWithoutAColourChange) {
  cafe->DiffertJuice.clear();
  const std::string before = image("Canvas/Room/Jug/Juice").sprite.source;
  juicerOnOff();
  EXPECT_EQ(image("Canvas/Room/Jug/Juice").sprite.source, before);
  EXPECT_EQ(cafe->_tempjuice, 0);
}

// The food shelf stands just under the star bar, which is drawn over the room: a thing piled on
// the food there, or let go over the strip and caught on top of it, moves out beside the bar
// instead of resting hidden; what stands on the shelf by itself stays where it is.
TEST_F(CafeteriaRoom, NothingRestsBehindTheStarBar) {
  const SceneObject& bar = at("Dont_Destroy/star_bar");
  const auto middle = [](const SceneObject& o) { return screenRectOf(o).center(); };
  // Where the room file sets them out (reference pixels), before anything settles.
  std::vector<std::pair<SceneObject*, Vec2>> shelf;
  // The places are recorded before any time runs, so the check at the end also covers drift while
  // the room settles.
  for (const char* name : {"Chocolate", "Sandwich", "PizzaSlice", "FriesPacket"}) {
    SceneObject& o = at(std::string("Canvas/ItemParent/") + name);
    shelf.emplace_back(&o, middle(o));
  }
  w().runFor(1.0);
  struct Case {
    const char* item;
    Vec2 letGo;  // reference pixels
  };
  for (const Case& c : {Case{"CoffeeCup", {1072, 250}}, Case{"Orange", {890, 120}},
                        Case{"Strawberry", {980, 280}}}) {
    SCOPED_TRACE(c.item);
    SceneObject& item = at(std::string("Canvas/ItemParent/") + c.item);
    // The frames between press, move and release let the drag follow each state in turn; sent
    // within one frame, they could not act as a carry.
    w().input().press(middle(item));
    w().stepFrames(2);
    w().input().move(c.letGo);
    w().stepFrames(2);
    w().input().release(c.letGo);
    w().runFor(3.0);
    const Vec2 rest = middle(item);
    // Only the item's middle is tested, so an edge may still reach under the bar.
    EXPECT_FALSE(screenRectOf(bar).contains(rest)) << "rests at " << rest.x << ", " << rest.y;
    EXPECT_TRUE(item.activeInHierarchy());
    // Screen y grows downwards, so a larger value would mean the item had dropped out of the
    // bottom of the picture.
    EXPECT_LT(rest.y, 1080.0f) << "in the picture";
  }
  // A thing landing on them may nudge them a little; moved out, they would be far off.
  for (const auto& [o, was] : shelf) {
    EXPECT_NEAR(middle(*o).x, was.x, 5.0f) << o->name << " was moved";
    EXPECT_NEAR(middle(*o).y, was.y, 5.0f) << o->name << " was moved";
  }
}

}  // namespace
