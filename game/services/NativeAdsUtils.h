#pragma once

#include "game/services/promo_feed_handler.h"

namespace game::Mervane::SelfCrossPromo {

inline constexpr FeedFiles kNativeAdsFiles{"Mervane_NativeAds.json", "NativeAds_", ".png"};

// Where the native ads feed keeps its descriptor and pictures, in the feed cache folder.
class NativeAdsUtils : public FeedPaths<kNativeAdsFiles> {};

}  // namespace game::Mervane::SelfCrossPromo
