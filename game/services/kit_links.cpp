/*
 * Reads the kit's link texts from the settings and opens links behind the parental gate. Nothing
 * is cached, so each call returns the current setting.
 */
#include "game/services/kit_links.h"

#include "engine/core/world.h"
#include "engine/services/settings.h"
#include "engine/services/url_opener.h"
#include "engine/ui/parental_gate.h"

namespace game::kit {

std::string textToShare(const engine::World& world) {
  return world.settings().text("ads/textToShare");
}

std::string privacypolicy(const engine::World& world) {
  return world.settings().text("ads/privacypolicy");
}

std::string moreGames(const engine::World& world) {
  return world.settings().text("ads/moreGames");
}

// The store listing page of the game's own package.
std::string rates_us(const engine::World& world) {
  // The two texts are joined with nothing between them, so the page setting must end exactly where
  // the package id belongs.
  return world.settings().text("ads/storeListingPage") + world.settings().text("ads/packageId");
}

void openLinkAfterGate(engine::World& world, const std::string& purpose, const std::string& url,
                       std::function<void()> then) {
  auto* opener = world.system<engine::UrlOpener>();
  auto* gate = world.system<engine::ParentalGate>();
  if (!opener || !gate) return;
  // A link that would be refused never asks a grown-up for nothing.
  if (const std::string why = engine::UrlOpener::refusal(url); !why.empty()) {
    world.log().error("link for " + purpose + ": " + why);
    return;
  }
  // The link and the follow-up are held by the callback because the answer may come after this
  // function returns. The opener is looked up afresh for the same reason, and the follow-up runs
  // only if the link opened.
  gate->ask(purpose, [&world, url, then = std::move(then)] {
    auto* o = world.system<engine::UrlOpener>();
    if (o && o->open(url) && then) then();
  });
}

}  // namespace game::kit
