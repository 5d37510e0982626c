/*
 * Formats the version and the app count as sent; Items is left out.
 */
#include "game/services/CrossPromoDescriptor.h"

namespace game::Mervane::SelfCrossPromo {

std::string CrossPromoDescriptor::Print() const {
  return "Version: " + std::to_string(Version) + ", AppsCount: " + std::to_string(AppsCount);
}

}  // namespace game::Mervane::SelfCrossPromo
