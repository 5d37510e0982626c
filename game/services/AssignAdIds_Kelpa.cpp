/*
 * Holds the game's ad settings, sends analytics events and passes on banner and interstitial
 * calls. At start the values come in layers: the fields' defaults, then the settings, then what
 * the store kept from an earlier remote update. A fetch is started too, and a sequence later
 * writes a newer remote version into the store. The ids and banner modes are read from there at
 * the next start, so a remote change does not alter those fields in the running game. Other
 * scripts reach the one kept holder through the static instance.
 */
#include "game/services/AssignAdIds_Kelpa.h"

#include <algorithm>
#include <charconv>
#include <ctime>
#include <locale>
#include <sstream>

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/services/analytics.h"
#include "engine/services/settings.h"
#include "engine/store/store.h"
#include "game/common/script_helpers.h"

namespace game {

namespace {

// The local calendar's date and time now, as seconds since 1970-01-01 00:00 of that calendar:
// read back it gives the same local date-time, whatever the zone.
std::int64_t localNow() {
  const std::time_t t = std::time(nullptr);
  // timegm reads the local fields as if they were UTC: at 09:00 in a zone two hours ahead the
  // result stands for 09:00, not 07:00. Differences therefore follow the wall calendar, not the
  // time elapsed.
  std::tm local{};
  localtime_r(&t, &local);
  return static_cast<std::int64_t>(timegm(&local));
}

// A member of a declared enumeration by its name (or its number) in the settings.
template <class E>
E settingEnum(const engine::Settings& settings, std::string_view path, E fallback) {
  const auto& j = settings.at(path);
  // The JSON type is tested before get, which throws on a wrong type. A name or number that
  // matches no declared member gives the fallback.
  for (const auto& [name, value] : engine::enumInfo(typeid(E)).members)
    if ((j.is_string() && j.get<std::string>() == name) ||
        (j.is_number_integer() && j.get<int>() == value))
      return static_cast<E>(value);
  return fallback;
}

// Days with their fraction, written as the player's locale writes numbers.
std::string localDecimal(double days) {
  std::ostringstream out;
  try {
    out.imbue(std::locale(""));
  } catch (const std::exception&) {
    // An unknown locale in the environment: the plain form.
  }
  // The stream's default of six significant digits applies: 12.3456789 prints as 12.3457, or
  // 12,3457 where the locale has a decimal comma.
  out << days;
  return out.str();
}

}  // namespace

void AssignAdIds_Kelpa::awake() {
  // A room that holds the holder can be opened again: the first holder stays the only one.
  if (!keepFirstAcrossRooms(*this, instance)) return;
  // Reset only by the holder that stays; a later one returns above, so the count that
  // AdsCaller_Kelpa tests for its first-ad skip runs on across rooms.
  adsCounter = 0;
  // This must come before startUp, which uses the fields filled here as defaults for its store
  // reads.
  loadSettings();
  startUp();
}

// Each key is read with the field's present value as its default, so a key the settings lack
// leaves the field as it was.
void AssignAdIds_Kelpa::loadSettings() {
  const engine::Settings& s = world().settings();
  auto text = [&](const char* key, std::string& field) {
    field = s.text(std::string("ads/") + key, field);
  };
  auto whole = [&](const char* key, int& field) {
    field = s.integer(std::string("ads/") + key, field);
  };
  TestingInEditor = s.flag("ads/TestingInEditor", TestingInEditor);
  IsForFamily = s.flag("ads/IsForFamily", IsForFamily);
  wantToSkipFirstAd = s.flag("ads/wantToSkipFirstAd", wantToSkipFirstAd);
  text("norvAppID", norvAppID);
  text("norvBanner", norvBanner);
  text("norvInterstial", norvInterstial);
  text("norvRewarded", norvRewarded);
  adsPosition = settingEnum(s, "ads/adsPosition", adsPosition);
  bannerType = settingEnum(s, "ads/bannerType", bannerType);
  showBanner = settingEnum(s, "ads/showBanner", showBanner);
  text("tarrowId", tarrowId);
  text("PeltoID", PeltoID);
  text("moreGames", moreGames);
  text("ratesusIOS", ratesusIOS);
  text("ratesusAndroid", ratesusAndroid);
  text("privacypolicy", privacypolicy);
  text("nativeAdsLink", nativeAdsLink);
  text("loadingScreenLink", loadingScreenLink);
  text("gifAdsDropboxLink", gifAdsDropboxLink);
  text("textToShare", textToShare);
  whole("pause_ads_sequence", pause_ads_sequence);
  whole("menu_ads_sequence", menu_ads_sequence);
  whole("gameEnd_ads_sequence", gameEnd_ads_sequence);
  whole("selection_ads_sequence", selection_ads_sequence);
  whole("rewarded_ads_sequence", rewarded_ads_sequence);
}

void AssignAdIds_Kelpa::startUp() {
  // A failure stops the start-up where it happened; the game carries on with what was set.
  guard(*this, "start-up (function not set)", [&] {
    auto& store = world().store();
    norvBanner = store.getString("norvBanner", norvBanner);
    norvInterstial = store.getString("norvInterstial", norvInterstial);
    norvRewarded = store.getString("norvRewarded", norvRewarded);
    const int stored = store.getInt("show_banner", static_cast<int>(showBanner));
    // Any stored number but 0 shows the banner, and below any but 1 means the smart type, so an
    // odd value still lands on a declared member.
    showBanner = stored == 0 ? ShowBannerEnum::hideBanner : ShowBannerEnum::showBanner;
    const int type = store.getInt("banner_type", static_cast<int>(bannerType));
    bannerType = type == 1 ? BannerType::Simple_Banner : BannerType::Smart_Banner;
    // PeltoID keeps the settings' value, which UpdateAdIds falls back on; the stored one goes to
    // _peltoid.
    _peltoid = store.getString("PeltoID", PeltoID);
    retention();
    const engine::Settings& s = world().settings();
    rates_us = s.text("ads/storeListingPage") + s.text("ads/packageId");
    remote_ = std::make_unique<engine::RemoteConfig>(world().web(), world().log());
    // remote_ exists even when no URL is set, so remoteConfig() returns an object and the sequence
    // below is started in either case.
    const std::string url = s.text("remoteConfig/url");
    if (!url.empty()) {
      engine::WebOptions options;
      options.timeoutSeconds = s.number("remoteConfig/timeoutSeconds", 5.0);
      options.maxBytes = static_cast<std::size_t>(s.integer("remoteConfig/maxBytes", 65536));
      remote_->fetch(url, world().options().contentDir, options);
    }
    startSequence(remoteUpdate());
  });
}

void AssignAdIds_Kelpa::retention() {
  auto& store = world().store();
  currentDate = localNow();
  // On the first run today is stored and then read back, so the count starts at 0 days.
  if (!store.hasKey("StartDate")) store.setString("StartDate", std::to_string(currentDate));
  const std::string stored = store.getString("StartDate");
  std::int64_t first = 0;
  const auto [end, err] = std::from_chars(stored.data(), stored.data() + stored.size(), first);
  // from_chars stops at the first character that is no digit: "123x" parses as 123 without an
  // error, but end falls short of the text's end, so it is refused too.
  if (err != std::errc() || end != stored.data() + stored.size() || stored.empty()) {
    // A date that cannot be read cannot give a day count: today starts again.
    world().log().error("AssignAdIds_Kelpa: \"StartDate\" holds '" + stored +
                        "', not a date; it starts again today");
    first = currentDate;
    store.setString("StartDate", std::to_string(first));
  }
  oldDate = first;
  // A clock set back (or a zone's summer hour ending) never makes the count negative.
  const double days = std::max<double>(0.0, static_cast<double>(currentDate - oldDate) / 86400.0);
  // The count goes out as text, under the key AssignAdIds.
  SendAnalytics("Self Retention", "AssignAdIds", localDecimal(days));
}

// UpdateAdIds runs no sooner than 3 seconds after the start, even if the document came at once.
// Any state but Fetching ends the wait, so it must cope with a document that never came.
engine::Sequence AssignAdIds_Kelpa::remoteUpdate() {
  co_await engine::wait(3.0);
  // A document still on its way is waited for; the fetch's own time-out ends the wait.
  auto arrived = [this] {
    return !remote_ || remote_->state() != engine::RemoteConfig::State::Fetching;
  };
  co_await engine::waitUntil(arrived);
  UpdateAdIds();
}

void AssignAdIds_Kelpa::UpdateAdIds() {
  guard(*this, "UpdateAdIds (function not set)", [&] {
    if (!remote_) return;
    const engine::RemoteConfig& remote = *remote_;
    auto& store = world().store();
    auto& log = world().log();
    const int r = remote.getInt("updateCounter", 0);
    const int l = store.getInt("updateCounter", 0);
    // Only a higher number is taken: stored 4 and remote 5 go on, 4 and 4 stop here. A document
    // without the counter reads as 0, which does not pass a stored 0 either.
    if (r <= l) return;
    // A value that cannot be meant is not stored: the field's own value goes in its place.
    auto whole = [&](const char* key, int field, bool (*fits)(int)) {
      // A key the document lacks reads as the field's value, which is then stored like any other.
      int v = remote.getInt(key, field);
      if (fits && !fits(v)) {
        log.error(std::string("remote config: \"") + key + "\" = " + std::to_string(v) +
                  " is not a value it can take; " + std::to_string(field) + " is stored");
        v = field;
      }
      store.setInt(key, v);
    };
    auto text = [&](const char* key, const std::string& field, bool mayBeEmpty) {
      std::string v = remote.getString(key, field);
      if (v.empty() && !mayBeEmpty) {
        log.error(std::string("remote config: \"") + key + "\" is empty; '" + field +
                  "' is stored");
        v = field;
      }
      store.setString(key, v);
    };
    // nullptr means no test: any whole number is stored as it comes.
    whole("pause_ads_sequence", pause_ads_sequence, nullptr);
    whole("menu_ads_sequence", menu_ads_sequence, nullptr);
    whole("selection_ads_sequence", selection_ads_sequence, nullptr);
    whole("gameEnd_ads_sequence", gameEnd_ads_sequence, nullptr);
    whole("rewarded_ads_sequence", rewarded_ads_sequence, nullptr);
    // A show_banner of 2 or a banner_type of 3 is logged and the field's own number stored
    // instead.
    whole("show_banner", static_cast<int>(showBanner), [](int v) { return v == 0 || v == 1; });
    whole("banner_type", static_cast<int>(bannerType), [](int v) { return v == 1 || v == 2; });
    // Left out of the document, this is stored as 0, which turns Kelpa_Promotion off below.
    whole("Show_Kelpa", 0, nullptr);
    text("norvBanner", norvBanner, false);
    text("norvInterstial", norvInterstial, false);
    text("norvRewarded", norvRewarded, false);
    // The one id that may be empty; an empty value for the others is logged and replaced.
    text("tarrowId", tarrowId, true);
    text("PeltoID", PeltoID, false);
    // The counter goes last, in the same frame's writes as the keys: all of it or none.
    store.setInt("updateCounter", r);
    Kelpa_Promotion = store.getInt("Show_Kelpa", 0) != 0;
    log.info("AssignAdIds_Kelpa: ad settings updated to remote version " + std::to_string(r));
  });
}

// The holder keeps ownership. Callers must expect null, both with no holder and before startUp has
// made the object.
engine::RemoteConfig* AssignAdIds_Kelpa::remoteConfig() {
  return instance ? instance->remote_.get() : nullptr;
}

void AssignAdIds_Kelpa::levelEvent(const std::string& LevelName,
                                   const std::optional<std::string>& LevelNum,
                                   nlohmann::json extra) {
  guard(*this, "LevelEvent", [&] {
    nlohmann::json params = {{"Level Name", LevelName}};
    if (LevelNum) params["Level Number"] = *LevelNum;
    // extra is merged last, so a key it shares with the two above would replace theirs; an empty
    // object adds nothing.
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

// With no view yet, one is asked for whatever showBanner says, and nothing happens if
// primaryBannerRequest is unset. Once there is a view, showBanner decides between showing and
// destroying it.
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
    // In hide mode the view is destroyed rather than hidden, as in ShowBanner.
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

// Unlike ShowBanner, this asks for a view only in showBanner mode, passes false, and leaves an
// existing view alone in hide mode.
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
    // Without an adCaller the request is dropped.
    if (adCaller) adCaller->CallingAdsThroughAssignIds(adspref, false);
  });
}

// Registered below as CallInterstitialAd, for callers that hold only a number: 2 becomes
// Adspref::GameEnd. The cast does not check the range.
void AssignAdIds_Kelpa::CallInterstitialAdByNumber(int adspref) {
  CallInterstitialAd(static_cast<Adspref>(adspref));
}

void AssignAdIds_Kelpa::hideBannerIfAny() {
  if (instance) instance->HideBanner();
}

// Without a holder, banners count as wanted.
ShowBannerEnum AssignAdIds_Kelpa::bannerMode() {
  return instance ? instance->showBanner : ShowBannerEnum::showBanner;
}

// LevelStart and SendAnalytics are overloaded, so the casts pick their one-string forms; a bare
// member pointer would be ambiguous.
SUNNY_REGISTER(AssignAdIds_Kelpa) {
  using A = AssignAdIds_Kelpa;
  engine::describe<A>("AssignAdIds_Kelpa")
      .field("TestingInEditor", &A::TestingInEditor)
      .field("IsForFamily", &A::IsForFamily)
      .field("adCaller", &A::adCaller)
      .field("norvAppID", &A::norvAppID)
      .field("norvBanner", &A::norvBanner)
      .field("norvInterstial", &A::norvInterstial)
      .field("norvRewarded", &A::norvRewarded)
      .field("adsPosition", &A::adsPosition)
      .field("bannerType", &A::bannerType)
      .field("showBanner", &A::showBanner)
      .field("Kelpa_Promotion", &A::Kelpa_Promotion)
      .field("wantToSkipFirstAd", &A::wantToSkipFirstAd)
      .field("tarrowId", &A::tarrowId)
      .field("PeltoID", &A::PeltoID)
      .field("moreGames", &A::moreGames)
      .field("ratesusIOS", &A::ratesusIOS)
      .field("ratesusAndroid", &A::ratesusAndroid)
      .field("privacypolicy", &A::privacypolicy)
      .field("rates_us", &A::rates_us)
      .field("nativeAdsLink", &A::nativeAdsLink)
      .field("loadingScreenLink", &A::loadingScreenLink)
      .field("gifAdsDropboxLink", &A::gifAdsDropboxLink)
      .field("textToShare", &A::textToShare)
      .field("pause_ads_sequence", &A::pause_ads_sequence)
      .field("menu_ads_sequence", &A::menu_ads_sequence)
      .field("gameEnd_ads_sequence", &A::gameEnd_ads_sequence)
      .field("selection_ads_sequence", &A::selection_ads_sequence)
      .field("rewarded_ads_sequence", &A::rewarded_ads_sequence)
      .field("interAdsCounter", &A::interAdsCounter)
      .field("videoAdsCounter", &A::videoAdsCounter)
      .op("LevelStart", static_cast<void (A::*)(const std::string&)>(&A::LevelStart))
      .op("SendAnalytics", static_cast<void (A::*)(const std::string&)>(&A::SendAnalytics))
      .op("ReportMetricsEvent", &A::ReportMetricsEvent)
      .op("ShowBanner", &A::ShowBanner)
      .op("HideBanner", &A::HideBanner)
      .op("DestoryBanner", &A::DestoryBanner)
      .op("RequestBanner", &A::RequestBanner)
      .op("CallInterstitialAd", &A::CallInterstitialAdByNumber)
      .op("UpdateAdIds", &A::UpdateAdIds);
}

}  // namespace game
