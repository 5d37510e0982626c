#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"

namespace game {

// The gift box: a full star bar brings it, a tap opens its lid and brings out one of the gift
// items, a locked one while any is left, then any of them.
class gift_Script : public engine::Component {
 public:
  engine::Ref<engine::SceneObject> lid;
  engine::Ref<engine::SceneObject> giftbox;  // the visible box; scale 0 while hidden
  engine::Ref<engine::SceneObject> col;      // shown when the box opens: its sparkle
  std::vector<engine::Ref<engine::SceneObject>> items;
  std::vector<engine::Ref<engine::SceneObject>> stars;
  std::vector<engine::Ref<engine::SceneObject>> chk_pos;
  int randomno = 0;
  bool flag = false;  // an item came out at the last tap
  bool chk = false;   // a locked item was found at the last tap; set before start: no start steps
  std::vector<engine::Ref<engine::SceneObject>> MyList;

  // A full bar is waiting for its gift. It outlives the room: the next room brings the box again.
  static inline bool boxWaiting = false;

  static constexpr float kOpenScale = 2.0f;
  static constexpr float kLidOpen = 150.0f;
  static constexpr float kItemUp = 100.0f;
  static constexpr float kStarScale = 1.4f;

  void start() override;

  void gift_box();  // the box's button
  void box_open();
  void resetpos();
  void w8_sound();
  void reset_bar();
  void reset_box();
  void zerostar();

  // The slots lit as the bar counts: after a room change the bar shows every star it holds.
  void showCount();
  // A nudge of the waiting box, for a child who taps a star instead.
  void nudge();

 private:
  void lookUp();
  void handOut();
  std::vector<engine::Ref<engine::SceneObject>> candidates();
  std::vector<float> restY_;
};

}  // namespace game
