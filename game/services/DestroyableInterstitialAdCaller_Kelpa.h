#pragma once

#include "engine/core/component.h"

namespace game {

// A button that asks for an interstitial in place of a reward and waits for "AdWatched".
class DestroyableInterstitialAdCaller_Kelpa : public engine::Component {
 public:
  void CallInterstiatialAdForReward();
  void AdWatched() {}  // the lock overlay that would answer it is not part of the game
};

}  // namespace game
