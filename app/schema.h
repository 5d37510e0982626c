#pragma once

#include "engine/core/registry.h"

namespace app {

// The JSON Schema (draft-07) of room files, built from every declared component type. Prefab
// files are one object description: "#/definitions/object".
engine::Json roomSchema();

}  // namespace app
