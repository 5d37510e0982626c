/*
 * Drives the eating room's scripts inside a small simulated world and checks what they change:
 * mouth sprites, food bites, sounds, glasses, bite marks and dragged positions. The Eating fixture
 * builds the world, its eating character and helpers that place objects and advance frames;
 * TapToBite adds the objects for biting by tap, and Pointers adds press, move and release. Most
 * chewing and glasses tests set the drag controller's held object directly, while the pointer
 * tests send screen positions through the input system. In both styles nothing reacts until frames
 * are stepped, so a test changes the state, steps, then checks. Objects belong to the world and
 * may vanish during a step, so references to them hold only while they exist.
 */
#include <gtest/gtest.h>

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
#include "game/characters/DragAndDropOberin.h"
#include "game/characters/PlayerSittingController.h"
#include "game/rooms/eating/Collision.h"
#include "game/rooms/eating/DestroyEatable.h"
#include "game/rooms/eating/Drag.h"
#include "game/rooms/eating/Drag1.h"
#include "game/rooms/eating/Drag2.h"
#include "game/rooms/eating/Draging.h"
#include "game/rooms/eating/EatScript.h"
#include "game/rooms/eating/Eating_scene.h"
#include "game/rooms/eating/PlayerEatingController.h"

using namespace engine;
using namespace game;

namespace {

constexpr float kPx = kCanvasUnitsPerWorldUnit;
const Sprite kNormal{"svg:cafeteria/lips_normal.svg"};
const Sprite kEating{"svg:cafeteria/lips_eating.svg"};

// Maps a world point to the pointer's screen position, with the world origin at (960, 540) and y
// turned over because world y grows upward. For example, (0.5, -1) becomes (960 + 0.5 * kPx, 540 +
// kPx). It fits the camera at the origin that the fixture creates.
Vec2 screen(Vec2 world) {
  return {960.0f + world.x * kPx, 540.0f - world.y * kPx};
}

// A room in world units with the game's content: a camera at the origin, the drag controller,
// the sound manager, the eating sound, and a character whose face eats.
class Eating : public ::testing::Test {
 protected:
  // The world must exist before the first w() call, as w() dereferences the pointer. The character
  // comes before its Stand, Sit and Face children, and the two closing frames let the scripts run
  // before a test body begins.
  Eating() {
    world = std::make_unique<World>();
    auto& cam = w().createObject("Main Camera");
    cam.tag = "MainCamera";
    cam.addComponent<Camera>();
    drag = &w().createObject("DragAndDrop").addComponent<DragAndDropOberin>();
    // EXPECT rather than ASSERT, since a fatal assertion returns from its function and cannot be
    // used in a constructor.
    EXPECT_NE(w().rooms().instantiatePrefab("shell/sound_manager.json"), nullptr);
    w().createObject("eat_s").addComponent<AudioSource>().clip.path = "sounds/eat.wav";

    character = &body("Boy1", {0.0f, 0.0f}, {1.0f, 2.0f});
    player = &character->addComponent<PlayerSittingController>();
    auto& stand = w().createObject("Stand", character);
    auto& sit = w().createObject("Sit", character);
    // The standing pose is the active one. The scripts are still given the images of both poses,
    // so tests can check that the hidden one is kept in step.
    sit.setActive(false);
    auto& standLips = w().createObject("Lips", &stand).addComponent<Image>();
    auto& sitLips = w().createObject("Lips", &sit).addComponent<Image>();
    auto& standGlasses = w().createObject("Glasses", &stand).addComponent<Image>();
    auto& sitGlasses = w().createObject("Glasses", &sit).addComponent<Image>();
    // Both glasses images start hidden, so a test that finds one enabled knows the eater put the
    // glasses on.
    standGlasses.setEnabled(false);
    sitGlasses.setEnabled(false);
    face = &w().createObject("Face", character);
    face->tag = "Face";
    // The face covers x -0.3 to 0.3 and y 0.3 to 0.9 while the character stands at the origin.
    // Food parked at x = 3 with a width of 0.8 reaches down to x = 2.6, well clear of it.
    face->transform.localPosition = {0.0f, 0.6f, 0.0f};
    face->rect.size = {0.6f, 0.6f};
    face->addComponent<BoxCollider2D>().isTrigger = true;
    eater = &face->addComponent<PlayerEatingController>();
    eater->Normal = kNormal;
    eater->Eating = kEating;
    eater->StandLips = standLips.ref<Image>();
    eater->SitLips = sitLips.ref<Image>();
    eater->GlassesStand = standGlasses.ref<Image>();
    eater->GlassesSit = sitGlasses.ref<Image>();
    // File numbers start at 1 and list indexes at 0, so glasses4.svg sits at index 3.
    for (int i = 1; i <= 6; ++i)
      eater->Glasses.push_back({"svg:cafeteria/glasses" + std::to_string(i) + ".svg"});
    // Two resting spots, at (3, 2) and (4, 2). Tests must accept either, or read back which one
    // was picked.
    for (float x : {3.0f, 4.0f}) {
      auto& spot = w().createObject("Spot", nullptr);
      spot.transform.localPosition = {x, 2.0f, 0.0f};
      eater->GlassesPositions.push_back(spot.shared_from_this());
    }
    standLips.sprite = sitLips.sprite = kNormal;
    w().stepFrames(2);
  }

