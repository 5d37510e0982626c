/*
 * Takes an oven item that touches the spot, bakes it in a timed sequence and sets it out with its
 * new picture. The door is worked through Cafeteria's OvenBtnController, which is a toggle: the
 * touch calls it once with the oven open, and Baked calls it once more when the time is up.
 */
#include "game/rooms/cafeteria/OvenItemController.h"

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/render/graphics.h"
#include "game/characters/DragAndDropOberin.h"
#include "game/rooms/cafeteria/Cafeteria.h"

namespace game {

using engine::SceneObject;

namespace {
// Where a baking item sits under the spot, and where a baked one is set out under the items.
constexpr engine::Vec3 kInOven{-33.0f, 728.0f, 0.0f};
constexpr engine::Vec3 kSetOut{-1096.0f, 156.0f, 0.0f};
}  // namespace

void OvenItemController::onTriggerEnter2D(engine::Collider2D& other) {
  Cafeteria* cafeteria = Cafeteria::_instance.get();
  SceneObject& item = other.object();
  if (item.tag != "OvenItem" || !cafeteria || !cafeteria->ovenOpen()) return;

  if (auto* drag = DragAndDropOberin::Instance()) drag->draggedObject = nullptr;
  // Body and box are both off while it bakes, so physics cannot move the item or make it touch the
  // spot again.
  if (auto* body = item.getComponent<engine::Rigidbody2D>()) body->setSimulated(false);
  if (auto* box = item.getComponent<engine::BoxCollider2D>()) box->setEnabled(false);
  item.setParent(&object(), false);
  item.transform.localPosition = kInOven;
  if (cafeteria->OvenIndicator) cafeteria->OvenIndicator->object().setActive(false);
  if (cafeteria->OvenLight) cafeteria->OvenLight->setEnabled(true);
  // ovenOpen() held above, so this toggle closes the door; that branch leaves the light as it was
  // just set.
  cafeteria->OvenBtnController();
  startSequence(Baked(item.shared_from_this()));
}

// Takes a Ref, because the item may be destroyed during the wait and a plain reference would then
// dangle.
engine::Sequence OvenItemController::Baked(engine::Ref<SceneObject> other) {
  co_await engine::wait(kBakeSeconds);
  Cafeteria* cafeteria = Cafeteria::_instance.get();
  if (cafeteria && cafeteria->OvenLight) cafeteria->OvenLight->setEnabled(false);
  SceneObject* item = other.get();
  // For an item that is gone the light is already out, but the door is not toggled and nothing is
  // set out.
  if (!item) co_return;
  if (auto* image = item->getComponent<engine::Image>()) image->sprite = bakeItem;
  if (cafeteria) cafeteria->OvenBtnController();
  if (auto* body = item->getComponent<engine::Rigidbody2D>()) {
    body->gravityScale = 0.0f;
    // Set out still: the speed it had when it went in would carry it off its spot.
    body->setVelocity({0.0f, 0.0f});
    body->setSimulated(true);
  }
  if (auto* box = item->getComponent<engine::BoxCollider2D>()) {
    box->setEnabled(true);
    // From here on the item is solid and collides instead of passing through as a trigger.
    box->isTrigger = false;
  }
  auto* drag = DragAndDropOberin::Instance();
  SceneObject* items = drag ? drag->ItemParent.get() : nullptr;
  // Without a drag script or its ItemParent the item goes under this object's parent, and kSetOut
  // then counts from there.
  item->setParent(items ? items : object().parent(), false);
  item->transform.localPosition = kSetOut;
  if (auto* box = object().getComponent<engine::BoxCollider2D>()) box->setEnabled(true);
}

SUNNY_REGISTER(OvenItemController) {
  engine::describe<OvenItemController>("OvenItemController")
      .field("bakeItem", &OvenItemController::bakeItem)
      .op("Baked", &OvenItemController::Baked);
}

}  // namespace game
