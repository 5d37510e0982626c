#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/services/remote_config.h"
#include "game/services/AdsCaller_Kelpa.h"
#include "game/services/Adspref.h"
#include "game/services/BannerType.h"
#include "game/services/ShowBannerEnum.h"
#include "game/services/banner_view.h"

namespace game {

// The one long-lived ad settings holder: its values come from the "ads" settings
// (content/settings.json), the stored ad settings and the remote configuration; it sends the
// level events and the retention event, controls the banner with the banner mode and passes
// interstitial requests on by placement. Its object outlives room loads.
class AssignAdIds_Kelpa : public engine::Component {
 public:
  bool TestingInEditor = false;
  bool IsForFamily = false;
  static inline int adsCounter = 0;
  static inline engine::Ref<AssignAdIds_Kelpa> instance;
  engine::Ref<AdsCaller_Kelpa> adCaller;
  std::string norvAppID;
  std::string norvBanner;
  std::string norvInterstial;
  std::string norvRewarded;
  AdPosition adsPosition = AdPosition::Bottom;
  BannerType bannerType = BannerType::Simple_Banner;
  ShowBannerEnum showBanner = ShowBannerEnum::showBanner;
  bool Kelpa_Promotion = false;
  bool wantToSkipFirstAd = false;
  std::string tarrowId;
  std::string PeltoID;
  static inline std::string _peltoid;
  std::string moreGames;
  std::string ratesusIOS;
  std::string ratesusAndroid;
  std::string privacypolicy;
  std::string rates_us;
  std::string nativeAdsLink;
  std::string loadingScreenLink;
  std::string gifAdsDropboxLink;
  std::string textToShare;
  int pause_ads_sequence = 0;
  int menu_ads_sequence = 0;
  int gameEnd_ads_sequence = 0;
  int selection_ads_sequence = 0;
  int rewarded_ads_sequence = 0;
  int interAdsCounter = 1;
  int videoAdsCounter = 1;
  // Local date-times as seconds since 1970-01-01 00:00 of the local calendar.
  std::int64_t oldDate = 0;
  std::int64_t currentDate = 0;
  std::int64_t lastNotify = 0;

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

  // The remote update of the stored ad settings (run 3 seconds after start-up).
  void UpdateAdIds();

  // The shell's ties to the front: with no holder these do nothing and the mode reads showBanner.
  static void hideBannerIfAny();
  static ShowBannerEnum bannerMode();
  // The remote configuration the holder fetched at start-up; none without a holder.
  static engine::RemoteConfig* remoteConfig();

 private:
  void loadSettings();
  void startUp();
  void retention();
  engine::Sequence remoteUpdate();
  void levelEvent(const std::string& LevelName, const std::optional<std::string>& LevelNum,
                  nlohmann::json extra);

  std::unique_ptr<engine::RemoteConfig> remote_;
};

}  // namespace game
