/*
 * Runs the self-promotion panel on top of the shared feed class. Both start and UpdateFromCache
 * lead to updateUI(false), which fetches the pictures, draws one random app from currentDesc,
 * opens or closes PromoImage and binds the two buttons. That pass may end in a check for a newer
 * descriptor, and descriptorReplaced leads back into updateUI.
 */
#include "game/services/SelfCrossPromotionHandler.h"

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "game/services/SelfCrossPromoUtils.h"
#include "game/services/promo_feed.h"

namespace game::Mervane::SelfCrossPromo {

const FeedFiles& SelfCrossPromotionHandler::files() const {
  return SelfCrossPromoUtils::files;
}

void SelfCrossPromotionHandler::start() {
  // Closed before the permission check, so a panel left open in the scene does not stay up when
  // promos may not show.
  if (!SplashLoadCrossPromotion && PromoImage) PromoImage->object().setActive(false);
  if (!promoMayShow(world())) return;
  startFeed(feedSettings(world()).loadingScreenLink, [this] { startSequence(updateUI(false)); });
}

void SelfCrossPromotionHandler::UpdateFromCache() {
  loadConfig();
  startSequence(updateUI(false));
}

// The text is taken by value so that the sequence owns it across its suspensions.
engine::Sequence SelfCrossPromotionHandler::updateMoreAppsPage(std::string responseJson) {
  co_await updateDescriptor(std::move(responseJson));
}

engine::Sequence SelfCrossPromotionHandler::updateUI(bool forceReplace) {
  co_await fetchPictures(forceReplace, "Failded to load image");
  // A loader stops here: its pictures are fetched, but it neither touches the panel nor reaches
  // the update check below.
  if (!currentDesc || SplashLoadCrossPromotion) co_return;
  const int count = static_cast<int>(currentDesc->Items.size());
  if (count > 0) {
    // The draw indexes Items directly, so it must stay below count: with three items, 0, 1 or 2.
    // An empty list leaves randomNumberofApps and id as they were.
    randomNumberofApps = world().random().range(0, count);
    id = currentDesc->Items[static_cast<std::size_t>(randomNumberofApps)].Id;
    // An app without a picture is not offered: the panel stays closed rather than empty.
    const bool shown = id != feedSettings(world()).packageId && showPicture(randomNumberofApps);
    if (PromoImage) PromoImage->object().setActive(shown);
    setButtons(getBtnAction(id), OkBtn.get());
  } else if (PromoImage) {
    PromoImage->object().setActive(false);
  }
  // A forced pass skips the check, so a redraw with forceReplace set cannot start another round of
  // updates.
  if (!forceReplace && refreshDue()) co_await checkForUpdates();
}

SUNNY_REGISTER(SelfCrossPromotionHandler) {
  engine::describe<SelfCrossPromotionHandler>("SelfCrossPromotionHandler")
      .field("SplashLoadCrossPromotion", &SelfCrossPromotionHandler::SplashLoadCrossPromotion)
      .field("logOn", &SelfCrossPromotionHandler::logOn)
      .field("configFileUrl", &SelfCrossPromotionHandler::configFileUrl)
      .field("PromoImage", &SelfCrossPromotionHandler::PromoImage)
      .field("PlayBtn", &SelfCrossPromotionHandler::PlayBtn)
      .field("OkBtn", &SelfCrossPromotionHandler::OkBtn)
      .field("PromoWindow", &SelfCrossPromotionHandler::PromoWindow)
      .field("randomNumberofApps", &SelfCrossPromotionHandler::randomNumberofApps)
      .field("id", &SelfCrossPromotionHandler::id)
      .op("checkForUpdates", &SelfCrossPromotionHandler::checkForUpdates)
      .op("loadConfig", &SelfCrossPromotionHandler::loadConfig)
      .op("UpdateFromCache", &SelfCrossPromotionHandler::UpdateFromCache);
}

}  // namespace game::Mervane::SelfCrossPromo
