/*
 * Draws one achievement row and handles its claim. AchievementManager fills in the key, target and
 * texts, and the bar is then computed from the progress in the store. A claim changes the row's
 * look, records itself and refreshes the shared notification count. `chk` marks the row as claimed
 * and blocks a second claim.
 */
#include "game/rewards/AchievementItem.h"

#include "engine/audio/audio.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/store/store.h"
#include "game/rewards/AchievementManager.h"
#include "game/rewards/Tamsk_GameData.h"
#include "game/rewards/Tamsk_GlobalConstant.h"

namespace game {

namespace {
constexpr engine::Vec3 kIconFlightEnd{341.0f, -30.0f, 0.0f};
constexpr float kIconFlightSeconds = 0.2f;
constexpr float kIconGrowSeconds = 0.4f;
constexpr float kIconGrownScale = 1.4f;
}  // namespace

void AchievementItem::start() {
  SetProgressBar();
}

void AchievementItem::update() {
  // Runs each frame, so the button stays hidden on a claimed row even if something else shows it.
  if (chk && claimBtn) claimBtn->setActive(false);
}

void AchievementItem::rememberLayout() {
  // The layout is captured once, before the first flight; a later capture could take the flown,
  // enlarged icon as its home.
  if (layoutKnown_ || !achevmenticon) return;
  iconHome_ = achevmenticon->transform.localPosition;
  iconScale_ = achevmenticon->transform.localScale;
  layoutKnown_ = true;
}

void AchievementItem::resetLayout() {
  rememberLayout();
  if (achevmenticon) {
    // Running tweens must stop first, or they would go on moving the icon away from the restored
    // values.
    world().tweens().stop(*achevmenticon);
    achevmenticon->transform.localPosition = iconHome_;
    achevmenticon->transform.localScale = iconScale_;
  }
  if (background) background->setActive(true);
  if (fill) fill->setActive(true);
}

void AchievementItem::SetProgressBar() {
  const float stored = world().store().getFloat(key, 0.0f);
  currentp = stored;
  if (progressSlider) {
    progressSlider->type = engine::Image::Type::Filled;
    // Progress 5 of target 20 fills 0.25; a target of zero or less shows a full bar and avoids the
    // division.
    progressSlider->setFill(targetP > 0.0f ? stored / targetP : 1.0f);
  }
}

void AchievementItem::ClaimBtn() {
  if (chk) return;  // a second tap on a row already claimed gives nothing twice
  if (engine::SceneObject* click = world().find("click_s"))
    if (auto* source = click->getComponent<engine::AudioSource>()) source->play();
  if (claimBtn) claimBtn->setActive(false);
  if (claimedImage) claimedImage->setActive(true);
  if (background) background->setActive(false);
  if (fill) fill->setActive(false);
  if (achevmenticon) {
    rememberLayout();
    auto& tweens = world().tweens();
    tweens.moveLocalTo(*achevmenticon, kIconFlightEnd, kIconFlightSeconds).ease("linear");
    tweens.scaleTo(*achevmenticon, {kIconGrownScale, kIconGrownScale, 1.0f}, kIconGrowSeconds);
  }
  chk = true;
  // The claim is filed under the displayed name, not `key`. The manager writes that text from the
  // achievement's Name and looks claims up by the same Name, so the two must stay equal.
  const std::string rowName = name ? name->text : std::string();
  if (Tamsk_GameData::Instance)
    Tamsk_GameData::Instance->SetAchievemenClaim(Tamsk_GameData::claimKey(rowName), true);
  else
    world().store().setInt(Tamsk_GameData::claimKey(rowName), 1);
  // Counted after the claim is recorded, since the count reads claims from the store.
  Tamsk_GlobalConstant::notificationCount = AchievementManager::countWaitingClaims(world());
}

SUNNY_REGISTER(AchievementItem) {
  using I = AchievementItem;
  engine::describe<I>("AchievementItem")
      .field("image", &I::image)
      .field("name", &I::name)
      .field("key", &I::key)
      .field("Description", &I::Description)
      .field("rewardText", &I::rewardText)
      .field("target", &I::target)
      .field("curentProgress", &I::curentProgress)
      .field("claimedImage", &I::claimedImage)
      .field("progressSlider", &I::progressSlider)
      .field("rewardImage", &I::rewardImage)
      .field("claimBtn", &I::claimBtn)
      .field("currentp", &I::currentp)
      .field("targetP", &I::targetP)
      .field("chk", &I::chk)
      .field("achevmenticon", &I::achevmenticon)
      .field("fill", &I::fill)
      .field("background", &I::background)
      .op("SetProgressBar", &I::SetProgressBar)
      .op("ClaimBtn", &I::ClaimBtn);
}

}  // namespace game
