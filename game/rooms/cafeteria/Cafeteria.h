#pragma once

#include <vector>

#include "engine/anim/animation.h"
#include "engine/audio/audio.h"
#include "engine/core/assets.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"
#include "engine/core/sequence.h"
#include "engine/physics/physics.h"
#include "engine/render/graphics.h"
#include "engine/ui/ui.h"

namespace game {

// The cafeteria's room script: the main door, the oven that bakes what is put in while it is open,
// the coffee machine and the juicer that fills the jug with the next colour of juice.
class Cafeteria : public engine::Component {
 public:
  engine::Ref<engine::Animation> MainDoor;  // a button to open it lies among its descendants
  engine::Ref<engine::Image> OvenLight;     // lit while an item bakes
  engine::Ref<engine::Image> OvenDooropen;  // enabled exactly while the oven is open
  engine::Ref<engine::Image> OvenDoorClose;
  engine::Ref<engine::Image> OvenIndicator;      // active while an oven item is carried
  engine::Ref<engine::Image> OvenitemIndicator;  // points at the oven items
  engine::Ref<engine::Image> CoffeeLayer;        // the machine's button is its grandparent
  engine::Ref<engine::Animator> JuicerBtn;       // integer "Click": 1 running, 2 stopped
  engine::Ref<engine::Image> Juice;              // its parent is the jug
  bool juicerPlay = false;
  std::vector<engine::Sprite> DiffertJuice;  // juice colours, shown in this order
  engine::Ref<engine::AudioSource> JuicerSound;
  static inline engine::Ref<Cafeteria> _instance;
  int _tempjuice = 0;  // the colour the next stop shows
  engine::Ref<engine::SceneObject> _Jug;
  std::vector<engine::Ref<engine::Rigidbody2D>> _fruit;

  static constexpr const char* kFirstTimeKey = "IsFirstTimeClicked";

  void awake() override;
  void start() override;
  void onDisable() override;

  void MainDoorClicked();
  void DoorBtnEnabled();
  void OvenBtnController();
  void CoffeeMachineClicked();
  void CoffeeMachineBtnEnabled();
  void JuicerBtnCliked();
  engine::Sequence JuiceRotate();

  bool ovenOpen() const { return OvenDooropen && OvenDooropen->enabled(); }

 private:
  engine::Button* doorButton() const;
  engine::Button* coffeeButton() const;
  void stopJuicer();
  bool spinning_ = false;  // a JuiceRotate runs; switching on again lets it go on
};

}  // namespace game
