#pragma once

#include <string>

#include "game/services/promo_feed.h"
#include "game/services/promo_feed_handler.h"

namespace game::Mervane::SelfCrossPromo {

inline constexpr FeedFiles kGifCrossPromotionFiles{"Mervane_GifData.json", "StaticAds_", ".jpg"};

// Where the animated feed keeps its descriptor, its pictures (re-encoded as JPEG) and, for an
// animated icon, the GIF itself.
class GifCrossPromotionUtils_Kelpa : public FeedPaths<kGifCrossPromotionFiles> {
 public:
  static std::string GetGifImagePath(int index, const std::string& persistancePath) {
    return (std::filesystem::path(persistancePath) / cacheFileName("NativeGifAds_", index, ".gif"))
        .string();
  }
};

}  // namespace game::Mervane::SelfCrossPromo
