/*
 * Keeps the first copy of its canvas and binds it again every frame, because a room change can
 * bring another camera.
 */
#include "game/shell/Dont_Destroy1.h"

#include "engine/core/registry.h"
#include "game/common/script_helpers.h"

namespace game {

void Dont_Destroy1::awake() {
  keepFirstAcrossRooms(*this, kept_);
}

void Dont_Destroy1::update() {
  cam = bindCanvasToMainCamera(*this);
}

SUNNY_REGISTER(Dont_Destroy1) {
  engine::describe<Dont_Destroy1>("Dont_Destroy1").field("cam", &Dont_Destroy1::cam);
}

}  // namespace game
