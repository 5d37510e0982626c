/*
 * Hides the privacy panel at start once acceptance is stored, and opens the policy link through
 * the gate.
 */
#include "game/services/PrivacyPanel_Kelpa.h"

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/store/store.h"
#include "game/common/script_helpers.h"
#include "game/services/kit_links.h"

namespace game {

void PrivacyPanel_Kelpa::start() {
  if (world().store().getInt("PrivacyPolicy") == 1) object().setActive(false);
}

void PrivacyPanel_Kelpa::VisitWebsite() {
  guard(*this, "VisitWebsite",
        [&] { kit::openLinkAfterGate(world(), "privacy policy", kit::privacypolicy(world())); });
}

void PrivacyPanel_Kelpa::AcceptOurPrivacyPolicy() {
  // Only stores the answer, which start reads the next time; the panel's visibility is not changed
  // here.
  world().store().setInt("PrivacyPolicy", 1);
}

SUNNY_REGISTER(PrivacyPanel_Kelpa) {
  engine::describe<PrivacyPanel_Kelpa>("PrivacyPanel_Kelpa")
      .op("VisitWebsite", &PrivacyPanel_Kelpa::VisitWebsite)
      .op("AcceptOurPrivacyPolicy", &PrivacyPanel_Kelpa::AcceptOurPrivacyPolicy);
}

}  // namespace game
