#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>

#include "engine/core/camera.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/render/graphics.h"
#include "engine/ui/ui.h"
#include "game/characters/CharacterScript.h"
#include "game/characters/PlayerPositions.h"
#include "game/characters/PlayerPositions1.h"
#include "game/rewards/gift_Script.h"
#include "game/rewards/itemchk.h"
#include "game/rewards/star_random_spawn.h"
#include "game/rooms/gayni/BedCollider.h"
#include "game/rooms/reception/FrigItemColliderController.h"
#include "test_support.h"

// The rooms as the game ships them: faults of room data that only show in play.
using namespace engine;
using namespace game;

namespace {

WorldOptions shipped() {
  WorldOptions options;
  options.contentDir = std::filesystem::path(SUNNY_SOURCE_DIR) / "content";
  return options;
}

// A finger carries what is at `from` to `to`: straight down first, then across, so that one taken
// from the strip crosses none of its other rows (which would file them there).
void carryDownThenAcross(World& world, Vec2 from, Vec2 to) {
  const Vec2 below{from.x, to.y};
  world.input().press(from);
  world.stepFrames(2);
  for (const auto& [a, b] : {std::pair{from, below}, std::pair{below, to}})
    for (int i = 1; i <= 20; ++i) {
      world.input().move(a + (b - a) * (static_cast<float>(i) / 20.0f));
      world.stepFrames(1);
    }
  world.input().release(to);
}

constexpr std::array<const char*, 7> kPlayRooms = {"2-Reception",  "3-Cafeteria", "4-FlowerShop",
                                                   "5-Garden",     "6-Gayni",     "7-HeartPatient",
                                                   "8-PatientWard"};

// A press on a collider without a body of its own picks up that collider's object, unless its tag
// is one the drag controller never picks: a drop zone or slot so tagged stays where the room put
// it when a child taps the toy it belongs to.
TEST(ShippedRooms, NoFixtureOfARoomCanBePickedUp) {
  constexpr std::array<std::string_view, 6> kNeverPicked = {"surface", "Chair", "CharacterPanel",
                                                            "Color",   "Bed",   "Face"};
  for (const char* room : kPlayRooms) {
    SCOPED_TRACE(room);
    World world(shipped());
    ASSERT_TRUE(world.rooms().openNow(world.rooms().find(room)->index));
    world.stepFrames(1);
    for (auto* box : world.findObjectsOfType<BoxCollider2D>()) {
      SceneObject& picked = box->bodyObject();
      if (picked.getComponent<Rigidbody2D>()) continue;
      EXPECT_NE(std::find(kNeverPicked.begin(), kNeverPicked.end(), picked.tag), kNeverPicked.end())
          << picked.path() << " (tag " << picked.tag << ") would be carried off by a tap";
    }
  }
}

// Every room with a character strip as the game ships it: each person stands inside the collider
// of their row, so one carried out leaves the strip and is not filed back on the way.
TEST(StripRooms, EveryPersonStandsInsideTheColliderOfTheirRow) {
  for (const char* room : kPlayRooms) {
    SCOPED_TRACE(room);
    World world(shipped());
    ASSERT_TRUE(world.rooms().openNow(world.rooms().find(room)->index));
    world.stepFrames(1);
    int people = 0;
    for (auto* person : world.findObjectsOfType<CharacterScript>()) {
      if (!person->inPanel) continue;
      SceneObject& row = *person->object().parent();
      SceneObject* zone = row.findChild("PanelCollider");
      ASSERT_NE(zone, nullptr) << row.path();
      ++people;
      const Vec3 at = person->object().position();
      const Vec3 centre = zone->position();
      const float halfW = zone->rect.size.x / 2.0f / kCanvasUnitsPerWorldUnit;
      const float halfH = zone->rect.size.y / 2.0f / kCanvasUnitsPerWorldUnit;
      EXPECT_LE(std::abs(at.x - centre.x), halfW) << person->object().path();
      EXPECT_LE(std::abs(at.y - centre.y), halfH) << person->object().path();
    }
    EXPECT_GE(people, 14);
  }
}

// The strip scrolled to its end: the people at that end stand clear of the buttons drawn over the
// strip (the share button took the press on the last person, who could be neither seen nor taken).
TEST(StripRooms, ScrolledToItsEndTheLastPeopleStandClearOfTheButtonsOverIt) {
  for (const char* room : kPlayRooms) {
    SCOPED_TRACE(room);
    World world(shipped());
    ASSERT_TRUE(world.rooms().openNow(world.rooms().find(room)->index));
    world.runFor(0.5);
    SceneObject* strip = world.findPath("Canvas/CharacterStrip");
    ASSERT_NE(strip, nullptr);
    auto* scroll = strip->getComponent<ScrollRect>();
    ASSERT_TRUE(scroll && scroll->content);
    // At its end, as a swipe leaves it (a swipe across the strip would carry people off).
    const ScreenRect view = screenRectOf(*strip);
    scroll->content->transform.localPosition.x += view.right - screenRectOf(*scroll->content).right;
    world.stepFrames(1);
    std::vector<const SceneObject*> over;
    const SceneObject* roomCanvas = world.find("Canvas");
    world.forEachObject([&](SceneObject& o) {
      const auto* image = o.getComponent<Image>();
      if (o.getComponent<Button>() && o.activeInHierarchy() && image && image->raycastTarget &&
          !o.isDescendantOf(*roomCanvas))
        over.push_back(&o);
    });
    ASSERT_FALSE(over.empty());
    int seen = 0;
    for (auto* person : world.findObjectsOfType<CharacterScript>()) {
      if (!person->inPanel) continue;
      const ScreenRect at = screenRectOf(person->object());
      if (at.right <= view.left || at.left >= view.right) continue;  // scrolled past
      ++seen;
      for (const auto* button : over) {
        const ScreenRect lap = at.intersect(screenRectOf(*button));
        EXPECT_FALSE(lap.width() > 0.0f && lap.height() > 0.0f)
            << button->path() << " covers " << person->object().path();
      }
    }
    EXPECT_GE(seen, 4);
  }
}

// The rooms with beds as the game ships them: the strip holds the fourteen people, each drawn
// apart from the others, and each one laid in a bed shows their own sleeping head.
TEST(BedRooms, EveryPersonOfTheStripSleepsWithTheirOwnHead) {
  for (const char* room : {"6-Gayni", "7-HeartPatient", "8-PatientWard"}) {
    SCOPED_TRACE(room);
    World world(shipped());
    ASSERT_TRUE(world.rooms().openNow(world.rooms().find(room)->index));
    world.stepFrames(1);
    std::set<std::string> figures;
    for (auto* person : world.findObjectsOfType<CharacterScript>()) {
      if (!person->inPanel) continue;  // the newborn waits outside the strip
      const std::string stand = person->object().child(0)->getComponent<Image>()->sprite.source;
      EXPECT_TRUE(figures.insert(stand).second) << stand << " twice in the strip";
    }
    EXPECT_EQ(figures.size(), 14u);

    auto* beds = world.findObjectOfType<BedCollider>();
    ASSERT_NE(beds, nullptr);
    ASSERT_EQ(beds->Characters.size(), 14u);
    for (const auto& person : beds->Characters) {
      ASSERT_TRUE(person) << "a bed's list names someone the strip does not hold";
      std::string file = person->name;
      std::transform(file.begin(), file.end(), file.begin(), ::tolower);
      for (bool twoBeds : {false, true}) {
        const auto index = BedCollider::headIndex(person->name, twoBeds);
        ASSERT_TRUE(index.has_value()) << person->name;
        EXPECT_EQ(beds->Heads.at(static_cast<std::size_t>(*index)).source,
                  "svg:gayni/heads/" + file + ".svg")
            << person->name;
      }
    }
  }
}

// In the rooms with beds every person of the strip lies down in a bed let go on it: the people who
// wear glasses and eat elsewhere stayed standing by the bed here.
TEST(BedRooms, EveryPersonOfTheStripLiesDownInABed) {
  for (const char* room : {"6-Gayni", "7-HeartPatient", "8-PatientWard"}) {
    SCOPED_TRACE(room);
    for (const char* name : {"Man1", "Man2", "Man3", "Women2", "Boy2", "Girl2", "BabyGirl2"}) {
      SCOPED_TRACE(name);
      World world(shipped());
      ASSERT_TRUE(world.rooms().openNow(world.rooms().find(room)->index));
      world.runFor(0.5);
      auto* beds = world.findObjectOfType<BedCollider>();
      ASSERT_TRUE(beds && beds->Bed1 && beds->Blanket && beds->SleepingHead);
      SceneObject* person = world.find(name);
      ASSERT_NE(person, nullptr);
      // The strip scrolled to bring them into view, as a child's swipe does.
      SceneObject& content = *world.findPath("Canvas/CharacterStrip/Rows");
      content.transform.localPosition.x -= screenRectOf(*person).center().x - 960.0f;
      world.stepFrames(1);
      const Vec2 from = screenRectOf(*person).center();
      const Vec2 to = screenRectOf(beds->Bed1->object()).center();
      carryDownThenAcross(world, from, to);
      world.runFor(0.5);
      EXPECT_FALSE(person->activeSelf()) << "still standing";
      EXPECT_TRUE(beds->Blanket->activeSelf());
      EXPECT_TRUE(beds->SleepingHead->object().activeSelf());
    }
  }
}

// A surface that catches what is let go on it (the reception's desk and fridge top) holds it as
// its child, so it is drawn where the surface is drawn: a picture standing on the surface and
// drawn later (the telephone, the printer) hid an apple set down behind it for good.
TEST(ShippedRooms, WhatACatchingSurfaceHoldsIsDrawnInFrontOfWhatStandsOnIt) {
  constexpr float kItemHeight = 122.0f;  // a fridge item standing on the surface
  const auto loose = [](const SceneObject& o) {
    for (const SceneObject* p = &o; p; p = p->parent())
      if (p->getComponent<Rigidbody2D>()) return true;
    return false;
  };
  int surfaces = 0;
  for (const char* room : kPlayRooms) {
    SCOPED_TRACE(room);
    World world(shipped());
    ASSERT_TRUE(world.rooms().openNow(world.rooms().find(room)->index));
    world.stepFrames(1);
    std::vector<SceneObject*> order;  // in drawing order
    world.forEachObject([&](SceneObject& o) { order.push_back(&o); });
    for (auto* catcher : world.findObjectsOfType<FrigItemColliderController>()) {
      SceneObject& surface = catcher->object();
      ++surfaces;
      ScreenRect standing = screenRectOf(surface);
      standing.bottom = standing.top;
      standing.top -= kItemHeight;
      const auto at = std::find(order.begin(), order.end(), &surface);
      ASSERT_NE(at, order.end());
      for (auto it = at + 1; it != order.end(); ++it) {
        SceneObject& o = **it;
        // Loose things and people are not of the room: they are drawn over it anyway.
        if (o.isDescendantOf(surface) || o.root() != surface.root() || !o.activeInHierarchy() ||
            loose(o))
          continue;
        const auto* image = o.getComponent<Image>();
        if (!image || !image->enabled() || image->color.a <= 0.0f || !image->sprite) continue;
        const ScreenRect overlap = screenRectOf(o).intersect(standing);
        EXPECT_FALSE(overlap.width() > 0.0f && overlap.height() > 0.0f)
            << o.path() << " is drawn over what " << surface.path() << " holds";
      }
    }
  }
  EXPECT_GE(surfaces, 2);
}

// The rewards are drawn over the room: a star resting on a spot over a toy hid it and took its
// taps, and one over the place where a person is set standing (the treadmill, the X-ray point)
// covered their head.
TEST(ShippedRooms, NoRestingStarCoversATapTargetOrAPersonSetDown) {
  // A star may lean on a target's edge (its points leave its box's corners empty); it covers the
  // target once a third of the smaller of the two lies under the other.
  const auto area = [](const ScreenRect& r) {
    return std::max(0.0f, r.width()) * std::max(0.0f, r.height());
  };
  const auto covers = [&](const ScreenRect& star, const ScreenRect& target) {
    return 3.0f * area(star.intersect(target)) > std::min(area(star), area(target));
  };
  for (const char* room : kPlayRooms) {
    SCOPED_TRACE(room);
    World world(shipped());
    ASSERT_TRUE(world.rooms().openNow(world.rooms().find(room)->index));
    world.stepFrames(1);
    auto* spawn = world.findObjectOfType<star_random_spawn>();
    ASSERT_NE(spawn, nullptr);
    ASSERT_FALSE(spawn->stars.empty());
    SceneObject& star = *spawn->stars[0];
    const SceneObject* roomCanvas = world.find("Canvas");
    ASSERT_NE(roomCanvas, nullptr);
    // Where a person stands once set down: the spot and a person's height above it.
    float personHeight = 0.0f;
    for (auto* person : world.findObjectsOfType<CharacterScript>())
      personHeight = std::max(personHeight, screenRectOf(person->object()).height());
    std::vector<std::pair<std::string, ScreenRect>> covered;
    world.forEachObject([&](SceneObject& o) {
      if (!o.activeInHierarchy() || !o.isDescendantOf(*roomCanvas)) return;
      if (o.getComponent<Button>()) {
        const auto* image = o.getComponent<Image>();
        if (image && image->raycastTarget) covered.emplace_back(o.path(), screenRectOf(o));
      }
      // Seated people are well below a star over their chair; these stand up at full height.
      if (o.getComponent<PlayerPositions>() || o.getComponent<PlayerPositions1>()) {
        ScreenRect r = screenRectOf(o);
        r.top -= personHeight;
        covered.emplace_back(o.path() + " (a person set there)", r);
      }
    });
    for (const auto* spots : {&spawn->poses1, &spawn->poses2})
      for (const auto& spot : *spots) {
        ASSERT_TRUE(spot);
        star.setPosition(spot->position());
        const ScreenRect at = screenRectOf(star);
        for (const auto& [what, r] : covered)
          EXPECT_FALSE(covers(at, r)) << "a star on " << spot->path() << " covers " << what;
      }
  }
}

// A room's present, wrapped or brought out, is part of the room: whatever is set down by it (a
// person, seated or standing, a thing) is drawn over it. In the rewards' canvas, drawn over the
// whole room, it hid a seated person's legs and half of what was put beside it.
TEST(ShippedRooms, WhatIsLetGoOnAPresentIsDrawnOverIt) {
  // Drawing order: canvases by sorting order, then the hierarchy (later on top).
  const auto drawKey = [](World& world, const SceneObject& o) {
    int order = 0;
    for (const SceneObject* p = &o; p; p = p->parent())
      if (auto* canvas = p->getComponent<Canvas>()) order = canvas->sortingOrder;
    int index = 0;
    int at = -1;
    world.forEachObject([&](SceneObject& x) {
      if (&x == &o) at = index;
      ++index;
    });
    return std::pair{order, at};
  };
  int presents = 0;
  for (const char* room : kPlayRooms) {
    SCOPED_TRACE(room);
    World world(shipped());
    ASSERT_TRUE(world.rooms().openNow(world.rooms().find(room)->index));
    world.runFor(1.0);
    auto* box = world.findObjectOfType<gift_Script>();
    ASSERT_NE(box, nullptr);
    std::vector<const SceneObject*> gifts;
    // Locked gifts are inactive (their present shows): visited among all objects. Those in the
    // gift box rise out of it, over the room.
    world.forEachObject([&](SceneObject& o) {
      auto* lock = o.getComponent<itemchk>();
      if (!lock || o.isDescendantOf(box->object())) return;
      gifts.push_back(&o);
      if (lock->gb) gifts.push_back(lock->gb.get());
    });
    ASSERT_FALSE(gifts.empty());
    const SceneObject* present = nullptr;
    for (const auto* g : gifts)
      if (!present && g->activeInHierarchy()) present = g;
    ASSERT_NE(present, nullptr);
    ++presents;
    SceneObject* person = nullptr;
    for (auto* p : world.findObjectsOfType<CharacterScript>()) {
      const Vec2 at = screenRectOf(p->object()).center();
      if (!person && p->inPanel && at.x > 300.0f && at.x < 1500.0f) person = &p->object();
    }
    ASSERT_NE(person, nullptr);
    const Vec2 from = screenRectOf(*person).center();
    const Vec2 to = screenRectOf(*present).center();
    world.input().press(from);
    world.stepFrames(2);
    for (int i = 1; i <= 20; ++i) {
      world.input().move(from + (to - from) * (static_cast<float>(i) / 20.0f));
      world.stepFrames(1);
    }
    world.input().release(to);
    world.runFor(4.0);
    // Let go on a present at a bed's foot, they lie in the bed instead.
    if (person->activeInHierarchy()) {
      EXPECT_LT(screenRectOf(*person).bottom, 1080.0f) << person->path() << " left the picture";
      for (const auto* g : gifts)
        EXPECT_LT(drawKey(world, *g), drawKey(world, *person))
            << g->path() << " is drawn over " << person->path();
    }
    // Where the room puts what is let go, so every thing set down too.
    const SceneObject* items = world.findPath("Canvas/ItemParent");
    ASSERT_NE(items, nullptr);
    for (const auto* g : gifts) EXPECT_LT(drawKey(world, *g), drawKey(world, *items)) << g->path();
  }
  EXPECT_GE(presents, 7);
}

// The flower shop's sink looks like a counter: what is let go over it comes to rest on its rim,
// as on the shop's counter (a baby fell through it to the floor in front of the cupboard).
TEST(ShippedRooms, WhatIsLetGoOverTheFlowerShopSinkRestsOnIt) {
  for (const char* what : {"#BabyBoy1", "#Boy1", "#Vase"}) {
    SCOPED_TRACE(what);
    World world(shipped());
    ASSERT_TRUE(world.rooms().openNow(world.rooms().find("4-FlowerShop")->index));
    world.runFor(0.5);
    SceneObject* thing = world.find(what + 1);
    const SceneObject* sink = world.findPath("Canvas/Room/Sink");
    ASSERT_TRUE(thing && sink);
    const ScreenRect basin = screenRectOf(*sink);
    const float rim = basin.top + 20.0f;  // the rim's top in the sink's picture
    const Vec2 from = screenRectOf(*thing).center();
    const Vec2 to{basin.center().x, rim - 0.6f * screenRectOf(*thing).height()};
    carryDownThenAcross(world, from, to);
    world.runFor(3.0);
    const ScreenRect at = screenRectOf(*thing);
    EXPECT_NEAR(at.bottom, rim, 12.0f) << "not on the rim";
    EXPECT_GT(at.right, basin.left);
    EXPECT_LT(at.left, basin.right);
  }
}

// What a child takes for a toy answers a tap with a sound and a squash: the reception's big heart
// and the cabinets of the cafeteria, the flower shop and the maternity ward stayed dead.
TEST(ShippedRooms, CabinetsAndTheHeartSignAnswerATap) {
  struct Case {
    const char* room;
    const char* path;
    const char* sound;
  };
  for (const Case& c : {Case{"2-Reception", "Canvas/Decorations/HeartSign", "chime"},
                        Case{"3-Cafeteria", "Canvas/Room/Counter", "cabin"},
                        Case{"4-FlowerShop", "Canvas/Room/Sink", "cabin"},
                        Case{"6-Gayni", "Canvas/Room/Counter", "cabin"}}) {
    SCOPED_TRACE(c.path);
    World world(shipped());
    ASSERT_TRUE(world.rooms().openNow(world.rooms().find(c.room)->index));
    world.runFor(1.0);
    SceneObject* toy = world.findPath(c.path);
    ASSERT_NE(toy, nullptr);
    const Vec2 at = screenRectOf(*toy).center();
    world.input().press(at);
    world.stepFrames(1);
    world.input().release(at);
    world.stepFrames(5);
    const auto played = test::playedSounds(world);
    EXPECT_NE(std::find(played.begin(), played.end(), c.sound), played.end());
    EXPECT_GT(std::abs(toy->transform.localScale.x - 1.0f), 0.01f) << "no squash";
  }
}

}  // namespace
