/*
 * Registers the enum's values by name; each number here must match the enum's own.
 */
#include "game/shell/SceneUnlocking.h"

#include "engine/core/registry.h"

namespace game {

SUNNY_REGISTER(SceneUnlocking) {
  engine::describeEnum<SceneUnlocking>("SceneUnlocking",
                                       {{"FromSceneString", 0}, {"FromSceneIndex", 1}});
}

}  // namespace game
