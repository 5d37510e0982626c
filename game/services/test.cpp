/*
 * Lets a developer fire ads and level events by hand, one operation per press. The banner and the
 * level events go through the AssignAdIds_Kelpa instance, while the direct shows ask
 * PrimaryAds_Kelpa's instance or a SecondaryAdsStartup_Kelpa found in the world. When the target
 * is missing, the press sends nothing and reports no error. The numbered level events have a
 * counter each, which moves on after the press until ResetNum puts all three back to zero.
 */
#include "game/services/test.h"

#include <string>

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "game/services/AssignAdIds_Kelpa.h"
#include "game/services/PrimaryAds_Kelpa.h"
#include "game/services/SecondaryAdsStartup_Kelpa.h"
#include "game/services/ad_kit.h"

namespace game {

namespace {

// The pointer is borrowed from the shared reference and is null while there is no instance, so
// callers fetch it anew for each press and test it before use.
AssignAdIds_Kelpa* holder() {
  return AssignAdIds_Kelpa::instance.get();
}

}  // namespace

void test::TestInterstitial() {
  // Each press flips the object's own active flag, so a second press undoes the first.
  if (adCaller) adCaller->setActive(!adCaller->activeSelf());
}

void test::CallBaner() {
  if (auto* h = holder()) h->ShowBanner();
}

// The four shows below skip the probe and the waterfall on purpose: each asks one network for
// one kind of ad, and a parent's "no ads" still holds.
void test::ShowPrimaryInterstitial() {
  auto* primary = PrimaryAds_Kelpa::_instance.get();
  // The null test has to stand before the loaded test, which calls through the pointer.
  if (!adsSwitchedOff(world()) && primary && primary->HasPrimaryInterstitial())
    primary->ShowPrimaryInterstitial();
}

void test::ShowPrimaryRewardedVideo() {
  auto* primary = PrimaryAds_Kelpa::_instance.get();
  if (!adsSwitchedOff(world()) && primary && primary->HasRewardedAvaiable())
    primary->ShowRewardedAds();
}

void test::ShowSecondInterstitial() {
  // Looked up again on each press, so no pointer is held from one room to the next.
  auto* second = world().findObjectOfType<SecondaryAdsStartup_Kelpa>();
  if (second && second->HasInterstitial()) second->ShowInterstitial();
}

void test::ShowSecondRewardedVideo() {
  auto* second = world().findObjectOfType<SecondaryAdsStartup_Kelpa>();
  if (second && second->HasRewardedVideo()) second->ShowRewardedVideo();
}

void test::LoadScene(int index) {
  world().rooms().loadAsync(index);
}

void test::LevelStart() {
  if (auto* h = holder()) h->LevelStart("Gameplay");
}

void test::LevelStartByNumber() {
  if (auto* h = holder()) h->LevelStart("Gameplay", std::to_string(startNum));
  // The counter moves on even when no holder received the event: from 0, the first press uses "0"
  // and leaves 1, so it counts presses, not events sent.
  startNum += 1;
}

void test::LevelComplete() {
  // Drawn before the holder is tested, so a press takes a random number even when nothing is sent.
  const int t = world().random().range(0, 200);
  if (auto* h = holder()) h->LevelComplete("Gameplay", static_cast<float>(t));
}

void test::LevelCompleteByNumber() {
  const int t = world().random().range(0, 200);
  if (auto* h = holder())
    h->LevelComplete("Gameplay", static_cast<float>(t), std::to_string(EndNum));
  EndNum += 1;
}

void test::LevelFail() {
  if (auto* h = holder()) h->LevelFail("Gameplay", "Out of fuel");
}

void test::LevelFailByNumber() {
  if (auto* h = holder()) h->LevelFail("Gameplay", "Time out", std::to_string(FailNum));
  FailNum += 1;
}

void test::ResetNum() {
  startNum = 0;
  EndNum = 0;
  FailNum = 0;
}

SUNNY_REGISTER(test) {
  engine::describe<test>("test")
      .field("ext", &test::ext)
      .field("adCaller", &test::adCaller)
      .field("startNum", &test::startNum)
      .field("EndNum", &test::EndNum)
      .field("FailNum", &test::FailNum)
      .op("TestInterstitial", &test::TestInterstitial)
      .op("CallBaner", &test::CallBaner)
      .op("ShowPrimaryInterstitial", &test::ShowPrimaryInterstitial)
      .op("ShowPrimaryRewardedVideo", &test::ShowPrimaryRewardedVideo)
      .op("ShowSecondInterstitial", &test::ShowSecondInterstitial)
      .op("ShowSecondRewardedVideo", &test::ShowSecondRewardedVideo)
      .op("LoadScene", &test::LoadScene)
      .op("LevelStart", &test::LevelStart)
      .op("LevelStartByNumber", &test::LevelStartByNumber)
      .op("LevelComplete", &test::LevelComplete)
      .op("LevelCompleteByNumber", &test::LevelCompleteByNumber)
      .op("LevelFail", &test::LevelFail)
      .op("LevelFailByNumber", &test::LevelFailByNumber)
      .op("ResetNum", &test::ResetNum);
}

}  // namespace game
