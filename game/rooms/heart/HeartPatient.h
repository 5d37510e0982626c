#pragma once

#include <string>
#include <vector>

#include "engine/anim/animation.h"
#include "engine/core/assets.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"
#include "engine/core/sequence.h"
#include "engine/render/graphics.h"

namespace game {

// The heart patient room's script: the treadmill, the light box, the wall toys, the bed behind the
// curtain, the tissue box and the motor that two buttons raise and lower.
class HeartPatient : public engine::Component {
 public:
  static inline engine::Ref<HeartPatient> _instance;

  std::vector<engine::Sprite> DancingSkelton;  // the wall skeleton's poses
  engine::Ref<engine::Image> WallSkalton;
  std::vector<engine::Sprite> Hearts;  // the wall heart's pictures
  engine::Ref<engine::Image> wallHeart;
  std::vector<engine::Sprite> XrayBtns;  // the films
  engine::Ref<engine::Image> LeftBtn, RightBtn;
  std::vector<engine::Sprite> XrayLight;  // the light box lamp's states
  engine::Ref<engine::Image> _light;
  std::vector<engine::Sprite> Plant;  // two pictures
  engine::Ref<engine::Image> Flower;
  engine::Ref<engine::SceneObject> OpenDoor, CloseDoor;
  engine::Ref<engine::SceneObject> CurtonHalf, CurtonFull;
  engine::Ref<engine::Animator> HeartMachine;     // the monitor; the beep sits beside it
  engine::Ref<engine::Animation> WalkingMachine;  // the treadmill; its audio source sits beside it
  engine::Ref<engine::SceneObject> Blanket;
  engine::Ref<engine::Image> SleepingHead;
  std::vector<engine::Sprite> Heads;
  std::vector<engine::Ref<engine::SceneObject>> Characters;
  engine::Ref<engine::SceneObject> TissuePrefab;
  engine::Ref<engine::SceneObject> tissueParent;     // the tissue box's button on it or an ancestor
  engine::Ref<engine::SceneObject> motor;            // what the up and down buttons move
  engine::Ref<engine::Animator> leftRightAnimation;  // int "Move"
  engine::Ref<engine::SceneObject> Skelton;  // the X-ray point's skeleton, three child pictures

  int DancingSkaltonIndex = 0;
  int HeartIndex = 0;
  int XrayIndex = 0;
  int LightIndex = 0;
  std::string SleepingCharName;
  engine::Ref<engine::SceneObject> tempTissue;
  bool up = false;
  bool down = false;

  // The motor's travel: it climbs while below the top and sinks while above the bottom.
  static constexpr float kMotorTop = 220.0f;
  static constexpr float kMotorBottom = -1.2f;
  static constexpr float kMotorStep = 2.0f;
  static constexpr double kMotorTick = 0.1;
  static constexpr const char* kTreadmillClip = "WalkingMachine";

  void WallSkaltonClicked();
  void WallHeartClicked();
  void XrayWallBtnClick();
  void XrayLightClicked();
  void PlantClicked();
  void DoorClicked();
  void HeartMachineClicked();
  // Draws the curtain (the bed takes nobody) or pulls it aside (the bed is open again).
  void CurtainClicked();
  void TissueBtnClicked();
  void EnableBtnAgain();
  void UpbtnClicked();
  void DownBtnClicked();
  void StopMovement();
  engine::Sequence MovingUp();
  engine::Sequence MovingDown();
  void LeftRightClicked(int index);
  // Switches the treadmill on or off.
  void WalkingMachineClicked();
  bool treadmillRunning() const;
  void BedTrigger(const std::string& _CharName);
  void ChangeHeadSprites(int _num);
  void HeadUp();

  void awake() override;
  void start() override;
};

}  // namespace game
