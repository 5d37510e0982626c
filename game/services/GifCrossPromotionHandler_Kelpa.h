#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/scene_object.h"
#include "engine/render/animated_image.h"
#include "game/services/GifImagesList.h"
#include "game/services/promo_feed_handler.h"

namespace game::Mervane::SelfCrossPromo {

// The animated cross-promotion feed. A loader (SplashLoadCrossPromotion) downloads the descriptor
// and every icon into the class-wide lists; any number of displays show one promoted app at a
// time, another every 30 seconds, animated when its icon is a GIF, with a button to its store
// page behind the parental gate.
class GifCrossPromotionHandler_Kelpa : public PromoFeed {
 public:
  static inline std::vector<GifImagesList> imagesList;
  static inline bool updatesChecked = false;
  static inline int randomNumberofApps = -99;
  static inline bool IsFirstTime = false;
  static inline bool isLooding = false;
  static inline std::optional<std::vector<std::string>> videoLinks;

  engine::Ref<engine::AnimatedImage> m_gifImageView;
  bool SplashLoadCrossPromotion = false;
  engine::Ref<engine::SceneObject> GameLogo, LoadingGif, splashSlider;  // not read
  std::string SceneName;                                                // not read
  bool m_mutex = false;

  void onEnable() override;
  void onDisable() override;

  engine::Sequence updateNativeAds(std::string responseJson);
  engine::Sequence LoadImages(bool forceReplace = false);
  engine::Sequence updateUI(bool forceReplace = false);  // the display's cycle
  std::optional<engine::Sprite> LoadJPG(const std::string& filePath);
  void LoadGifImage(const std::string& imagePath, const std::string& bundleId);
  std::function<void()> getBtnMoreGame();
  void StartUpdateGifFiles();
  void LoadGifImagesInList();

 protected:
  const char* prefix() const override { return "NativeAds: "; }
  std::string parseErrorPrefix() const override { return "Gif Ads: "; }
  const FeedFiles& files() const override;
  bool& updatesCheckedFlag() override { return updatesChecked; }
  engine::Sequence descriptorReplaced(bool forceReplace) override {
    return LoadImages(forceReplace);
  }
  engine::Sequence descriptorDownloaded(std::string json) override {
    return updateNativeAds(std::move(json));
  }
  void downloadFailed() override;
  bool keepPicture(int index, const std::string& bytes, std::string& why) override;

 private:
  engine::Sequence loaderStart();
  engine::Sequence checkForUpdatesOrCache();
  void listPicture(int index);
  void showPick(const GifImagesList& app);
  // The view that plays GIF pictures: m_gifImageView, else one on PromoImage's object.
  engine::AnimatedImage* gifView(bool create);
  bool playGif(const std::string& imagePath, const std::string& bundleId);
};

}  // namespace game::Mervane::SelfCrossPromo