  World& w() { return *world; }
  // Gravity is off so an object stays where a test puts it, and the collider is a trigger so
  // overlaps are noticed without pushing anything. Tests that need falling or solid bodies change
  // these afterwards.
  SceneObject& body(const std::string& name, Vec2 at, Vec2 size,
                    const std::string& tag = "Untagged") {
    auto& o = w().createObject(name);
    o.tag = tag;
    o.transform.localPosition = {at.x, at.y, 0.0f};
    o.rect.size = size;
    o.addComponent<Rigidbody2D>().gravityScale = 0.0f;
    o.addComponent<BoxCollider2D>().isTrigger = true;
    return o;
  }
  // A food eaten at the mouth, with the game's sandwich animation (a bite every half second).
  SceneObject& sandwich(Vec2 at = {3.0f, 0.0f}) {
    auto& food = body("Sandwich", at, {0.8f, 0.8f}, "CanEat");
    food.addComponent<Image>().sprite = {"svg:cafeteria/sandwich_0.svg"};
    auto& animator = food.addComponent<Animator>();
    animator.controller = "sandwich";
    // The animator starts disabled, so an enabled one later means that eating switched it on.
    animator.setEnabled(false);
    food.addComponent<DestroyEatable>();
    return food;
  }
  // Held by the finger as far as the scripts can tell (no pointer, so the controller drops
  // nothing).
  void carry(SceneObject& o) { drag->draggedObject = o.shared_from_this(); }
  // Jumps straight to the place without passing through what lies between, then steps frames so
  // physics and scripts can respond before the caller checks. Pass a smaller count when the exact
  // frame matters.
  void moveTo(SceneObject& o, Vec2 at, int frames = 2) {
    o.setPosition({at.x, at.y, 0.0f});
    w().stepFrames(frames);
  }
  const Sprite& lips() const { return eater->StandLips->sprite; }
  // Compares the standing and sitting lips, since lips() reads the standing image alone.
  bool lipsAgree() const { return eater->StandLips->sprite == eater->SitLips->sprite; }
  // Adds one for each entry of that name in the audio system's list of played sounds, so repeated
  // plays count separately.
  int played(const std::string& name) const {
    int n = 0;
    for (const auto& p : world->system<AudioSystem>()->played()) n += p.name == name;
    return n;
  }
  // The object must have an Image, because the component pointer is used unchecked.
  static std::string sprite(const SceneObject& o) { return o.getComponent<Image>()->sprite.source; }
  Vec2 faceAt() const { return face->position().xy(); }

