/*
 * Tests a point against a fixed rectangle and, strictly inside it, plays the eating sound and
 * copies the mask there; an edge counts as outside.
 */
#include "game/rooms/eating/FinalScene.h"

#include "engine/audio/audio.h"
#include "game/rooms/eating/pointer_events.h"

namespace game {

void FinalScene::AddMask(float x, float y) {
  engine::World& world = owner_.world();
  world.log().info("Rect Start");
  if (x > kLeft && x < kRight && y > kBottom && y < kTop) {
    if (engine::SceneObject* sound = world.find("eatingsound"))
      if (auto* source = sound->getComponent<engine::AudioSource>()) source->play();
    // Looked up apart from the sound, so either works without the other.
    if (engine::SceneObject* mask = world.find("DepthMask")) copyAt(world, *mask, {x, y, 0.0f});
    world.log().info("In To The Rect Start");
  }
  world.log().info("Rect End");
}

}  // namespace game
