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
#include "game/characters/CharacterScript.h"

namespace game {

// The character script for people who dress up and snack: it blinks, sits on chairs, goes back
// into the character strip, wears glasses, holds cash, bags, tickets, food and drink (with their
// sounds) and chews food brought to its mouth.
class PlayerController : public CharacterScript {
 public:
  PlayerController() { inPanel = true; }

  std::vector<engine::Sprite> Glasses;
  engine::Ref<engine::Image> GlassesSit, GlassesStand;
  std::vector<engine::Ref<engine::SceneObject>> GlassesPositions;  // where worn glasses jump to
  engine::Ref<engine::Image> StandLips, SitLips;
  engine::Sprite Normal, Eating;  // the mouth closed and chewing
  int RandPosForGlasses = 0;

  void Init();
  void GlassesActivate(std::string GlassesName);
  void PickAbleItemsActivated(std::string Name);
  engine::Sequence DisableAnimator(engine::Ref<engine::Animator> TempObj);
  engine::Sequence EatingAnim();
  void EntryAnimDestroy();
  void ChairColliderOn();

  void start() override;
  void update() override;
  void onTriggerEnter2D(engine::Collider2D& other) override;

 private:
  void contactStarted(engine::Collider2D& other) override;
  void eat(engine::SceneObject& food);
  void wear(engine::SceneObject& glasses);
  void sitOn(engine::Collider2D& chair) override;
  engine::Sequence putAway(engine::Ref<engine::SceneObject> food);
};

}  // namespace game