  // Owns the scene objects. The raw pointers below point into this world and must not be used once
  // their target has been destroyed.
  std::unique_ptr<World> world;
  DragAndDropOberin* drag = nullptr;
  SceneObject* character = nullptr;
  PlayerSittingController* player = nullptr;
  SceneObject* face = nullptr;
  PlayerEatingController* eater = nullptr;
};

// ---- Chewing ----------------------------------------------------------------------------------

TEST_F(Eating, AFoodHeldToTheMouthChewsSixStepsInNineTenthsThenTheMouthRestsClosed) {
  auto& food = sandwich();
  carry(food);
  // Placed without stepping, so the loop below sees the very first frame of contact and misses no
  // change of the mouth.
  food.setPosition({faceAt().x, faceAt().y, 0.0f});
  std::vector<std::pair<double, bool>> changes;  // (time, mouth open), from a closed mouth
  bool last = false;
  for (int frame = 0; frame < 90; ++frame) {
    w().stepFrames(1);
    const bool open = lips() == kEating;
    // Records changes only, not every frame. Starting from a closed mouth, the first entry must be
    // an opening.
    if (open != last) changes.emplace_back(w().time().time, open);
    last = open;
    EXPECT_TRUE(lipsAgree());
  }
  // Fatal, because the lines below index the six entries.
  ASSERT_EQ(changes.size(), 6u);
  // Times are taken from the first opening, so frames spent noticing the contact do not count. The
  // mouth opens at 0, 0.4 and 0.8 s and closes at 0.2, 0.6 and 0.9 s, which makes the even entries
  // the openings and the last bite shorter than the others.
  const double t0 = changes[0].first;
  const double expected[] = {0.0, 0.2, 0.4, 0.6, 0.8, 0.9};
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(changes[i].second, i % 2 == 0) << i;
    EXPECT_NEAR(changes[i].first - t0, expected[i], 0.02) << i;
  }
  EXPECT_EQ(lips(), kNormal);
  EXPECT_TRUE(food.getComponent<Animator>()->enabled());
  EXPECT_EQ(played("eat"), 2);  // the manager's eating sound and "eat_s"
}

TEST_F(Eating, PullingTheFoodAwayStopsAtOnceAndBringingItBackChewsAgain) {
  auto& food = sandwich();
  carry(food);
  moveTo(food, faceAt());
  w().runFor(0.3);
  moveTo(food, {3.0f, 0.0f});
  EXPECT_EQ(lips(), kNormal);
  EXPECT_FALSE(food.getComponent<Animator>()->enabled());
  EXPECT_FALSE(w().find("eat_s")->getComponent<AudioSource>()->isPlaying());
  // A chew that had gone on regardless would now be a little past 0.8 s, inside its last open
  // stretch, so a closed mouth here shows that it really stopped.
  w().runFor(0.5);
  EXPECT_EQ(lips(), kNormal);
  // Two frames in total, early in the first 0.2 s step, when a fresh chew has the mouth open.
  moveTo(food, faceAt(), 1);
  w().stepFrames(1);
  EXPECT_EQ(lips(), kEating);  // from step 1 again
}

TEST_F(Eating, TheFoodIsEatenBiteByBiteAcrossVisitsAndFinishedAtItsLastBite) {
  auto& food = sandwich();
  carry(food);
  moveTo(food, faceAt());
  // With a bite each 0.5 s, 0.6 s at the mouth gives one bite. The second away from it would add
  // two more if the animation kept running. Another 0.6 s makes about 1.2 s of eating and so the
  // second bite.
  w().runFor(0.6);
  EXPECT_EQ(sprite(food), "svg:cafeteria/sandwich_1.svg");
  moveTo(food, {3.0f, 0.0f});
  w().runFor(1.0);
  EXPECT_EQ(sprite(food), "svg:cafeteria/sandwich_1.svg");  // paused where it was
  moveTo(food, faceAt());
  w().runFor(0.6);
  EXPECT_EQ(sprite(food), "svg:cafeteria/sandwich_2.svg");
  // The plain reference would dangle once the food is destroyed; this handle turns false instead
  // and can still be tested.
  const Ref<SceneObject> handle = food.shared_from_this();
  w().runFor(1.0);
  EXPECT_FALSE(handle);  // finished and gone, out of the finger too
  EXPECT_EQ(drag->draggedObject.get(), nullptr);
  EXPECT_FALSE(drag->draggingItem);
}

