#pragma once

// What every cross-promotion feed shares: reading a descriptor, downloading a descriptor or an
// icon, keeping them in the feed cache, and the addresses the feeds read from the settings.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/world.h"
#include "game/services/CrossPromoDescriptor.h"

namespace game::Mervane::SelfCrossPromo {

inline constexpr const char* KEY_VERSION = "Version";
inline constexpr const char* KEY_APPLIST = "AppsList";
inline constexpr const char* KEY_IOS = "-iOS";
inline constexpr const char* KEY_ANDROID = "-Android";

inline constexpr std::size_t kMaxDescriptorBytes = 256 * 1024;
inline constexpr std::size_t kMaxIconBytes = 4 * 1024 * 1024;
inline constexpr int kMaxApps = 64;
// The feed cache holds at most this much; the oldest pictures go first past it.
inline constexpr std::uintmax_t kCacheCapBytes = 32u << 20;

// ---- Descriptors ----

struct DescriptorRead {
  std::optional<CrossPromoDescriptor> descriptor;
  bool json = false;  // the text was JSON: a fault is in its shape, not its syntax
  std::string error;  // empty when read
};
// Reads a descriptor: a JSON object with a whole-number "Version" (a number or digits in a
// string, 0 when missing) and the array "AppsList-Android" of app objects, each with a package id
// "Id" and optional text "AppTitle" and "IconUrl". Icon addresses are resolved against `baseUrl`
// (the descriptor's own address); an app whose id is `runningAppId` is counted but not listed.
// Anything else (not JSON, nested deeper than 16 levels, a key of the wrong type, an id that is
// not a package id, an icon address that leaves the feed's own place) refuses the whole
// descriptor with `error` naming the key.
DescriptorRead readDescriptor(std::string_view text, std::string_view baseUrl,
                              std::string_view runningAppId);

// ---- Addresses ----

// The address a feed setting names: "https://..." and "http://..." as they are, "file:" followed
// by a path inside the game's content folder, or "file:///<absolute path>". Empty with `error`
// for anything else.
std::string resolveFeedUrl(const engine::World& world, std::string_view setting,
                           std::string& error);
// An icon address of a descriptor fetched from `baseUrl`: http(s) as it is; a relative path
// beside the descriptor; a file:// address only under a file:// descriptor's own folder.
std::string resolveIconUrl(std::string_view baseUrl, std::string_view icon, std::string& error);

// The feeds' settings (the game's settings: "ads/..." and "crossPromo/...").
struct FeedSettings {
  std::string gifAdsDropboxLink;  // the animated feed
  std::string loadingScreenLink;  // the self-promotion feed
  std::string nativeAdsLink;      // the native ads feed
  std::string moreGames;          // the maker's page of further games
  std::string storeListingPage;   // a listing page is this followed by the package id
  std::string packageId;          // the running app's own id
  bool TestingInEditor = false;
  double timeoutSeconds = 10.0;  // each download, whole
};
FeedSettings feedSettings(engine::World& world);
std::string storeListingPage(engine::World& world, std::string_view id);
// The remote configuration's "showAds" (false when it is missing).
bool remoteShowAds(engine::World& world);
// Whether the feeds that show ads may run: "showAds" or "TestingInEditor", and never while a
// parent has turned ads off.
bool promoMayShow(engine::World& world);
// Whether downloads are worth trying. Every download copes with being offline on its own.
bool networkReachable(engine::World& world);

// ---- Downloads ----

// One GET, checked once a frame until done(); a body past `maxBytes` ends it as a failure.
class FeedRequest {
 public:
  virtual ~FeedRequest() = default;
  virtual bool done() = 0;
  bool ok() const { return done_ && error_.empty(); }
  const std::string& body() const { return body_; }
  const std::string& error() const { return error_; }  // the fault, without the address
  const std::string& url() const { return url_; }

 protected:
  explicit FeedRequest(std::string url) : url_(std::move(url)) {}
  void finish(std::string error) {
    done_ = true;
    error_ = std::move(error);
    if (!error_.empty()) body_.clear();
  }
  std::string url_;
  std::string body_;
  std::string error_;
  bool done_ = false;
};
std::shared_ptr<FeedRequest> startFeedRequest(engine::World& world, const std::string& url,
                                              std::size_t maxBytes);

// ---- The cache ----

// The feeds' folder in the data folder; empty when the game keeps nothing on disk.
std::filesystem::path feedCacheFolder(const engine::World& world);
// Index file names: "<prefix><i><suffix>"; false for anything that could leave the folder.
std::string cacheFileName(std::string_view prefix, int index, std::string_view suffix);
// A cached descriptor's text, or nothing (with `error` when the file is there but unreadable).
std::optional<std::string> readCacheFile(const std::filesystem::path& file, std::size_t maxBytes,
                                         std::string& error);
// Writes a cache file whole (a temporary name renamed over it): a crash never leaves half of it.
bool writeCacheFile(const std::filesystem::path& file, std::string_view bytes, std::string& why);
// Removes temporary files left by a crash and, past kCacheCapBytes, the oldest pictures; the
// descriptors themselves stay.
void pruneFeedCache(engine::World& world, std::uintmax_t capBytes = kCacheCapBytes);

}  // namespace game::Mervane::SelfCrossPromo
