#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"

namespace engine {
class World;
}

namespace game {

class gift_Script;

// On every star, resting or flying: a tap sends a copy flying into the star bar, where the next
// of six slots lights up; the sixth brings the gift box. The count lives as long as the game runs,
// across rooms, and is never stored.
class star_gotopos : public engine::Component {
 public:
  engine::Ref<engine::SceneObject> posx;  // the star bar, where the copies fly to
  engine::Ref<engine::SceneObject> pos;   // where the copies are made: at the star itself
  engine::Ref<engine::SceneObject> ItemParent;
  engine::Ref<engine::SceneObject> gift_box;
  std::vector<engine::Ref<engine::SceneObject>> stars;  // the bar's slots, left to right
  std::vector<engine::Ref<engine::SceneObject>> star;   // every star of the room
  engine::Ref<engine::SceneObject> col;
  engine::Ref<engine::SceneObject> prefab;  // the flying copy: a star with a sparkle
  bool chk = false;                         // the last tap was on the flying star
  engine::Ref<engine::SceneObject> tempObject;

  // The index of the last lit slot; -1 when none is lit.
  static inline int counter = -1;

  static constexpr int kSlots = 6;
  static constexpr float kCopyFlight = 0.5f;
  static constexpr float kFlyingStarRestX = -1624.0f;  // off the left edge, waiting to fly
  static constexpr float kFlyingStarScale = 1.6f;
  static constexpr float kRestingCopyScale = 1.4f;
  static constexpr float kFlyingCopyScale = 1.5f;

  // Gives the child one star as if the flying star had been tapped: a copy flies into the bar
  // and the next slot lights up. For rewards from outside play (a watched video). False when the
  // open room has no flying star.
  static bool giveFlyingStar(engine::World& world);

  void start() override;

  void star_press();        // the button of a resting star
  void flyingstar_press();  // the button of the flying star
  void stop_p();            // lights the next slot
  void stop();
  void enable();
  void w8fornewstar();
  void counterzero();

 private:
  void lookUp();
  void flyIntoBar();
  engine::SceneObject& launchCopy(float scale);
  // A hidden star has been taken already and counts again only once it shows; while a full bar
  // waits for its gift, a tap on a star points at the box instead.
  bool mayTake();
  gift_Script* giftScript() const;
};

}  // namespace game
