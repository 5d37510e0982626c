/*
 * Opens the room whose index arrives with the call, passing it on unchanged. The component keeps
 * no state, and reset_item goes to the resetItem helper.
 */
#include "game/shell/taptochangescene.h"

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "game/common/script_helpers.h"

namespace game {

void taptochangescene::Ontaptochangescene(int index) {
  world().rooms().open(index);
}

void taptochangescene::reset_item() {
  resetItem(*this);
}

SUNNY_REGISTER(taptochangescene) {
  engine::describe<taptochangescene>("taptochangescene")
      .op("Ontaptochangescene", &taptochangescene::Ontaptochangescene)
      .op("reset_item", &taptochangescene::reset_item);
}

}  // namespace game
