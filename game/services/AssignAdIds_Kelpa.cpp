#include "game/services/AssignAdIds_Kelpa.h"

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/services/analytics.h"
#include "game/common/script_helpers.h"

namespace game {

void AssignAdIds_Kelpa::awake() {
  // A room that holds the holder can be opened again: the first holder stays the only one.
  keepFirstAcrossRooms(*this, instance);
}

void AssignAdIds_Kelpa::levelEvent(const std::string& LevelName,
                                   const std::optional<std::string>& LevelNum,
                                   nlohmann::json extra) {
  guard(*this, "LevelEvent", [&] {
    nlohmann::json params = {{"Level Name", LevelName}};
    if (LevelNum) params["Level Number"] = *LevelNum;
    params.update(extra);
    world().analytics().event(LevelName, std::move(params));
  });
}

void AssignAdIds_Kelpa::LevelStart(const std::string& LevelName) {
  levelEvent(LevelName, std::nullopt, nlohmann::json::object());
}

void AssignAdIds_Kelpa::LevelStart(const std::string& LevelName,
                                   std::optional<std::string> LevelNum) {
  levelEvent(LevelName, LevelNum, nlohmann::json::object());
}

void AssignAdIds_Kelpa::LevelComplete(const std::string& LevelName, float timeInLevel,
                                      std::optional<std::string> LevelNum) {
  levelEvent(LevelName, LevelNum, {{"Level Time", timeInLevel}});
}

void AssignAdIds_Kelpa::LevelFail(const std::string& LevelName, const std::string& FailReason,
                                  std::optional<std::string> LevelNum) {
  levelEvent(LevelName, LevelNum, {{"Reason", FailReason}});
}

void AssignAdIds_Kelpa::SendAnalytics(const std::string& eventName) {
  guard(*this, "SendAnalytics", [&] { world().analytics().event(eventName); });
}

void AssignAdIds_Kelpa::SendAnalytics(const std::string& eventName, const std::string& callingFrom,
                                      const nlohmann::json& anyValue) {
  guard(*this, "SendAnalytics", [&] {
    world().analytics().event(eventName, {{callingFrom, anyValue}});
  });
}

void AssignAdIds_Kelpa::ReportMetricsEvent(const std::string& EventDetails) {
  guard(*this, "ReportMetricsEvent", [&] { world().analytics().event(EventDetails); });
}

void AssignAdIds_Kelpa::ShowBanner() {
  guard(*this, "ShowBanner", [&] {
    if (!bannerView) {
      if (primaryBannerRequest) bannerView = primaryBannerRequest(true);
    } else if (showBanner == ShowBannerEnum::showBanner) {
      bannerView->show();
    } else {
      bannerView->destroy();
    }
  });
}

void AssignAdIds_Kelpa::HideBanner() {
  guard(*this, "HideBanner", [&] {
    if (!bannerView) return;
    if (showBanner == ShowBannerEnum::showBanner)
      bannerView->hide();
    else
      bannerView->destroy();
  });
}

void AssignAdIds_Kelpa::DestoryBanner() {
  guard(*this, "DestoryBanner", [&] {
    if (bannerView) bannerView->destroy();
  });
}

void AssignAdIds_Kelpa::RequestBanner() {
  guard(*this, "RequestBanner", [&] {
    if (!bannerView) {
      if (showBanner == ShowBannerEnum::showBanner && primaryBannerRequest)
        bannerView = primaryBannerRequest(false);
    } else if (showBanner == ShowBannerEnum::showBanner) {
      bannerView->show();
    }
  });
}

void AssignAdIds_Kelpa::CallInterstitialAd(Adspref adspref, bool /*oneToOne*/) {
  guard(*this, "CallInterstitialAd", [&] {
    if (adCaller) adCaller->CallingAdsThroughAssignIds(adspref, false);
  });
}

void AssignAdIds_Kelpa::CallInterstitialAdByNumber(int adspref) {
  CallInterstitialAd(static_cast<Adspref>(adspref));
}

void AssignAdIds_Kelpa::hideBannerIfAny() {
  if (instance) instance->HideBanner();
}

ShowBannerEnum AssignAdIds_Kelpa::bannerMode() {
  return instance ? instance->showBanner : ShowBannerEnum::showBanner;
}

SUNNY_REGISTER(AssignAdIds_Kelpa) {
  using A = AssignAdIds_Kelpa;
  engine::describe<A>("AssignAdIds_Kelpa")
      .field("showBanner", &A::showBanner)
      .field("adCaller", &A::adCaller)
      .op("LevelStart", static_cast<void (A::*)(const std::string&)>(&A::LevelStart))
      .op("SendAnalytics", static_cast<void (A::*)(const std::string&)>(&A::SendAnalytics))
      .op("ReportMetricsEvent", &A::ReportMetricsEvent)
      .op("ShowBanner", &A::ShowBanner)
      .op("HideBanner", &A::HideBanner)
      .op("DestoryBanner", &A::DestoryBanner)
      .op("RequestBanner", &A::RequestBanner)
      .op("CallInterstitialAd", &A::CallInterstitialAdByNumber);
}

}  // namespace game