TEST_F(Eating, AFoodLetGoAtTheMouthIsNotEatenOnWhereItFalls) {
  auto& food = sandwich();
  carry(food);
  moveTo(food, faceAt());
  w().runFor(0.3);
  drag->draggedObject = nullptr;  // the finger lets go
  moveTo(food, {3.0f, -3.0f});
  EXPECT_FALSE(food.getComponent<Animator>()->enabled());
  EXPECT_EQ(lips(), kNormal);
  // Compared with the picture it has now rather than a fixed one, because the point is that two
  // more seconds, enough for several bites, change nothing.
  const std::string bitten = sprite(food);
  w().runFor(2.0);
  EXPECT_EQ(sprite(food), bitten);
  EXPECT_TRUE(food.activeSelf());
}

TEST_F(Eating, AFoodAtTheFaceOfACharacterInTheStripDoesNothing) {
  // Set before the food arrives, so the first contact already sees the character as in the panel.
  player->inPanel = true;
  auto& food = sandwich();
  carry(food);
  moveTo(food, faceAt());
  w().runFor(0.1);
  EXPECT_EQ(lips(), kNormal);
  EXPECT_FALSE(food.getComponent<Animator>()->enabled());
  EXPECT_EQ(played("eat"), 0);
}

TEST_F(Eating, AFoodLyingAtTheMouthWithNothingCarriedIsNotEaten) {
  // There is no carry() here: draggedObject stays null, and contact alone must not start the
  // chewing.
  auto& food = sandwich();
  moveTo(food, faceAt());
  w().runFor(0.3);
  EXPECT_EQ(lips(), kNormal);
  EXPECT_FALSE(food.getComponent<Animator>()->enabled());
}

TEST_F(Eating, AFaceWithoutItsCharacterScriptLogsAndCarriesOn) {
  character->getComponent<PlayerSittingController>()->setEnabled(false);
  // The frame after this lets the removal take effect before the food reaches the face. The
  // fixture's player pointer must not be used from here on.
  w().destroy(*player);
  w().stepFrames(1);
  auto& food = sandwich();
  carry(food);
  moveTo(food, faceAt());
  EXPECT_TRUE(w().log().contains("has no PlayerSittingController"));
}

// ---- Glasses ------------------------------------------------------------------------------------

TEST_F(Eating, GlassesDroppedOnTheFaceAreWornAndSetOnASpot) {
  auto& glasses = body("Glasses4", {-3.0f, 0.0f}, {0.8f, 0.3f}, "Glasses");
  carry(glasses);
  moveTo(glasses, faceAt());
  // The eater takes the glasses out of the finger itself; the test never clears draggedObject.
  EXPECT_EQ(drag->draggedObject.get(), nullptr);
  for (const auto* image : {&eater->GlassesStand, &eater->GlassesSit}) {
    EXPECT_EQ((*image)->sprite.source, "svg:cafeteria/glasses4.svg");
    EXPECT_TRUE((*image)->enabled());
  }
  // Which spot is used varies, so the chosen index is read back from the eater instead of being
  // assumed.
  const Vec3 spot =
      eater->GlassesPositions[static_cast<std::size_t>(eater->RandPosForGlasses)]->position();
  EXPECT_NEAR(glasses.position().x, spot.x, 0.05f);
  EXPECT_NEAR(glasses.position().y, spot.y, 0.05f);
  // body() made the collider a trigger, so a solid one here shows that the script changed it when
  // setting the glasses down.
  EXPECT_FALSE(glasses.getComponent<BoxCollider2D>()->isTrigger);
  EXPECT_TRUE(glasses.getComponent<Rigidbody2D>()->simulated);
}

