#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/core/ref.h"
#include "engine/core/scene_object.h"

namespace engine {
class World;
}

namespace game {

// What the ad kit's scripts share: the outcome messages, the toasts of the rewarded path, the
// parents' "no ads" switch and whether the network can be reached at all.

// Sends a message by name ("VideoWatches", "RewardedVideoFailed", "AdWatched") to every script
// on `target` that answers it; nothing when the object is gone.
void sendOutcome(const engine::Ref<engine::SceneObject>& target, std::string_view message);

// The long toast of the rewarded path: a few seconds of text over the game.
void showLongToast(engine::World& world, const std::string& text);

// True while a parent has switched ads off: no banner and no interstitial show, and a rewarded
// video gives its reward at once.
bool adsSwitchedOff(const engine::World& world);

// True when a network is up that could reach the probe address of the settings.
bool networkReachable(const engine::World& world);
// When set, asked in its place (tests stand in for a machine with no network).
inline std::function<bool(const engine::World&)> reachabilityStandIn;

}  // namespace game
