#pragma once

#include <cstdint>

namespace game {

// How a loading screen addresses the room it loads.
enum class SceneUnlocking : std::int32_t { FromSceneString = 0, FromSceneIndex = 1 };

}  // namespace game
