#pragma once

#include <string>
#include <vector>

#include "engine/anim/animation.h"
#include "engine/core/assets.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"
#include "engine/render/graphics.h"

namespace game {

// The maternity ward's room script: its tap toys, the bed's curtain and the newborn baby.
class Gayni : public engine::Component {
 public:
  static inline engine::Ref<Gayni> _instance;

  std::vector<engine::Sprite> WallLight;  // the wall lamp's pictures, in order
  engine::Ref<engine::Image> WallLamp;
  std::vector<engine::Sprite> flowers;  // the plant's pictures
  engine::Ref<engine::Image> Flower;
  engine::Ref<engine::Image> WaterFromTap;  // the stream; its running-water source sits beside it
  engine::Ref<engine::Image> Water;         // the water in the basin
  std::vector<engine::Ref<engine::Image>> Bubbles;
  engine::Ref<engine::Animator> TelePhone;  // state "TelePhoneRing"; its button sits beside it
  engine::Ref<engine::SceneObject> CabinOpenDoorL, CabinCloseDoorL, CabinOpenDoorR, CabinCloseDoorR;
  engine::Ref<engine::Animation> LineAnimation;  // the monitor's trace; the beep sits beside it
  engine::Ref<engine::Animator> LightAnimator;   // the monitor's light, bool "On"
  engine::Ref<engine::SceneObject> Patientlight;
  engine::Ref<engine::Animator> PatientlightAnim;  // int "LightOn": 1 on, 2 off
  engine::Ref<engine::Animator> CurtainAnim;       // int "Move": 1 drawn, 2 open
  engine::Ref<engine::Image> CoffeeLayer;  // the pouring coffee; the button is on its grandparent
  std::vector<engine::Sprite> WallPic;     // the wall picture's two pictures
  engine::Ref<engine::Image> Pic;
  std::vector<engine::Sprite> Deco1;  // the first cradle toy's two pictures
  std::vector<engine::Sprite> Deco2;  // the second cradle toy's pictures
  engine::Ref<engine::Image> Toy1, Toy2;
  engine::Ref<engine::Animation> JullaAnim;  // the cradles swinging
  engine::Ref<engine::SceneObject> baby;     // the newborn, inactive until the first birth
  engine::Ref<engine::SceneObject> BornPosition;
  engine::Ref<engine::SceneObject> OpenDoor, CloseDoor;

  bool chk_bed = false;  // the curtain was opened (by a tap or a birth) and not drawn since
  int lampIndex = 0;
  int tempFlowerIndex = 0;
  int tempToyIndex = 0;

  void WallLightClicked();
  void wallImageClicked();
  void PlantClick();
  void TelePhoneClicked();
  void TelephoneBtnEnabled();
  void WaterOnClicked();
  void WaterOffClicked();
  engine::Sequence WaterFlow();
  engine::Sequence WaterFlowOff();
  void CabinDoorClicked(int Index);
  void Jula1Clicked();
  void Jula2Click();
  void PlayJullaAnimation();
  void HeartMachineClicked();
  void PatientLightClicked();
  // Draws the curtain, or pulls it aside (which opens the bed again when it is empty).
  void CurtainClicked();
  void DoorClicked();
  void CoffeeMachineClicked();
  void CoffeeMachineBtnEnabled();
  // Shows the newborn at the birth place.
  void BabyBornSettings();

  // The curtain's "Move": 1 drawn, 2 open, anything else as the room set it.
  int curtainMove() const;
  bool curtainDrawn() const { return curtainMove() == 1; }

  void start() override;

 private:
  std::vector<engine::SequenceHandle> fillingIn_, drainingOut_;
};

}  // namespace game
