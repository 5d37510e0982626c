#pragma once

#include <string>
#include <vector>

#include "game/services/AppItem.h"

namespace game::Mervane::SelfCrossPromo {

// A feed's descriptor as read (see promo_feed.h): every feed handler reads the same format into
// this one type.
class CrossPromoDescriptor {
 public:
  int Version = 0;
  int AppsCount = 0;           // the length of the app list as sent, the running app included
  std::vector<AppItem> Items;  // every app but the running one, in list order

  std::string Print() const;
};

}  // namespace game::Mervane::SelfCrossPromo
