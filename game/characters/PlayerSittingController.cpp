#include "game/characters/PlayerSittingController.h"

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "game/characters/DragAndDropOberin.h"

namespace game {

void PlayerSittingController::start() {
  if (auto* drag = world().findObjectOfType<DragAndDropOberin>())
    TmpDrag = drag->ref<DragAndDropOberin>();
}

void PlayerSittingController::ChairColliderOn() {
  if (!TempChair || inPanel || !TmpDrag || TmpDrag->draggedObject != &object()) return;
  if (auto* box = TempChair->getComponent<engine::BoxCollider2D>()) box->setEnabled(true);
  TempChair = nullptr;
  if (auto* standing = object().child(0)) standing->setActive(true);
  if (auto* sitting = object().child(1)) sitting->setActive(false);
}

SUNNY_REGISTER(PlayerSittingController) {
  engine::describe<PlayerSittingController>("PlayerSittingController")
      .field("inPanel", &PlayerSittingController::inPanel)
      .field("TmpDrag", &PlayerSittingController::TmpDrag)
      .field("TempChair", &PlayerSittingController::TempChair)
      .op("ChairColliderOn", &PlayerSittingController::ChairColliderOn);
}

}  // namespace game
