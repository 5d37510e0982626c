/*
 * Checks the debug option once, in awake, and otherwise switches the object off before destroying
 * it.
 */
#include "game/services/DeveloperPanels.h"

#include "engine/core/registry.h"
#include "engine/core/world.h"

namespace game {

void DeveloperPanels::awake() {
  if (world().options().debug) return;
  object().setActive(false);
  world().destroy(object());
}

SUNNY_REGISTER(DeveloperPanels) {
  engine::describe<DeveloperPanels>("DeveloperPanels");
}

}  // namespace game
