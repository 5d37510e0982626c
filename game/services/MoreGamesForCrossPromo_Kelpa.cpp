/*
 * Registers the component type under its name, with no fields or operations described.
 */
#include "game/services/MoreGamesForCrossPromo_Kelpa.h"

#include "engine/core/registry.h"

namespace game {

SUNNY_REGISTER(MoreGamesForCrossPromo_Kelpa) {
  engine::describe<MoreGamesForCrossPromo_Kelpa>("MoreGamesForCrossPromo_Kelpa");
}

}  // namespace game
