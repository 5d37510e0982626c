/*
 * Registers the component by name alone, as it has no fields to describe.
 */
#include "game/services/LoadScreenWithNativeAd_Kelpa.h"

#include "engine/core/registry.h"

namespace game {

SUNNY_REGISTER(LoadScreenWithNativeAd_Kelpa) {
  engine::describe<LoadScreenWithNativeAd_Kelpa>("LoadScreenWithNativeAd_Kelpa");
}

}  // namespace game
