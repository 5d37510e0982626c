#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace game {

class WatchRewardedVideoAd_Kelpa;

// The "watch a video?" popup of a reward button: hidden until the button opens it; its confirm
// button asks for the video (once per opening).
class RewardedVideoConfirmationPopup_Kelpa : public engine::Component {
 public:
  engine::Ref<WatchRewardedVideoAd_Kelpa> watchVideoScript;  // may be empty

  void onEnable() override;
  void start() override;
  void ShowRewardedAd();

 private:
  bool asked_ = false;
};

}  // namespace game
