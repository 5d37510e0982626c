#pragma once

#include <vector>

#include "engine/core/component.h"
#include "game/services/AppItem.h"

namespace game::Mervane::MoreAppsPage {

// The apps a room lists by hand for the more-apps page, ahead of the downloaded ones. Their
// "IconUrl" names a picture of the game's content ("svg:...", "png:..."). The page copies the
// list when it starts; this component goes 0.1 seconds after its own start.
class ItemLoader : public engine::Component {
 public:
  std::vector<SelfCrossPromo::AppItem> AndroidApps;

  void start() override;

 private:
  engine::Sequence leave();
};

}  // namespace game::Mervane::MoreAppsPage
