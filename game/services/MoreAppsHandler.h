#pragma once

#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "game/services/AppItem.h"
#include "game/services/ItemLoader.h"
#include "game/services/MoreAppsScrollController.h"
#include "game/services/promo_feed_handler.h"

namespace game::Mervane::MoreAppsPage {

// The more-apps page: a scrolling list of the maker's other apps, first those the room lists by
// hand (`itemLoader`), then those of its own cached descriptor, each with its icon, its name and a
// button to its store page (behind the parental gate). A loader only downloads, and takes the
// feed's descriptor whatever its Version.
class MoreAppsHandler : public SelfCrossPromo::PromoFeed {
 public:
  static inline bool updatesChecked = false;

  bool SplashLoadCrossPromotion = false;
  engine::Ref<MoreAppsScrollController> scrollController;
  engine::Ref<ItemLoader> itemLoader;

  void start() override;
  engine::Sequence updateMoreAppsPage(std::string responseJson);
  engine::Sequence updateUI(bool forceReplace = false);
  void ShowList();  // the list again from what is known now

 protected:
  const char* prefix() const override { return "MoreAppsPage: "; }
  const SelfCrossPromo::FeedFiles& files() const override;
  bool& updatesCheckedFlag() override { return updatesChecked; }
  engine::Sequence descriptorReplaced(bool forceReplace) override { return updateUI(forceReplace); }
  engine::Sequence descriptorDownloaded(std::string json) override;
  std::string downloadFailedLine(const std::string& url, const std::string& error) const override {
    return "WWW error: " + error + " (" + url + ")";
  }

 private:
  std::vector<SelfCrossPromo::AppItem> handListed_;
};

}  // namespace game::Mervane::MoreAppsPage
