/*
 * Registers the names and numbers of the two banner enums with the engine. The numbers repeat the
 * header's values by hand, so a change there must be made here too: Center is 6 in both.
 */
#include "game/services/BannerType.h"

#include "engine/core/registry.h"

namespace game {

SUNNY_REGISTER(BannerType) {
  engine::describeEnum<BannerType>("BannerType", {{"Simple_Banner", 1}, {"Smart_Banner", 2}});
  engine::describeEnum<AdPosition>("AdPosition", {{"Top", 0},
                                                  {"Bottom", 1},
                                                  {"TopLeft", 2},
                                                  {"TopRight", 3},
                                                  {"BottomLeft", 4},
                                                  {"BottomRight", 5},
                                                  {"Center", 6}});
}

}  // namespace game
