#include "game/services/GifCrossPromotionHandler_Kelpa.h"

#include <system_error>

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/render/image_file.h"
#include "engine/services/parent_settings.h"
#include "engine/services/url_opener.h"
#include "engine/store/json_file.h"
#include "game/services/GifCrossPromotionUtils_Kelpa.h"
#include "game/services/promo_feed.h"

namespace game::Mervane::SelfCrossPromo {

namespace fs = std::filesystem;
using Utils = GifCrossPromotionUtils_Kelpa;

const FeedFiles& GifCrossPromotionHandler_Kelpa::files() const {
  return Utils::files;
}

void GifCrossPromotionHandler_Kelpa::onEnable() {
  // An empty frame and its button stay hidden until a picture of an app is there; a parent who
  // switched ads off sees no other games at all, as on the other feeds' panels.
  if (PromoImage) PromoImage->object().setActive(false);
  if (world().parentSettings().values().adsOff) return;
  if (SplashLoadCrossPromotion) {
    randomNumberofApps = 0;
    IsFirstTime = false;
    startSequence(loaderStart());
  } else {
    startSequence(updateUI());
  }
}

void GifCrossPromotionHandler_Kelpa::onDisable() {
  if (!SplashLoadCrossPromotion) return;
  videoLinks.reset();
  // A loader that goes mid-download would leave its displays waiting for good.
  isLooding = false;
}

engine::Sequence GifCrossPromotionHandler_Kelpa::loaderStart() {
  if (persistancePath().empty()) {
    log("no data folder, so nothing is kept or shown");
    co_return;
  }
  std::string error;
  const std::string setting = feedSettings(world()).gifAdsDropboxLink;
  configFileUrl = resolveFeedUrl(world(), setting, error);
  if (configFileUrl.empty()) {
    logError("the feed address '" + setting + "' is refused: " + error);
    co_return;
  }
  pruneFeedCache(world());
  isLooding = true;
  loadConfig();
  co_await checkForUpdatesOrCache();
}

engine::Sequence GifCrossPromotionHandler_Kelpa::checkForUpdatesOrCache() {
  // A loader enabled again soon after its last look shows the cache rather than download again.
  if (networkReachable(world()) && refreshDue())
    co_await checkForUpdates();
  else if (currentDesc)
    co_await LoadImages(false);
  else
    isLooding = false;
}

void GifCrossPromotionHandler_Kelpa::downloadFailed() {
  // The cached list shows instead: displays would otherwise wait for a loader that never ends.
  if (currentDesc)
    startSequence(LoadImages(false));
  else
    isLooding = false;
}

engine::Sequence GifCrossPromotionHandler_Kelpa::updateNativeAds(std::string responseJson) {
  std::string error;
  std::optional<CrossPromoDescriptor> read = parseResponse(responseJson);
  if (!read) {
    logError("Error parsing downloaded descriptor file " + configFileUrl);
    if (currentDesc)
      co_await LoadImages(false);
    else
      isLooding = false;
    co_return;
  }
  CrossPromoDescriptor desc = std::move(*read);
  world().log().info("At UpdateNativeAds");
  const fs::path cache = files().descriptorPath(persistancePath());
  std::error_code ec;
  if (fs::exists(cache, ec) && currentDesc && currentDesc->Version >= desc.Version) {
    if (logOn) log("Downloaded version is not new.");
    co_await LoadImages(true);
    co_return;
  }
  const bool first = !fs::exists(cache, ec);
  if (first && logOn) log("First time file load");
  if (!first && currentDesc) {
    // Pictures past the new list, and those of an index that now lists another app, go now;
    // the others stay until their new download is whole.
    for (int i = 0; i < static_cast<int>(currentDesc->Items.size()); ++i) {
      const auto at = static_cast<std::size_t>(i);
      if (at < desc.Items.size() && desc.Items[at].Id == currentDesc->Items[at].Id &&
          desc.Items[at].IconUrl == currentDesc->Items[at].IconUrl)
        continue;
      fs::remove(Utils::GetImagePath(i, persistancePath()), ec);
      fs::remove(Utils::GetGifImagePath(i, persistancePath()), ec);
    }
  }
  if (!writeCacheFile(cache, responseJson, error)) {
    logError("cannot keep the descriptor: " + error);
    if (currentDesc)
      co_await LoadImages(false);
    else
      isLooding = false;
    co_return;
  }
  currentDesc = std::move(desc);
  co_await LoadImages(!first);
}

engine::Sequence GifCrossPromotionHandler_Kelpa::LoadImages(bool forceReplace) {
  imagesList.clear();
  if (!currentDesc) {
    isLooding = false;
    logError("desciptor is NULL");
    co_return;
  }
  if (!SplashLoadCrossPromotion) co_return;
  // Displays wait while the list fills, and then see it whole.
  videoLinks = std::vector<std::string>();
  const std::string running = feedSettings(world()).packageId;
  for (int i = 0; i < static_cast<int>(currentDesc->Items.size()); ++i) {
    const AppItem& item = currentDesc->Items[static_cast<std::size_t>(i)];
    imagesList.push_back({{}, item.Id, item.AppTitle, {}});
    if (forceReplace || !cachedFileExists(Utils::GetImagePath(i, persistancePath()))) {
      if (item.Id != running) co_await downloadImage(i);
    } else {
      world().log().info("At LoadImages found");
    }
    listPicture(i);
  }
  isLooding = false;
  world().log().error("List size " + std::to_string(imagesList.size()));
}

bool GifCrossPromotionHandler_Kelpa::keepPicture(int index, const std::string& bytes,
                                                 std::string& why) {
  const std::string still = Utils::GetImagePath(index, persistancePath());
  const std::string animated = Utils::GetGifImagePath(index, persistancePath());
  if (!engine::writeAsJpeg(bytes, still, why)) return false;
  std::error_code ec;
  if (engine::sniffImage(bytes) == engine::ImageFormat::Gif)
    return writeCacheFile(animated, bytes, why);
  fs::remove(animated, ec);  // the app's icon is no longer animated
  return true;
}

void GifCrossPromotionHandler_Kelpa::listPicture(int index) {
  // The picture that shows this app, whether just downloaded or kept from before; an app without
  // one is not listed, so a display never shows another app's picture for it.
  const std::string animated = Utils::GetGifImagePath(index, persistancePath());
  const std::string still = Utils::GetImagePath(index, persistancePath());
  std::string path = cachedFileExists(animated) ? animated : cachedFileExists(still) ? still : "";
  if (path.empty()) return;
  if (!videoLinks) videoLinks = std::vector<std::string>();
  videoLinks->push_back(path);
  imagesList[static_cast<std::size_t>(index)].imagePath = path;
  world().log().info("Video links " + path);
}

engine::Sequence GifCrossPromotionHandler_Kelpa::updateUI(bool /*forceReplace*/) {
  while (!videoLinks && isLooding) co_await engine::wait(0.2);
  if (!videoLinks) {
    // Nothing loaded yet (no loader ran): read the cache and look for a newer descriptor. A
    // display's own image list stops before it downloads anything.
    if (networkReachable(world()) && !persistancePath().empty()) {
      std::string error;
      configFileUrl = resolveFeedUrl(world(), feedSettings(world()).gifAdsDropboxLink, error);
      if (!configFileUrl.empty()) {
        loadConfig();
        co_await checkForUpdatesOrCache();
      }
    }
    if (PromoImage) PromoImage->object().setActive(false);  // nothing to show
    co_return;
  }
  while (isLooding) co_await engine::wait(0.2);
  for (;;) {
    if (!videoLinks) co_return;  // the loader went
    const int n = static_cast<int>(videoLinks->size());
    world().log().info("Total Videos " + std::to_string(n));
    int pick = randomNumberofApps;
    if (!IsFirstTime) {
      IsFirstTime = true;
      pick = world().random().range(0, n);
    } else {
      std::vector<int> candidates;
      for (int i = 0; i < n; ++i)
        if (i != randomNumberofApps) candidates.push_back(i);
      if (!candidates.empty()) {
        world().log().info("Total in random " + std::to_string(candidates.size()));
        pick = candidates[static_cast<std::size_t>(
            world().random().range(0, static_cast<int>(candidates.size())))];
      }
    }
    world().log().info("Current Apps " + std::to_string(pick));
    randomNumberofApps = pick;
    if (pick >= 0 && pick < n) {
      const std::string& path = (*videoLinks)[static_cast<std::size_t>(pick)];
      const GifImagesList* app = nullptr;
      for (const GifImagesList& entry : imagesList)
        if (entry.imagePath == path) app = &entry;
      if (app) {
        const GifImagesList shown = *app;  // the lists may change while this waits
        showPick(shown);
        co_await engine::wait(0.05);
        setButtons(getBtnAction(shown.bundleId));
      }
    } else if (PromoImage) {
      PromoImage->object().setActive(false);
    }
    co_await engine::wait(30.0);
  }
}

void GifCrossPromotionHandler_Kelpa::showPick(const GifImagesList& app) {
  id = app.bundleId;
  if (!PromoImage) return;
  bool shown = false;
  if (id != feedSettings(world()).packageId) {
    if (fs::path(app.imagePath).extension() == ".gif") {
      shown = playGif(app.imagePath, app.bundleId);
    } else if (const auto sprite = LoadJPG(app.imagePath)) {
      if (auto* view = gifView(false)) view->Stop();
      PromoImage->sprite = *sprite;
      shown = true;
    }
  }
  // A picture that went (pruned, unreadable) hides the panel: the last app's picture must not
  // stand in for this one.
  PromoImage->object().setActive(shown);
}

std::optional<engine::Sprite> GifCrossPromotionHandler_Kelpa::LoadJPG(const std::string& filePath) {
  return cachedPicture(filePath);
}

void GifCrossPromotionHandler_Kelpa::LoadGifImage(const std::string& imagePath,
                                                  const std::string& bundleId) {
  playGif(imagePath, bundleId);
}

engine::AnimatedImage* GifCrossPromotionHandler_Kelpa::gifView(bool create) {
  if (m_gifImageView) return m_gifImageView.get();
  if (!PromoImage) return nullptr;
  auto* view = PromoImage->object().getComponent<engine::AnimatedImage>();
  if (!view && create) view = &PromoImage->object().addComponent<engine::AnimatedImage>();
  return view;
}

bool GifCrossPromotionHandler_Kelpa::playGif(const std::string& imagePath,
                                             const std::string& bundleId) {
  world().log().info("Image Path " + imagePath + " (" + bundleId + ")");
  m_mutex = true;
  engine::AnimatedImage* view = gifView(true);
  bool played = false;
  if (view) {
    view->autoPlay = true;
    played = view->Load(imagePath);
  }
  m_mutex = false;
  return played;
}

std::function<void()> GifCrossPromotionHandler_Kelpa::getBtnMoreGame() {
  return [&w = world()] {
    if (auto* opener = w.system<engine::UrlOpener>())
      opener->openAfterGate(feedSettings(w).moreGames, "more games");
  };
}

void GifCrossPromotionHandler_Kelpa::StartUpdateGifFiles() {
  loadConfig();
}

void GifCrossPromotionHandler_Kelpa::LoadGifImagesInList() {
  startSequence(LoadImages(false));
}

SUNNY_REGISTER(GifCrossPromotionHandler_Kelpa) {
  using H = GifCrossPromotionHandler_Kelpa;
  engine::describe<H>("GifCrossPromotionHandler_Kelpa")
      .field("m_gifImageView", &H::m_gifImageView)
      .field("SplashLoadCrossPromotion", &H::SplashLoadCrossPromotion)
      .field("logOn", &H::logOn)
      .field("configFileUrl", &H::configFileUrl)
      .field("PromoImage", &H::PromoImage)
      .field("PlayBtn", &H::PlayBtn)
      .field("GameLogo", &H::GameLogo)
      .field("LoadingGif", &H::LoadingGif)
      .field("splashSlider", &H::splashSlider)
      .field("SceneName", &H::SceneName)
      .field("id", &H::id)
      .field("m_mutex", &H::m_mutex)
      .op("StartUpdateGifFiles", &H::StartUpdateGifFiles)
      .op("LoadGifImagesInList", &H::LoadGifImagesInList);
}

}  // namespace game::Mervane::SelfCrossPromo
