#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/ui/ui.h"

namespace game {

// A reward button: asks for a rewarded video (through its confirmation popup when it has one)
// and answers the outcome: "VideoWatches" gives the reward (a flying star when RewardInteger is
// 0), "RewardedVideoFailed" runs the failure actions. Either way the popup closes.
class RewardVideoAdCaller_Kelpa : public engine::Component {
 public:
  bool showPopup = false;
  engine::Ref<engine::SceneObject> confirmationPopup;
  int RewardInteger = 0;
  std::vector<engine::Binding> OnWatchVideoSuccess;
  std::vector<engine::Binding> OnWatchVideoFailed;

  void CallRewardedVideo();
  void VideoWatches();
  void RewardedVideoFailed();

 private:
  void run(const std::vector<engine::Binding>& actions, const char* which);
  void closePopup();
};

}  // namespace game
