#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"

namespace game {

// An interstitial in place of a rewarded video; the object in callBackObjectForInter hears
// "AdWatched" when an interstitial closes.
class InterstitialBasedItemsUnlocking_Kelpa : public engine::Component {
 public:
  static inline engine::Ref<InterstitialBasedItemsUnlocking_Kelpa> instance;
  static inline engine::Ref<engine::SceneObject> callBackObjectForInter;
  int videoInterstitialCounter = 0;  // not read

  void awake() override;
  void CallAdToUnockItem();
};

}  // namespace game
