#pragma once

#include <vector>

#include "engine/core/assets.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"

namespace game {

// Lift a picture with one finger, carry it, and it springs back to its place when the finger
// lifts.
class Draging : public engine::Component {
 public:
  engine::Vec3 Initial_posoition;  // where it springs back to, taken at the pick-up
  engine::Vec2 offset;             // from the finger to the object, taken at the pick-up
  float moveAway = 0.0f;           // world units it is lifted above the finger at the pick-up
  bool check = false;              // carried
  engine::Ref<engine::SceneObject> clickOff;   // shown while it rests
  engine::Ref<engine::SceneObject> clickOn;    // shown while it is carried
  std::vector<engine::Sprite> spriteToChange;  // empty, or [resting look, carried look]
  bool changeSorting = false;                  // drawn above the rest while carried
  int sortingLayer = 0;                        // draw order while carried
  int initlsort = 0;                           // draw order saved at the pick-up

  void update() override;

 private:
  void showSprite(std::size_t index);
  int drawOrder() const;
  void setDrawOrder(int order);
};

}  // namespace game
