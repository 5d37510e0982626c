#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"
#include "engine/render/graphics.h"

namespace game {

// The second developer panel (only with --debug): the level events with counters, the banner,
// room loads, the interstitial trigger, and each network's interstitial and rewarded video shown
// directly when one is loaded.
class test : public engine::Component {
 public:
  engine::Ref<engine::Text> ext;
  engine::Ref<engine::SceneObject> adCaller;  // holds an AdsCaller_Kelpa
  int startNum = 0;
  int EndNum = 0;
  int FailNum = 0;

  void TestInterstitial();
  void CallBaner();
  void ShowPrimaryInterstitial();
  void ShowPrimaryRewardedVideo();
  void ShowSecondInterstitial();
  void ShowSecondRewardedVideo();
  void LoadScene(int index);
  void LevelStart();
  void LevelStartByNumber();
  void LevelComplete();
  void LevelCompleteByNumber();
  void LevelFail();
  void LevelFailByNumber();
  void ResetNum();
};

}  // namespace game
