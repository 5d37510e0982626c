/*
 * Registers each enumerator's name with its number; both must match the enum's declaration.
 */
#include "game/services/Adspref.h"

#include "engine/core/registry.h"

namespace game {

SUNNY_REGISTER(Adspref) {
  engine::describeEnum<Adspref>(
      "Adspref",
      {{"Menu", 0}, {"Selection", 1}, {"GameEnd", 2}, {"GamePause", 3}, {"JustStatic", 4}});
}

}  // namespace game
