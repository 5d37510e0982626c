#pragma once

#include <functional>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/world.h"

namespace game {

// An argument-less notification that a pointer script raises after its own steps.
class Notification {
 public:
  void add(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
  void raise() const {
    for (const auto& l : listeners_) l();
  }
  bool hasListeners() const { return !listeners_.empty(); }

 private:
  std::vector<std::function<void()>> listeners_;
};

// A screen point (reference pixels) in the world at depth z, through the room's main camera.
engine::Vec3 worldPointAt(const engine::World& world, engine::Vec2 screen, float z);
// The primary pointer in the world at depth z.
engine::Vec3 pointerWorldPoint(engine::World& world, float z);
// A copy of `original` beside it (same parent, so it draws on the same canvas) at a world point,
// without rotation.
engine::SceneObject& copyAt(engine::World& world, const engine::SceneObject& original,
                            engine::Vec3 at);

}  // namespace game
