#pragma once

#include "game/services/promo_feed_handler.h"

namespace game::Mervane::MoreAppsPage {

inline constexpr SelfCrossPromo::FeedFiles kMoreAppsFiles{"Mervane_MoreApps.json", "MoreAppIcon_",
                                                          ".png"};

// Where the more-apps page keeps its descriptor and icons, in the feed cache folder.
class Utils : public SelfCrossPromo::FeedPaths<kMoreAppsFiles> {};

}  // namespace game::Mervane::MoreAppsPage
