/*
 * Keeps the topmost object above it across rooms, so everything under that root stays too.
 */
#include "game/shell/BgSoundScript.h"

#include "engine/core/registry.h"
#include "engine/core/world.h"

namespace game {

void BgSoundScript::start() {
  world().keepAcrossRooms(*object().root());
}

SUNNY_REGISTER(BgSoundScript) {
  engine::describe<BgSoundScript>("BgSoundScript");
}

}  // namespace game
