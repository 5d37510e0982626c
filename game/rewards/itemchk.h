#pragma once

#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"

namespace engine {
class World;
}

namespace game {

// A gift item's lock: the item shows only once the gift box has brought it out, and from then on
// in every room that holds it.
class itemchk : public engine::Component {
 public:
  std::string savestring;               // the item's key in the store
  engine::Ref<engine::SceneObject> gb;  // stands for the item while it is locked

  void start() override;
  void update() override;

  bool ItemUnlocked() const;
  void unlock();

  // Shows at once every item of the open room stored under `key` (they were hidden when the
  // room started), so a gift shows up in its room as it comes out of the box.
  static void showAll(engine::World& world, std::string_view key);

 private:
  void show();
};

}  // namespace game
