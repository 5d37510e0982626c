#include "game/rewards/AchivementUnlockNotification.h"

#include "engine/audio/audio.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "game/rewards/AchievementUpdater.h"

namespace game {

void AchivementUnlockNotification::onEnable() {
  if (auto* sound = object().getComponent<engine::AudioSource>()) sound->play();
  // Pops in rather than appearing.
  object().transform.localScale = {0.6f, 0.6f, 1.0f};
  world().tweens().scaleTo(object(), {1.0f, 1.0f, 1.0f}, 0.3f).ease("easeOutBack");
  startSequence(showFor());
}

// However the popup goes (its time is up, or something hid it early), the queue moves on.
void AchivementUnlockNotification::onDisable() {
  if (AchievementUpdater::Instance) AchievementUpdater::Instance->popupFinished();
}

engine::Sequence AchivementUnlockNotification::showFor() {
  co_await engine::wait(kShowSeconds);
  object().setActive(false);
}

SUNNY_REGISTER(AchivementUnlockNotification) {
  using N = AchivementUnlockNotification;
  engine::describe<N>("AchivementUnlockNotification")
      .field("descriptionText", &N::descriptionText)
      .field("alreadyPoints", &N::alreadyPoints)
      .field("addingPoints", &N::addingPoints)
      .field("icon", &N::icon);
}

}  // namespace game
