#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "game/services/AdsCaller_Kelpa.h"
#include "game/services/Adspref.h"
#include "game/services/ShowBannerEnum.h"
#include "game/services/banner_view.h"

namespace game {

// The one long-lived ad settings holder: level events, banner control with the banner mode, and
// interstitial requests by placement. Its object outlives room loads.
class AssignAdIds_Kelpa : public engine::Component {
 public:
  static inline engine::Ref<AssignAdIds_Kelpa> instance;

  ShowBannerEnum showBanner = ShowBannerEnum::showBanner;
  engine::Ref<AdsCaller_Kelpa> adCaller;

  // The banner view once the primary network made one (it stays, even destroyed, for the run).
  std::shared_ptr<BannerView> bannerView;
  // Asks the primary network for a banner (shown at once when `show`); empty while no network is
  // wired in, and then no banner view ever exists.
  std::function<std::shared_ptr<BannerView>(bool show)> primaryBannerRequest;

  void awake() override;

  void LevelStart(const std::string& LevelName);
  void LevelStart(const std::string& LevelName, std::optional<std::string> LevelNum);
  void LevelComplete(const std::string& LevelName, float timeInLevel,
                     std::optional<std::string> LevelNum = std::nullopt);
  void LevelFail(const std::string& LevelName, const std::string& FailReason,
                 std::optional<std::string> LevelNum = std::nullopt);
  void SendAnalytics(const std::string& eventName);
  void SendAnalytics(const std::string& eventName, const std::string& callingFrom,
                     const nlohmann::json& anyValue);
  void ReportMetricsEvent(const std::string& EventDetails);

  void ShowBanner();
  void HideBanner();
  void DestoryBanner();
  void RequestBanner();

  void CallInterstitialAd(Adspref adspref, bool oneToOne = false);
  void CallInterstitialAdByNumber(int adspref);  // for button bindings

  // The shell's ties to the front: with no holder these do nothing and the mode reads showBanner.
  static void hideBannerIfAny();
  static ShowBannerEnum bannerMode();

 private:
  void levelEvent(const std::string& LevelName, const std::optional<std::string>& LevelNum,
                  nlohmann::json extra);
};

}  // namespace game
