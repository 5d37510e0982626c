#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/sequence.h"
#include "engine/render/graphics.h"
#include "engine/ui/ui.h"
#include "game/services/CrossPromoDescriptor.h"

namespace game::Mervane::SelfCrossPromo {

// The files of one feed in the feed cache: its descriptor and its pictures by item index.
struct FeedFiles {
  const char* descriptor;   // "Mervane_SelfCrossPromo.json"
  const char* imagePrefix;  // "SelfCrossPromo_"
  const char* imageSuffix;  // ".png"
  std::filesystem::path descriptorPath(const std::filesystem::path& folder) const {
    return folder / descriptor;
  }
  std::filesystem::path imagePath(const std::filesystem::path& folder, int index) const;
};

bool cachedFileExists(const std::filesystem::path& file);
// A picture of the cache as a sprite; none when the file is missing.
std::optional<engine::Sprite> cachedPicture(const std::filesystem::path& file);
// Shows a cached picture on `image`: played frame by frame when it is a GIF; false when the file
// is missing or cannot be read.
bool showCachedPicture(engine::Image& image, const std::filesystem::path& file);

// The path operations of one feed's cache (each feed's Utils class is one of these).
template <const FeedFiles& Files>
class FeedPaths {
 public:
  static constexpr const FeedFiles& files = Files;
  static std::string GetSettingsFilePath(const std::string& persistancePath) {
    return Files.descriptorPath(persistancePath).string();
  }
  static bool ConfigFileExists(const std::string& persistancePath) {
    return cachedFileExists(GetSettingsFilePath(persistancePath));
  }
  static std::string GetImagePath(int index, const std::string& persistancePath) {
    return Files.imagePath(persistancePath, index).string();
  }
  static std::optional<engine::Sprite> LoadPNG(const std::string& filePath) {
    return cachedPicture(filePath);
  }
  // Our sprites are named by their source, so the copy the picture libraries need is the same.
  static engine::Sprite SpriteFromTex2d(const engine::Sprite& tex) { return tex; }
  static std::optional<engine::Sprite> GetSprite(int index, const std::string& persistancePath) {
    const auto tex = LoadPNG(GetImagePath(index, persistancePath));
    if (!tex) return std::nullopt;
    return SpriteFromTex2d(*tex);
  }
};

// What the feed handlers share: their cache, their downloads and the replacement rule. The cached
// descriptor is replaced only by one of a greater Version; a picture is replaced only by a whole,
// valid download, so a failed or broken one never costs the last good cache.
class PromoFeed : public engine::Component {
 public:
  bool logOn = false;
  std::string configFileUrl;  // the feed's address, from the settings when the feed starts
  engine::Ref<engine::Image> PromoImage;
  engine::Ref<engine::Button> PlayBtn;
  std::optional<CrossPromoDescriptor> currentDesc;
  std::string id;

  std::optional<CrossPromoDescriptor> parseResponse(const std::string& json);
  engine::Sequence checkForUpdates();
  // Whether a look for a newer descriptor is due: none yet this run, or the last one longer ago
  // than the setting "crossPromo/refreshSeconds". A panel shown again and again looks once, and
  // a game left running still hears of a newer descriptor.
  bool refreshDue();
  void loadConfig();
  engine::Sequence DownloadJsonDescriptor();
  // Whether picture `index` came down whole and was kept; read by the sequence that awaited it.
  engine::Sequence downloadImage(int index);
  bool lastDownloadSucceeded() const { return downloadOk_; }
  // The first steps of every panel's refresh: without a descriptor only the line "desciptor is
  // NULL"; else each picture still missing (every one with forceReplace) downloaded in turn, each
  // that did not come logged as `failedLine` when one is given. The caller stops when
  // currentDesc is none afterwards.
  engine::Sequence fetchPictures(bool forceReplace, const char* failedLine = nullptr);
  // Whether the last fetchPictures brought at least one picture.
  bool picturesCame() const { return picturesCame_; }
  // Opens the store listing page of `id` once a grown-up has passed the parental gate.
  std::function<void()> getBtnAction(const std::string& bundleId);

  std::filesystem::path persistancePath() const;
  std::filesystem::path imagePath(int index) const;

 protected:
  virtual const char* prefix() const = 0;  // "SelfCrossPromo: "
  // Before a descriptor's parse error (the animated feed names itself otherwise there).
  virtual std::string parseErrorPrefix() const { return prefix(); }
  virtual const FeedFiles& files() const = 0;
  virtual bool& updatesCheckedFlag() = 0;  // class-wide per feed
  // Runs once a newer descriptor is in place (forceReplace: every picture again).
  virtual engine::Sequence descriptorReplaced(bool forceReplace) = 0;
  // A downloaded descriptor's text (the replacement rule by default), and a failed download.
  virtual engine::Sequence descriptorDownloaded(std::string json) {
    return updateDescriptor(std::move(json));
  }
  virtual void downloadFailed() {}
  // The error line of a failed download (after the feed's prefix).
  virtual std::string downloadFailedLine(const std::string& url, const std::string& error) const {
    return "download of " + url + " failed: " + error;
  }
  // Keeps a whole, checked picture as picture `index` (by default the bytes as they came).
  virtual bool keepPicture(int index, const std::string& bytes, std::string& why);

  // The replacement rule; the panel's refresh is descriptorReplaced.
  engine::Sequence updateDescriptor(std::string json);
  // Starts the feed (when the ads may show): from the cache, else from the feed's address.
  void startFeed(const std::string& settingUrl, const std::function<void()>& fromCache);
  // Shows picture `index` on PromoImage: animated when it is a GIF; false when there is none.
  bool showPicture(int index);
  void setButtons(const std::function<void()>& action, engine::Button* second = nullptr);
  void log(const std::string& text);
  void logError(const std::string& text);

 private:
  bool downloadOk_ = false;
  bool picturesCame_ = false;
};

}  // namespace game::Mervane::SelfCrossPromo