TEST_F(Eating, GlassesOfAnotherNameAreSetOnASpotAndShownWithThePictureTheyHad) {
  // Gives both images a known picture first. The name Sunglasses matches no entry, so this picture
  // must survive while the images are still switched on.
  eater->GlassesStand->sprite = eater->GlassesSit->sprite = {"svg:cafeteria/glasses2.svg"};
  auto& glasses = body("Sunglasses", {-3.0f, 0.0f}, {0.8f, 0.3f}, "Glasses");
  carry(glasses);
  moveTo(glasses, faceAt());
  EXPECT_TRUE(w().log().contains("Glasses Not Matched"));
  EXPECT_EQ(eater->GlassesStand->sprite.source, "svg:cafeteria/glasses2.svg");
  EXPECT_TRUE(eater->GlassesStand->enabled());
  EXPECT_TRUE(eater->GlassesSit->enabled());
  // The spots are at x = 3 and x = 4, so this bound accepts either and rejects the starting place
  // at -3.
  EXPECT_GT(glasses.position().x, 2.5f);
}

TEST_F(Eating, CarryingTheCharacterOntoGlassesDoesNotPutThemOn) {
  auto& glasses = body("Glasses1", {-3.0f, 0.6f}, {0.8f, 0.3f}, "Glasses");
  carry(*character);
  // Moving the character to x = -3 brings its face, 0.6 above, exactly onto the glasses. The
  // overlap is complete, but the held object is the character and not the glasses, so nothing may
  // be worn.
  moveTo(*character, {-3.0f, 0.0f});
  EXPECT_FALSE(eater->GlassesStand->enabled());
  EXPECT_NEAR(glasses.position().x, -3.0f, 1e-3);
}

// ---- Food scripts -------------------------------------------------------------------------------

TEST_F(Eating, ThePacketOfFriesBecomesRubbish) {
  auto& fries = sandwich();
  fries.getComponent<DestroyEatable>()->ChangeFriesTag();
  EXPECT_EQ(fries.tag, "BinItem");
}

// ---- Tap to bite --------------------------------------------------------------------------------

class TapToBite : public Eating {
 protected:
  // The tests do not hand these objects to the scripts, so their names matter. The original mask
  // is parked at x = -30, away from the food, and bites show up as clones of it.
  TapToBite() {
    mask = &w().createObject("DepthMask");
    mask->transform.localPosition = {-30.0f, 0.0f, 0.0f};
    hint = &w().createObject("eat_again");
    w().createObject("eatingsound").addComponent<AudioSource>().clip.path = "sounds/eat.wav";
  }
  // A solid collider with no rigid body, so the food can be hit by the pointer but does not fall.
  SceneObject& plateFood(Vec2 at, Vec2 size) {
    auto& food = w().createObject("Food");
    food.tag = "surface";
    food.transform.localPosition = {at.x, at.y, 0.0f};
    food.rect.size = size;
    food.addComponent<BoxCollider2D>();
    return food;
  }
  // Press and release get a frame each, so scripts see the finger down before they see it lift.
  void tap(Vec2 at) {
    w().input().press(screen(at));
    w().stepFrames(1);
    w().input().release(screen(at));
    w().stepFrames(1);
  }
  // Matching the full clone name leaves out the original mask. Positions come in the order the
  // world visits its objects, and the tap test compares them with its taps one by one, so it
  // depends on that being creation order.
  std::vector<Vec3> marks() const {
    std::vector<Vec3> out;
    world->forEachActive([&](SceneObject& o) {
      if (o.name == "DepthMask(Clone)") out.push_back(o.position());
      return true;
    });
    return out;
  }
  SceneObject* mask = nullptr;
  SceneObject* hint = nullptr;
};

