#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"

namespace game {

// The main menu: leaves fall every five seconds, the ambulance's tyres spin, the play button opens
// the reception and the back key asks whether to leave.
class MainMenu : public engine::Component {
 public:
  engine::Ref<engine::SceneObject> Tyre1, Tyre2;
  engine::Ref<engine::SceneObject> Leave1, Leave2, Leave3;
  std::vector<engine::Ref<engine::SceneObject>> Leave_Emitted_Point;
  engine::Ref<engine::SceneObject> ExitPanel;
  int rand_point = 0;
  engine::Ref<engine::SceneObject> TempLeave1, TempLeave2, TempLeave3;

  void start() override;
  void onDisable() override;
  void update() override;

  void GenerateLeave();
  void LoadNextScene();
  void btn();
  void btnscale();
  void YesExit() {}
  void ExitNo() {}
  void MoreGames() {}
  void RateUs() {}
  void CancleBtnClicked() {}
};

}  // namespace game
