#include "game/rewards/itemchk.h"

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/render/graphics.h"
#include "engine/store/store.h"

namespace game {

void itemchk::start() {
  if (!ItemUnlocked()) {
    object().setActive(false);
    return;
  }
  show();
  if (auto* sparkle = object().getComponent<engine::ParticleSystem>()) sparkle->play();
}

void itemchk::update() {
  if (ItemUnlocked()) show();
}

void itemchk::show() {
  if (gb) gb->setActive(false);
  object().setActive(true);
}

bool itemchk::ItemUnlocked() const {
  return world().store().getInt(savestring, 0) == 1;
}

// Writes only the flag; the swap is left to update or showAll.
void itemchk::unlock() {
  world().store().setInt(savestring, 1);
}

void itemchk::showAll(engine::World& world, std::string_view key) {
  std::vector<itemchk*> found;
  world.forEachObject([&](engine::SceneObject& o) {
    for (auto* lock : o.getComponents<itemchk>())
      if (lock->savestring == key) found.push_back(lock);
  });
  // The matches are shown after the walk, so no object is activated while forEachObject is still
  // going through them.
  for (auto* lock : found)
    if (lock->ItemUnlocked()) lock->show();
}

SUNNY_REGISTER(itemchk) {
  engine::describe<itemchk>("itemchk")
      .field("savestring", &itemchk::savestring)
      .required()
      .field("gb", &itemchk::gb)
      .op("unlock", &itemchk::unlock);
}

}  // namespace game
