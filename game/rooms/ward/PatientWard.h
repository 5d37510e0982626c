#pragma once

#include <vector>

#include "engine/anim/animation.h"
#include "engine/core/assets.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"
#include "engine/core/sequence.h"
#include "engine/render/graphics.h"

namespace game {

// The patient ward's room script: two beds with curtains, monitors and lights, two stools that sink
// and rise, the television, the calendar and the wall toys.
class PatientWard : public engine::Component {
 public:
  std::vector<engine::Ref<engine::SceneObject>> Stool;  // entries 0 and 1 move
  std::vector<engine::Sprite> Screens;
  engine::Ref<engine::Image> Tv;
  std::vector<engine::Sprite> Hearts;
  engine::Ref<engine::Image> _heart;
  engine::Ref<engine::SceneObject> DoorOpen, DoorClose;
  std::vector<engine::Sprite> Plants;
  engine::Ref<engine::Image> _Plant;
  engine::Ref<engine::SceneObject> Curtain1Open, Curtain1Close;
  engine::Ref<engine::Animator> heartMachine1;  // its beep sits beside it
  engine::Ref<engine::SceneObject> ray1;
  engine::Ref<engine::SceneObject> Curtain2Open, Curtain2Close;
  engine::Ref<engine::Animator> heartMachine2;
  engine::Ref<engine::SceneObject> ray2;
  std::vector<engine::Sprite> CalenderFigures;  // the digits 0 to 9
  engine::Ref<engine::Image> CalenderOnce, CalenderTenth;

  bool up = false, down = true;    // stool 0's next move
  bool up1 = false, down1 = true;  // stool 1's next move
  int screenIndex = 1;
  int HeartIndex = 0;
  int tempPlant = 0;
  int _tempNumber = 1;  // the day the calendar shows

  // A stool travels between its top (local y 0) and its bottom (local y -34).
  static constexpr float kStoolTop = 0.0f;
  static constexpr float kStoolBottom = -34.0f;
  static constexpr float kStoolSpeed = 50.0f;  // units a second
  static constexpr double kStoolTick = 0.1;

  void StoolMove(int StoolNumber);
  engine::Sequence StoolMove_(int StoolNumber);
  void TvScreenClicked();
  void HeartClicked();
  void DoorClicked();
  void PlantClicked();
  void Curtain1Clicked();
  void Curtain2Clicked();
  void HeartMachine1Clicked();
  void HeartMachine2Clicked();
  void PatientLightClicked();
  void PatientLight2Clicked();
  void CalenderClicked();

  void start() override;

 private:
  void curtainClicked(const engine::Ref<engine::SceneObject>& open,
                      const engine::Ref<engine::SceneObject>& close, const char* bed);
};

}  // namespace game
