/*
 * Small helpers for scripts: guarded handler calls, lookups by name or tag, and copies placed at
 * random points. They keep no state of their own, and a failed lookup mostly ends in doing nothing
 * or in an empty reference.
 */
#include "game/common/script_helpers.h"

#include "engine/ui/ui.h"

namespace game {

void guard(engine::Component& self, std::string_view handler, const std::function<void()>& fn) {
  // The label joins type and handler, such as "ArrowEffect.start".
  self.world().guard(std::string(self.typeName()) + "." + std::string(handler), fn);
}

void setLocalScaleOf(engine::World& world, std::string_view name, engine::Vec3 scale) {
  if (engine::SceneObject* o = world.find(name)) o->transform.localScale = scale;
}

engine::Ref<engine::Camera> mainCameraByTag(const engine::World& world) {
  if (engine::SceneObject* o = world.findWithTag("MainCamera")) return o->getRef<engine::Camera>();
  return {};
}

engine::Ref<engine::Camera> bindCanvasToMainCamera(engine::Component& self) {
  auto cam = mainCameraByTag(self.world());
  // The camera is returned even when the object has no canvas to bind.
  if (auto* canvas = self.object().getComponent<engine::Canvas>()) canvas->bindCamera(cam);
  return cam;
}

void resetItem(engine::Component& self) {
  if (auto* button = self.object().getComponent<engine::Button>()) button->interactable = false;
  self.object().transform.localPosition = {0.0f, 0.0f, 0.0f};
}

engine::Ref<engine::SceneObject> copyAtRandomPoint(
    engine::World& world, const engine::Ref<engine::SceneObject>& original,
    const std::vector<engine::Ref<engine::SceneObject>>& points, int& drawn) {
  if (!original || points.empty()) return {};
  // The upper bound is excluded, so three points give 0, 1 or 2. `drawn` is stored even if that
  // point turns out to be unset, but keeps its old value on the early return above.
  drawn = world.random().range(0, static_cast<int>(points.size()));
  const auto& point = points[static_cast<std::size_t>(drawn)];
  if (!point) return {};
  engine::SceneObject& copy = world.instantiate(*original, point.get());
  copy.transform.localPosition = {0.0f, 0.0f, 0.0f};
  return copy.shared_from_this();
}

}  // namespace game