TEST_F(TapToBite, EveryTapLeavesABiteWhereTheFingerWasAndTheFoodStaysPut) {
  auto& food = plateFood({-4.0f, -2.0f}, {2.0f, 1.0f});
  food.addComponent<Eating_scene>();
  // The food covers x -5 to -3 and y -2.5 to -1.5, so all three taps land on it, each away from
  // its centre.
  const std::vector<Vec2> taps = {{-4.5f, -2.2f}, {-4.0f, -1.8f}, {-3.3f, -2.0f}};
  for (Vec2 t : taps) tap(t);
  const auto found = marks();
  ASSERT_EQ(found.size(), taps.size());
  for (std::size_t i = 0; i < taps.size(); ++i) {
    EXPECT_NEAR(found[i].x, taps[i].x, 0.01f);
    EXPECT_NEAR(found[i].y, taps[i].y, 0.01f);
  }
  EXPECT_NEAR(food.position().x, -4.0f, 1e-4);
  EXPECT_NEAR(food.position().y, -2.0f, 1e-4);
  EXPECT_EQ(hint->transform.localScale.x, 0.0f);
  // setPosOnUP is static and outlives a single test, so do not rely on its starting value.
  EXPECT_FLOAT_EQ(Eating_scene::setPosOnUP.x, -4.0f);
  EXPECT_TRUE(w().input().cursorVisible);
}

struct RectCase {
  Vec2 at;
  bool bites;
};
// Adds a parameter to the existing fixture, so the same test body runs once for each RectCase.
class BiteRectangle : public TapToBite, public ::testing::WithParamInterface<RectCase> {};

TEST_P(BiteRectangle, OnlyBitesInsideTheRectangleMarkAndSound) {
  auto& food = plateFood({0.0f, -1.0f}, {6.0f, 3.0f});
  auto& script = food.addComponent<EatScript>();
  // Calls AddMask directly with a world position, bypassing the pointer, so the rectangle check is
  // tested apart from hit testing.
  script.fsScript.AddMask(GetParam().at.x, GetParam().at.y);
  w().stepFrames(1);
  EXPECT_EQ(marks().size(), GetParam().bites ? 1u : 0u);
  EXPECT_EQ(played("eat"), GetParam().bites ? 1 : 0);
  // The outer pair of messages is expected for misses too; only the inner message depends on the
  // bite being accepted.
  EXPECT_TRUE(w().log().contains("Rect Start"));
  EXPECT_TRUE(w().log().contains("Rect End"));
  EXPECT_EQ(w().log().contains("In To The Rect Start"), GetParam().bites);
}

TEST_F(TapToBite, ATapOnAnEatScriptFoodBitesAtTheFingerAndTheCursorComesBack) {
  auto& food = plateFood({0.0f, -1.0f}, {6.0f, 3.0f});
  auto& script = food.addComponent<EatScript>();
  // Pressed and released by hand instead of through tap(), because the cursor has to be checked
  // while the finger is still down.
  w().input().press(screen({0.5f, -1.0f}));
  w().stepFrames(1);
  EXPECT_FALSE(w().input().cursorVisible);
  EXPECT_NEAR(script.offset.x, 0.5f, 0.01f);
  ASSERT_EQ(marks().size(), 1u);
  EXPECT_NEAR(marks()[0].x, 0.5f, 0.01f);
  w().input().release(screen({0.5f, -1.0f}));
  w().stepFrames(1);
  EXPECT_TRUE(w().input().cursorVisible);
}

// The food covers x -3 to 3 and y -2.5 to 0.5, but bites count in a smaller area. (2.4, -1) and
// (0, -1.95) are on the food and still rejected, while (-2.3, -1.85) is accepted, so the lower
// limit lies between -1.95 and -1.85.
INSTANTIATE_TEST_SUITE_P(Eating, BiteRectangle,
                         ::testing::Values(RectCase{{0.0f, -1.0f}, true},
                                           RectCase{{0.0f, 0.5f}, false},
                                           RectCase{{2.4f, -1.0f}, false},
                                           RectCase{{-2.3f, -1.85f}, true},
                                           RectCase{{0.0f, -1.95f}, false}));

// ---- The pointer family ---------------------------------------------------------------------

