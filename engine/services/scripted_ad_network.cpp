/*
 * Acts out an ad network from queued outcomes. Each format has a slot with its load flags and two
 * queues, one for loads and one for shows. A load only marks its slot, and a later update()
 * settles it and notifies; a show uses up the loaded ad and notifies within the same call. Loads,
 * shows, hides and destroys are also recorded in calls_, which count() and lastLoad() search.
 */
#include "engine/services/scripted_ad_network.h"

#include <algorithm>

namespace engine {

void ScriptedAdNetwork::script(AdFormat format, Outcome outcome) {
  Slot& s = slot(format);
  if (outcome == Outcome::Loaded || outcome == Outcome::Failed)
    s.loads.push_back(outcome);
  else
    s.shows.push_back(outcome);
}

int ScriptedAdNetwork::count(std::string_view what, AdFormat format) const {
  return static_cast<int>(std::count_if(calls_.begin(), calls_.end(), [&](const Call& c) {
    return c.what == what && c.format == format;
  }));
}

const AdRequest* ScriptedAdNetwork::lastLoad(AdFormat format) const {
  // Searched from the back for the newest load. The pointer leads into calls_, so it may dangle
  // once another call is recorded.
  for (auto it = calls_.rbegin(); it != calls_.rend(); ++it)
    if (it->what == "load" && it->format == format) return &it->request;
  return nullptr;
}

void ScriptedAdNetwork::initialise(std::function<void()> done) {
  // Kept for the next update() rather than run here. With initialiseFails set, the callback is
  // dropped and never runs.
  if (!initialiseFails) initialised_ = std::move(done);
}

void ScriptedAdNetwork::load(AdFormat format, const AdRequest& request) {
  calls_.push_back({"load", format, request});
  Slot& s = slot(format);
  s.loaded = false;
  s.loading = true;
}

void ScriptedAdNetwork::show(AdFormat format) {
  calls_.push_back({"show", format, {}});
  Slot& s = slot(format);
  // The call is already recorded, but without a loaded ad there are no events and no scripted
  // outcome is used up.
  if (!s.loaded) return;
  s.loaded = false;
  Outcome outcome = format == AdFormat::Rewarded ? Outcome::Rewarded : Outcome::ClosedEarly;
  if (!s.shows.empty()) {
    outcome = s.shows.front();
    s.shows.pop_front();
  }
  notify({format, AdEvent::Opened});
  if (format == AdFormat::Rewarded) notify({format, AdEvent::Started});
  if (format == AdFormat::Rewarded && outcome == Outcome::Rewarded)
    notify({format, AdEvent::Rewarded, "", 1.0, "star"});
  notify({format, AdEvent::Closed});
}

void ScriptedAdNetwork::loadBanner(const AdRequest& request, BannerSize, BannerPlace) {
  load(AdFormat::Banner, request);
  // The banner counts as showing from the moment it is asked for; update() takes that back if the
  // load fails.
  bannerShowing_ = true;
}

void ScriptedAdNetwork::showBanner() {
  calls_.push_back({"show", AdFormat::Banner, {}});
  bannerShowing_ = true;
}

void ScriptedAdNetwork::hideBanner() {
  calls_.push_back({"hide", AdFormat::Banner, {}});
  bannerShowing_ = false;
}

void ScriptedAdNetwork::destroyBanner() {
  calls_.push_back({"destroy", AdFormat::Banner, {}});
  bannerShowing_ = false;
  // Resets the whole slot, outcomes still queued for the banner included. destroyInterstitial()
  // clears only the flags and keeps its queues.
  slot(AdFormat::Banner) = {};
}

void ScriptedAdNetwork::loadInterstitial(const AdRequest& request) {
  load(AdFormat::Interstitial, request);
}

void ScriptedAdNetwork::showInterstitial() {
  show(AdFormat::Interstitial);
}

void ScriptedAdNetwork::destroyInterstitial() {
  calls_.push_back({"destroy", AdFormat::Interstitial, {}});
  Slot& s = slot(AdFormat::Interstitial);
  s.loaded = s.loading = false;
}

void ScriptedAdNetwork::loadRewarded(const AdRequest& request) {
  load(AdFormat::Rewarded, request);
}

void ScriptedAdNetwork::showRewarded() {
  show(AdFormat::Rewarded);
}

void ScriptedAdNetwork::update(float realDeltaTime) {
  // Emptied before the call, so a new callback set from inside done() is kept. This runs ahead of
  // the loads, so a load that done() starts is settled in this same update unless loads are held.
  if (auto done = std::move(initialised_)) {
    initialised_ = nullptr;
    done();
  }
  if (!holdLoads_) {
    // The index doubles as the AdFormat value, as it does in slot().
    for (int f = 0; f < 3; ++f) {
      Slot& s = slots_[f];
      if (!s.loading) continue;
      s.loading = false;
      Outcome outcome = unscriptedLoad;
      if (!s.loads.empty()) {
        outcome = s.loads.front();
        s.loads.pop_front();
      }
      s.loaded = outcome == Outcome::Loaded;
      if (static_cast<AdFormat>(f) == AdFormat::Banner && !s.loaded) bannerShowing_ = false;
      notify({static_cast<AdFormat>(f), s.loaded ? AdEvent::Loaded : AdEvent::FailedToLoad,
              s.loaded ? "" : "no fill (scripted)"});
    }
  }
  AdNetwork::update(realDeltaTime);
}

}  // namespace engine
