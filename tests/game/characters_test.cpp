/*
 * Carries the strip's people and small test items with a simulated finger and checks what happens
 * where they are let go: on chairs, strip rows, beds, the X-ray point or the treadmill, or on one
 * another. It also covers what people hold, wear and eat, and how they blink. Tests build a scene
 * from real person prefabs and plain collider boxes, then press, move and release over several
 * frames, because pick-up, contact and drop need frames to take effect. People carry one of two
 * scripts, PlayerSittingController or PlayerController, so shared checks ask for either. Derived
 * fixtures open the hospital rooms and add their beds and machines.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "carry_fixture.h"
#include "engine/audio/audio.h"
#include "engine/core/camera.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/render/graphics.h"
#include "engine/render/render_system.h"
#include "engine/store/store.h"
#include "engine/ui/ui.h"
#include "game/characters/DragAndDropOberin.h"
#include "game/characters/PlayerController.h"
#include "game/characters/PlayerPositions.h"
#include "game/characters/PlayerPositions1.h"
#include "game/characters/PlayerSittingController.h"
#include "game/characters/character_rules.h"
#include "game/rewards/AchievementUpdater.h"
#include "game/rewards/Tamsk_GameData.h"
#include "game/rooms/gayni/BedCollider.h"
#include "game/rooms/gayni/Gayni.h"
#include "game/rooms/heart/HeartPatient.h"

using namespace engine;
using namespace game;

namespace {

// Positions in these tests are in world units, while local positions and rect sizes under the
// canvas are in canvas units. Multiply by this to go to the canvas and divide to come back.
constexpr float kPx = kCanvasUnitsPerWorldUnit;

// A room with the real people of the strip (their prefabs and pictures), a camera at the origin,
// the drag controller, the sound manager and the achievement notifier; everything else a test
// needs is made by it, small.
class Characters : public test::CarryFixture {
 protected:
  // The name must be one the base fixture can find among the world's rooms; the hospital fixtures
  // pass their own.
  explicit Characters(const std::string& roomName = "3-Playroom") : CarryFixture(roomName) {
    auto& notes = world->createObject("Achievements");
    notes.addComponent<Tamsk_GameData>();
    notes.addComponent<AchievementUpdater>();
  }

  // A person of the strip, standing at a world position with nothing below it.
  SceneObject& person(const std::string& name, Vec2 at) {
    // The prefab file has the person's name without underscores and in lower case, so BabyBoy2 is
    // read from babyboy2.json.
    std::string file = name;
    file.erase(std::remove_if(file.begin(), file.end(), [](char c) { return c == '_'; }),
               file.end());
    std::transform(file.begin(), file.end(), file.begin(), ::tolower);
    SceneObject* o = w().rooms().instantiatePrefab("characters/" + file + ".json", canvas);
    EXPECT_NE(o, nullptr) << name;
    o->transform.localPosition = {at.x * kPx, at.y * kPx, 1.0f};
    // Marks the person as standing in the room and not in the strip. A person has only one of the
    // two scripts, so whichever is found gets the flag.
    if (auto* player = o->getComponent<PlayerSittingController>()) player->inPanel = false;
    if (auto* player = o->getComponent<PlayerController>()) player->inPanel = false;
    return *o;
  }

  // An object under the canvas with a box collider filling its rect (a still body when asked).
  SceneObject& item(const std::string& name, Vec2 centre, Vec2 size = {0.3f, 0.3f},
                    const std::string& tag = "PickAbleItems", bool body = true,
                    SceneObject* parent = nullptr) {
    auto& o = w().createObject(name, parent ? parent : canvas);
    o.tag = tag;
    o.transform.localPosition = {centre.x * kPx, centre.y * kPx, 1.0f};
    // With a parent, the local position set above would count from that parent, so the world
    // position is set again to put the item where the caller asked.
    if (parent) o.setPosition({centre.x, centre.y, 0.0f});
    o.rect.size = {size.x * kPx, size.y * kPx};
    // A body without gravity stays where it was placed until something moves it; tests that need
    // falling switch gravity on themselves.
    if (body) o.addComponent<Rigidbody2D>().gravityScale = 0.0f;
    // An item without a body becomes a trigger, which suits chairs, beds and strip rows. A solid
    // floor has to clear this flag afterwards.
    o.addComponent<BoxCollider2D>().isTrigger = !body;
    items->setAsLastSibling();  // what the finger carries is drawn above the room, as in rooms
    return o;
  }

  // Presses on `from`, carries what it picked to `to` over a few frames, lets go.
  void carry(Vec2 from, Vec2 to, int settleFrames = 3, int steps = 6) {
    // The press gets a frame of its own, so the finger has picked something up before it starts to
    // move.
    w().input().press(screen(from));
    w().stepFrames(1);
    // Moves in equal steps that end exactly on the target: from x 3 to 0 in six steps is 0.5 units
    // per frame. More steps make a slower carry that touches what it passes for longer.
    for (int i = 1; i <= steps; ++i) {
      const Vec2 p = from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps));
      w().input().move(screen(p));
      w().stepFrames(1);
    }
    // One frame handles the release, and the settle frames let contacts and their results follow.
    // With zero settle frames the caller sees the state right after letting go.
    w().input().release(screen(to));
    w().stepFrames(1 + settleFrames);
  }
  void carry(const SceneObject& o, Vec2 to, int settleFrames = 3) {
    carry(o.position().xy(), to, settleFrames);
  }
  // A key that was never written reads as 0, so totals can be compared from the first event on.
  float stored(const std::string& key) const { return world->store().getFloat(key, 0.0f); }
  // A reference that is not set counts as not shown, so a check that expects the picture fails
  // without a crash.
  static bool shown(const Ref<Image>& image) { return image && image->enabled(); }
  // Child 0 is the standing figure and child 1 the seated one. Exactly the first must be active,
  // so a person showing both or neither does not count as standing.
  static bool standing(const SceneObject& o) {
    return o.child(0)->activeSelf() && !o.child(1)->activeSelf();
  }
};

// The arm holds picture `index` in both figures' hands, at the picture's own size.
template <class Script>
void expectHolding(const Script& p, int index, const std::string& what) {
  // The arm has two pictures, one at rest and one holding, and a held item must have switched from
  // the first to the second.
  EXPECT_TRUE(p.PickingPos->enabled()) << what;
  EXPECT_FALSE(p.NormalPos->enabled()) << what;
  for (const auto& picker : {p.StandPicker, p.SitPicker}) {
    EXPECT_TRUE(picker->enabled() && picker->object().activeSelf()) << what;
    EXPECT_EQ(picker->sprite, p.PickAbleItems.at(static_cast<std::size_t>(index))) << what;
    EXPECT_GT(picker->object().rect.size.x, 10.0f) << what;
  }
}

// Compares x and y only, so a difference in depth goes unnoticed.
void expectNear(Vec3 actual, Vec3 expected, const std::string& what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-3) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-3) << what;
}

// ---- Kinds -------------------------------------------------------------------------------------

TEST(CharacterKinds, ComeFromTheNameBabyFirst) {
  struct Case {
    const char* name;
    CharacterKind kind;
  };
  // Baby has to be tried first because BabyBoy2 also contains Boy. The match heeds case, so
  // babyBoy counts as a child, and a name with neither part, such as Nurse, falls through to
  // grown-up.
  for (const Case& c :
       {Case{"BabyBoy2", CharacterKind::Baby}, Case{"BabyGirl1", CharacterKind::Baby},
        Case{"Boy1", CharacterKind::Child}, Case{"Girl1", CharacterKind::Child},
        Case{"Man3", CharacterKind::GrownUp}, Case{"Women3", CharacterKind::GrownUp},
        Case{"babyBoy", CharacterKind::Child}, Case{"Nurse", CharacterKind::GrownUp}})
    EXPECT_EQ(kindOf(c.name), c.kind) << c.name;
}

// ---- Chairs ------------------------------------------------------------------------------------

struct SeatCase {
  const char* person;
  float above;  // world units above the chair
};

class ChairSeat : public Characters, public ::testing::WithParamInterface<SeatCase> {};

// The seat depends on the chair and not on the release point: let go at y -0.6 over a chair at -1,
// Man1 ends at -1 + 0.5 = -0.5. A taken chair has its collider off, which is what keeps a second
// person out; standing up must switch it on again.
TEST_P(ChairSeat, ReleasedOverAChairSitsAboveItAndTheChairTakesNoSecond) {
  const SeatCase& c = GetParam();
  auto& chair = item("Chair1", {-2, -1}, {1.3f, 1.7f}, "Chair", false);
  auto& sitter = person(c.person, {2, 0});
  carry(sitter, {-2, -0.6f});
  EXPECT_FALSE(standing(sitter));
  expectNear(sitter.position(), chair.position() + Vec3{0, c.above, 0}, "seated position");
  EXPECT_FALSE(chair.getComponent<BoxCollider2D>()->enabled());
  EXPECT_TRUE(drag->IsSitOnChair);
  // Half a second of frames shows that nothing pulls the sitter off the seat afterwards.
  w().stepFrames(30);
  expectNear(sitter.position(), chair.position() + Vec3{0, c.above, 0}, "still seated");

  // A second person over the taken chair stays on its feet.
  auto& other = person("Boy1", {3, 0});
  carry(other, {-2, -0.6f});
  EXPECT_TRUE(standing(other));
  // Removes the second person so that the next press picks the sitter and nobody in front.
  w().destroy(other);
  w().stepFrames(1);

  // Carried away, the first stands up and the chair is free again.
  carry(sitter.position().xy(), {4, 2});
  EXPECT_TRUE(standing(sitter));
  EXPECT_TRUE(chair.getComponent<BoxCollider2D>()->enabled());
}

// Both seat heights are covered: 0.5 for Man1 and BabyBoy2, 0.7 for Man2 and Girl2.
INSTANTIATE_TEST_SUITE_P(Characters, ChairSeat,
                         ::testing::Values(SeatCase{"Man1", 0.5f}, SeatCase{"BabyBoy2", 0.5f},
                                           SeatCase{"Man2", 0.7f}, SeatCase{"Girl2", 0.7f}),
                         [](const auto& p) { return std::string(p.param.person); });

// Seated, everyone shows knees: the legs' own colour reaches up to the lap, as trousers do. A
// skirt drawn down over the knees made a seated girl or woman look as if she stood on straight
// legs.
TEST_F(Characters, EverySeatedPersonShowsKneesAboveTheShins) {
  // Colours are read back from a picture that is really drawn, so the renderer has to be opened at
  // the size that screen() computes its points for.
  auto* drawing = w().system<RenderSystem>();
  drawing->open(1920, 1080, false);
  for (const char* name :
       {"BabyBoy1", "BabyGirl1", "BabyBoy2", "BabyGirl2", "BabyBoy3", "Boy1", "Girl1", "Boy2",
        "Girl2", "Man1", "Women1", "Man2", "Women2", "Man3", "Women3"}) {
    auto& sitter = person(name, {0, 0});
    // Switches straight to the seated figure, so no chair is needed.
    showFigure(sitter, true);
    drawing->drawNow();
    // The knee is 19 canvas units above the leg plaster's spot, the shin 11 below the knee.
    const Vec2 plaster = sitter.findChild("Sit/PlasterLeg")->position().xy();
    // The shin lies at 19 - 11 = 8 canvas units above the plaster's spot. Dividing by kPx turns
    // this into the world units screen() expects.
    const Color shinColour = drawing->pixelAt(screen(plaster + Vec2{0.0f, 8.0f / kPx}));
    const Color kneeColour = drawing->pixelAt(screen(plaster + Vec2{0.0f, 19.0f / kPx}));
    // Takes the largest difference of the three colour channels, so a shift in one of them is
    // enough to fail. The limit of 0.04 is about 10 steps of 255.
    const float d =
        std::max({std::fabs(shinColour.r - kneeColour.r), std::fabs(shinColour.g - kneeColour.g),
                  std::fabs(shinColour.b - kneeColour.b)});
    EXPECT_LT(d, 0.04f) << name << ": the knee is not the colour of the shin below it";
    // The next person is drawn at the same place, so this one must be gone before its pixels are
    // read.
    w().destroy(sitter);
    w().stepFrames(1);
  }
}

TEST_F(Characters, APersonCarriedOverAChairIsNotTakenUntilLetGo) {
  auto& chair = item("Chair1", {-2, -1}, {1.3f, 1.7f}, "Chair", false);
  auto& man = person("Man1", {2, 0});
  w().input().press(screen(man.position().xy()));
  w().stepFrames(1);
  w().input().move(screen({-2, -0.6f}));
  // Ten frames of contact while still held must not seat the man; only the release may do so.
  w().stepFrames(10);
  EXPECT_TRUE(standing(man));
  EXPECT_TRUE(chair.getComponent<BoxCollider2D>()->enabled());
  w().input().release(screen({-2, -0.6f}));
  w().stepFrames(3);
  EXPECT_FALSE(standing(man));
}

// ---- The strip ---------------------------------------------------------------------------------

struct StripCase {
  const char* person;
  const char* row;
  float y;
  // The lower bound can be reached and the upper one cannot, matching the two comparisons in the
  // test.
  int minX, maxX;
};

class StripReturn : public Characters, public ::testing::WithParamInterface<StripCase> {
 protected:
  // The three rows side by side at the top, each with a strip collider over the whole row.
  void rows() {
    // The rows are centred at x -10, -4 and 2 and are 6 wide, so neighbours meet at -7 and -1 with
    // no gap between them.
    float x = -10;
    for (const char* name : {"Baby", "Adults", "Parents"}) {
      auto& row = w().createObject(name, canvas);
      row.transform.localPosition = {x * kPx, 4 * kPx, 0};
      item("PanelCollider", {x, 4}, {6, 2.5f}, "CharacterPanel", false, &row);
      x += 6;
    }
  }
};

// A person dropped on a row becomes its child, at a height fixed for that row and a random
// whole-numbered x. It also has to become a trigger without gravity, or it would push its
// neighbours or fall out of the row.
TEST_P(StripReturn, ACarriedPersonEntersARowAtItsHeightAndARandomPlace) {
  const StripCase& c = GetParam();
  rows();
  auto& someone = person(c.person, {0, -2});
  SceneObject* row = w().find(c.row);
  carry(someone, row->position().xy());
  EXPECT_EQ(someone.parent(), row);
  EXPECT_EQ(drag->draggedObject.get(), nullptr);
  const Vec3 p = someone.transform.localPosition;
  EXPECT_FLOAT_EQ(p.y, c.y);
  EXPECT_GE(p.x, c.minX);
  EXPECT_LT(p.x, c.maxX);
  // The cast drops any fraction, so equality shows that the place was drawn as a whole number.
  EXPECT_EQ(p.x, static_cast<float>(static_cast<int>(p.x)));
  EXPECT_TRUE(standing(someone));
  EXPECT_TRUE(someone.getComponent<BoxCollider2D>()->isTrigger);
  EXPECT_EQ(someone.getComponent<Rigidbody2D>()->gravityScale, 0.0f);
  bool inPanel = false;
  if (auto* s = someone.getComponent<PlayerSittingController>()) inPanel = s->inPanel;
  if (auto* s = someone.getComponent<PlayerController>()) inPanel = s->inPanel;
  EXPECT_TRUE(inPanel);
  w().stepFrames(60);
  // Exact equality is meant: after a second of frames the height may not have drifted at all.
  EXPECT_EQ(someone.transform.localPosition.y, c.y) << "held in the row";
}

// Boy1 and Boy2 carry different scripts but must obey the same numbers, so the row rules of the
// two scripts have to be kept in step.
INSTANTIATE_TEST_SUITE_P(Characters, StripReturn,
                         ::testing::Values(StripCase{"BabyGirl1", "Baby", -26, -350, 328},
                                           StripCase{"Boy1", "Adults", 0, -386, 320},
                                           StripCase{"Women1", "Parents", 36, -396, 409},
                                           StripCase{"Boy2", "Adults", 0, -386, 320},
                                           StripCase{"Man3", "Parents", 36, -396, 409}),
                         [](const auto& p) { return std::string(p.param.person); });

TEST_F(StripReturn, CarriedFromOneRowIntoTheNextItLeavesTheStripAndComesBackOnlyFromOutside) {
  rows();
  for (const char* name : {"Boy1", "Boy2"}) {
    auto& boy = person(name, {-4, 0});
    carry(boy, {-3, 4});  // into the Adults row from the room
    ASSERT_EQ(boy.parent(), w().find("Adults")) << name;
    const Vec2 inRow = boy.position().xy();
    // Six units in 30 steps is 0.2 per frame, slow enough for the boy to touch both rows for
    // several frames. That is the case in which a wrong rule would file him straight into the
    // second row.
    carry(inRow, {inRow.x + 6, 4}, 3, 30);  // on into the Parents row, touching both a while
    // Being a child of the item container means he is loose in the room and belongs to no row.
    EXPECT_EQ(boy.parent(), items) << name << " is let go, not filed into the next row";
    w().stepFrames(60);  // it falls out of the strip; carried back in, it is filed
    carry(boy.position().xy(), {3, 4}, 3, 20);
    EXPECT_EQ(boy.parent(), w().find("Parents")) << name;
  }
}

// ---- Held items, plasters, the stick (hospital rules) ------------------------------------------

struct HeldCase {
  const char* item;
  // Position in the script's PickAbleItems list, counted from 0, so reordering the pictures in a
  // prefab breaks these rows.
  int index;
};

class SittingHeld : public Characters, public ::testing::WithParamInterface<HeldCase> {};

// The dropped object is switched off, and from then on only the picture in the hands stands for
// it. Both the standing and the seated figure get it, so sitting down later does not lose the
// item.
TEST_P(SittingHeld, AnItemDroppedOnThePersonIsHeldInBothFiguresHands) {
  const HeldCase& c = GetParam();
  auto& man = person("Man1", {0, 0});
  auto& thing = item(c.item, {3, 0});
  carry(thing, {0, 0.3f});
  EXPECT_FALSE(thing.activeSelf());
  expectHolding(*man.getComponent<PlayerSittingController>(), c.index, c.item);
}

// Several names begin with another one, such as Pencil1 (20) and Pencil (24), or Book1 (32) and
// Book (31). A match on the beginning alone would mix their pictures up.
INSTANTIATE_TEST_SUITE_P(
    Characters, SittingHeld,
    ::testing::Values(HeldCase{"CupCake", 0}, HeldCase{"Milk", 1}, HeldCase{"ChocoMilk", 2},
                      HeldCase{"ColaCan2", 3}, HeldCase{"ColaCan", 4}, HeldCase{"CokeBottle", 5},
                      HeldCase{"Token", 6}, HeldCase{"ChipsBox1", 7}, HeldCase{"ChipsPacket", 8},
                      HeldCase{"ChipsPacket2", 9}, HeldCase{"ChipsBox2", 10}, HeldCase{"Card1", 11},
                      HeldCase{"Card6", 16}, HeldCase{"Pencil1", 20}, HeldCase{"Pencil4", 23},
                      HeldCase{"Pencil", 24}, HeldCase{"Book", 31}, HeldCase{"Book1", 32}),
    [](const auto& p) { return std::string(p.param.item); });

// Each plaster adds 50 whether or not it is already worn, so the second HeadPlaster brings the
// total from 150 to 200. Plasters leave the arm at rest, and an item held later does not remove
// them.
TEST_F(Characters, PlastersShowOnBothFiguresAndCountForFirstAidEachTime) {
  auto& boy = person("Boy1", {0, 0});
  auto* p = boy.getComponent<PlayerSittingController>();
  struct Case {
    const char* name;
    Ref<Image> standing, sitting;
  };
  float expected = 0;
  for (const Case& c : {Case{"HeadPlaster", p->PlasterHead, p->SitPlasterHead},
                        Case{"HandPlaster", p->PlasterHand, p->SitPlasterHand},
                        Case{"LegPlaster", p->PlasterLeg, p->SitPlasterLeg},
                        Case{"HeadPlaster", p->PlasterHead, p->SitPlasterHead}}) {
    carry(item(c.name, {3, 0}), {0, 0});
    expected += 50;
    EXPECT_TRUE(shown(c.standing) && shown(c.sitting)) << c.name;
    EXPECT_FLOAT_EQ(stored("firstaid"), expected) << c.name;
    EXPECT_TRUE(shown(p->NormalPos));
    EXPECT_FALSE(shown(p->PickingPos));
  }
  // A held item later does not take the plasters off.
  carry(item("Token", {3, 0}), {0, 0});
  EXPECT_TRUE(shown(p->PlasterHead) && shown(p->SitPlasterLeg));
  EXPECT_TRUE(shown(p->StandPicker));

  // An unknown name is only logged and must not add to the first-aid total.
  p->PlasterActivate("ElbowPlaster");
  EXPECT_TRUE(w().log().contains("Plaster Not Matched"));
  EXPECT_FLOAT_EQ(stored("firstaid"), expected);
}

TEST_F(Characters, TheWalkingStickIsShownWithTheArmAtRest) {
  auto& man = person("Women3", {0, 0});
  auto* p = man.getComponent<PlayerSittingController>();
  carry(item("WalkingStick", {3, 0}), {0, 0});
  EXPECT_TRUE(shown(p->WalkingStick));
  EXPECT_TRUE(shown(p->NormalPos));
  EXPECT_FALSE(shown(p->PickingPos));
  // Called on someone who is not seated; the call must not disturb what the person already
  // carries.
  p->ChairColliderOn();  // nothing to stand up from
  EXPECT_TRUE(shown(p->WalkingStick));
}

TEST_F(Characters, AThingNoHandCanHoldIsNotTakenAndFallsPastThePerson) {
  // The floor is centred at -4 and is 1 high, so its top lies at -3.5. It has no body, so item()
  // made it a trigger, and it must be made solid before anything can land on it.
  auto& floor = item("Floor", {0, -4}, {20, 1}, "surface", false);
  floor.getComponent<BoxCollider2D>()->isTrigger = false;
  // One person of each script, because both have to let the thing pass.
  for (const char* name : {"Man1", "Man2"}) {
    auto& someone = person(name, {0, 0});
    someone.getComponent<Rigidbody2D>()->gravityScale = 1.0f;
    auto& teddy = item("Teddy", {3, 0}, {0.4f, 0.4f});
    teddy.getComponent<Rigidbody2D>()->gravityScale = 1.0f;
    // let go just above the person's head
    carry(teddy, {someone.position().x, someone.position().y + 1.1f}, 120);
    EXPECT_TRUE(teddy.activeSelf()) << name;
    // The teddy is 0.4 high, so at rest its middle lies 0.2 above the floor's top, at -3.3.
    // Resting on a head it would be far higher.
    EXPECT_NEAR(teddy.position().y, -3.5f + 0.2f, 0.05f) << name << ": on the floor, not the head";
    w().destroy(someone);
    w().destroy(teddy);
    w().stepFrames(1);
  }
}

// ---- Held items with sounds, glasses, food (dressable people) ----------------------------------

struct DressCase {
  const char* item;
  int index;
  const char* sound;  // empty: none
};

class DressableHeld : public Characters, public ::testing::WithParamInterface<DressCase> {};

TEST_P(DressableHeld, AnItemIsHeldWithItsPictureAndSound) {
  const DressCase& c = GetParam();
  auto& woman = person("Women2", {0, 0});
  // Names that begin with Bag get the Bag tag, since bags are recognised by a tag of their own.
  auto& thing = item(c.item, {3, 0}, {0.3f, 0.3f},
                     std::string(c.item).rfind("Bag", 0) == 0 ? "Bag" : "PickAbleItems");
  // Sounds already played are skipped, so only those caused by this drop are judged.
  const auto before = sounds().size();
  carry(thing, {0, 0.3f});
  EXPECT_FALSE(thing.activeSelf());
  expectHolding(*woman.getComponent<PlayerController>(), c.index, c.item);
  const auto all = sounds();
  const std::vector<std::string> heard(all.begin() + static_cast<std::ptrdiff_t>(before),
                                       all.end());
  const bool played = std::find(heard.begin(), heard.end(), c.sound) != heard.end();
  if (*c.sound) {
    EXPECT_TRUE(played) << c.item << " should sound " << c.sound;
  }
  // Also checks silence: an item with the drink sound may not play eat, and an item with no sound
  // may play neither.
  for (const char* other : {"drink", "eat"}) {
    if (std::string(other) != c.sound) {
      EXPECT_EQ(std::count(heard.begin(), heard.end(), other), 0) << c.item << ": " << other;
    }
  }
}

// Picture and sound go by name and names may share them: Pencle and CupPencle2 both show picture
// 8, and Ticket behaves like Can1, with picture 21 and the drink sound.
INSTANTIATE_TEST_SUITE_P(
    Characters, DressableHeld,
    ::testing::Values(DressCase{"Cash1", 0, ""}, DressCase{"Cash3", 2, ""},
                      DressCase{"Bag1", 4, ""}, DressCase{"Bag2_3", 6, ""},
                      DressCase{"CupPencle", 7, ""}, DressCase{"Pencle", 8, ""},
                      DressCase{"CupPencle2", 8, ""}, DressCase{"CoffeeCup", 9, "drink"},
                      DressCase{"CoffeeCup2", 10, "drink"}, DressCase{"ChipsCan", 11, "eat"},
                      DressCase{"ChipsPacket2", 14, "eat"}, DressCase{"Juice", 15, "drink"},
                      DressCase{"WaterBottel", 17, "drink"}, DressCase{"cokeBottle3", 18, "drink"},
                      DressCase{"ChocoMilk2_4", 19, "drink"}, DressCase{"Milk_4", 20, "drink"},
                      DressCase{"Ticket", 21, "drink"}, DressCase{"Can1", 21, "drink"},
                      DressCase{"Can2_4", 22, "drink"}, DressCase{"JuiceGlass2", 24, "drink"},
                      DressCase{"Bag_3", 25, ""}, DressCase{"Bag1_3", 26, ""},
                      DressCase{"Bag3_3", 27, ""}),
    [](const auto& p) { return std::string(p.param.item); });

TEST_F(Characters, TheEntryWomanAndUnknownItemsLeaveTheThingWhereItIs) {
  auto& entry = person("Women2", {0, 0});
  // The same prefab takes a cup in the table above, so the new name alone makes the difference
  // here.
  entry.name = "EntryWomen";
  auto& cup = item("CoffeeCup", {3, 0});
  carry(cup, {0, 0.3f});
  EXPECT_TRUE(cup.activeSelf());

  auto& woman = person("Man3", {-4, 0});
  auto& stone = item("Stone", {3, 2});
  carry(stone, {-4, 0.3f});
  EXPECT_TRUE(stone.activeSelf());
  auto* p = woman.getComponent<PlayerController>();
  // Called directly, past the drop, an unknown name must still leave the arm at rest.
  p->PickAbleItemsActivated("Stone");
  EXPECT_TRUE(shown(p->NormalPos));
  EXPECT_FALSE(shown(p->PickingPos));
}

TEST_F(Characters, GlassesLandOnARandomSpotAndThePersonWearsThemAtOnce) {
  auto& boy = person("Boy2", {0, 0});
  auto* p = boy.getComponent<PlayerController>();
  std::vector<Vec3> spots;
  for (int i = 0; i < 3; ++i) {
    auto& spot = w().createObject("GlassesSpot" + std::to_string(i), canvas);
    // The spots lie at x -3, -2 and -1, far enough apart for the landing place to show which one
    // was drawn.
    spot.transform.localPosition = {(-3.0f + i) * kPx, 3.0f * kPx, 0};
    p->GlassesPositions.push_back(spot.shared_from_this());
    spots.push_back(spot.position());
  }
  auto& glasses = item("GLasses3", {3, -2}, {0.5f, 0.2f}, "Glasses");
  // No settle frames: the glasses become a solid simulated body when they land, so their place is
  // read before they can move far.
  carry(glasses, {0, 0.5f}, 0);
  EXPECT_EQ(drag->draggedObject.get(), nullptr);
  const Vec3 at = glasses.position();
  const auto landed = std::count_if(spots.begin(), spots.end(), [&](Vec3 s) {
    return std::abs(s.x - at.x) < 1e-3f && std::abs(s.y - at.y) < 0.05f;
  });
  EXPECT_EQ(landed, 1) << at.x << ", " << at.y;
  // RandPosForGlasses keeps the index that was drawn, so the script's own record must agree with
  // where the glasses are.
  EXPECT_EQ(spots[static_cast<std::size_t>(p->RandPosForGlasses)].x, at.x);
  EXPECT_TRUE(glasses.getComponent<Rigidbody2D>()->simulated);
  EXPECT_FALSE(glasses.getComponent<BoxCollider2D>()->isTrigger);
  for (const auto& image : {p->GlassesStand, p->GlassesSit}) {
    EXPECT_TRUE(shown(image));
    // Names count from 1 and the list from 0, so GLasses3 is picture 2.
    EXPECT_EQ(image->sprite, p->Glasses.at(2));
  }

  p->GlassesActivate("Monocle");
  EXPECT_TRUE(w().log().contains("Glasses Not Matched"));
  // After an unknown name the person goes on wearing the pair put on before.
  EXPECT_EQ(p->GlassesStand->sprite, p->Glasses.at(2));
}

TEST_F(Characters, FoodBroughtToTheMouthIsChewedAndEaten) {
  auto& girl = person("Girl2", {0, 0});
  auto* p = girl.getComponent<PlayerController>();
  auto& cookie = item("Cookie", {3, 0}, {0.3f, 0.3f}, "Eatable3Parts");
  w().input().press(screen({3, 0}));
  w().stepFrames(1);
  // The food is held at the mouth and not released; eating starts from the contact while the
  // finger still carries it.
  w().input().move(screen({0, 0.4f}));
  w().stepFrames(1);
  // Sampled in the middle of each step: chewing, closed (with the eat sound), and so on.
  const bool chewing[] = {true, false, true, false, true, false};
  // Sample times in seconds, each inside one step of the chewing. The later steps are shorter, so
  // the samples move closer together.
  const float at[] = {0.1f, 0.3f, 0.5f, 0.7f, 0.85f, 0.95f};
  float t = 0.0f;
  for (std::size_t i = 0; i < 6; ++i) {
    while (t < at[i]) {
      w().stepFrames(1);
      t += 1.0f / 60.0f;
    }
    EXPECT_EQ(p->StandLips->sprite, chewing[i] ? p->Eating : p->Normal) << "at " << at[i];
    // Both figures must show the same mouth, even though only one of them is visible.
    EXPECT_EQ(p->SitLips->sprite, p->StandLips->sprite);
  }
  const auto heard = sounds();
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "eat"), 1);
  // The collider goes off during the meal, so the same food cannot start a second one; the food
  // itself disappears only at the end.
  EXPECT_FALSE(cookie.getComponent<BoxCollider2D>()->enabled());
  w().stepFrames(10);
  EXPECT_FALSE(cookie.activeSelf());
  w().input().release(screen({0, 0.4f}));
  w().stepFrames(1);
}

// Food lying under a person is not enough: the finger must be carrying the food itself. Here the
// contact is the same, but what is carried is the boy.
TEST_F(Characters, FoodThatIsNotCarriedIsNotEaten) {
  auto& cake = item("Cake", {0, 0}, {0.3f, 0.3f}, "Eatable2Parts");
  auto& boy = person("Boy2", {3, 0});
  carry(boy, {0, 0});  // the finger carries the boy, not food
  w().stepFrames(60);
  EXPECT_TRUE(cake.activeSelf());
  EXPECT_TRUE(cake.getComponent<BoxCollider2D>()->enabled());
}

// ---- Blink -------------------------------------------------------------------------------------

TEST_F(Characters, BothScriptsBlinkAfterASecondForFourTenths) {
  auto& a = person("Man1", {-2, 0});
  auto& b = person("Man2", {2, 0});
  // Returns the lids of the standing and the seated figure from whichever script the person has,
  // so both scripts run through one timeline.
  auto lids = [&](const SceneObject& o) {
    if (auto* s = o.getComponent<PlayerSittingController>())
      return std::pair{shown(s->Eyes), shown(s->SittingEyes)};
    auto* s = o.getComponent<PlayerController>();
    return std::pair{shown(s->Eyes), shown(s->SittingEyes)};
  };
  // Eyes stay open for 1 s and closed for 0.4 s, then the cycle starts again. The second blink
  // therefore begins at 2.4 s, between the samples at 2.35 and 2.5.
  const std::pair<float, bool> timeline[] = {{0.5f, false}, {0.95f, false}, {1.1f, true},
                                             {1.35f, true}, {1.5f, false},  {2.35f, false},
                                             {2.5f, true}};
  float t = 0.0f;
  for (const auto& [when, closed] : timeline) {
    while (t < when) {
      w().stepFrames(1);
      t += 1.0f / 60.0f;
    }
    for (const SceneObject* o : {&a, &b}) {
      EXPECT_EQ(lids(*o).first, closed) << o->name << " at " << when;
      EXPECT_EQ(lids(*o).second, closed) << o->name << " at " << when;
    }
  }
}

// ---- Physics of play ---------------------------------------------------------------------------

TEST_F(Characters, PeopleStandOnTheFloorAndNeverOnEachOthersHeads) {
  auto& floor = item("Floor", {0, -4}, {20, 1}, "surface", false);
  floor.getComponent<BoxCollider2D>()->isTrigger = false;
  auto& below = person("Man1", {0, -2});
  auto& above = person("Women2", {3, 0});
  for (auto* o : {&below, &above}) {
    o->getComponent<Rigidbody2D>()->gravityScale = 1.0f;
    // Makes every collider of both people solid, children included, so that a head could hold
    // someone up if people were able to collide.
    for (auto* box : o->getComponentsInChildren<BoxCollider2D>()) box->isTrigger = false;
  }
  w().stepFrames(60);
  carry(above, {0, 0.5f}, 120);  // let go over the man's head
  const float feet = -3.5f;
  // The feet are half the rect's height below the middle, and the division by kPx turns canvas
  // units into world units. Both people have to reach the floor, so the woman must have passed
  // through the man.
  EXPECT_NEAR(below.position().y - below.rect.size.y / 2 / kPx, feet, 0.03f);
  EXPECT_NEAR(above.position().y - above.rect.size.y / 2 / kPx, feet, 0.03f);
}

// Let go where others already are, people step aside until each can be seen: the one let go
// last moves (towards the middle of the picture from the very same spot), the ones there stay.
TEST_F(Characters, PeopleLetGoOnOneAnotherStepAsideUntilEachShows) {
  auto& floor = item("Floor", {0, -4}, {20, 1}, "surface", false);
  floor.getComponent<BoxCollider2D>()->isTrigger = false;
  auto& chair = item("Chair1", {-4, -2.7f}, {1.3f, 1.7f}, "Chair", false);
  auto& seated = person("BabyBoy1", {2, 0});
  // The baby is seated before anyone else arrives, so the chair is already taken when the last one
  // is let go on it.
  carry(seated, {-4, -2.3f});
  ASSERT_FALSE(standing(seated));
  auto& man = person("Man1", {3, 0});
  auto& woman = person("Women2", {5, 0});
  auto& baby = person("BabyGirl1", {6, 0});
  for (auto* o : {&man, &woman, &baby}) o->getComponent<Rigidbody2D>()->gravityScale = 1.0f;
  carry(man, {-2, 0});
  w().stepFrames(60);
  // Read only after the man has come to rest, so that the woman can be let go at exactly his x.
  const float manAt = man.position().x;
  carry(woman, {manAt, 0}, 120);                            // on the man's very spot
  carry(baby, chair.position().xy() + Vec2{0, 0.4f}, 120);  // on the taken chair

  EXPECT_NEAR(man.position().x, manAt, 1e-3) << "the one who was there first stays";
  // The man stands at about x -2 and the middle of the picture is 0, so stepping towards the
  // middle means a larger x. The sign is tested along with the distance.
  EXPECT_GT(woman.position().x - manAt, 0.5f) << "the woman stepped towards the middle";
  EXPECT_TRUE(standing(baby));
  EXPECT_GT(std::abs(baby.position().x - seated.position().x), 0.5f) << "the baby left the chair";
  for (const SceneObject* o : {&man, &woman, &baby})
    EXPECT_NEAR(o->position().y - o->rect.size.y / 2 / kPx, -3.5f, 0.05f)
        << o->name << " on the floor";
  expectNear(seated.position(), chair.position() + Vec3{0, 0.5f, 0}, "still seated");
}

// ---- Beds, the X-ray point and the treadmill ---------------------------------------------------

class PatientWardBeds : public Characters {
 protected:
  // The two beds stand at x -4 and 1, each with a blanket that starts hidden. A blanket that shows
  // marks its bed as taken, so the starting state matters.
  PatientWardBeds() : Characters("8-PatientWard") {
    auto& ward = w().createObject("Beds");
    beds = &ward.addComponent<BedCollider>();
    for (int i = 1; i <= 2; ++i) {
      auto& bed = item("Bed" + std::to_string(i), {-4.0f + 5 * (i - 1), -1}, {2, 1}, "Bed", false);
      auto& blanket = w().createObject("Blanket" + std::to_string(i), canvas);
      blanket.setActive(false);
      (i == 1 ? beds->Blanket : beds->Blanket2) = blanket.shared_from_this();
      (i == 1 ? beds->Bed1 : beds->Bed2) = bed.getRef<BoxCollider2D>();
    }
    w().stepFrames(1);
  }
  BedCollider* beds = nullptr;
};

// A person put to bed is switched off, and the blanket and the stored name take over. Every drop
// adds 25, so two sleepers make 50 and the third makes 75 without being taken in.
TEST_F(PatientWardBeds, APersonLiesDownInEachBedAndAThirdStaysButCounts) {
  auto& first = person("Man1", {0, 2});
  auto& second = person("Girl1", {2, 2});
  auto& third = person("Boy1", {4, 2});
  carry(first, {-4, -1});
  EXPECT_FALSE(first.activeSelf());
  EXPECT_TRUE(beds->Blanket->activeSelf());
  EXPECT_EQ(beds->SleepingCharName, "Man1");
  EXPECT_FALSE(w().find("Bed1")->getComponent<BoxCollider2D>()->enabled());
  carry(second, {1, -1});
  EXPECT_FALSE(second.activeSelf());
  EXPECT_EQ(beds->SleepingCharName2, "Girl1");
  EXPECT_FLOAT_EQ(stored("beds"), 50);

  // Both beds show their blankets: the third stays where it was let go, still counted.
  w().find("Bed2")->getComponent<BoxCollider2D>()->setEnabled(true);
  // Bed2 lost its collider when it was taken; the line above switches it on again, since otherwise
  // this drop would meet no bed and would not count.
  carry(third, {1, -1});
  EXPECT_TRUE(third.activeSelf());
  EXPECT_FLOAT_EQ(stored("beds"), 75);
}

// A bed on its own only marks a place. With no BedCollider in the room there is nobody to put the
// person to bed, so nothing may be switched off.
TEST_F(Characters, WithoutABedScriptAPersonOnABedStaysInTheRoom) {
  auto& bed = item("Bed1", {-4, -1}, {2, 1}, "Bed", false);
  auto& man = person("Man1", {0, 2});
  carry(man, {-4, -1});
  EXPECT_TRUE(man.activeSelf());
  EXPECT_TRUE(bed.getComponent<BoxCollider2D>()->enabled());
}

class MaternityBed : public Characters {
 protected:
  // This ward has a single bed and sets only the first blanket, and its room script sits on the
  // same object as the bed script.
  MaternityBed() : Characters("6-Gayni") {
    auto& room = w().createObject("Gayni");
    ward = &room.addComponent<Gayni>();
    beds = &room.addComponent<BedCollider>();
    item("Bed", {-4, -1}, {2, 1}, "Bed", false);
    auto& blanket = w().createObject("Blanket", canvas);
    blanket.setActive(false);
    beds->Blanket = blanket.shared_from_this();
    w().stepFrames(1);
  }
  Gayni* ward = nullptr;
  BedCollider* beds = nullptr;
};

// Here each drop adds 50, and the second person counts as well although the bed is full. That
// person must stay active with the colliders on, or no finger could pick them up again.
TEST_F(MaternityBed, AMotherLiesDownAndASecondOneStaysTouchable) {
  auto& mother = person("Women1", {0, 2});
  carry(mother, {-4, -1});
  EXPECT_FALSE(mother.activeSelf());
  EXPECT_EQ(beds->SleepingCharName, "Women1");
  EXPECT_FLOAT_EQ(stored("gayni_bed"), 50);

  ward->chk_bed = true;  // the curtain is open: the rule would switch her colliders off
  w().find("Bed")->getComponent<BoxCollider2D>()->setEnabled(true);
  auto& man = person("Man1", {3, 2});
  carry(man, {-4, -1});
  EXPECT_TRUE(man.activeSelf());
  EXPECT_FLOAT_EQ(stored("gayni_bed"), 100);
  EXPECT_TRUE(man.getComponent<BoxCollider2D>()->enabled()) << "still touchable";
  EXPECT_TRUE(man.child(0)->getComponent<BoxCollider2D>()->enabled());
}

class HeartRoom : public Characters {
 protected:
  // Sets up both machines: the X-ray point, tagged Bed, and the treadmill collider, which has no
  // tag of its own. The skeleton starts hidden with three pictures below it.
  HeartRoom() : Characters("7-HeartPatient") {
    auto& room = w().createObject("HeartPatient");
    heart = &room.addComponent<HeartPatient>();
    auto& skeleton = w().createObject("Skelton", canvas);
    for (int i = 0; i < 3; ++i) w().createObject("XRay" + std::to_string(i), &skeleton);
    skeleton.setActive(false);
    heart->Skelton = skeleton.shared_from_this();
    auto& machine = w().createObject("Machine", canvas);
    machine.addComponent<Animation>();
    heart->WalkingMachine = machine.getRef<Animation>();

    auto& point = item("XRay_PlayerPoint", {-4, -1}, {1.5f, 1}, "Bed", false);
    spot = &point.addComponent<PlayerPositions>();
    // The three poses differ in both coordinates, so a person placed by the wrong kind cannot pass
    // unnoticed.
    spot->baby = {-10, 20, 0};
    spot->adults = {0, 40, 0};
    spot->parents = {10, 60, 0};
    spot->skeleton = skeleton.shared_from_this();
    auto& tread = item("RunningMachineCollider", {4, -1}, {1.5f, 1}, "Untagged", false);
    treadmill = &tread.addComponent<PlayerPositions1>();
    treadmill->baby = {1, 2, 0};
    treadmill->adults = {3, 4, 0};
    treadmill->parents = {5, 6, 0};
    w().stepFrames(1);
  }
  HeartPatient* heart = nullptr;
  PlayerPositions* spot = nullptr;
  PlayerPositions1* treadmill = nullptr;
};

TEST_F(HeartRoom, TheXRayPointParksEachKindAtItsPoseAndShowsASkeleton) {
  struct Case {
    const char* name;
    Vec3 pose;
  };
  for (const Case& c :
       {Case{"BabyBoy2", {-10, 20, 0}}, Case{"Girl1", {0, 40, 0}}, Case{"Women3", {10, 60, 0}}}) {
    auto& someone = person(c.name, {0, 2});
    carry(someone, {-4, -1});
    auto& point = *w().find("XRay_PlayerPoint");
    EXPECT_EQ(someone.parent(), &point) << c.name;
    // The pose is local to the point, so it holds only because the person has become the point's
    // child.
    expectNear(someone.transform.localPosition, c.pose, c.name);
    w().stepFrames(2);
    EXPECT_TRUE(heart->Skelton->activeSelf());
    auto* p = someone.getComponent<PlayerSittingController>();
    // TempInjury picks which picture of the skeleton shows, and the third is expected to stay
    // hidden for each of these people.
    EXPECT_TRUE(heart->Skelton->child(static_cast<std::size_t>(p->TempInjury))->activeSelf());
    EXPECT_FALSE(heart->Skelton->child(2)->activeSelf());
    // The tag is what makes the point accept people, so taking it away closes the point and giving
    // it back opens it.
    EXPECT_EQ(point.tag, "Untagged") << "no second character is taken";
    // Carried off, the point is free again.
    carry(someone.position().xy(), {0, 3});
    w().stepFrames(2);
    EXPECT_EQ(point.tag, "Bed");
    EXPECT_FALSE(heart->Skelton->activeSelf());
    w().destroy(someone);
    w().stepFrames(1);
  }
}

// One let go over the person parked on the X-ray point (or the runner on the treadmill) stood in
// front and hid them; now they step aside, as from anyone standing.
TEST_F(HeartRoom, PeopleLetGoOverAParkedPersonStepAsideFromThem) {
  // The top of this floor is at -2.6 + 0.5 = -2.1, just below the machines, so a visitor who steps
  // aside has something to stand on.
  auto& floor = item("Floor", {0, -2.6f}, {20, 1}, "surface", false);
  floor.getComponent<BoxCollider2D>()->isTrigger = false;
  auto& patient = person("Man1", {0, 2});
  carry(patient, {-4, -1});
  ASSERT_EQ(patient.parent(), w().find("XRay_PlayerPoint"));
  auto& runner = person("Girl1", {0, 2});
  carry(runner, {4, -1}, 1);
  // The treadmill marks itself as taken by adding 1 to its own name, so a search for the plain
  // name no longer finds it.
  ASSERT_NE(w().find("RunningMachineCollider1"), nullptr);

  struct Case {
    const char* name;
    SceneObject* parked;
  };
  for (const Case& c : {Case{"Women2", &patient}, Case{"Man3", &runner}}) {
    const char* name = c.name;
    SceneObject* parked = c.parked;
    auto& visitor = person(name, {0, 2});
    visitor.getComponent<Rigidbody2D>()->gravityScale = 1.0f;
    carry(visitor, parked->position().xy(), 120);
    EXPECT_GT(std::abs(visitor.position().x - parked->position().x), 0.5f)
        << name << " stepped out from in front of " << parked->name;
    // A person knocked off a machine would have gone back to the item container, so any other
    // parent means still parked.
    EXPECT_TRUE(parked->parent() != items) << parked->name << " is still parked";
  }
}

TEST_F(HeartRoom, TheTreadmillTakesAPersonAndIsMarkedTaken) {
  auto& girl = person("Girl1", {0, 2});
  carry(girl, {4, -1}, 1);
  SceneObject* machine = w().find("RunningMachineCollider1");
  ASSERT_NE(machine, nullptr);
  EXPECT_EQ(girl.parent(), machine);
  expectNear(girl.transform.localPosition, {3, 4, 0}, "child's pose");
  EXPECT_FLOAT_EQ(stored("treadmills"), 50);
  EXPECT_TRUE(heart->WalkingMachine->isPlaying());
  // While on the treadmill the girl's chk flag is off and her own animation component is on,
  // alongside the machine's animation.
  EXPECT_FALSE(girl.getComponent<PlayerSittingController>()->chk);
  EXPECT_TRUE(girl.getComponent<Animation>()->enabled());

  // Carried off, the treadmill stops and is free for the next runner.
  carry(girl.position().xy(), {0, 3});
  // The plain name is back, which is the sign that the treadmill will take the next person.
  EXPECT_NE(w().find("RunningMachineCollider"), nullptr);
  EXPECT_FALSE(heart->WalkingMachine->isPlaying());
}

}  // namespace
