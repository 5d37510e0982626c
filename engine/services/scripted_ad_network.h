#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine/services/ad_network.h"

namespace engine {

// An ad network that shows nothing and answers as its script says: for tests of the ad layer.
// Loads end on the next update with "loaded" or "failed"; a show ends with the video closed early
// or watched to its reward. Unscripted loads succeed, and unscripted shows of a rewarded video
// end with its reward.
class ScriptedAdNetwork : public AdNetwork {
 public:
  enum class Outcome { Loaded, Failed, ClosedEarly, Rewarded };
  struct Call {
    std::string what;  // "load", "show", "hide", "destroy"
    AdFormat format;
    AdRequest request;  // for loads
  };

  // Queues the outcome of the next load (Loaded, Failed) or show (ClosedEarly, Rewarded).
  void script(AdFormat format, Outcome outcome);
  // Loads wait for finishLoads(), or until then, so a test can look at the moment in between.
  void holdLoads(bool hold) { holdLoads_ = hold; }
  bool initialiseFails = false;
  Outcome unscriptedLoad = Outcome::Loaded;  // what a load ends with when none is scripted

  const std::vector<Call>& calls() const { return calls_; }
  int count(std::string_view what, AdFormat format) const;
  const AdRequest* lastLoad(AdFormat format) const;

  void initialise(std::function<void()> done) override;
  void loadBanner(const AdRequest& request, BannerSize size, BannerPlace place) override;
  void showBanner() override;
  void hideBanner() override;
  void destroyBanner() override;
  bool bannerShowing() const override { return bannerShowing_; }
  void loadInterstitial(const AdRequest& request) override;
  bool interstitialLoaded() const override { return slot(AdFormat::Interstitial).loaded; }
  void showInterstitial() override;
  void destroyInterstitial() override;
  void loadRewarded(const AdRequest& request) override;
  bool rewardedLoaded() const override { return slot(AdFormat::Rewarded).loaded; }
  void showRewarded() override;
  void update(float realDeltaTime) override;

 private:
  struct Slot {
    bool loading = false;
    bool loaded = false;
    std::deque<Outcome> loads;
    std::deque<Outcome> shows;
  };
  Slot& slot(AdFormat f) { return slots_[static_cast<int>(f)]; }
  const Slot& slot(AdFormat f) const { return slots_[static_cast<int>(f)]; }
  void load(AdFormat format, const AdRequest& request);
  void show(AdFormat format);

  Slot slots_[3];
  std::vector<Call> calls_;
  std::function<void()> initialised_;
  bool bannerShowing_ = false;
  bool holdLoads_ = false;
};

}  // namespace engine
