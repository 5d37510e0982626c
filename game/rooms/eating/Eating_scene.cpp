/*
 * Copies "DepthMask" to the pressed point as a bite mark, and on release puts the food back where
 * the press found it.
 */
#include "game/rooms/eating/Eating_scene.h"

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "game/common/script_helpers.h"

namespace game {

void Eating_scene::onPointerDown() {
  const engine::Vec3 p = pointerWorldPoint(world(), screenPoint.z);
  setPosOnUP = object().position().xy();
  if (engine::SceneObject* mask = world().find("DepthMask"))
    copyAt(world(), *mask, {p.x, p.y, 0.0f});
  // Zero scale makes "eat_again" vanish while its object stays active.
  setLocalScaleOf(world(), "eat_again", {0.0f, 0.0f, 0.0f});
  ActionDownEvent.raise();
}

void Eating_scene::onPointerDrag() {
  ActionMoveEvent.raise();
}

void Eating_scene::onPointerUp() {
  // Only x and y were saved at the press, so z becomes 0 here whatever it was before.
  object().setPosition({setPosOnUP.x, setPosOnUP.y, 0.0f});
  world().input().cursorVisible = true;
  ActionUpEvent.raise();
}

SUNNY_REGISTER(Eating_scene) {
  engine::describe<Eating_scene>("Eating_scene")
      .field("screenPoint", &Eating_scene::screenPoint)
      .field("offset", &Eating_scene::offset)
      .field("myanim", &Eating_scene::myanim)
      .field("get", &Eating_scene::get);
}

}  // namespace game
