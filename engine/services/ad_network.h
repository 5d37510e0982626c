#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class World;

enum class AdFormat { Banner, Interstitial, Rewarded };
enum class AdEvent { Loaded, FailedToLoad, Opened, Started, Rewarded, Closed, LeftApplication };
enum class BannerSize { Standard, FullWidth };
enum class BannerPlace { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };

// What a load asks for.
struct AdRequest {
  std::string unitId;
  bool childDirected = false;  // the ad must be fit for a child (and not personalised)
};

// Something that happened to an ad: delivered to the listener, always from update() and never
// from inside one of the calls below, so a handler may call the network again.
struct AdNotice {
  AdNotice(AdFormat f = AdFormat::Banner, AdEvent e = AdEvent::Loaded, std::string why = {},
           double rewardAmount = 0.0, std::string type = {})
      : format(f),
        event(e),
        message(std::move(why)),
        amount(rewardAmount),
        rewardType(std::move(type)) {}
  AdFormat format = AdFormat::Banner;
  AdEvent event = AdEvent::Loaded;
  std::string message;  // why a load failed
  double amount = 0.0;  // a reward's amount and type
  std::string rewardType;
};

const char* adFormatName(AdFormat format);
const char* adEventName(AdEvent event);

// One ad network as the game's ad layer sees it: one banner, one interstitial and one rewarded
// video at a time, each loaded and then shown, with notices of what happened. The game owns the
// network object; destroying it takes down whatever it shows.
class AdNetwork {
 public:
  using Listener = std::function<void(const AdNotice&)>;

  AdNetwork() = default;
  AdNetwork(const AdNetwork&) = delete;
  AdNetwork& operator=(const AdNetwork&) = delete;
  virtual ~AdNetwork() = default;

  void setListener(Listener listener) { listener_ = std::move(listener); }
  // The key the game was given by the network; ours need none, but keep what they are told.
  void setSdkKey(std::string key) { sdkKey_ = std::move(key); }
  const std::string& sdkKey() const { return sdkKey_; }

  // `done` runs from a later update() once the network can load ads.
  virtual void initialise(std::function<void()> done) = 0;

  // The banner: made, loaded and shown by loadBanner; show and hide only act on a loaded one.
  virtual void loadBanner(const AdRequest& request, BannerSize size, BannerPlace place) = 0;
  virtual void showBanner() = 0;
  virtual void hideBanner() = 0;
  virtual void destroyBanner() = 0;
  virtual bool bannerShowing() const = 0;

  virtual void loadInterstitial(const AdRequest& request) = 0;
  virtual bool interstitialLoaded() const = 0;
  virtual void showInterstitial() = 0;
  virtual void destroyInterstitial() = 0;

  virtual void loadRewarded(const AdRequest& request) = 0;
  virtual bool rewardedLoaded() const = 0;
  virtual void showRewarded() = 0;

  // Once per frame, with the frame's real (unscaled) time: loads and shows move on and the
  // notices queued since the last call reach the listener.
  virtual void update(float realDeltaTime);

  // The networks the settings can name ("house", "scripted"); null for another name.
  static std::unique_ptr<AdNetwork> make(std::string_view name, World& world);

 protected:
  void notify(AdNotice notice) { queued_.push_back(std::move(notice)); }

 private:
  Listener listener_;
  std::deque<AdNotice> queued_;
  std::string sdkKey_;
};

}  // namespace engine
