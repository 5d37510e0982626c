#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/camera.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"

namespace game {

// Runs a handler so that a failure is written to the debug log (naming the script and the
// handler) and the game carries on with the rest of the frame.
void guard(engine::Component& self, std::string_view handler, const std::function<void()>& fn);

// Sets the local scale of the first active object with this exact name; nothing when none exists.
void setLocalScaleOf(engine::World& world, std::string_view name, engine::Vec3 scale);

// The camera of the object tagged "MainCamera" (none when there is no such camera).
engine::Ref<engine::Camera> mainCameraByTag(const engine::World& world);

// Binds the canvas on the script's own object to the current room's "MainCamera" camera and
// returns that camera.
engine::Ref<engine::Camera> bindCanvasToMainCamera(engine::Component& self);

// Makes the button on the script's own object not pressable and puts the object at local (0, 0, 0).
void resetItem(engine::Component& self);

// A copy of `original` under one of `points`, drawn uniformly (the draw is stored in `drawn`), at
// local (0, 0, 0): the leaf drops of the menu and the garden. None when there is nothing to copy
// or nowhere to put it.
engine::Ref<engine::SceneObject> copyAtRandomPoint(
    engine::World& world, const engine::Ref<engine::SceneObject>& original,
    const std::vector<engine::Ref<engine::SceneObject>>& points, int& drawn);

// The class-wide instance of a script whose object outlives room loads. The first one marks its
// root object to be kept; a later copy (its room was opened again) hides and removes its own
// object at once, so nothing of it runs or is found by name.
template <class T>
bool keepFirstAcrossRooms(T& self, engine::Ref<T>& instance) {
  engine::World& world = self.world();
  engine::SceneObject& root = *self.object().root();
  if (instance && instance.get() != &self) {
    root.setActive(false);
    world.destroy(root);
    return false;
  }
  instance = self.template ref<T>();
  world.keepAcrossRooms(root);
  return true;
}

}  // namespace game
