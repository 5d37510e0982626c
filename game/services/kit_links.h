#pragma once

#include <functional>
#include <string>

namespace engine {
class World;
}

namespace game::kit {

// The kit's texts and links that sharing and the menu's panels use, from the game's settings
// (the same ones the ad settings holder is given).
std::string textToShare(const engine::World& world);
std::string privacypolicy(const engine::World& world);
std::string moreGames(const engine::World& world);
std::string rates_us(const engine::World& world);

// Opens `url` in the browser once a grown-up has answered the parental gate; `then` runs once
// the link was handed to the desktop. Nothing opens from a child's tap alone.
void openLinkAfterGate(engine::World& world, const std::string& purpose, const std::string& url,
                       std::function<void()> then = {});

}  // namespace game::kit
