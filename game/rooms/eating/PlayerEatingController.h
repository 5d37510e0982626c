#pragma once

#include <string>
#include <vector>

#include "engine/core/assets.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"
#include "engine/core/sequence.h"
#include "engine/render/graphics.h"

namespace game {

class DragAndDropOberin;
class PlayerSittingController;

// On a character's face: food held against it is chewed while it stays there (the lips open and
// close, the eating sounds play, the food's own animation runs), and glasses dropped on it are put
// on.
class PlayerEatingController : public engine::Component {
 public:
  engine::Sprite Normal;  // closed mouth
  engine::Sprite Eating;  // open, chewing mouth
  engine::Ref<engine::Image> StandLips;
  engine::Ref<engine::Image> SitLips;
  std::vector<engine::Sprite> Glasses;  // 0 to 5: the items "Glasses1" to "Glasses6"
  engine::Ref<engine::Image> GlassesSit;
  engine::Ref<engine::Image> GlassesStand;
  std::vector<engine::Ref<engine::SceneObject>> GlassesPositions;  // where worn glasses are put
  int RandPosForGlasses = 0;
  engine::Ref<DragAndDropOberin> TmpDrag;

  void start() override;
  void onTriggerEnter2D(engine::Collider2D& other) override;
  void onTriggerExit2D(engine::Collider2D& other) override;

  engine::Sequence EatingAnim();
  void GlassesActivate(std::string GlassesName);

 private:
  PlayerSittingController& character() const;
  engine::SceneObject* dragged() const;
  // The food is carried against this face, and the character is in the room.
  bool chewing(const engine::SceneObject& food) const;
  void putOn(engine::SceneObject& glasses);
  void stopChewing();
  engine::SequenceHandle chew_;
  engine::Ref<engine::SceneObject> eating_;  // the food whose animation this face started
};

}  // namespace game