class Pointers : public TapToBite {
 protected:
  void press(Vec2 at) {
    w().input().press(screen(at));
    w().stepFrames(1);
  }
  void move(Vec2 at) {
    w().input().move(screen(at));
    w().stepFrames(1);
  }
  // Lifts at the pointer's last position, so the release adds no movement of its own.
  void release() {
    w().input().release(w().input().pointerPosition());
    w().stepFrames(1);
  }
};

TEST_F(Pointers, DragFollowsTheFingerAtItsOffsetAndHidesThePointerMeanwhile) {
  auto& o = plateFood({-4.0f, -3.0f}, {1.0f, 1.0f});
  auto& script = o.addComponent<Drag>();
  int downs = 0;
  script.ActionDownEvent.add([&] { ++downs; });
  // Taken 0.2 to the right of the centre at -4. That offset is kept, so a finger at -2.8 puts the
  // object at -3.0.
  press({-3.8f, -3.0f});
  EXPECT_FALSE(w().input().cursorVisible);
  move({-2.8f, -2.0f});
  EXPECT_NEAR(o.position().x, -3.0f, 0.01f);
  EXPECT_NEAR(o.position().y, -2.0f, 0.01f);
  release();
  EXPECT_TRUE(w().input().cursorVisible);
  EXPECT_EQ(downs, 1);
}

TEST_F(Pointers, Drag1SlidesSidewaysOnly) {
  auto& o = plateFood({-4.0f, -3.0f}, {1.0f, 1.0f});
  auto& script = o.addComponent<Drag1>();
  // Supplies the screen height for y = -3. The finger later rises to y = 0, yet the object must
  // stay on this row while its x follows.
  script.screenPoint = {0.0f, screen({0.0f, -3.0f}).y, 0.0f};
  w().stepFrames(1);
  EXPECT_FALSE(w().input().multiTouchEnabled);
  press({-4.0f, -3.0f});
  move({-2.0f, 0.0f});
  EXPECT_NEAR(o.position().x, -2.0f, 0.01f);
  EXPECT_NEAR(o.position().y, -3.0f, 0.01f);
}

TEST_F(Pointers, Drag2StampsItsMaskOnlyStrictlyInsideTheMarkedRectangle) {
  auto& canvasObject = w().createObject("Canvas");
  canvasObject.addComponent<Canvas>();
  auto& rect = w().createObject("rct1", &canvasObject);
  // Children of the canvas are placed in canvas units, hence the factor kPx to reach world
  // positions.
  rect.transform.localPosition = {2.0f * kPx, 0.0f, 0.0f};
  rect.rect.size = {2.0f * kPx, 2.0f * kPx};  // world x 1..3, y -1..1
  auto& stamp = w().createObject("Stamp");
  auto& o = plateFood({-4.0f, 0.0f}, {0.5f, 0.5f});
  auto& script = o.addComponent<Drag2>();
  script.mask = stamp.shared_from_this();
  auto stamps = [&] {
    int n = 0;
    world->forEachActive([&](SceneObject& s) {
      n += s.name == "Stamp(Clone)";
      return true;
    });
    return n;
  };
  // A press must land on the object itself, so the object is moved to each test point first, with
  // a frame in between.
  press({-4.0f, 0.0f});  // outside: the object moves to the finger, no stamp
  release();
  EXPECT_EQ(stamps(), 0);
  o.setPosition({1.0f, 0.0f, 0.0f});
  w().stepFrames(1);
  press({1.0f, 0.0f});  // exactly on the left edge
  release();
  EXPECT_EQ(stamps(), 0);
  o.setPosition({2.0f, 0.5f, 0.0f});
  w().stepFrames(1);
  press({2.0f, 0.5f});
  release();
  EXPECT_EQ(stamps(), 1);
}

// ---- Carry and spring back ----------------------------------------------------------------

