#pragma once

#include <string>
#include <vector>

#include "engine/core/assets.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"
#include "engine/physics/physics.h"
#include "engine/render/graphics.h"
#include "game/characters/CharacterScript.h"

namespace game {

// The character script with the hospital rules: it blinks, sits on chairs, lies down in beds,
// stands on the X-ray point and the treadmill, goes back into the character strip, and holds what
// is dropped on it, or wears it as a plaster or a walking stick.
class PlayerSittingController : public CharacterScript {
 public:
  engine::Ref<engine::Image> PlasterHead, PlasterHand, PlasterLeg;
  engine::Ref<engine::Image> SitPlasterHead, SitPlasterHand, SitPlasterLeg;
  engine::Ref<engine::Image> WalkingStick;
  bool chk = false;  // just stepped onto the treadmill
  bool printLocalPosition = false;
  int TempInjury = 0;  // which X-ray picture was shown
  engine::Ref<engine::SceneObject> _blank, _blank2;
  engine::Ref<engine::Rigidbody2D> _rb;

  // Stands the character up from its chair while it is carried.
  void ChairColliderOn();
  void PickAbleItemsActivated(std::string Name);
  void ChangePickingSprite(int index);
  void PlasterActivate(std::string pos);
  void walkingStickedEnabled();

  void start() override;
  void update() override;

 private:
  void contactStarted(engine::Collider2D& other) override;
  void sitOn(engine::Collider2D& chair) override;
  void lieDown(engine::Collider2D& bed);
  void parkOnXRay(engine::Collider2D& point);
  void stepOnTreadmill(engine::Collider2D& treadmill);
  void showPlaster(const engine::Ref<engine::Image>& standing,
                   const engine::Ref<engine::Image>& sitting);
};

}  // namespace game
