#include "game/services/MoreAppsHandler.h"

#include <limits>
#include <set>

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/services/settings.h"
#include "game/services/Utils.h"
#include "game/services/promo_feed.h"

namespace game::Mervane::MoreAppsPage {

using SelfCrossPromo::feedSettings;

const SelfCrossPromo::FeedFiles& MoreAppsHandler::files() const {
  return Utils::files;
}

void MoreAppsHandler::start() {
  // The hand-listed apps are taken now: their list goes soon after its own start.
  if (ItemLoader* loader = itemLoader.get()) handListed_ = loader->AndroidApps;
  if (!SplashLoadCrossPromotion) ShowList();
  startFeed(world().settings().text("crossPromo/moreAppsLink"),
            [this] { startSequence(updateUI(false)); });
}

engine::Sequence MoreAppsHandler::descriptorDownloaded(std::string json) {
  // A loader keeps what the feed sends now: the cached descriptor counts as older than any.
  if (SplashLoadCrossPromotion && currentDesc)
    currentDesc->Version = std::numeric_limits<int>::min();
  co_await updateDescriptor(std::move(json));
}

engine::Sequence MoreAppsHandler::updateMoreAppsPage(std::string responseJson) {
  co_await updateDescriptor(std::move(responseJson));
}

engine::Sequence MoreAppsHandler::updateUI(bool forceReplace) {
  if (currentDesc && !SplashLoadCrossPromotion) ShowList();  // the names at once, the icons later
  co_await fetchPictures(forceReplace);
  if (!currentDesc) co_return;
  if (picturesCame() && !SplashLoadCrossPromotion) ShowList();
  // A start from the cache looks for a newer descriptor when one is due, a loader too: a loader
  // that stopped at its cache would never bring anything new.
  if (!forceReplace && refreshDue()) co_await checkForUpdates();
}

void MoreAppsHandler::ShowList() {
  MoreAppsScrollController* list = scrollController.get();
  if (!list) return;
  list->Clear();
  // Each app once, and never the game itself.
  std::set<std::string> listed{feedSettings(world()).packageId};
  for (const SelfCrossPromo::AppItem& app : handListed_)
    if (listed.insert(app.Id).second) list->AddApp(app, {}, getBtnAction(app.Id));
  if (!currentDesc) return;
  for (int i = 0; i < static_cast<int>(currentDesc->Items.size()); ++i) {
    const SelfCrossPromo::AppItem& app = currentDesc->Items[static_cast<std::size_t>(i)];
    if (listed.insert(app.Id).second) list->AddApp(app, imagePath(i), getBtnAction(app.Id));
  }
}

SUNNY_REGISTER(MoreAppsHandler) {
  engine::describe<MoreAppsHandler>("MoreAppsHandler")
      .field("SplashLoadCrossPromotion", &MoreAppsHandler::SplashLoadCrossPromotion)
      .field("logOn", &MoreAppsHandler::logOn)
      .field("configFileUrl", &MoreAppsHandler::configFileUrl)
      .field("scrollController", &MoreAppsHandler::scrollController)
      .field("itemLoader", &MoreAppsHandler::itemLoader)
      .op("checkForUpdates", &MoreAppsHandler::checkForUpdates)
      .op("loadConfig", &MoreAppsHandler::loadConfig)
      .op("ShowList", &MoreAppsHandler::ShowList);
}

}  // namespace game::Mervane::MoreAppsPage
