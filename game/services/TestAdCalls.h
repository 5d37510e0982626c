#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/sequence.h"
#include "engine/render/graphics.h"

namespace game {

// A developer panel (only with --debug): banner, interstitial and video calls, a reward counter
// and a share of the screen from the cache folder.
class TestAdCalls : public engine::Component {
 public:
  engine::Ref<engine::Text> RewardedText;
  int testInt = 0;

  void start() override;

  void ShowBanner();
  void InterStitial();
  void VideoAd();
  void AddReward();
  engine::Sequence TakeScreenShotAndShare();

 private:
  void showScore();
};

}  // namespace game
