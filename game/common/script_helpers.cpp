#include "game/common/script_helpers.h"

#include "engine/ui/ui.h"

namespace game {

void guard(engine::Component& self, std::string_view handler, const std::function<void()>& fn) {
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
  if (auto* canvas = self.object().getComponent<engine::Canvas>()) canvas->bindCamera(cam);
  return cam;
}

void resetItem(engine::Component& self) {
  if (auto* button = self.object().getComponent<engine::Button>()) button->interactable = false;
  self.object().transform.localPosition = {0.0f, 0.0f, 0.0f};
}

}  // namespace game
