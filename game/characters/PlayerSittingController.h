#pragma once

#include <string>
#include <vector>

#include "engine/core/assets.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"
#include "engine/physics/physics.h"
#include "engine/render/graphics.h"
#include "game/characters/character_rules.h"

namespace game {

class DragAndDropOberin;

// The character script with the hospital rules: it blinks, sits on chairs, lies down in beds,
// stands on the X-ray point and the treadmill, goes back into the character strip, and holds what
// is dropped on it, or wears it as a plaster or a walking stick.
class PlayerSittingController : public engine::Component {
 public:
  engine::Ref<engine::Image> Eyes, SittingEyes;  // the closed eyelids of each figure
  std::vector<engine::Sprite> PickAbleItems;     // the held-item pictures, by table index
  engine::Ref<engine::Image> SitPicker, StandPicker;
  engine::Ref<engine::Image> NormalPos, PickingPos;  // the arm at rest and the arm holding
  engine::Ref<engine::Image> PlasterHead, PlasterHand, PlasterLeg;
  engine::Ref<engine::Image> SitPlasterHead, SitPlasterHand, SitPlasterLeg;
  engine::Ref<engine::Image> WalkingStick;
  bool chk = false;      // just stepped onto the treadmill
  bool inPanel = false;  // the character sits in the character strip
  bool printLocalPosition = false;
  int TempInjury = 0;  // which X-ray picture was shown
  engine::Ref<DragAndDropOberin> TmpDrag;
  engine::Ref<engine::SceneObject> TempChair;  // the chair collider the character sits on
  engine::Ref<engine::SceneObject> _blank, _blank2;
  engine::Ref<engine::Rigidbody2D> _rb;

  void OpenEyes();
  void CloseEyes();
  // Stands the character up from its chair while it is carried.
  void ChairColliderOn();
  void PickAbleItemsActivated(std::string Name);
  void ChangePickingSprite(int index);
  void PlasterActivate(std::string pos);
  void walkingStickedEnabled();

  void start() override;
  void update() override;
  void onTriggerEnter2D(engine::Collider2D& other) override;
  void onTriggerStay2D(engine::Collider2D& other) override;
  void onTriggerExit2D(engine::Collider2D& other) override;
  void onCollisionEnter2D(const engine::Collision2D& c) override { onTriggerEnter2D(*c.collider); }
  void onCollisionStay2D(const engine::Collision2D& c) override { onTriggerStay2D(*c.collider); }
  void onCollisionExit2D(const engine::Collision2D& c) override { onTriggerExit2D(*c.collider); }

 private:
  bool rulesApply() const;
  void contactStarted(engine::Collider2D& other);
  void sitOn(engine::Collider2D& chair);
  void lieDown(engine::Collider2D& bed);
  void parkOnXRay(engine::Collider2D& point);
  void stepOnTreadmill(engine::Collider2D& treadmill);
  void showPlaster(const engine::Ref<engine::Image>& standing,
                   const engine::Ref<engine::Image>& sitting);
  Touches touches_;
  StripContacts strip_;
};

}  // namespace game
