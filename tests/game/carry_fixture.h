#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/camera.h"
#include "engine/core/world.h"
#include "engine/render/graphics.h"
#include "engine/ui/ui.h"
#include "game/characters/DragAndDropOberin.h"
#include "test_support.h"

namespace test {

// A room a finger carries things in: the game's sounds, sprites and the prefabs of the shell and
// the strip's people, a camera at the origin, a canvas with the item container, the drag
// controller and the room's sound manager. The rooms the people scripts look for are empty.
class CarryFixture : public ::testing::Test {
 protected:
  explicit CarryFixture(const std::string& roomName) {
    content.write("anims/WalkingMachine.json", R"({"duration": 1, "loop": true, "tracks": []})");
    for (const char* name : {"3-Playroom", "6-Gayni", "7-HeartPatient", "8-PatientWard"})
      content.write(std::string("rooms/") + name + ".json", R"({"objects": [{"name": "Room"}]})");
    for (const char* dir : {"sounds", "sprites", "prefabs/shell", "prefabs/characters"})
      content.linkRepo(dir);
    world = std::make_unique<engine::World>(content.options());
    const auto* entry = world->rooms().find(roomName);
    EXPECT_TRUE(entry && world->rooms().openNow(entry->index)) << roomName;

    auto& cam = world->createObject("Main Camera");
    cam.tag = "MainCamera";
    cam.addComponent<engine::Camera>();
    canvas = &world->createObject("Canvas");
    canvas->addComponent<engine::Canvas>();
    items = &world->createObject("ItemParent", canvas);
    auto& controller = world->createObject("DragAndDrop");
    drag = &controller.addComponent<game::DragAndDropOberin>();
    drag->ItemParent = items->shared_from_this();
    EXPECT_NE(world->rooms().instantiatePrefab("shell/sound_manager.json"), nullptr);
  }

  engine::World& w() { return *world; }
  // The screen point (1920x1080, y down) over a world point, with the camera at the origin.
  static engine::Vec2 screen(engine::Vec2 at) {
    constexpr float px = engine::kCanvasUnitsPerWorldUnit;
    return {960.0f + at.x * px, 540.0f - at.y * px};
  }
  std::vector<std::string> sounds() const { return playedSounds(*world); }

  TempContent content;
  std::unique_ptr<engine::World> world;
  engine::SceneObject* canvas = nullptr;
  engine::SceneObject* items = nullptr;
  game::DragAndDropOberin* drag = nullptr;
};

}  // namespace test
