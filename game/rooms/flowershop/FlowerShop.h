#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"
#include "engine/render/graphics.h"
#include "engine/ui/ui.h"

namespace game {

// The flower shop's room script: three lamps, four cabinet doors and a water tap whose stream
// weakens from the fifth tap on.
class FlowerShop : public engine::Component {
 public:
  engine::Ref<engine::Image> Light1, Light2, Light3;  // a lamp's light; enabled = on
  engine::Ref<engine::SceneObject> OpenDoor1, OpenDoor2, OpenDoor3, OpenDoor4;
  engine::Ref<engine::SceneObject> CloseDoor1, CloseDoor2, CloseDoor3, CloseDoor4;
  engine::Ref<engine::Image> WaterLayer;  // running water, shown for a second after a tap
  engine::Ref<engine::Image> FullWater;   // strong stream
  engine::Ref<engine::Image> HalfWater;   // weak stream
  engine::Ref<engine::ParticleSystem> Full, Half;
  engine::Ref<engine::Button> Tap;
  int tapClicked = 0;  // taps on the water tap since the room started

  // Taps 1 to 4 run the strong stream; from this tap on the weak one.
  static constexpr int kWeakFromTap = 5;

  void start() override;

  void LightClicked(int _num);
  void LightController(engine::Image* _temp);
  void WaterTapClicked();
  void DisableWateralayer();
  void DoorClicked(int DoorNumber);
};

}  // namespace game
