/*
 * Shows a hidden patch late: enabledMud schedules MudOn by name, and MudOn enables the Image on
 * the same object at full opacity, or does nothing without one.
 */
#include "game/rooms/garden/MudController.h"

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/render/graphics.h"

namespace game {

void MudController::enabledMud() {
  invoke("MudOn", kDelaySeconds);
}

void MudController::MudOn() {
  if (auto* mud = object().getComponent<engine::Image>()) {
    mud->setEnabled(true);
    mud->color = {1.0f, 1.0f, 1.0f, 1.0f};
  }
}

SUNNY_REGISTER(MudController) {
  engine::describe<MudController>("MudController")
      .op("enabledMud", &MudController::enabledMud)
      .op("MudOn", &MudController::MudOn);
}

}  // namespace game
