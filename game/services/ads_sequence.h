#pragma once

#include "engine/core/component.h"

namespace engine {
class World;
}

namespace game {

// Counts room changes and asks for an interstitial on the 2nd, 4th and 6th of every six. Lives on
// the object named "ad_sequence", which is kept across rooms with the ad settings holder.
class ads_sequence : public engine::Component {
 public:
  int ads_counter = 0;

  void checking_counter();

  // Called by the scene flow right before it opens a room; nothing when there is no counter.
  static void countRoomChange(engine::World& world);
};

}  // namespace game
