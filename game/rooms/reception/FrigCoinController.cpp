/*
 * Takes a coin that enters the slot's trigger: it is freed from the drag controller, loses its
 * physics and becomes a child at the slot's origin, while ReceptionScene enables the item buttons.
 * After kCoinSeconds, spendCoin destroys the coin and asks ReceptionScene for a new one.
 */
#include "game/rooms/reception/FrigCoinController.h"

#include "engine/anim/animation.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "game/characters/DragAndDropOberin.h"
#include "game/common/script_helpers.h"
#include "game/rooms/reception/ReceptionScene.h"

namespace game {

void FrigCoinController::onTriggerEnter2D(engine::Collider2D& other) {
  engine::SceneObject& coin = other.bodyObject();
  if (coin.tag != "Coin") return;
  guard(*this, "OnTriggerEnter2D", [this, &coin] {
    if (auto* controller = DragAndDropOberin::Instance()) controller->draggedObject = nullptr;
    // Once body and box are gone, physics can no longer pull the coin out of the slot.
    if (auto* body = coin.getComponent<engine::Rigidbody2D>()) world().destroy(*body);
    if (auto* box = coin.getComponent<engine::BoxCollider2D>()) world().destroy(*box);
    coin.setParent(&object(), false);
    coin.transform.localPosition = {0.0f, 0.0f, 0.0f};
    if (auto* anim = coin.getComponent<engine::Animation>()) anim->play();
    if (auto* reception = world().findObjectOfType<ReceptionScene>()) {
      reception->FrigItemsButtonController(true);
      reception->CoinIndicatorController(false);
    }
    startSequence(spendCoin(coin.shared_from_this()));
  });
}

engine::Sequence FrigCoinController::spendCoin(engine::Ref<engine::SceneObject> coin) {
  co_await engine::wait(kCoinSeconds);
  // The coin may have gone during the wait; the refill runs either way.
  if (coin) world().destroy(*coin);
  // A spent coin comes back into the coin box, so the fridge never runs dry.
  if (auto* reception = world().findObjectOfType<ReceptionScene>()) reception->RefillCoin();
}

SUNNY_REGISTER(FrigCoinController) {
  engine::describe<FrigCoinController>("FrigCoinController");
}

}  // namespace game
