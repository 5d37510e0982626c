#include "game/shell/Splash.h"

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "game/services/AssignAdIds_Kelpa.h"

namespace game {

void Splash::start() {
  startSequence(strt());
}

void Splash::update() {
  AssignAdIds_Kelpa::hideBannerIfAny();
}

engine::Sequence Splash::strt() {
  if (fill) {
    const engine::Vec3 s = fill->transform.localScale;
    world().tweens().scaleTo(*fill, {1.0f, s.y, s.z}, 4.0f).ease("linear");
  }
  co_await engine::wait(4.0);
  LoadMain();
}

void Splash::LoadMain() {
  world().rooms().open("1-MainMenu");
}

SUNNY_REGISTER(Splash) {
  engine::describe<Splash>("Splash")
      .field("fill", &Splash::fill)
      .op("strt", &Splash::strt)
      .op("LoadMain", &Splash::LoadMain);
}

}  // namespace game
