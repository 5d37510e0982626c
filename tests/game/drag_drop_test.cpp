/*
 * Drives a drag-and-drop controller through scripted pointer input in a simulated world and checks
 * what it picks, how it carries it and what a drop leaves behind. Tests build a scene from items
 * and characters, then call press, moveTo and release, which each change the pointer and step the
 * world so the controller can react. The order matters: the frame of a successful press just lifts
 * the object, carry effects start on the next frame, and the release frame performs the drop. The
 * tests read the result from the controller's own fields, the object's transform, body and
 * colliders, the log and the recorded sounds. Parameterised fixtures repeat one scenario over a
 * table of positions, tags, names or rooms.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "carry_fixture.h"
#include "engine/anim/animation.h"
#include "engine/audio/audio.h"
#include "engine/core/camera.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/render/graphics.h"
#include "engine/ui/ui.h"
#include "game/characters/DragAndDropOberin.h"
#include "game/characters/PlayerPositions.h"
#include "game/characters/PlayerSittingController.h"
#include "game/rooms/cafeteria/Cafeteria.h"
#include "game/rooms/heart/HeartPatient.h"
#include "game/rooms/reception/ReceptionScene.h"

using namespace engine;
using namespace game;

namespace {

// Tests think in world units, while local positions and rect sizes under the canvas are in canvas
// units. Multiply by this when writing to a canvas child; pointer helpers and position() take or
// return world units.
constexpr float kPx = kCanvasUnitsPerWorldUnit;

// A room with a strip (a scroll view) beside the controller; items are placed by their world
// centre and size.
class DragDrop : public test::CarryFixture {
 protected:
  // The room name goes to the base fixture before the strip is built. The strip must be handed to
  // the controller as CurrentScroll, otherwise the scroll lock tests would be watching a scroll
  // view it does not know.
  explicit DragDrop(const std::string& roomName = "3-Playroom") : CarryFixture(roomName) {
    auto& strip = world->createObject("Strip", canvas);
    scroll = &strip.addComponent<ScrollRect>();
    drag->CurrentScroll = scroll->ref<ScrollRect>();
  }

  // An object under the canvas with a still body and a box collider filling its rect.
  SceneObject& item(const std::string& name, Vec2 centre, Vec2 size = {0.2f, 0.2f},
                    const std::string& tag = "Untagged", bool body = true) {
    // The local depth of 1 set here matters to later checks: a pick brings the object to depth 0
    // and an ordinary drop puts it back at 1, so depth tells whether a drop took place. Gravity is
    // 0 so that an item stays where it was put until the controller changes its body.
    auto& o = w().createObject(name, canvas);
    o.tag = tag;
    o.transform.localPosition = {centre.x * kPx, centre.y * kPx, 1.0f};
    o.rect.size = {size.x * kPx, size.y * kPx};
    if (body) o.addComponent<Rigidbody2D>().gravityScale = 0.0f;
    o.addComponent<BoxCollider2D>();
    return o;
  }

  // A character: the root carries the body, a small collider, the animation player and the
  // script; child 0 stands, child 1 sits (inactive), each with a collider of its own.
  SceneObject& character(const std::string& name, Vec2 centre) {
    // The root collider is 0.2 wide, but each figure is 1 by 2 world units around the same centre.
    // A character at (1, 1) can therefore be touched from y 0 to 2, mostly through a child and not
    // through the root.
    auto& o = item(name, centre, {0.2f, 0.2f});
    o.addComponent<Animation>();
    o.addComponent<PlayerSittingController>();
    for (const char* figure : {"Stand", "Sit"}) {
      auto& f = w().createObject(figure, &o);
      f.rect.size = {1.0f * kPx, 2.0f * kPx};
      f.addComponent<BoxCollider2D>();
    }
    // Both figures carry a collider, so the sitting one is switched off to leave just the standing
    // one in the way of a touch. Child order matters here: index 0 is the standing figure, index 1
    // the sitting one.
    o.child(1)->setActive(false);
    return o;
  }

  // The step belongs to the press: the controller sees the pointer go down in this frame, so a
  // test can look at the held object as soon as this returns.
  void press(Vec2 at) {
    w().input().press(screen(at));
    w().stepFrames(1);
  }
  // The pointer jumps to the new place before the first frame, then rests there for the remaining
  // ones. With more than one frame this also shows what happens while the finger is held still.
  void moveTo(Vec2 at, int frames = 1) {
    w().input().move(screen(at));
    w().stepFrames(frames);
  }
  // Lets go wherever the pointer already is, so a test sets the drop place with an earlier move.
  // The step gives the controller the frame in which it drops.
  void release() {
    w().input().release(w().input().pointerPosition());
    w().stepFrames(1);
  }
  SceneObject* held() const { return drag->draggedObject.get(); }
  static bool trigger(const SceneObject& o) { return o.getComponent<BoxCollider2D>()->isTrigger; }

  ScrollRect* scroll = nullptr;
};

// Uses EXPECT on each axis so that one failure does not hide the others. Failures are reported at
// these lines and not at the caller, which is why the caller passes a text to tell them apart.
void expectNear(Vec3 actual, Vec3 expected, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-3) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-3) << what;
  EXPECT_NEAR(actual.z, expected.z, 1e-3) << what;
}

// ---- Picking ----------------------------------------------------------------------------------

struct ReachCase {
  const char* label;
  Vec2 touch;
  Vec2 centre;
  bool picked;
};

class PickReach : public DragDrop, public ::testing::WithParamInterface<ReachCase> {};

// The ray starts at the touch, points away from the world origin and is 0.7 long. With a touch at
// (2, 0), a box centred at 2.75 has its near edge at 2.65, which is 0.65 away and in reach;
// centred at 2.9 the edge is 0.8 away and out of reach.
TEST_P(PickReach, RayRunsOutwardsFromTheTouchForSevenTenths) {
  const ReachCase& c = GetParam();
  auto& target = item("Target", c.centre);
  press(c.touch);
  // The button stays down for two more frames, so a miss has to remain a miss when the pick is
  // tried again.
  w().stepFrames(2);
  EXPECT_EQ(held() == &target, c.picked);
  EXPECT_EQ(drag->draggingItem, c.picked);
}

// Boxes are 0.2 wide; the ray from (2, 0) points along +x, from (-1, -1) down and to the left.
INSTANTIATE_TEST_SUITE_P(
    DragDrop, PickReach,
    ::testing::Values(ReachCase{"under the touch", {2, 0}, {2, 0}, true},
                      ReachCase{"near edge 0.4 beyond", {2, 0}, {2.5f, 0}, true},
                      ReachCase{"near edge 0.65 beyond", {2, 0}, {2.75f, 0}, true},
                      ReachCase{"near edge 0.8 beyond", {2, 0}, {2.9f, 0}, false},
                      ReachCase{"on the near side", {2, 0}, {1.8f, 0}, false},
                      ReachCase{"beside the line", {2, 0}, {2.4f, 0.3f}, false},
                      ReachCase{"diagonal beyond", {-1, -1}, {-1.3f, -1.3f}, true},
                      ReachCase{"diagonal near side", {-1, -1}, {-0.7f, -0.7f}, false},
                      ReachCase{"at the origin the ray points up", {0, 0}, {0, 0.5f}, true}),
    [](const auto& param) {
      // Test names may hold just letters, digits and underscores, so each other character in the
      // label becomes an underscore: "near edge 0.4 beyond" turns into "near_edge_0_4_beyond".
      // Labels must still differ after this.
      std::string n = param.param.label;
      std::replace_if(
          n.begin(), n.end(), [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); },
          '_');
      return n;
    });

class ExcludedTag : public DragDrop, public ::testing::WithParamInterface<const char*> {};

// An excluded tag does not make an object transparent to the pick. The coin's near edge is at 2.3,
// well within the 0.7 reach, yet it must stay on the canvas because the first thing hit ends the
// search.
TEST_P(ExcludedTag, BlocksThePickAndWhatLiesBehindIt) {
  // The blocker covers the touch; a pickable coin lies 0.3 beyond it, within reach.
  auto& blocker = item("Blocker", {2, 0}, {0.4f, 0.4f}, GetParam(), false);
  auto& coin = item("Coin", {2.4f, 0}, {0.2f, 0.2f}, "Coin");
  press({2, 0});
  w().stepFrames(3);
  EXPECT_EQ(held(), nullptr);
  EXPECT_FALSE(drag->draggingItem);
  EXPECT_EQ(coin.parent(), canvas);
  EXPECT_EQ(blocker.parent(), canvas);
}

INSTANTIATE_TEST_SUITE_P(DragDrop, ExcludedTag,
                         ::testing::Values("surface", "Chair", "CharacterPanel", "Color", "Bed",
                                           "Face"));

// The counterpart of the excluded tags, with the same layout: without such a tag the front object
// is taken, which shows that the tag and not the geometry stops the pick there.
TEST_F(DragDrop, AnUntaggedBlockerIsPickedItself) {
  auto& blocker = item("Box", {2, 0}, {0.4f, 0.4f});
  item("Coin", {2.4f, 0}, {0.2f, 0.2f}, "Coin");
  press({2, 0});
  EXPECT_EQ(held(), &blocker);
}

TEST_F(DragDrop, APressOnTheXRayPointTakesThePersonOnItNeverThePointItself) {
  // The point is untagged while it holds someone, and larger than the person parked on it.
  auto& point = item("XRay_PlayerPoint", {2, 0}, {3.0f, 3.0f}, "Untagged", false);
  point.getComponent<BoxCollider2D>()->isTrigger = true;
  point.addComponent<PlayerPositions>();
  press({2, 1.0f});
  EXPECT_EQ(held(), nullptr) << "an empty spot is never carried off";
  release();
  // The standing figure covers y from -1.5 to 0.5, so the press at y 1 lands above it but inside
  // the point, which reaches up to 1.5. The ray leads further up and to the right, so the person
  // can be found only through the point that is their parent.
  auto& man = character("Man1", {2, -0.5f});
  man.setParent(&point, true);
  press({2, 1.0f});  // on the point, above the person's own colliders
  EXPECT_EQ(held(), &man);
  EXPECT_EQ(point.parent(), canvas) << "the point stays where the room has it";
}

TEST_F(DragDrop, AChildColliderPicksTheWholeCharacterAndLiftsIt) {
  auto& boy = character("Boy1", {1, 1});
  auto& other = item("Apple", {-3, -3});
  // Below the root's own small collider, on the standing figure only.
  const Vec3 before = boy.position();
  // The root collider ends at y 0.9 and the standing figure at y 0, so a touch at 0.4 meets the
  // child alone. The pick must climb from that child to the root and move the root, not the
  // figure, under the items parent.
  press({1, 0.4f});
  ASSERT_EQ(held(), &boy);
  EXPECT_EQ(boy.parent(), items);
  EXPECT_EQ(items->children().back().get(), &boy) << "drawn on top";
  // Reparenting must not shift the object on screen: x and y are compared with the world position
  // read before the press, and just the depth changes.
  expectNear(boy.position(), {before.x, before.y, 0.0f}, "world position kept, z 0");
  EXPECT_FLOAT_EQ(boy.transform.localPosition.z, 0.0f);
  EXPECT_TRUE(trigger(boy));
  EXPECT_EQ(other.parent(), canvas);
}

TEST_F(DragDrop, PickPreparesTheObject) {
  auto& spoon = item("Spoon", {1, 0}, {0.4f, 0.4f}, "chok");
  auto& plate = item("Plate", {-1, 0}, {0.4f, 0.4f});
  press({1, 0});
  ASSERT_EQ(held(), &spoon);
  EXPECT_FLOAT_EQ(spoon.eulerAngles().z, -45.0f);
  EXPECT_TRUE(trigger(spoon));
  release();
  press({-1, 0});
  ASSERT_EQ(held(), &plate);
  EXPECT_FLOAT_EQ(plate.eulerAngles().z, 0.0f) << "only \"chok\" turns";
}

// The press happens once and the button stays down. The apple created later under the resting
// finger is taken on the next frame, so a pick does not depend on the frame in which the button
// went down.
TEST_F(DragDrop, AMissedPressIsTriedAgainEveryFrame) {
  press({1, 1});
  w().stepFrames(2);
  EXPECT_EQ(held(), nullptr);
  auto& apple = item("Apple", {1, 1});
  w().stepFrames(1);
  EXPECT_EQ(held(), &apple);
}

TEST_F(DragDrop, ARoomWithoutACameraIsReportedOnceAndPicksNothing) {
  item("Apple", {0, 0.3f});
  w().destroy(*w().findWithTag("MainCamera"));
  // This frame lets the destruction of the camera take effect before the press, so the controller
  // meets a room that has no camera from the first touch on.
  w().stepFrames(1);
  press({0, 0.3f});
  w().stepFrames(5);
  EXPECT_EQ(held(), nullptr);
  EXPECT_EQ(w().log().count("has no main camera"), 1u);
}

// ---- Carrying -----------------------------------------------------------------------------------

TEST_F(DragDrop, TheCarriedObjectKeepsItsOffsetToTheFinger) {
  auto& book = item("Book", {1.3f, 0.2f}, {1, 1});
  press({1, 0});
  ASSERT_EQ(held(), &book);
  expectNear(book.position(), {1.3f, 0.2f, 0}, "no jump on the pick");
  // The offset is the object's centre minus the touch: 1.3 - 1 = 0.3 and 0.2 - 0 = 0.2. Each carry
  // frame adds it to the finger, so a finger at (-1, 2) puts the book at (-0.7, 2.2).
  EXPECT_NEAR(drag->touchOffset.x, 0.3f, 1e-4);
  EXPECT_NEAR(drag->touchOffset.y, 0.2f, 1e-4);
  moveTo({1, 0});
  expectNear(book.position(), {1.3f, 0.2f, 0}, "no jump on the first carry frame");
  moveTo({-1, 2});
  expectNear(book.position(), {-0.7f, 2.2f, 0}, "follows the finger");
  // Carrying switches the body's gravity on although the item began with 0. Over the 30 frames
  // that follow gravity must not build up speed, or the object would shoot down when let go.
  EXPECT_FLOAT_EQ(book.getComponent<Rigidbody2D>()->gravityScale, 1.0f);
  moveTo({-2, -1}, 30);
  expectNear(book.position(), {-1.7f, -0.8f, 0}, "still at the offset");
  EXPECT_FLOAT_EQ(book.getComponent<Rigidbody2D>()->velocity().y, 0.0f)
      << "held still, so a release starts a fall from rest";
}

// A press on nothing leaves the strip scrollable, and so does the frame that picks. The lock comes
// with the first carry frame and lasts until the drop.
TEST_F(DragDrop, ScrollingIsLockedOnlyWhileSomethingIsCarried) {
  item("Apple", {1, 0});
  press({-2, -2});  // on nothing
  EXPECT_TRUE(scroll->horizontal);
  moveTo({1, 0});  // this frame picks
  EXPECT_TRUE(scroll->horizontal);
  moveTo({1.5f, 0});
  EXPECT_FALSE(scroll->horizontal);
  moveTo({2, 0}, 3);
  EXPECT_FALSE(scroll->horizontal);
  release();
  EXPECT_TRUE(scroll->horizontal);
}

TEST_F(DragDrop, ACarriedCharacterTurnsToTriggersAndBackToSolidOnDrop) {
  auto& girl = character("Girl1", {0, 2});
  auto* script = girl.getComponent<PlayerSittingController>();
  script->inPanel = true;
  // Passing true includes inactive children, giving three colliders: root, standing figure and
  // hidden sitting figure. The hidden one must change too, or it would have the wrong state once
  // the character sits down.
  const auto colliders = girl.getComponentsInChildren<BoxCollider2D>(true);
  ASSERT_EQ(colliders.size(), 3u);
  press({0, 2});
  moveTo({1, 2});
  EXPECT_FALSE(script->inPanel);
  EXPECT_EQ(drag->_tempPlayer.get(), script);
  EXPECT_EQ(drag->tempCollider.size(), 3u);
  for (auto* box : colliders) EXPECT_TRUE(box->isTrigger) << box->object().name;
  release();
  for (auto* box : colliders) EXPECT_FALSE(box->isTrigger) << box->object().name;
  EXPECT_EQ(held(), nullptr);
  EXPECT_EQ(drag->_tempPlayer.get(), nullptr);
  EXPECT_FALSE(drag->draggingItem);
  EXPECT_FLOAT_EQ(girl.transform.localPosition.z, 1.0f);
}

struct ChairCase {
  bool sitOnChair;
  bool standsUp;
};

class ChairRule : public DragDrop, public ::testing::WithParamInterface<ChairCase> {};

TEST_P(ChairRule, ASeatedCharacterStandsUpOnEveryCarryFrame) {
  auto& chair = item("Chair", {-3, 0}, {1, 1}, "Chair", false);
  auto* seat = chair.getComponent<BoxCollider2D>();
  auto& man = character("Man1", {1, 0});
  auto* script = man.getComponent<PlayerSittingController>();
  // Puts the man in the state a chair leaves him in: the chair is remembered, its collider is off
  // so that nobody else can use it, and the sitting figure replaces the standing one. Standing up
  // has to undo all of these together.
  auto sitDown = [&] {
    script->TempChair = chair.shared_from_this();
    seat->setEnabled(false);
    man.child(0)->setActive(false);
    man.child(1)->setActive(true);
  };
  sitDown();
  // This flag decides the outcome: when it is set a carry frame frees the chair and swaps the
  // figures, and when it is clear the seated state is left as it was.
  drag->IsSitOnChair = GetParam().sitOnChair;
  press({1, 0});
  ASSERT_EQ(held(), &man);
  for (int frame = 0; frame < 2; ++frame) {
    moveTo({1.2f + frame, 0});
    const bool stands = GetParam().standsUp;
    EXPECT_EQ(seat->enabled(), stands) << "frame " << frame;
    EXPECT_EQ(script->TempChair.get(), stands ? nullptr : &chair);
    EXPECT_EQ(man.child(0)->activeSelf(), stands);
    EXPECT_EQ(man.child(1)->activeSelf(), !stands);
    sitDown();  // a chair takes it again: the next carry frame must stand it up again
  }
}

INSTANTIATE_TEST_SUITE_P(DragDrop, ChairRule,
                         ::testing::Values(ChairCase{true, true}, ChairCase{false, false}));

TEST_F(DragDrop, ACarriedCoinKeepsTheCoinHintOnAndItsDropHidesIt) {
  auto& room = w().createObject("Reception");
  auto& hint = w().createObject("CoinIndicator", canvas);
  hint.setActive(false);
  room.addComponent<ReceptionScene>().CoinIndicator = hint.shared_from_this();
  item("Coin", {1, 0}, {0.2f, 0.2f}, "Coin");
  press({1, 0});
  EXPECT_FALSE(hint.activeSelf()) << "the pick frame only lifts it";
  for (int frame = 0; frame < 3; ++frame) {
    moveTo({1, 0.5f * frame});
    EXPECT_TRUE(hint.activeSelf()) << "frame " << frame;
    // Hiding the hint by hand after each check proves that every carry frame shows it again, and
    // not just the first one.
    hint.setActive(false);
  }
  moveTo({0, 0});
  release();
  EXPECT_FALSE(hint.activeSelf());
}

TEST_F(DragDrop, AnOvenItemPointsAtTheOvenWhileCarried) {
  auto& room = w().createObject("Cafeteria");
  auto& oven = w().createObject("OvenIndicator", canvas);
  auto& shelf = w().createObject("OvenitemIndicator", canvas);
  auto& cafeteria = room.addComponent<Cafeteria>();
  cafeteria.OvenIndicator = oven.addComponent<Image>().ref<Image>();
  cafeteria.OvenitemIndicator = shelf.addComponent<Image>().ref<Image>();
  ASSERT_EQ(Cafeteria::_instance.get(), &cafeteria);
  // The swap happens on a carry frame that finds the oven hint hidden, so it starts hidden. Once
  // it is showing, the shelf hint can be turned on by hand and stays on, and the drop swaps the
  // two back.
  oven.setActive(false);
  item("CupCake", {1, 0}, {0.2f, 0.2f}, "OvenItem");
  press({1, 0});
  moveTo({1.5f, 0});
  EXPECT_TRUE(oven.activeSelf());
  EXPECT_FALSE(shelf.activeSelf());
  shelf.setActive(true);
  moveTo({2, 0});
  EXPECT_TRUE(shelf.activeSelf()) << "only a hidden oven hint swaps the two";
  release();
  EXPECT_FALSE(oven.activeSelf());
  EXPECT_TRUE(shelf.activeSelf());
}

TEST_F(DragDrop, ACarriedBabyStopsItsAnimation) {
  auto& baby = character("BabyBoy1", {1, 0});
  // The tag and not the name decides this. The toy also has an animation player but no such tag,
  // and keeps its animation running while carried.
  baby.tag = "Baby";
  auto& toy = item("Toy", {-1, 0});
  auto& toyAnim = toy.addComponent<Animation>();
  press({1, 0});
  EXPECT_TRUE(baby.getComponent<Animation>()->enabled()) << "not on the pick frame";
  moveTo({1.5f, 0});
  EXPECT_FALSE(baby.getComponent<Animation>()->enabled());
  release();
  press({-1, 0});
  moveTo({-1.5f, 0});
  EXPECT_TRUE(toyAnim.enabled()) << "only babies";
}

// ---- Dropping -----------------------------------------------------------------------------------

TEST_F(DragDrop, TheBrushGoesBackToItsPlaceAtRest) {
  auto& brush = item("Bursh", {1, 0});
  press({1, 0});
  moveTo({2, 1}, 3);
  release();
  EXPECT_EQ(brush.parent(), items);
  // This place is in local canvas units below the items parent, so it does not depend on where the
  // brush was let go. Unlike an ordinary drop, the brush keeps a trigger collider and zero
  // gravity, which is why it is still there five frames later.
  expectNear(brush.transform.localPosition, {-746, -161, 0}, "local place");
  auto* body = brush.getComponent<Rigidbody2D>();
  EXPECT_FLOAT_EQ(body->gravityScale, 0.0f);
  EXPECT_FLOAT_EQ(body->velocity().x, 0.0f);
  EXPECT_FLOAT_EQ(body->velocity().y, 0.0f);
  EXPECT_TRUE(trigger(brush));
  w().stepFrames(5);
  expectNear(brush.transform.localPosition, {-746, -161, 0}, "it stays");
}

// Let go over a room-change arrow (bands 200 reference pixels wide at the sides) or off the
// picture, a thing or a person comes to rest beside the arrow instead of behind it.
TEST_F(DragDrop, NothingLetGoStaysBehindTheRoomChangeArrows) {
  struct Case {
    float releaseX;  // reference pixels
    float restX;     // where its middle rests: the band plus half its width (40), or untouched
  };
  // The picture is 1920 reference pixels wide, so the right limit for the middle is 1920 - 200 -
  // 40 = 1680. Letting go at 1700 is the telling case: the middle is still left of the band that
  // starts at 1720, but the right edge at 1740 is not, so the box moves back.
  for (const Case& c : {Case{1850, 1680}, Case{1700, 1680}, Case{1990, 1680}, Case{60, 240},
                        Case{-30, 240}, Case{1000, 1000}}) {
    auto& box = item("Box", {0, 0}, {80.0f / kPx, 0.2f});
    box.getComponent<Rigidbody2D>()->gravityScale = 1.0f;
    press({0, 0});
    w().input().move({c.releaseX, 300.0f});
    w().stepFrames(2);
    release();
    EXPECT_NEAR(screen(box.position().xy()).x, c.restX, 0.5f) << "let go at " << c.releaseX;
    w().stepFrames(30);
    EXPECT_NEAR(screen(box.position().xy()).x, c.restX, 0.5f) << "resting, from " << c.releaseX;
    // The next case places its box at the same spot, so this one must be gone before the next
    // press or it could be picked instead.
    w().destroy(box);
    w().stepFrames(1);
  }
}

TEST_F(DragDrop, ADroppedObjectLiesAtDepthOneAndIsSolid) {
  auto& apple = item("Apple", {1, 0});
  press({1, 0});
  moveTo({2, 0});
  EXPECT_TRUE(trigger(apple));
  release();
  EXPECT_FLOAT_EQ(apple.transform.localPosition.z, 1.0f);
  EXPECT_FALSE(trigger(apple));
  EXPECT_FALSE(drag->draggingItem);
}

struct DropSoundCase {
  const char* name;
  bool bucket;
};

class DropSound : public DragDrop, public ::testing::WithParamInterface<DropSoundCase> {};

TEST_P(DropSound, TheBucketSoundsInsteadOfTheClick) {
  auto& thing = item(GetParam().name, {1, 0});
  auto& sound = thing.addComponent<AudioSource>();
  sound.clip.path = "sounds/bucket.wav";
  // The sound is assigned in every case, so what is heard depends on the object's name alone. The
  // match is case-sensitive: "bucket" plays it, "Bucket" gets the ordinary click.
  drag->bucketSound = sound.ref<AudioSource>();
  press({1, 0});
  moveTo({2, 0});
  EXPECT_TRUE(sounds().empty()) << "nothing is heard before the drop";
  release();
  const auto heard = sounds();
  ASSERT_EQ(heard.size(), 1u);
  if (GetParam().bucket)
    EXPECT_EQ(heard[0], "bucket");
  else
    EXPECT_EQ(heard[0].rfind("drop_click_", 0), 0u) << heard[0];
}

INSTANTIATE_TEST_SUITE_P(DragDrop, DropSound,
                         ::testing::Values(DropSoundCase{"bucket", true},
                                           DropSoundCase{"Bucket", false},
                                           DropSoundCase{"Apple", false}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(DragDrop, ThePhysicsTickMakesAReleasedObjectSolid) {
  auto& apple = item("Apple", {1, 0});
  press({1, 0});
  moveTo({2, 0});
  drag->draggingItem = false;  // so the frame tick does not drop it
  w().input().release(screen({2, 0}));
  // A release is handled in two places. With the dragging flag cleared the frame part has nothing
  // to drop, so the solid collider must come from the physics part, which leaves the held object
  // in place.
  w().step(Time::fixedDeltaTime);
  EXPECT_FALSE(trigger(apple));
  EXPECT_EQ(held(), &apple);
}

// ---- Covered by the map -------------------------------------------------------------------------

TEST_F(DragDrop, WhileTheMapCoversTheRoomNothingIsPickedAndWhatWasCarriedIsLetGo) {
  auto& apple = item("Apple", {1, 0});
  auto& pear = item("Pear", {-1, 0});
  press({1, 0});
  ASSERT_EQ(held(), &apple);
  // Turning picking off while an object is held has to let it go at once, without waiting for a
  // release or another frame. The checks below run before any step.
  drag->setPicking(false);  // the press that picked it ends on the map button
  EXPECT_FALSE(drag->draggingItem);
  EXPECT_FALSE(trigger(apple)) << "let go solid, not left to fall through the floor";
  release();
  press({-1, 0});
  w().stepFrames(3);
  EXPECT_EQ(held(), nullptr) << "a press on the map picks nothing below it";
  release();
  drag->setPicking(true);
  press({-1, 0});
  EXPECT_EQ(held(), &pear);
}

// The rescue belongs to the physics step and does not depend on picking being allowed. It keeps
// the x the object had and brings it in at screen y 0, the top edge; the log holds one line for
// each of the two passes.
TEST_F(DragDrop, WhatLeftThePictureComesBackWhileTheMapIsOpenToo) {
  for (const bool picking : {true, false}) {
    auto& apple = item("Apple", {1, 0});
    apple.setParent(items, true);
    drag->setPicking(picking);
    apple.setPosition({1.0f, -20.0f, 1.0f});  // far below the floor
    w().step(Time::fixedDeltaTime);
    const Vec2 s = screen(apple.position().xy());
    EXPECT_NEAR(s.x, screen({1.0f, 0.0f}).x, 1.0f) << "picking " << picking;
    EXPECT_NEAR(s.y, 0.0f, 1.0f) << "picking " << picking << ": dropped in from the top";
    w().destroy(apple);
    w().stepFrames(1);
  }
  EXPECT_EQ(w().log().count("which had left the picture"), 2u);
}

// ---- Taken from the finger ----------------------------------------------------------------------

TEST_F(DragDrop, AnObjectTakenFromTheFingerLetsTheNextOneBePicked) {
  auto& coin = item("Coin", {1, 0});
  auto& apple = item("Apple", {-2, 0});
  press({1, 0});
  moveTo({1, 0.5f});
  ASSERT_EQ(held(), &coin);
  // The slot takes the coin away from under the finger; an apple lies where the finger is.
  drag->draggedObject = nullptr;
  coin.setActive(false);
  apple.transform.localPosition = {1 * kPx, 0.5f * kPx, 1};
  w().stepFrames(1);
  EXPECT_EQ(held(), &apple);
  EXPECT_TRUE(drag->draggingItem);
}

TEST_F(DragDrop, ReleasingAfterTheObjectWasTakenDoesNothing) {
  auto& coin = item("Coin", {1, 0}, {0.2f, 0.2f}, "Coin");
  auto& room = w().createObject("Reception");
  auto& hint = w().createObject("CoinIndicator", canvas);
  room.addComponent<ReceptionScene>().CoinIndicator = hint.shared_from_this();
  press({1, 0});
  moveTo({3, 3});
  // With the reference empty a release must skip the whole drop. The coin therefore keeps its
  // carried state: trigger collider, depth 0 and the hint still showing.
  drag->draggedObject = nullptr;
  release();
  w().stepFrames(3);
  EXPECT_TRUE(drag->draggingItem) << "stays set until something else is dropped";
  EXPECT_TRUE(trigger(coin)) << "no collider change";
  EXPECT_TRUE(hint.activeSelf()) << "no drop side effect";
  EXPECT_FLOAT_EQ(coin.transform.localPosition.z, 0.0f);
  EXPECT_TRUE(sounds().empty());
}

TEST_F(DragDrop, APickForgetsACharacterTakenEarlier) {
  auto& boy = character("Boy2", {1, 0});
  auto& apple = item("Apple", {-2, 0});
  press({1, 0});
  moveTo({1.5f, 0});
  // The strip takes the boy; the finger goes on to the apple.
  drag->draggedObject = nullptr;
  boy.setActive(false);
  // This frame picks the apple and the next one carries it. The pick must clear the character
  // remembered from the earlier carry, or the release would make the boy's colliders solid along
  // with the apple.
  moveTo({-2, 0});
  moveTo({-2.5f, 0});
  ASSERT_EQ(held(), &apple);
  EXPECT_EQ(drag->_tempPlayer.get(), nullptr);
  release();
  EXPECT_TRUE(trigger(boy)) << "the boy's colliders are left as the strip set them";
}

// ---- Heart patient room -------------------------------------------------------------------------

class Treadmill : public DragDrop, public ::testing::WithParamInterface<const char*> {
 protected:
  // The parameter is the room name, read while the fixture is being built; GoogleTest sets it
  // before it creates the fixture. Both rooms get the same heart script, machine and belt, so any
  // difference in outcome comes from the room name.
  Treadmill() : DragDrop(GetParam()) {
    auto& room = w().createObject("HeartPatientRoom");
    heart = &room.addComponent<HeartPatient>();
    auto& machine = w().createObject("WalkingMachine", canvas);
    heart->WalkingMachine = machine.addComponent<Animation>().ref<Animation>();
    machine.addComponent<AudioSource>().clip.path = "sounds/walk_through.wav";
    belt = &w().createObject("RunningMachineCollider1", canvas);
    belt->rect.size = {kPx, kPx};
    belt->transform.localPosition = {-4 * kPx, 0, 0};
    belt->addComponent<BoxCollider2D>().setEnabled(false);
  }
  HeartPatient* heart = nullptr;
  SceneObject* belt = nullptr;
};

TEST_P(Treadmill, CarryingTheRunnerOffFreesTheTreadmillOnce) {
  const bool heartRoom = std::string(GetParam()) == "7-HeartPatient";
  auto& boy = character("Boy1", {1, 0});
  // Starts growing the boy to double size so that a tween is still running when he is picked. In
  // the heart room the carry must both reset his scale and pause the tween, or the following
  // frames would make him grow again.
  w().tweens().scaleTo(boy, {2, 2, 1}, 1.0f);
  w().stepFrames(3);
  press({1, 0});
  moveTo({1.5f, 0});
  // A free treadmill is marked by the name without the trailing 1 and by an enabled collider. The
  // machine was not playing, so the single toggle that comes with freeing it starts it.
  EXPECT_EQ(belt->name, heartRoom ? "RunningMachineCollider" : "RunningMachineCollider1");
  EXPECT_EQ(belt->getComponent<BoxCollider2D>()->enabled(), heartRoom);
  EXPECT_EQ(w().log().count("Called"), heartRoom ? 1u : 0u);
  EXPECT_EQ(heart->WalkingMachine->isPlaying(), heartRoom) << "the treadmill was switched";
  EXPECT_EQ(boy.getComponent<Animation>()->enabled(), !heartRoom);
  if (heartRoom) {
    expectNear(boy.transform.localScale, {1, 1, 0}, "scale");
    moveTo({2, 0}, 4);
    expectNear(boy.transform.localScale, {1, 1, 0}, "its tweens are paused");
    EXPECT_EQ(w().log().count("Called"), 1u) << "fires once";
  }
  release();
}

TEST_P(Treadmill, ATreadmillWithARunnerIsLeftAlone) {
  auto& runner = character("Girl1", {-4, 0});
  // A character below the belt counts as a runner, so carrying someone else must neither rename
  // the belt nor toggle the machine, in either room.
  runner.setParent(belt, true);
  auto& boy = character("Boy1", {1, 0});
  press({1, 0});
  moveTo({1.5f, 0}, 3);
  EXPECT_EQ(belt->name, "RunningMachineCollider1");
  EXPECT_EQ(w().log().count("Called"), 0u);
  EXPECT_TRUE(boy.getComponent<Animation>()->enabled());
}

TEST_P(Treadmill, TheWalkingMachineTogglesWithItsSoundAndAClick) {
  auto* sound = heart->WalkingMachine->object().getComponent<AudioSource>();
  heart->WalkingMachineClicked();
  EXPECT_TRUE(heart->WalkingMachine->isPlaying());
  EXPECT_TRUE(sound->isPlaying());
  heart->WalkingMachineClicked();
  EXPECT_FALSE(heart->WalkingMachine->isPlaying());
  EXPECT_FALSE(sound->isPlaying());
  EXPECT_EQ(w().log().count("Called"), 2u);
  const auto heard = sounds();
  EXPECT_EQ(std::count_if(heard.begin(), heard.end(),
                          [](const std::string& n) { return n.rfind("drop_click_", 0) == 0; }),
            2);
  // Without a machine the call must still return normally. It writes its first log line, then
  // reports the missing reference under the method's name.
  heart->WalkingMachine = nullptr;
  heart->WalkingMachineClicked();
  EXPECT_EQ(w().log().count("Called"), 3u) << "the log line comes before the guarded part";
  EXPECT_TRUE(w().log().contains("HeartPatient.WalkingMachineClicked"));
}

// Cutting the first two characters drops the number and the hyphen, which a test name may not
// contain: "7-HeartPatient" becomes "HeartPatient".
INSTANTIATE_TEST_SUITE_P(DragDrop, Treadmill, ::testing::Values("7-HeartPatient", "8-PatientWard"),
                         [](const auto& param) { return std::string(param.param).substr(2); });

// ---- Instances ----------------------------------------------------------------------------------

TEST_F(DragDrop, TheLatestControllerIsTheInstance) {
  EXPECT_EQ(DragAndDropOberin::Instance(), drag);
  auto& second = w().createObject("Second").addComponent<DragAndDropOberin>();
  EXPECT_EQ(DragAndDropOberin::Instance(), &second);
  w().destroy(second.object());
  w().stepFrames(1);
  EXPECT_EQ(DragAndDropOberin::Instance(), nullptr) << "a destroyed controller reads as none";
}

// Here the first script keeps the place while it lives, the opposite of the controller's rule.
// When it is destroyed the living second script does not move up; the place stays free until the
// next one is created, which is why c and not b is found.
TEST_F(DragDrop, RoomScriptsKeepTheFirstLiveInstance) {
  auto& a = w().createObject("A").addComponent<HeartPatient>();
  auto& b = w().createObject("B").addComponent<HeartPatient>();
  EXPECT_EQ(HeartPatient::_instance.get(), &a);
  w().destroy(a.object());
  w().stepFrames(1);
  auto& c = w().createObject("C").addComponent<HeartPatient>();
  EXPECT_EQ(HeartPatient::_instance.get(), &c) << "the first one's place was free again";
  (void)b;
}

}  // namespace
