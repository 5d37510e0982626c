/*
 * Keeps one overlay across rooms and refreshes its camera, particle object and visibility every
 * frame. play() relies on the particle object that update() found last.
 */
#include "game/shell/Dont_Destroy.h"

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/render/graphics.h"
#include "game/common/script_helpers.h"

namespace game {

void Dont_Destroy::awake() {
  keepFirstAcrossRooms(*this, kept_);
}

void Dont_Destroy::update() {
  // Assigned only on a hit, so a room without "particles" leaves the earlier reference as it was.
  if (engine::SceneObject* p = world().find("particles")) particles = p->shared_from_this();
  cam = bindCanvasToMainCamera(*this);
  if (engine::SceneObject* first = object().child(0)) {
    // The splash and the main menu keep it out of sight.
    const float s = world().rooms().activeIndex() >= 2 ? 0.6f : 0.0f;
    // Scaling hides the child without deactivating it: room index 1 gives 0, index 2 gives 0.6.
    first->transform.localScale = {s, s, 0.0f};
  }
}

void Dont_Destroy::play() {
  world().log().info("plays_call");
  if (particles)
    if (auto* effect = particles->getComponent<engine::ParticleSystem>()) effect->play();
}

SUNNY_REGISTER(Dont_Destroy) {
  engine::describe<Dont_Destroy>("Dont_Destroy")
      .field("cam", &Dont_Destroy::cam)
      .field("particles", &Dont_Destroy::particles)
      .op("play", &Dont_Destroy::play);
}

}  // namespace game
