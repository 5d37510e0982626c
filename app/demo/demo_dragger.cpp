// Demo room: the pointer picks up the topmost body under it and carries it.
#include "engine/core/registry.h"
#include "engine/physics/physics.h"
#include "engine/ui/ui.h"

namespace demo {

using namespace engine;

class DemoDragger : public Component {
 public:
  void update() override {
    Input& in = world().input();
    const Camera* camera = world().mainCamera();
    if (!camera) return;
    const Vec3 pointer = camera->screenToWorld(in.pointerPosition());
    if (in.pointerDown()) pick(pointer);
    Rigidbody2D* body = held_.get();
    if (!body) return;
    const Vec3 at = pointer + offset_;
    body->object().setPosition({at.x, at.y, body->object().position().z});
    body->setVelocity({});  // it follows the finger, not gravity
    if (!in.pointerHeld()) {
      world().log().info("dropped " + body->object().name);
      held_.reset();
    }
  }

 private:
  void pick(Vec3 pointer) {
    if (const auto* ui = world().system<UiSystem>(); ui && ui->pointerOverUi()) return;
    auto* physics = world().system<PhysicsSystem>();
    if (!physics) return;
    // Triggers (the zone) answer point queries too; only a moving body can be carried.
    for (Collider2D* c : physics->overlapPointAll(pointer.xy())) {
      Rigidbody2D* body = c->attachedRigidbody();
      if (!body || body->bodyType != Rigidbody2D::BodyType::Dynamic) continue;
      held_ = body->ref<Rigidbody2D>();
      offset_ = body->object().position() - pointer;
      world().log().info("picked up " + body->object().name);
      return;
    }
  }

  Ref<Rigidbody2D> held_;
  Vec3 offset_;
};

SUNNY_REGISTER(DemoDragger) {
  describe<DemoDragger>("DemoDragger");
}

}  // namespace demo
