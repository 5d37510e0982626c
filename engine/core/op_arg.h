#pragma once

#include <string>
#include <variant>

#include "engine/core/ref.h"

namespace engine {

class SceneObject;

// The one fixed argument an operation called by name may take.
enum class ArgKind { None, Int, Float, String, Bool, Object };
using OpArg = std::variant<std::monostate, int, float, std::string, bool, Ref<SceneObject>>;

}  // namespace engine
