#pragma once

#include "game/services/promo_feed_handler.h"

namespace game::Mervane::SelfCrossPromo {

inline constexpr FeedFiles kSelfCrossPromoFiles{"Mervane_SelfCrossPromo.json", "SelfCrossPromo_",
                                                ".png"};

// Where the self-promotion feed keeps its descriptor and pictures, in the feed cache folder.
class SelfCrossPromoUtils : public FeedPaths<kSelfCrossPromoFiles> {};

}  // namespace game::Mervane::SelfCrossPromo
