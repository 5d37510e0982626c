/*
 * Runs the opening screen: start has the menu room prepared, then launches strt, which animates
 * the bar, waits and calls LoadMain.
 */
#include "game/shell/Splash.h"

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "game/services/AssignAdIds_Kelpa.h"

namespace game {

namespace {
constexpr const char* kMenuRoom = "1-MainMenu";
}  // namespace

void Splash::start() {
  // The menu comes next: built, and its pictures made, while the bar fills.
  world().rooms().prepare(kMenuRoom);
  startSequence(strt());
}

void Splash::update() {
  // Repeated every frame, so a banner that turns up late is hidden too.
  AssignAdIds_Kelpa::hideBannerIfAny();
}

engine::Sequence Splash::strt() {
  if (fill) {
    const engine::Vec3 s = fill->transform.localScale;
    // Only the width grows. The wait below is separate and must keep the same length.
    world().tweens().scaleTo(*fill, {1.0f, s.y, s.z}, 4.0f).ease("linear");
  }
  co_await engine::wait(4.0);
  LoadMain();
}

void Splash::LoadMain() {
  world().rooms().open(kMenuRoom);
}

SUNNY_REGISTER(Splash) {
  engine::describe<Splash>("Splash")
      .field("fill", &Splash::fill)
      .op("strt", &Splash::strt)
      .op("LoadMain", &Splash::LoadMain);
}

}  // namespace game
