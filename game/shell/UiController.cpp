/*
 * Opens the room named by SceneName, a registered field, when the HomeBtnClicked operation runs.
 */
#include "game/shell/UiController.h"

#include "engine/core/registry.h"
#include "engine/core/world.h"

namespace game {

void UiController::HomeBtnClicked() {
  world().rooms().open(SceneName);
}

SUNNY_REGISTER(UiController) {
  engine::describe<UiController>("UiController")
      .field("SceneName", &UiController::SceneName)
      .op("HomeBtnClicked", &UiController::HomeBtnClicked);
}

}  // namespace game
