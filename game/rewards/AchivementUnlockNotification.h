#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/sequence.h"
#include "engine/render/graphics.h"

namespace game {

// A popup of the achievements (points gained, or an achievement unlocked). Shown by activating
// its object; it stays two seconds and then hands the turn to the next waiting popup.
class AchivementUnlockNotification : public engine::Component {
 public:
  engine::Ref<engine::Text> descriptionText, alreadyPoints, addingPoints;
  engine::Ref<engine::Image> icon;  // the achievement's picture, for those who cannot read yet

  static constexpr double kShowSeconds = 2.0;

  void onEnable() override;
  void onDisable() override;

 private:
  engine::Sequence showFor();
};

}  // namespace game
