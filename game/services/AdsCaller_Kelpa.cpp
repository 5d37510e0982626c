#include "game/services/AdsCaller_Kelpa.h"

#include <string>

#include "engine/core/registry.h"
#include "engine/core/world.h"

namespace game {

void AdsCaller_Kelpa::CallingAdsThroughAssignIds(Adspref adspref, bool oneToOne) {
  world().log().info("AdsCaller_Kelpa: interstitial request " +
                     std::to_string(static_cast<int>(adspref)) + (oneToOne ? " (one to one)" : "") +
                     ": no ad network, nothing shown");
}

SUNNY_REGISTER(AdsCaller_Kelpa) {
  engine::describe<AdsCaller_Kelpa>("AdsCaller_Kelpa");
}

}  // namespace game
