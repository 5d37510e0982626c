#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"
#include "engine/render/graphics.h"

namespace game {

// The trophy button that opens the achievements panel, with a badge counting rewards to claim.
// It steps aside while a modal panel (an object tagged "ModalPanel") or the achievements panel
// is open, so it is never drawn over one nor tapped through one.
class AchivementButton : public engine::Component {
 public:
  engine::Ref<engine::SceneObject> notificationCircle;
  engine::Ref<engine::Text> notificationCircleText;
  engine::Ref<engine::SceneObject> panel;  // the achievements panel this button opens

  void awake() override;
  void update() override;

  void btn();
  void btnscale();
  void LevelUp();
  void OpenPanel();

  static bool modalOpen(const engine::World& world);

 private:
  void showBadge();
  engine::Vec3 shownScale_{0.7f, 0.7f, 0.0f};
  bool stepAside_ = false;
};

}  // namespace game
