#pragma once

#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/rooms.h"
#include "engine/core/scene_object.h"
#include "engine/core/sequence.h"
#include "engine/render/graphics.h"
#include "engine/ui/ui.h"
#include "game/shell/SceneUnlocking.h"

namespace game {

// A loading screen: loads its target room in the background behind a percentage bar, then waits
// for a tap (or ten seconds) before the room replaces it.
class LoadingHandeler_Kelpa : public engine::Component {
 public:
  SceneUnlocking sceneUnloking = SceneUnlocking::FromSceneIndex;
  int sceneIndex = 0;
  std::string sceneName;
  engine::Ref<engine::Image> slider;
  engine::Ref<engine::Text> sliderText;
  engine::Ref<engine::SceneObject> loadingGameObject;
  engine::Ref<engine::SceneObject> TapToContinueGameObject;
  engine::Ref<engine::Button> loadingButton;
  std::shared_ptr<engine::RoomLoad> sceneToLoad;
  float progress = 0.0f;
  // A room-change control's target for the next loading screen that starts: it takes the place
  // of the screen's own target once, so one loading room serves every way through the hospital.
  static inline std::string nextSceneName;

  void onEnable() override;
  void start() override;

  engine::Sequence PreLoadScene();
  void LoadNextScene();
  void CallToNextScene();
  engine::Sequence DeleteExtraAsset();

 private:
  bool loadFailed();
};

}  // namespace game