TEST_F(Pointers, DragingLiftsByMoveAwayAndSpringsBackExactlyWhenTheFingerLifts) {
  auto& o = plateFood({4.0f, -3.0f}, {1.0f, 1.0f});
  o.addComponent<Image>();
  auto& on = w().createObject("On");
  on.setActive(false);
  auto& off = w().createObject("Off");
  auto& script = o.addComponent<Draging>();
  script.moveAway = 1.0f;
  script.clickOn = on.shared_from_this();
  script.clickOff = off.shared_from_this();
  // Index 0 is the resting picture and index 1 the carried one.
  script.spriteToChange = {Sprite{"svg:rest.svg"}, Sprite{"svg:carried.svg"}};
  w().stepFrames(1);
  press({4.2f, -3.0f});
  EXPECT_TRUE(script.check);
  EXPECT_NEAR(o.position().x, 4.0f, 0.01f);
  EXPECT_NEAR(o.position().y, -2.0f, 0.01f);  // lifted one unit above where it was taken
  EXPECT_TRUE(on.activeSelf());
  EXPECT_FALSE(off.activeSelf());
  EXPECT_EQ(sprite(o), "svg:carried.svg");
  // The finger holds the object 0.2 right of its centre and the lift adds 1 to y, so a finger at
  // (2.2, 0) puts it at (2.0, 1.0).
  move({2.2f, 0.0f});
  EXPECT_NEAR(o.position().x, 2.0f, 0.01f);
  EXPECT_NEAR(o.position().y, 1.0f, 0.01f);
  release();
  EXPECT_FALSE(script.check);
  EXPECT_FLOAT_EQ(o.position().x, script.Initial_posoition.x);
  EXPECT_FLOAT_EQ(o.position().y, script.Initial_posoition.y);
  // Matching Initial_posoition alone would not show that the stored value is right, so x is also
  // checked against the real starting place.
  EXPECT_NEAR(o.position().x, 4.0f, 1e-4);
  EXPECT_FALSE(on.activeSelf());
  EXPECT_TRUE(off.activeSelf());
  EXPECT_EQ(sprite(o), "svg:rest.svg");
}

TEST_F(Pointers, DragingIgnoresATouchElsewhere) {
  auto& o = plateFood({4.0f, -3.0f}, {1.0f, 1.0f});
  auto& script = o.addComponent<Draging>();
  // The object covers x 3.5 to 4.5 and y -3.5 to -2.5, so neither the press nor the move comes
  // near it.
  press({0.0f, 3.0f});
  move({1.0f, 3.0f});
  EXPECT_FALSE(script.check);
  EXPECT_NEAR(o.position().x, 4.0f, 1e-4);
}

// ---- A surface that stops falling ---------------------------------------------------------

TEST_F(Eating, ASurfaceWithCollisionStopsWhatTouchesItFromFalling) {
  auto& shelf = w().createObject("Shelf");
  shelf.transform.localPosition = {0.0f, -3.0f, 0.0f};
  shelf.rect.size = {4.0f, 0.2f};
  // As a trigger the shelf cannot hold anything up physically; the cup can stop only because the
  // script acts on it.
  shelf.addComponent<BoxCollider2D>().isTrigger = true;
  shelf.addComponent<Collision>();
  auto& falling = body("Cup", {0.0f, -2.0f}, {0.3f, 0.3f});
  // Undoes body()'s defaults so the cup falls as a solid body. Its underside starts at -2.15 and
  // the shelf's top is at -2.9, a drop of 0.75 before they touch.
  falling.getComponent<Rigidbody2D>()->gravityScale = 1.0f;
  falling.getComponent<BoxCollider2D>()->isTrigger = false;
  w().runFor(1.0);
  auto* rb = falling.getComponent<Rigidbody2D>();
  EXPECT_EQ(rb->gravityScale, 0.0f);
  // Zero gravity alone would leave the cup drifting at the speed it had gained, so its height is
  // also checked to hold still over another half second.
  const float y = falling.position().y;
  w().runFor(0.5);
  EXPECT_NEAR(falling.position().y, y, 1e-3);
}

}  // namespace
