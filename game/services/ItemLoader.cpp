/*
 * Holds a hand-made app list just long enough to be copied, then removes its own component.
 */
#include "game/services/ItemLoader.h"

#include "engine/core/registry.h"
#include "engine/core/world.h"

namespace game::Mervane::MoreAppsPage {

void ItemLoader::start() {
  startSequence(leave());
}

engine::Sequence ItemLoader::leave() {
  // The delay leaves MoreAppsHandler::start time to copy AndroidApps; leaving at once could empty
  // the page's hand-listed part.
  co_await engine::wait(0.1);
  world().destroy(*this);
}

SUNNY_REGISTER(ItemLoader) {
  engine::describeStruct<SelfCrossPromo::AppItem>("AppItem")
      .field("AppTitle", &SelfCrossPromo::AppItem::AppTitle)
      .field("IconUrl", &SelfCrossPromo::AppItem::IconUrl)
      .field("Id", &SelfCrossPromo::AppItem::Id);
  engine::describe<ItemLoader>("ItemLoader").field("AndroidApps", &ItemLoader::AndroidApps);
}

}  // namespace game::Mervane::MoreAppsPage
