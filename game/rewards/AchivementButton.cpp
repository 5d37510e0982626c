/*
 * Shows the number of waiting rewards on a badge every frame and hides the button by scaling it to
 * zero while an object tagged ModalPanel is found. The scale from before the hiding is parked in
 * shownScale_. The ops that change the scale write to that parked value while stepAside_ is set,
 * so their result appears once the modal has gone.
 */
#include "game/rewards/AchivementButton.h"

#include <string>

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "game/rewards/AchievementUpdater.h"
#include "game/rewards/Tamsk_GlobalConstant.h"

namespace game {

namespace {
constexpr const char* kModalTag = "ModalPanel";
}

bool AchivementButton::modalOpen(const engine::World& world) {
  return world.findWithTag(kModalTag) != nullptr;
}

void AchivementButton::awake() {
  shownScale_ = object().transform.localScale;
  showBadge();
}

void AchivementButton::showBadge() {
  const int waiting = Tamsk_GlobalConstant::notificationCount;
  if (notificationCircleText) notificationCircleText->text = std::to_string(waiting);
  if (notificationCircle) notificationCircle->setActive(waiting != 0);
}

void AchivementButton::update() {
  showBadge();
  auto& scale = object().transform.localScale;
  const bool aside = modalOpen(world());
  // Acts only on the frame the state changes. Saving on a later frame would park the zero scale,
  // and the button would stay invisible after the modal.
  if (aside && !stepAside_) {
    shownScale_ = scale;
    scale = {0.0f, 0.0f, 0.0f};
  } else if (!aside && stepAside_) {
    scale = shownScale_;
  }
  stepAside_ = aside;
}

void AchivementButton::btn() {
  if (stepAside_)
    shownScale_ = {0.0f, 0.0f, 0.0f};
  else
    object().transform.localScale = {0.0f, 0.0f, 0.0f};
}

void AchivementButton::btnscale() {
  const engine::Vec3 s{0.6f, 0.6f, 0.0f};
  // Written straight to the transform during a modal, 0.6 would draw the button over it, and the
  // parked scale would then replace it.
  if (stepAside_)
    shownScale_ = s;
  else
    object().transform.localScale = s;
}

void AchivementButton::LevelUp() {
  if (AchievementUpdater::Instance) AchievementUpdater::Instance->Add("BronzeFree", 7.0f);
}

void AchivementButton::OpenPanel() {
  if (!panel) {
    world().log().error("AchivementButton on '" + object().path() + "': no panel set");
    return;
  }
  panel->setActive(true);
}

SUNNY_REGISTER(AchivementButton) {
  using B = AchivementButton;
  engine::describe<B>("AchivementButton")
      .field("notificationCircle", &B::notificationCircle)
      .field("notificationCircleText", &B::notificationCircleText)
      .field("panel", &B::panel)
      .op("btn", &B::btn)
      .op("btnscale", &B::btnscale)
      .op("LevelUp", &B::LevelUp)
      .op("OpenPanel", &B::OpenPanel);
}

}  // namespace game
