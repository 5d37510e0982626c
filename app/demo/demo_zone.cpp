// Demo room: a trigger zone that lights up while something is inside it.
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/render/graphics.h"

namespace demo {

using namespace engine;

// Keeps a count instead of a flag: with two bodies inside, one leaving takes it from 2 to 1 and
// the zone stays lit.
class DemoZone : public Component {
 public:
  Color idleColor{0.55f, 0.85f, 0.6f, 0.45f};
  Color occupiedColor{1.0f, 0.75f, 0.3f, 0.85f};

  void start() override { paint(); }
  void onTriggerEnter2D(Collider2D& other) override {
    ++inside_;
    paint();
    world().log().info("zone entered by " + other.bodyObject().name);
  }
  void onTriggerExit2D(Collider2D& other) override {
    // Without the guard an unmatched exit would give -1, and the next enter would reach only 0 and
    // leave the zone unlit.
    if (inside_ > 0) --inside_;
    paint();
    world().log().info("zone left by " + other.bodyObject().name);
  }

 private:
  void paint() {
    const Color c = inside_ > 0 ? occupiedColor : idleColor;
    // Works with either component, both or neither.
    if (auto* sprite = object().getComponent<SpriteRenderer>()) sprite->color = c;
    if (auto* image = object().getComponent<Image>()) image->color = c;
  }

  int inside_ = 0;
};

SUNNY_REGISTER(DemoZone) {
  describe<DemoZone>("DemoZone")
      .field("idleColor", &DemoZone::idleColor)
      .field("occupiedColor", &DemoZone::occupiedColor);
}

}  // namespace demo
