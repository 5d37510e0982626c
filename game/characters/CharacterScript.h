#pragma once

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

// What both character scripts share: the blink, the held-item pictures and arms, the chair, the
// strip, and the contact handling that hands every new touch to the script's own rules once the
// finger has let the character go.
class CharacterScript : public engine::Component {
 public:
  engine::Ref<engine::Image> Eyes, SittingEyes;  // the closed eyelids of each figure
  std::vector<engine::Sprite> PickAbleItems;     // the held-item pictures, by table index
  engine::Ref<engine::Image> SitPicker, StandPicker;
  engine::Ref<engine::Image> NormalPos, PickingPos;  // the arm at rest and the arm holding
  bool inPanel = false;                              // the character stands in the strip
  engine::Ref<DragAndDropOberin> TmpDrag;
  engine::Ref<engine::SceneObject> TempChair;  // the chair collider the character sits on

  void OpenEyes();
  void CloseEyes();

  void onTriggerEnter2D(engine::Collider2D& other) override;
  void onTriggerStay2D(engine::Collider2D& other) override;
  void onTriggerExit2D(engine::Collider2D& other) override;
  void onCollisionEnter2D(const engine::Collision2D& c) override { onTriggerEnter2D(*c.collider); }
  void onCollisionStay2D(const engine::Collision2D& c) override { onTriggerStay2D(*c.collider); }
  void onCollisionExit2D(const engine::Collision2D& c) override { onTriggerExit2D(*c.collider); }

 protected:
  // The drag controller of the room, found once the room is up.
  void findDrag();
  // The rules answer touches while the character is in the room and not carried.
  bool rulesApply() const;
  // A touch the rules answer, once per other collider.
  virtual void contactStarted(engine::Collider2D& other) = 0;
  virtual void sitOn(engine::Collider2D& chair) = 0;
  // Off the chair while carried: the chair takes the next one, the standing figure shows.
  bool leavingChair() const;
  void leaveChair();
  // Called first in every frame tick: notes whether the character stood in the strip.
  void trackStrip() { wasInStrip_ = inPanel; }

 private:
  Touches touches_;
  StripContacts strip_;
  // Only a character carried in from the room is filed into the strip: one just picked out of a
  // row can see that row's contact begin anew while its colliders change, and would jump back.
  bool wasInStrip_ = false;
};

}  // namespace game
