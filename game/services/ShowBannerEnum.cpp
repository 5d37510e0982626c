/*
 * Registers the banner modes under their names with values matching the enum.
 */
#include "game/services/ShowBannerEnum.h"

#include "engine/core/registry.h"

namespace game {

SUNNY_REGISTER(ShowBannerEnum) {
  engine::describeEnum<ShowBannerEnum>("ShowBannerEnum", {{"hideBanner", 0}, {"showBanner", 1}});
}

}  // namespace game
