/*
 * Offers two operations by name: reload goes to the world's rooms, and reset_item hands this
 * component to the resetItem helper.
 */
#include "game/shell/reloadscene.h"

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "game/common/script_helpers.h"

namespace game {

void reloadscene::reload() {
  world().rooms().reload();
}

void reloadscene::reset_item() {
  resetItem(*this);
}

SUNNY_REGISTER(reloadscene) {
  engine::describe<reloadscene>("reloadscene")
      .op("reload", &reloadscene::reload)
      .op("reset_item", &reloadscene::reset_item);
}

}  // namespace game
