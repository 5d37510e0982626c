#pragma once

#include "engine/core/scene_object.h"
#include "engine/core/world.h"

namespace engine {

// Calls `fn` on every live component of type T on the active objects, in hierarchy order, without
// gathering them in a list first (a frame's walks allocate nothing). `fn` must leave the hierarchy
// as it is: it may change components, not add or remove objects or components.
template <class T, class F>
void forEachComponent(const World& world, F&& fn) {
  world.forEachActive([&fn](SceneObject& o) {
    for (const auto& c : o.components())
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->isDestroyed()) fn(*t);
    return true;
  });
}

}  // namespace engine
