/*
 * Counts this component's starts in the store and opens the rating popup on some of them, until
 * RateUs has led to the AppRate flag being stored.
 */
#include "game/services/PopupHandler_Kelpa.h"

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/store/store.h"
#include "game/common/script_helpers.h"
#include "game/services/kit_links.h"

namespace game {

void PopupHandler_Kelpa::start() {
  showingRatePopup = false;
  engine::Store& store = world().store();
  if (store.getInt("AppRate") == 1) return;
  // A missing counter reads as 1, and the value stored below is for the next start: the runs see
  // 1, 2, 3, and 3 % 3 == 0 opens the popup.
  ratePopupCount = store.getInt("ratePopupCount", 1);
  if (ratePopupCount % kEvery == 0 && ratePopupCount <= kLastShowing && rateUsPopUp) {
    rateUsPopUp->setActive(true);
    showingRatePopup = true;
  }
  store.setInt("ratePopupCount", ratePopupCount + 1);
}

void PopupHandler_Kelpa::RateUs() {
  guard(*this, "RateUs", [&] {
    // The callback captures the world, not this component, so it does not need the popup to exist
    // still.
    kit::openLinkAfterGate(world(), "rate us", kit::rates_us(world()),
                           [&w = world()] { w.store().setInt("AppRate", 1); });
  });
}

SUNNY_REGISTER(PopupHandler_Kelpa) {
  using P = PopupHandler_Kelpa;
  engine::describe<P>("PopupHandler_Kelpa")
      .field("ratePopupCount", &P::ratePopupCount)
      .field("showingRatePopup", &P::showingRatePopup)
      .field("rateUsPopUp", &P::rateUsPopUp)
      .op("RateUs", &P::RateUs);
}

}  // namespace game
