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
#include "game/characters/CharacterScript.h"
#include "game/rooms/gayni/BedCollider.h"

// The rooms as the game ships them: faults of room data that only show in play.
using namespace engine;
using namespace game;

namespace {

WorldOptions shipped() {
  WorldOptions options;
  options.contentDir = std::filesystem::path(SUNNY_SOURCE_DIR) / "content";
  return options;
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

}  // namespace
