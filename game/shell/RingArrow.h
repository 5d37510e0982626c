#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/render/graphics.h"
#include "engine/ui/ui.h"

namespace game {

// A big arrow at a room's edge that leads to the neighbouring room of the hospital ring, through
// the loading screen. It shows the neighbour's picture so that a child who cannot read knows where
// it goes, and hides itself in a room that has no neighbour.
class RingArrow : public engine::Component {
 public:
  int step = 1;                        // +1 the next room (right edge), -1 the one before (left)
  engine::Ref<engine::Image> picture;  // shows the neighbour's map picture
  std::string target;                  // the neighbour, found when the room starts

  void start() override;
  void GoToNeighbour();
};

}  // namespace game
