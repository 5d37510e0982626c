#include "game/services/MainMenuButtons_Kelpa.h"

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/services/analytics_upload.h"
#include "engine/services/parent_settings.h"
#include "engine/store/store.h"
#include "engine/ui/parental_gate.h"
#include "game/common/script_helpers.h"
#include "game/services/kit_links.h"

namespace game {

namespace {

bool shown(const engine::Ref<engine::SceneObject>& o) {
  return o && o->activeSelf();
}

void setShown(const engine::Ref<engine::SceneObject>& o, bool on) {
  if (o) o->setActive(on);
}

}  // namespace

void MainMenuButtons_Kelpa::start() {
  if (world().store().getInt("privacy") == 0) setShown(GDPRPanel, true);
  // The consent question is a bar beside the menu, not in the way: the back key is for the
  // panels that are.
  ispanel = panelShowing();
}

void MainMenuButtons_Kelpa::update() {
  if (world().input().backPressed()) guard(*this, "Update", [&] { backKey(); });
}

bool MainMenuButtons_Kelpa::panelShowing() const {
  return shown(RateUs) || shown(ExistPanel);
}

// The back key closes the panel that shows, whichever button closed the last one: what shows
// decides, so no panel can keep the key from working.
void MainMenuButtons_Kelpa::backKey() {
  // The gate lies over everything and answers the key itself.
  if (auto* gate = world().system<engine::ParentalGate>(); gate && gate->isOpen()) return;
  ispanel = panelShowing();
  if (ispanel) {
    ClosePanel();
    return;
  }
  ispanel = true;
  if (world().store().getInt("rateus") != 0)
    setShown(ExistPanel, true);
  else
    setShown(RateUs, true);
}

void MainMenuButtons_Kelpa::ClosePanel() {
  setShown(RateUs, false);
  setShown(ExistPanel, false);
  ispanel = false;
}

void MainMenuButtons_Kelpa::ExitApplication() {
  world().requestQuit();
}

void MainMenuButtons_Kelpa::CloseGDPRPanel() {
  world().store().setInt("privacy", 1);
  if (auto* upload = world().system<engine::AnalyticsUpload>()) upload->setConsent(true);
  setShown(GDPRPanel, false);
  ispanel = panelShowing();
}

void MainMenuButtons_Kelpa::DeclineAnalytics() {
  guard(*this, "DeclineAnalytics", [&] {
    engine::ParentSettings& settings = world().parentSettings();
    engine::ParentSettings::Values v = settings.values();
    v.analyticsOff = true;
    settings.set(v);
  });
  CloseGDPRPanel();
}

void MainMenuButtons_Kelpa::MoreGames() {
  guard(*this, "MoreGames",
        [&] { kit::openLinkAfterGate(world(), "more games", kit::moreGames(world())); });
}

void MainMenuButtons_Kelpa::RateUsLink() {
  guard(*this, "RateUsLink", [&] {
    // Once rated, the back key offers the way out instead of asking again.
    kit::openLinkAfterGate(world(), "rate us", kit::rates_us(world()),
                           [&w = world()] { w.store().setInt("rateus", 1); });
  });
}

void MainMenuButtons_Kelpa::PrivacyPolicyLink() {
  guard(*this, "PrivacyPolicyLink",
        [&] { kit::openLinkAfterGate(world(), "privacy policy", kit::privacypolicy(world())); });
}

SUNNY_REGISTER(MainMenuButtons_Kelpa) {
  using M = MainMenuButtons_Kelpa;
  engine::describe<M>("MainMenuButtons_Kelpa")
      .field("ExistPanel", &M::ExistPanel)
      .field("RateUs", &M::RateUs)
      .field("GDPRPanel", &M::GDPRPanel)
      .field("ispanel", &M::ispanel)
      .op("ClosePanel", &M::ClosePanel)
      .op("ExitApplication", &M::ExitApplication)
      .op("CloseGDPRPanel", &M::CloseGDPRPanel)
      .op("DeclineAnalytics", &M::DeclineAnalytics)
      .op("MoreGames", &M::MoreGames)
      .op("RateUsLink", &M::RateUsLink)
      .op("PrivacyPolicyLink", &M::PrivacyPolicyLink);
}

}  // namespace game
