/*
 * Sets the button's visibility from the active room's index on every frame, so index 0 hides it;
 * ab_btn separately rescales "AB".
 */
#include "game/shell/chking.h"

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "game/common/script_helpers.h"

namespace game {

void chking::update() {
  if (achevmentbtn) achevmentbtn->setActive(world().rooms().activeIndex() > 0);
}

void chking::ab_btn() {
  setLocalScaleOf(world(), "AB", {0.7f, 0.7f, 0.0f});
}

SUNNY_REGISTER(chking) {
  engine::describe<chking>("chking")
      .field("achevmentbtn", &chking::achevmentbtn)
      .op("ab_btn", &chking::ab_btn);
}

}  // namespace game
