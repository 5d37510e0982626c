/*
 * Opens SceneName directly, without the loading room, after counting the change. The other
 * operation changes no room: it only shrinks the object "AB" to nothing.
 */
#include "game/shell/LoadScene.h"

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "game/common/script_helpers.h"
#include "game/services/ads_sequence.h"

namespace game {

void LoadScene::LoadNewScene() {
  ads_sequence::countRoomChange(world());
  world().rooms().open(SceneName);
}

void LoadScene::loadmainmenu() {
  setLocalScaleOf(world(), "AB", {0.0f, 0.0f, 0.0f});
}

SUNNY_REGISTER(LoadScene) {
  engine::describe<LoadScene>("LoadScene")
      .field("SceneName", &LoadScene::SceneName)
      .op("LoadNewScene", &LoadScene::LoadNewScene)
      .op("loadmainmenu", &LoadScene::loadmainmenu);
}

}  // namespace game
