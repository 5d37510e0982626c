#include "game/rooms/reception/ReceptionScene.h"

#include "engine/core/registry.h"

namespace game {

void ReceptionScene::CoinIndicatorController(bool isEnabled) {
  if (CoinIndicator) CoinIndicator->setActive(isEnabled);
}

SUNNY_REGISTER(ReceptionScene) {
  engine::describe<ReceptionScene>("ReceptionScene")
      .field("CoinIndicator", &ReceptionScene::CoinIndicator)
      .op("CoinIndicatorController", &ReceptionScene::CoinIndicatorController);
}

}  // namespace game
