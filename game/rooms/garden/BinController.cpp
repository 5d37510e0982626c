/*
 * Swallows rubbish that touches the bin. The trigger handler frees the item from the finger,
 * strips its physics and makes it a child of the bin; Dealy() then starts the animation and the
 * gulp, and BinItemsDestroy() removes what the bin holds.
 */
#include "game/rooms/garden/BinController.h"

#include "engine/anim/animation.h"
#include "engine/audio/audio.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "game/characters/DragAndDropOberin.h"

namespace game {

namespace {
bool isRubbish(const engine::SceneObject& o) {
  return o.tag == "BinItem" || o.tag == "Eatable3Parts";
}
}  // namespace

void BinController::onTriggerEnter2D(engine::Collider2D& collision) {
  engine::SceneObject& item = collision.object();
  // An item already in the bin is its child, so a further trigger event does not swallow it twice.
  if (!isRubbish(item) || item.parent() == &object()) return;
  if (auto* drag = world().findObjectOfType<DragAndDropOberin>()) {
    if (drag->draggedObject == &item) drag->draggedObject = nullptr;
  }
  if (auto* body = item.getComponent<engine::Rigidbody2D>()) world().destroy(*body);
  // Every collider of it, so no part of it can be picked out of the bin again.
  for (auto* box : item.getComponentsInChildren<engine::Collider2D>(true)) box->setEnabled(false);
  item.name = "cokeBottle";
  item.setParent(&object(), true);
  world().destroy(item, kSwallowBackstopSeconds);
  invoke("Dealy", 0.1);
}

void BinController::Dealy() {
  if (auto* animator = object().getComponent<engine::Animator>()) {
    // Rebinding puts the animator back to its start, so the animation plays in full for each new
    // item.
    animator->rebind();
    animator->setEnabled(true);
  }
  // The gulp is heard with it.
  if (auto* gulp = object().getComponent<engine::AudioSource>()) gulp->play();
}

// Takes every child of the bin, so nothing permanent may be parented to it.
void BinController::BinItemsDestroy() {
  for (const auto& child : object().children()) world().destroy(*child);
}

SUNNY_REGISTER(BinController) {
  engine::describe<BinController>("BinController")
      .op("Dealy", &BinController::Dealy)
      .op("BinItemsDestroy", &BinController::BinItemsDestroy);
}

}  // namespace game
