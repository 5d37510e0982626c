#pragma once

#include "engine/core/component.h"
#include "engine/core/sequence.h"

namespace game {

// An indicator that slides to an offset and back, for ever, starting a moment after its room.
class IndicatorEffect : public engine::Component {
 public:
  float xAxis = 0.0f;  // the far end of the movement, in world units from where it starts
  float yAxis = 0.0f;
  float time = 1.0f;  // seconds one way

  void start() override;

 private:
  engine::Sequence moveToAndFro();
};

}  // namespace game
