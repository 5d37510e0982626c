#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/render/graphics.h"
#include "test_support.h"

namespace test {

// Picture `i` of a named list: distinct stand-ins for a room script's picture lists.
inline engine::Sprite pic(const std::string& list, int i) {
  return engine::Sprite{"emoji:" + list + std::to_string(i)};
}

inline std::vector<engine::Sprite> pics(const std::string& list, int n) {
  std::vector<engine::Sprite> out;
  for (int i = 0; i < n; ++i) out.push_back(pic(list, i));
  return out;
}

// An empty room of the given name with the game's sounds and its sound manager, so that a room
// script's tap handlers can be heard; the script under test is added by the fixture.
class RoomScriptFixture : public ::testing::Test {
 protected:
  explicit RoomScriptFixture(std::string roomName) : roomName_(std::move(roomName)) {
    content.write("rooms/" + roomName_ + ".json", R"({"objects": []})");
    content.linkRepo("sounds");
    content.linkRepo("prefabs/shell");
  }

  // Opens (or opens again, on the same data folder) the room with its sound manager.
  void openRoom() {
    world.reset();
    engine::WorldOptions options = content.options();
    options.dataDir = dataDir;
    world = std::make_unique<engine::World>(options);
    ASSERT_TRUE(world->rooms().openNow(world->rooms().find(roomName_)->index));
    ASSERT_NE(world->rooms().instantiatePrefab("shell/sound_manager.json"), nullptr);
  }

  engine::Image& image(const std::string& name) {
    return world->createObject(name).addComponent<engine::Image>();
  }
  std::vector<std::string> sounds() const { return playedSounds(*world); }

  TempContent content;
  std::filesystem::path dataDir;  // empty: an in-memory store
  std::unique_ptr<engine::World> world;

 private:
  std::string roomName_;
};

}  // namespace test
