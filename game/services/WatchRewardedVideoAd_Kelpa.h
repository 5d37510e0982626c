#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"

namespace game {

// The rewarded video: probes, then shows the primary network's video or, in the waterfall, the
// second network's; the object in callBackObject hears "VideoWatches" or "RewardedVideoFailed",
// and the failures of the way there say why in a long toast.
class WatchRewardedVideoAd_Kelpa : public engine::Component {
 public:
  static inline engine::Ref<engine::SceneObject> callBackObject;
  static inline engine::Ref<WatchRewardedVideoAd_Kelpa> instance;
  // True from a video's opening to its close, on either network.
  static inline bool videoOnScreen = false;
  int rewardedAdsSequence = 0;  // not read

  void start() override;

  void CallRewardedAd();
  void InternetResponce(bool connected);
  void CallPrimaryRewarded();
  void CallRewardedWaterfall();
  void CallToRewardedAd();

  // Tells callBackObject how its video ended ("VideoWatches" or "RewardedVideoFailed"). One
  // request hears one outcome: the object is let go once told.
  static void tell(const char* message);
  // A load that fails in the background is only news to a request when no video is showing.
  static void tellLoadFailed();

 private:
  void failWithToast(const char* toast);
  // The start both rewarded paths share: no network fails with its toast, a loaded primary
  // video shows. False when neither happened and the path goes on.
  bool primaryShownOrOffline();
};

}  // namespace game
