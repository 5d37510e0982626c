#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/services/ad_network.h"

namespace engine {

class SceneObject;

// The game's own ad network: every "ad" is a panel of the game's own art, built from a prefab
// that the settings name (houseAds/...), on a canvas of its own that outlives room loads. Nothing
// is fetched and nothing leads out of the game.
//  - banner: a strip at the asked place, full width or standard;
//  - interstitial: a full-screen picture (one of houseAds/interstitialPictures in turn) with a
//    close button;
//  - rewarded video: a short animation with a count-down; the reward comes when it reaches zero,
//    and the panel closes by itself a moment later. Closing it first forgoes the reward.
// The back key closes an interstitial or a video as its close button does.
class HouseAdNetwork : public AdNetwork {
 public:
  explicit HouseAdNetwork(World& world);
  ~HouseAdNetwork() override;  // takes its panels down

  void initialise(std::function<void()> done) override;
  void loadBanner(const AdRequest& request, BannerSize size, BannerPlace place) override;
  void showBanner() override;
  void hideBanner() override;
  void destroyBanner() override;
  bool bannerShowing() const override;
  void loadInterstitial(const AdRequest& request) override;
  bool interstitialLoaded() const override { return slots_[1].loaded; }
  void showInterstitial() override;
  void destroyInterstitial() override;
  void loadRewarded(const AdRequest& request) override;
  bool rewardedLoaded() const override { return slots_[2].loaded; }
  void showRewarded() override;
  void update(float realDeltaTime) override;

  // The panel on screen now (none when none is).
  SceneObject* bannerPanel() const { return banner_.get(); }
  SceneObject* interstitialPanel() const { return interstitial_.get(); }
  SceneObject* rewardedPanel() const { return rewarded_.get(); }

 private:
  friend class HouseAdPanel;
  struct Slot {
    bool loading = false;
    bool loaded = false;
    double left = 0.0;  // seconds until the load ends
    std::string prefab;
  };
  void startLoad(int slot);
  SceneObject* openPanel(const std::string& prefab);
  void panelClosed(SceneObject& panel);

  World& world_;
  Slot slots_[3];
  std::vector<std::string> pictures_;
  std::size_t nextPicture_ = 0;
  double loadSeconds_ = 0.5;
  double rewardedSeconds_ = 5.0;
  std::function<void()> initialised_;
  Ref<SceneObject> banner_;
  Ref<SceneObject> interstitial_;
  Ref<SceneObject> rewarded_;
  double rewardedLeft_ = 0.0;
  double closeAfterReward_ = -1.0;  // seconds until a watched video closes by itself
  bool rewardGiven_ = false;
  // Panels call back through this; it dies with the network.
  std::shared_ptr<HouseAdNetwork*> self_;
};

// The script of a house ad's panel: its close button calls Close; the count-down text of a
// rewarded video and the picture of an interstitial are filled in by the network.
class HouseAdPanel : public Component {
 public:
  Ref<SceneObject> picture;        // an Image: the interstitial's room
  Ref<SceneObject> countdownText;  // a Text: seconds left of a rewarded video
  Ref<SceneObject> closeButton;    // shown as the network says

  void Close();
  void update() override;

 private:
  friend class HouseAdNetwork;
  std::weak_ptr<HouseAdNetwork*> network_;
};

}  // namespace engine
