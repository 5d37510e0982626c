/*
 * Plays the part of an ad service with panels built from the game's own prefabs. A load is a timer
 * in a slot, which update runs down and ends by checking that the prefab is there; the show
 * methods then open a panel, and panelClosed takes it down. Each step is reported as a notice,
 * which AdNetwork::update hands to the listener. The base class's delivery, the names of formats
 * and events, and the choice of a network by name are here too.
 */
#include "engine/services/house_ad_network.h"

#include <cmath>
#include <filesystem>

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/render/graphics.h"
#include "engine/services/scripted_ad_network.h"
#include "engine/services/settings.h"

namespace engine {

namespace {

// Half of a 1920 by 1080 canvas with its origin in the middle: x runs from -960 to 960 and y from
// -540 to 540.
constexpr float kCanvasHalfWidth = 960.0f;
constexpr float kCanvasHalfHeight = 540.0f;
constexpr double kCloseAfterReward = 0.8;  // the child sees the count-down end before it goes

// The enum's values are the slot indexes. update casts 0 to 2 back to AdFormat, and the header
// reads slots_[1] and slots_[2] directly, so a new order in the enum must be followed there.
int slotOf(AdFormat f) {
  return static_cast<int>(f);
}

HouseAdPanel* panelOf(SceneObject* o) {
  return o ? o->getComponent<HouseAdPanel>() : nullptr;
}

}  // namespace

HouseAdNetwork::HouseAdNetwork(World& world)
    : world_(world), self_(std::make_shared<HouseAdNetwork*>(this)) {
  const Settings& s = world.settings();
  slots_[slotOf(AdFormat::Banner)].prefab = s.text("houseAds/bannerPrefab");
  slots_[slotOf(AdFormat::Interstitial)].prefab = s.text("houseAds/interstitialPrefab");
  slots_[slotOf(AdFormat::Rewarded)].prefab = s.text("houseAds/rewardedPrefab");
  // Entries that are not strings are left out. With no pictures at all, showInterstitial leaves
  // the prefab's own image in place.
  for (const auto& p : s.at("houseAds/interstitialPictures"))
    if (p.is_string()) pictures_.push_back(p.get<std::string>());
  // A load of 0 seconds ends in the next update; a video lasts at least 1 second, whatever the
  // setting says.
  loadSeconds_ = std::max(0.0, s.number("houseAds/loadSeconds", 0.5));
  rewardedSeconds_ = std::max(1.0, s.number("houseAds/rewardedSeconds", 5.0));
}

HouseAdNetwork::~HouseAdNetwork() {
  // openPanel keeps panels across room loads, so a room change is not relied on to clear them
  // away.
  for (auto* panel : {banner_.get(), interstitial_.get(), rewarded_.get()})
    if (panel) world_.destroy(*panel);
}

// The callback runs in the next update, not inside this call; a second call before then replaces
// the first.
void HouseAdNetwork::initialise(std::function<void()> done) {
  initialised_ = std::move(done);
}

// Also restarts a load that is running or done: the timer begins again, and the ad cannot be shown
// until it ends.
void HouseAdNetwork::startLoad(int slot) {
  Slot& s = slots_[slot];
  s.loaded = false;
  s.loading = true;
  s.left = loadSeconds_;
}

SceneObject* HouseAdNetwork::openPanel(const std::string& prefab) {
  SceneObject* root = world_.rooms().instantiatePrefab(prefab);
  if (!root) return nullptr;
  world_.keepAcrossRooms(*root);
  if (auto* panel = panelOf(root)) panel->network_ = self_;
  return root;
}

// Unlike the other formats, a banner's panel is built when its load starts. It stays hidden until
// update ends the load and shows it.
void HouseAdNetwork::loadBanner(const AdRequest&, BannerSize size, BannerPlace place) {
  if (banner_) world_.destroy(*banner_);
  banner_.reset();
  startLoad(slotOf(AdFormat::Banner));
  SceneObject* root = openPanel(slots_[slotOf(AdFormat::Banner)].prefab);
  if (!root) return;  // the load ends with a failure
  root->setActive(false);
  banner_ = root->shared_from_this();
  HouseAdPanel* panel = panelOf(root);
  SceneObject* strip = panel ? panel->picture.get() : nullptr;
  if (!strip) return;
  // The width must be set before the halves are taken. A full-width strip has halfW 960, so a
  // corner place gives x = -960 + 960 = 0 and the strip still spans the canvas.
  if (size == BannerSize::FullWidth) strip->rect.size.x = 2.0f * kCanvasHalfWidth;
  const float halfW = strip->rect.size.x * 0.5f;
  const float halfH = strip->rect.size.y * 0.5f;
  float x = 0.0f, y = 0.0f;
  // The strip is placed by its middle, half its size in from the edge: one 100 high at the top
  // gets y = 540 - 50 = 490.
  switch (place) {
    case BannerPlace::Top:
      y = kCanvasHalfHeight - halfH;
      break;
    case BannerPlace::Bottom:
      y = -kCanvasHalfHeight + halfH;
      break;
    case BannerPlace::TopLeft:
      x = -kCanvasHalfWidth + halfW;
      y = kCanvasHalfHeight - halfH;
      break;
    case BannerPlace::TopRight:
      x = kCanvasHalfWidth - halfW;
      y = kCanvasHalfHeight - halfH;
      break;
    case BannerPlace::BottomLeft:
      x = -kCanvasHalfWidth + halfW;
      y = -kCanvasHalfHeight + halfH;
      break;
    case BannerPlace::BottomRight:
      x = kCanvasHalfWidth - halfW;
      y = -kCanvasHalfHeight + halfH;
      break;
    case BannerPlace::Center:
      break;
  }
  strip->transform.localPosition = {x, y, 0.0f};
}

void HouseAdNetwork::showBanner() {
  if (banner_ && slots_[slotOf(AdFormat::Banner)].loaded) banner_->setActive(true);
}

void HouseAdNetwork::hideBanner() {
  if (banner_) banner_->setActive(false);
}

void HouseAdNetwork::destroyBanner() {
  if (banner_) world_.destroy(*banner_);
  banner_.reset();
  // Clearing the loading flag ends a running load without a notice. The prefab name is carried
  // over, as the next loadBanner needs it.
  slots_[slotOf(AdFormat::Banner)] = {false, false, 0.0, slots_[slotOf(AdFormat::Banner)].prefab};
}

bool HouseAdNetwork::bannerShowing() const {
  return banner_ && banner_->activeSelf();
}

// Ignored while an interstitial is open. Its panel is let go before the Closed notice is made, so
// a listener can ask for the next one on that notice.
void HouseAdNetwork::loadInterstitial(const AdRequest&) {
  if (!interstitial_) startLoad(slotOf(AdFormat::Interstitial));
}

void HouseAdNetwork::showInterstitial() {
  Slot& s = slots_[slotOf(AdFormat::Interstitial)];
  // Only one full-screen panel may be open. A call while either kind is up leaves the loaded ad
  // for later.
  if (!s.loaded || interstitial_ || rewarded_) return;
  SceneObject* root = openPanel(s.prefab);
  if (!root) return;
  s.loaded = false;
  interstitial_ = root->shared_from_this();
  if (auto* panel = panelOf(root); panel && panel->picture && !pictures_.empty()) {
    // The remainder makes the pictures take turns: three of them are used as 0, 1, 2 and then 0
    // again.
    if (auto* image = panel->picture->getComponent<Image>())
      image->sprite = Sprite{pictures_[nextPicture_++ % pictures_.size()]};
  }
  notify({AdFormat::Interstitial, AdEvent::Opened});
}

// Drops the ad that is loaded or loading; a panel already on screen stays until it is closed.
void HouseAdNetwork::destroyInterstitial() {
  Slot& s = slots_[slotOf(AdFormat::Interstitial)];
  s.loaded = s.loading = false;
}

void HouseAdNetwork::loadRewarded(const AdRequest&) {
  if (!rewarded_) startLoad(slotOf(AdFormat::Rewarded));
}

void HouseAdNetwork::showRewarded() {
  Slot& s = slots_[slotOf(AdFormat::Rewarded)];
  if (!s.loaded || interstitial_ || rewarded_) return;
  SceneObject* root = openPanel(s.prefab);
  if (!root) return;
  s.loaded = false;
  rewarded_ = root->shared_from_this();
  rewardedLeft_ = rewardedSeconds_;
  rewardGiven_ = false;
  closeAfterReward_ = -1.0;
  notify({AdFormat::Rewarded, AdEvent::Opened});
  notify({AdFormat::Rewarded, AdEvent::Started});
}

// The object's address tells which ad is closing. A banner matches neither, so the back key leaves
// it up. Once the reference is reset, a second Close for the same panel finds no match and gives
// no second notice.
void HouseAdNetwork::panelClosed(SceneObject& panel) {
  if (&panel == interstitial_.get()) {
    world_.destroy(panel);
    interstitial_.reset();
    notify({AdFormat::Interstitial, AdEvent::Closed});
  } else if (&panel == rewarded_.get()) {
    world_.destroy(panel);
    rewarded_.reset();
    notify({AdFormat::Rewarded, AdEvent::Closed});
  }
}

void HouseAdNetwork::update(float realDeltaTime) {
  // Taken out and cleared before the call, so a callback that calls initialise again has its new
  // callback kept for the next update.
  if (auto done = std::move(initialised_)) {
    initialised_ = nullptr;
    done();
  }
  for (int f = 0; f < 3; ++f) {
    Slot& s = slots_[f];
    if (!s.loading) continue;
    s.left -= realDeltaTime;
    if (s.left > 0.0) continue;
    s.loading = false;
    const auto format = static_cast<AdFormat>(f);
    std::error_code ec;
    const bool there =
        !s.prefab.empty() &&
        std::filesystem::is_regular_file(world_.options().contentDir / "prefabs" / s.prefab, ec);
    // A banner's prefab file may exist and still have failed to open in loadBanner. Without this
    // test, setActive below would be called on an empty banner_.
    if (format == AdFormat::Banner && !banner_)
      s.loaded = false;
    else
      s.loaded = there;
    if (s.loaded) {
      notify({format, AdEvent::Loaded});
      if (format == AdFormat::Banner) banner_->setActive(true);
    } else {
      notify({format, AdEvent::FailedToLoad,
              s.prefab.empty() ? std::string("no house ad is set for the ") + adFormatName(format)
                               : "no house ad at prefabs/" + s.prefab});
    }
  }
  if (SceneObject* video = rewarded_.get()) {
    // The flag lets the reward come once and then starts the closing time. With a 5 second video
    // and updates of 0.25, the 20th update gives the reward and the 4th after it closes the panel
    // (0.55, 0.30, 0.05, -0.20).
    if (!rewardGiven_) {
      rewardedLeft_ -= realDeltaTime;
      if (rewardedLeft_ <= 0.0) {
        rewardGiven_ = true;
        closeAfterReward_ = kCloseAfterReward;
        notify({AdFormat::Rewarded, AdEvent::Rewarded, "", 1.0, "star"});
      }
    } else if ((closeAfterReward_ -= realDeltaTime) <= 0.0) {
      panelClosed(*video);
    }
    // rewarded_ is read again because panelClosed may just have emptied it. Rounding up shows 5
    // for 4.2 seconds left, and 0 only once the time is up.
    if (auto* panel = panelOf(rewarded_.get()); panel && panel->countdownText)
      if (auto* text = panel->countdownText->getComponent<Text>())
        text->text = std::to_string(static_cast<int>(std::ceil(std::max(0.0, rewardedLeft_))));
  }
  // Runs last, so that the notices made above can go out in this same update.
  AdNetwork::update(realDeltaTime);
}

// ---- HouseAdPanel ----

void HouseAdPanel::Close() {
  // The lock comes back empty once the network is gone, and a panel still standing then does
  // nothing.
  auto network = network_.lock();
  if (network && *network) (*network)->panelClosed(object());
}

void HouseAdPanel::update() {
  if (world().input().backPressed()) Close();
}

// ---- AdNetwork ----

const char* adFormatName(AdFormat format) {
  switch (format) {
    case AdFormat::Banner:
      return "banner";
    case AdFormat::Interstitial:
      return "interstitial";
    case AdFormat::Rewarded:
      return "rewarded video";
  }
  return "?";
}

const char* adEventName(AdEvent event) {
  switch (event) {
    case AdEvent::Loaded:
      return "loaded";
    case AdEvent::FailedToLoad:
      return "failed to load";
    case AdEvent::Opened:
      return "opened";
    case AdEvent::Started:
      return "started";
    case AdEvent::Rewarded:
      return "rewarded";
    case AdEvent::Closed:
      return "closed";
    case AdEvent::LeftApplication:
      return "left the application";
  }
  return "?";
}

void AdNetwork::update(float) {
  // A handler may call the network, which may queue more: those wait for the next frame.
  std::size_t n = queued_.size();
  // The notice leaves the queue before the handler runs, so the handler may add to the queue
  // freely. With two waiting and a third added by the first handler, two go out now.
  while (n-- > 0 && !queued_.empty()) {
    AdNotice notice = std::move(queued_.front());
    queued_.pop_front();
    if (listener_) listener_(notice);
  }
}

// Gives null for a name other than these two, so the caller must test the result.
std::unique_ptr<AdNetwork> AdNetwork::make(std::string_view name, World& world) {
  if (name == "house") return std::make_unique<HouseAdNetwork>(world);
  if (name == "scripted") return std::make_unique<ScriptedAdNetwork>();
  return nullptr;
}

SUNNY_REGISTER(HouseAdPanel) {
  describe<HouseAdPanel>("HouseAdPanel")
      .field("picture", &HouseAdPanel::picture)
      .field("countdownText", &HouseAdPanel::countdownText)
      .field("closeButton", &HouseAdPanel::closeButton)
      .op("Close", &HouseAdPanel::Close);
}

}  // namespace engine
