#pragma once

#include "engine/core/component.h"
#include "engine/core/sequence.h"

namespace game {

// A cloud that drifts to an end point, jumps back to its restart point and drifts again, without
// end, once `moveLeft` is called (by a room's binding, or at start with `driftOnStart`).
class CloudEffect : public engine::Component {
 public:
  float finalx = 0.0f;  // the world point it drifts to
  float finaly = 0.0f;
  float initialx = 0.0f;  // the world point it restarts from
  float initialy = 0.0f;
  float time = 10.0f;  // seconds of one drift
  bool driftOnStart = false;

  void start() override;

  void moveLeft();

 private:
  engine::Sequence reposition();
};

}  // namespace game
