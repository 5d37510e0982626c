#include "game/services/NativeAdsHandler.h"

#include <system_error>

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "game/services/NativeAdsUtils.h"
#include "game/services/promo_feed.h"

namespace game::Mervane::SelfCrossPromo {

const FeedFiles& NativeAdsHandler::files() const {
  return NativeAdsUtils::files;
}

void NativeAdsHandler::start() {
  // Nothing shows until a picture of an app is there.
  if (PromoImage) PromoImage->object().setActive(false);
  if (!promoMayShow(world())) return;
  startFeed(feedSettings(world()).nativeAdsLink, [this] { startSequence(runFromCache()); });
}

engine::Sequence NativeAdsHandler::updateNativeAds(std::string responseJson) {
  co_await updateDescriptor(std::move(responseJson));
}

// A newer descriptor brings every picture again; a first one only those still missing. The
// panel's cycle starts once, whichever way the feed began.
engine::Sequence NativeAdsHandler::updateUI(bool forceReplace) {
  co_await fetchPictures(forceReplace);
  if (currentDesc && !cycling_) startSequence(cycle());
}

engine::Sequence NativeAdsHandler::runFromCache() {
  cycling_ = true;
  co_await ShowRandomApp();
  // A start from the cache looks for a newer descriptor when one is due, after the panel shows.
  if (refreshDue()) co_await checkForUpdates();
  co_await engine::wait(kSwitchSeconds);
  cycling_ = false;
  co_await cycle();
}

engine::Sequence NativeAdsHandler::cycle() {
  cycling_ = true;
  while (currentDesc && !currentDesc->Items.empty()) {
    co_await ShowRandomApp();
    co_await engine::wait(kSwitchSeconds);
  }
  cycling_ = false;
}

engine::Sequence NativeAdsHandler::ShowRandomApp() {
  const int count = currentDesc ? static_cast<int>(currentDesc->Items.size()) : 0;
  if (count == 0) {
    if (PromoImage) PromoImage->object().setActive(false);
    co_return;
  }
  int pick = world().random().range(0, count);
  if (count > 1 && pick == randomNumberofApps)  // never the same app twice in a row
    pick = (pick + 1 + world().random().range(0, count - 1)) % count;
  randomNumberofApps = pick;
  id = currentDesc->Items[static_cast<std::size_t>(pick)].Id;
  std::error_code ec;
  if (!std::filesystem::exists(imagePath(pick), ec)) co_await downloadImage(pick);
  const bool shown = showPicture(pick);
  if (PromoImage) PromoImage->object().setActive(shown);
  setButtons(getBtnAction(id));
}

SUNNY_REGISTER(NativeAdsHandler) {
  engine::describe<NativeAdsHandler>("NativeAdsHandler")
      .field("logOn", &NativeAdsHandler::logOn)
      .field("configFileUrl", &NativeAdsHandler::configFileUrl)
      .field("PromoImage", &NativeAdsHandler::PromoImage)
      .field("PlayBtn", &NativeAdsHandler::PlayBtn)
      .field("randomNumberofApps", &NativeAdsHandler::randomNumberofApps)
      .field("id", &NativeAdsHandler::id)
      .op("checkForUpdates", &NativeAdsHandler::checkForUpdates)
      .op("loadConfig", &NativeAdsHandler::loadConfig)
      .op("ShowRandomApp", &NativeAdsHandler::ShowRandomApp);
}

}  // namespace game::Mervane::SelfCrossPromo
