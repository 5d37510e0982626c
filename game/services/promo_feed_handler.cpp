/*
 * Runs a promotion feed from its setting to the picture on a panel, with the cache folder between
 * the two. startFeed resolves the address, then either loads the cached descriptor and calls the
 * panel's callback, or starts a check that downloads one. A downloaded descriptor goes through
 * updateDescriptor, which compares versions, clears outdated pictures, writes the file and hands
 * over to descriptorReplaced. The pictures are fetched one at a time, and their outcome is left in
 * flags that the awaiting sequence reads. Descriptor and pictures are tied together by the item
 * index alone, so the two must change together.
 */
#include "game/services/promo_feed_handler.h"

#include <fstream>
#include <map>
#include <system_error>

#include "engine/core/world.h"
#include "engine/render/animated_image.h"
#include "engine/render/gif_image.h"
#include "engine/render/image_file.h"
#include "engine/services/settings.h"
#include "engine/services/url_opener.h"
#include "engine/store/json_file.h"
#include "game/services/promo_feed.h"

namespace game::Mervane::SelfCrossPromo {

namespace fs = std::filesystem;

// With the prefix "SelfCrossPromo_", the suffix ".png" and index 2, the file is
// SelfCrossPromo_2.png in the given folder.
fs::path FeedFiles::imagePath(const fs::path& folder, int index) const {
  return folder / cacheFileName(imagePrefix, index, imageSuffix);
}

// An error while looking counts as no file, and so does a folder of that name.
bool cachedFileExists(const fs::path& file) {
  std::error_code ec;
  return fs::is_regular_file(file, ec);
}

std::optional<engine::Sprite> cachedPicture(const fs::path& file) {
  if (!cachedFileExists(file)) return std::nullopt;
  return engine::Sprite{"file:" + file.string()};
}

fs::path PromoFeed::persistancePath() const {
  return feedCacheFolder(world());
}

fs::path PromoFeed::imagePath(int index) const {
  return files().imagePath(persistancePath(), index);
}

void PromoFeed::log(const std::string& text) {
  world().log().info(prefix() + text);
}
void PromoFeed::logError(const std::string& text) {
  world().log().error(prefix() + text);
}

// configFileUrl must be set before this runs, because relative icon addresses are resolved against
// it.
std::optional<CrossPromoDescriptor> PromoFeed::parseResponse(const std::string& json) {
  DescriptorRead read = readDescriptor(json, configFileUrl, feedSettings(world()).packageId);
  if (!read.descriptor)
    world().log().refuse(parseErrorPrefix() + "Json parse error " + configFileUrl + ": " +
                         read.error);
  return std::move(read.descriptor);
}

// A missing file is quiet, an unreadable or refused one is logged, and each of them leaves
// currentDesc empty. updateDescriptor then accepts a download of whatever version.
void PromoFeed::loadConfig() {
  std::string error;
  const fs::path file = files().descriptorPath(persistancePath());
  const auto text = readCacheFile(file, kMaxDescriptorBytes, error);
  if (!text) {
    if (!error.empty()) logError("cached descriptor " + file.string() + ": " + error);
    currentDesc.reset();
    return;
  }
  DescriptorRead read = readDescriptor(*text, configFileUrl, feedSettings(world()).packageId);
  if (!read.descriptor)
    world().log().refuse(std::string(prefix()) + "Json parse error in the cached descriptor " +
                         file.string() + ": " + read.error);
  currentDesc = std::move(read.descriptor);
}

void PromoFeed::startFeed(const std::string& settingUrl, const std::function<void()>& fromCache) {
  if (persistancePath().empty()) {
    log("no data folder, so nothing is kept or shown");
    return;
  }
  std::string error;
  // Resolved before the cache is read, since loadConfig needs the address to resolve the cached
  // icons.
  configFileUrl = resolveFeedUrl(world(), settingUrl, error);
  if (configFileUrl.empty()) {
    logError("the feed address '" + settingUrl + "' is refused: " + error);
    return;
  }
  pruneFeedCache(world());
  std::error_code ec;
  if (fs::exists(files().descriptorPath(persistancePath()), ec)) {
    loadConfig();
    // Runs even when the cached descriptor was refused, so the callback has to cope with an empty
    // currentDesc. No update check is started on this path; that is left to the callback.
    fromCache();
  } else if (networkReachable(world())) {
    startSequence(checkForUpdates());
  }
  if (logOn) log("data path: " + files().descriptorPath(persistancePath()).string());
}

namespace {
// When each feed (by its cache file) last looked for a newer descriptor, in real seconds. A look
// cut short (its panel went) counts too, so a panel shown every frame cannot download every frame.
std::map<std::string, double>& lastChecks() {
  static std::map<std::string, double> checks;  // main thread only
  return checks;
}
}  // namespace

bool PromoFeed::refreshDue() {
  if (!updatesCheckedFlag()) return true;
  const auto it = lastChecks().find(files().descriptor);
  const double every = world().settings().number("crossPromo/refreshSeconds", 1800.0);
  // With a look at 600 seconds and an interval of 1800, the next is due from 2400 on. A clock
  // behind the recorded time also makes it due; otherwise a restarted world would wait for the old
  // time to come round again.
  return it == lastChecks().end() || world().time().unscaledTime - it->second >= every ||
         world().time().unscaledTime < it->second;  // another run of the world
}

engine::Sequence PromoFeed::checkForUpdates() {
  // Flag and time are set before the download starts, so a failed one also waits out the full
  // interval before refreshDue asks for another.
  updatesCheckedFlag() = true;
  lastChecks()[files().descriptor] = world().time().unscaledTime;
  co_await DownloadJsonDescriptor();
}

engine::Sequence PromoFeed::DownloadJsonDescriptor() {
  if (!networkReachable(world())) co_return;
  auto request = startFeedRequest(world(), configFileUrl, kMaxDescriptorBytes);
  auto finished = [request] { return request->done(); };
  co_await engine::waitUntil(finished);
  if (!request->ok()) {
    logError(downloadFailedLine(request->url(), request->error()));
    downloadFailed();
    co_return;
  }
  if (logOn) log("downloaded " + request->url() + ": " + request->body().substr(0, 200));
  co_await descriptorDownloaded(request->body());
}

// The text is taken by value: a coroutine keeps its parameters in its own frame, whereas a
// reference could outlive the caller's string while this one is suspended.
engine::Sequence PromoFeed::updateDescriptor(std::string json) {
  std::optional<CrossPromoDescriptor> response = parseResponse(json);
  if (!response) {
    logError("Error parsing downloaded descriptor file " + configFileUrl);
    co_return;
  }
  const fs::path cache = files().descriptorPath(persistancePath());
  std::error_code ec;
  bool forceReplace = false;
  // A cache file that could not be read counts as none: the new descriptor mends it.
  if (fs::exists(cache, ec) && currentDesc) {
    // Equal versions change nothing: with 5 in the cache, a downloaded 5 is dropped and a 6
    // replaces it.
    if (currentDesc->Version >= response->Version) {
      if (logOn) log("Downloaded version is not new.");
      co_return;
    }
    // Pictures past the new list, and those of an index that now lists another app, would show
    // the wrong app: they go before anything is downloaded.
    const auto& before = currentDesc->Items;
    for (int i = 0; i < static_cast<int>(before.size()); ++i) {
      const auto index = static_cast<std::size_t>(i);
      // If the list goes from A, B, C to A, D, picture 0 stays while 1 and 2 are removed. A
      // changed icon address removes the picture even when the app is the same.
      const bool same = index < response->Items.size() &&
                        response->Items[index].Id == before[index].Id &&
                        response->Items[index].IconUrl == before[index].IconUrl;
      if (!same) fs::remove(imagePath(i), ec);
    }
    // Pictures that stayed are asked for again as well, since the same address may now deliver
    // another image.
    forceReplace = true;
  } else {
    if (logOn) log("First time file load");
  }
  std::string why;
  // The file comes before currentDesc. When the write fails, the older Version stays in memory and
  // a later look still takes the download as newer.
  if (!writeCacheFile(cache, json, why)) {
    logError("cannot keep the descriptor: " + why);
    co_return;
  }
  currentDesc = std::move(response);
  co_await descriptorReplaced(forceReplace);
}

engine::Sequence PromoFeed::downloadImage(int index) {
  // Cleared first, so that each early exit below, an item without an icon address included, reads
  // as a failure.
  downloadOk_ = false;
  if (!currentDesc || index < 0 || index >= static_cast<int>(currentDesc->Items.size())) co_return;
  // A copy, because currentDesc may be replaced while the download is awaited and a reference into
  // it would dangle.
  const std::string url = currentDesc->Items[static_cast<std::size_t>(index)].IconUrl;
  if (!networkReachable(world()) || url.empty()) co_return;
  log("Path is " + url);
  auto request = startFeedRequest(world(), url, kMaxIconBytes);
  auto finished = [request] { return request->done(); };
  co_await engine::waitUntil(finished);
  if (!request->ok()) {
    logError(downloadFailedLine(url, request->error()));
    co_return;
  }
  // The bytes are checked before they are kept, so a web page or a damaged image does not
  // overwrite the last good picture.
  const engine::ImageCheck check = engine::checkImage(request->body());
  if (!check.error.empty()) {
    logError("picture " + url + " refused: " + check.error);
    co_return;
  }
  std::string why;
  if (!keepPicture(index, request->body(), why)) {
    logError("cannot keep the picture of " + url + ": " + why);
    co_return;
  }
  downloadOk_ = true;
  // The picture just written is normally the newest, so the cap takes older ones first.
  pruneFeedCache(world());
}

engine::Sequence PromoFeed::fetchPictures(bool forceReplace, const char* failedLine) {
  picturesCame_ = false;
  if (!currentDesc) {
    logError("desciptor is NULL");
    co_return;
  }
  std::error_code ec;
  // The descriptor is read again after each download: a newer one may have taken its place.
  for (int i = 0; currentDesc && i < static_cast<int>(currentDesc->Items.size()); ++i) {
    // Without forceReplace a picture already on disk is left alone, so a repeated call fetches
    // only the gaps.
    if (!forceReplace && fs::exists(imagePath(i), ec)) continue;
    co_await downloadImage(i);
    // The flag must be read before the next turn of the loop, as each download resets it.
    picturesCame_ = picturesCame_ || lastDownloadSucceeded();
    if (!lastDownloadSucceeded() && failedLine) logError(failedLine);
  }
}

bool PromoFeed::keepPicture(int index, const std::string& bytes, std::string& why) {
  return writeCacheFile(imagePath(index), bytes, why);
}

// The first six bytes decide between animation and still, not the file's name, so a GIF kept under
// a ".png" name still plays.
bool showCachedPicture(engine::Image& image, const fs::path& file) {
  if (!cachedFileExists(file)) return false;
  auto* animated = image.object().getComponent<engine::AnimatedImage>();
  // Filled with zeros beforehand, so a file shorter than six bytes is still compared as a
  // full-length head.
  std::string head(6, '\0');
  std::ifstream(file, std::ios::binary).read(head.data(), 6);
  if (engine::looksLikeGif(head)) {
    if (!animated) animated = &image.object().addComponent<engine::AnimatedImage>();
    return animated->Load(file.string());
  }
  // A player left over from an earlier GIF on the same object is stopped before the still picture
  // is set, so that the two do not compete for the image.
  if (animated) animated->Stop();
  image.sprite = {"file:" + file.string()};
  return true;
}

bool PromoFeed::showPicture(int index) {
  engine::Image* image = PromoImage.get();
  return image && showCachedPicture(*image, imagePath(index));
}

void PromoFeed::setButtons(const std::function<void()>& action, engine::Button* second) {
  for (engine::Button* b : {PlayBtn.get(), second}) {
    if (!b) continue;
    // Old listeners go first; otherwise a panel set up three times would run three actions on one
    // tap. Listeners added elsewhere are removed too.
    b->removeAllListeners();
    b->addListener(action);
  }
}

std::function<void()> PromoFeed::getBtnAction(const std::string& bundleId) {
  // The action holds the world and a copy of the id rather than the feed itself, so it does not
  // rely on the feed still existing, but the world must outlive it. The page is worked out at the
  // tap, and an id that is not a package id gives an empty page and opens nothing.
  return [&w = world(), bundleId] {
    const std::string page = storeListingPage(w, bundleId);
    if (auto* opener = w.system<engine::UrlOpener>(); opener && !page.empty())
      opener->openAfterGate(page, "store link");
  };
}

}  // namespace game::Mervane::SelfCrossPromo
