/*
 * Each frame, copies the enabled state of the source picture to its own object's picture, unless
 * either is missing or both are the same.
 */
#include "game/characters/MirroredImage.h"

#include "engine/core/registry.h"

namespace game {

void MirroredImage::update() {
  engine::Image* from = source.get();
  auto* own = object().getComponent<engine::Image>();
  if (from && own && own != from) own->setEnabled(from->enabled());
}

SUNNY_REGISTER(MirroredImage) {
  engine::describe<MirroredImage>("MirroredImage").field("source", &MirroredImage::source);
}

}  // namespace game
