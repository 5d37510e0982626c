#include "game/shell/BgSoundController.h"

#include "engine/core/registry.h"
#include "game/common/script_helpers.h"

namespace game {

void BgSoundController::awake() {
  // A copy hides itself before its audio source is enabled, so the music never restarts.
  keepFirstAcrossRooms(*this, instance);
}

SUNNY_REGISTER(BgSoundController) {
  engine::describe<BgSoundController>("BgSoundController");
}

}  // namespace game
