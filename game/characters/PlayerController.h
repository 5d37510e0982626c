#pragma once

#include <string>
#include <vector>

#include "engine/anim/animation.h"
#include "engine/core/assets.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"
#include "engine/core/sequence.h"
#include "engine/physics/physics.h"
#include "engine/render/graphics.h"
#include "game/characters/character_rules.h"

namespace game {

class DragAndDropOberin;

// The character script for people who dress up and snack: it blinks, sits on chairs, goes back
// into the character strip, wears glasses, holds cash, bags, tickets, food and drink (with their
// sounds) and chews food brought to its mouth.
class PlayerController : public engine::Component {
 public:
  engine::Ref<engine::Image> Eyes, SittingEyes;  // the closed eyelids of each figure
  engine::Ref<DragAndDropOberin> TmpDrag;
  bool inPanel = true;
  std::vector<engine::Sprite> Glasses;
  engine::Ref<engine::Image> GlassesSit, GlassesStand;
  std::vector<engine::Ref<engine::SceneObject>> GlassesPositions;  // where worn glasses jump to
  std::vector<engine::Sprite> PickAbleItems;                       // the held-item pictures
  engine::Ref<engine::Image> SitPicker, StandPicker;
  engine::Ref<engine::Image> NormalPos, PickingPos;  // the arm at rest and the arm holding
  engine::Ref<engine::Image> StandLips, SitLips;
  engine::Sprite Normal, Eating;  // the mouth closed and chewing
  int RandPosForGlasses = 0;
  engine::Ref<engine::SceneObject> TempChair;

  void Init();
  void OpenEyes();
  void CloseEyes();
  void GlassesActivate(std::string GlassesName);
  void PickAbleItemsActivated(std::string Name);
  engine::Sequence DisableAnimator(engine::Ref<engine::Animator> TempObj);
  engine::Sequence EatingAnim();
  void EntryAnimDestroy();
  void ChairColliderOn();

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
  void eat(engine::SceneObject& food);
  void wear(engine::SceneObject& glasses);
  void sitOn(engine::Collider2D& chair);
  void setMouths(const engine::Sprite& mouth);
  engine::Sequence putAway(engine::Ref<engine::SceneObject> food);
  Touches touches_;
  StripContacts strip_;
};

}  // namespace game
