#pragma once

#include "engine/core/component.h"
#include "engine/core/sequence.h"

namespace game {

// A picture on a canvas that flickers off and on at random moments, never more than a second
// apart.
class BlinkEffect : public engine::Component {
 public:
  float time = 0.0f;  // the length of the last wait

  void start() override;

 private:
  engine::Sequence blink();
};

}  // namespace game
