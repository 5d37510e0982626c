#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/render/graphics.h"

namespace game {

// A picture that is shown exactly while another one is: the sitting figure's arm follows the
// standing figure's, which the character scripts switch.
class MirroredImage : public engine::Component {
 public:
  engine::Ref<engine::Image> source;

  void update() override;
};

}  // namespace game
