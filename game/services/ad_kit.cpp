/*
 * Gives the ad scripts their shared helpers as thin calls into the engine's toasts, parent
 * settings and echo probe. None of them keeps state of its own.
 */
#include "game/services/ad_kit.h"

#include "engine/core/world.h"
#include "engine/net/echo_probe.h"
#include "engine/services/parent_settings.h"
#include "engine/services/settings.h"
#include "engine/ui/toast.h"

namespace game {

void sendOutcome(const engine::Ref<engine::SceneObject>& target, std::string_view message) {
  if (engine::SceneObject* o = target.get()) o->sendMessage(message, {}, "ad outcome");
}

void showLongToast(engine::World& world, const std::string& text) {
  if (auto* toasts = world.system<engine::Toasts>()) toasts->show(text, engine::Toasts::kLong);
}

bool adsSwitchedOff(const engine::World& world) {
  return world.parentSettings().values().adsOff;
}

bool networkReachable(const engine::World& world) {
  if (reachabilityStandIn) return reachabilityStandIn(world);
  return engine::networkReachable(world.settings().text("probe/address"));
}

}  // namespace game
