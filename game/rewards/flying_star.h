#pragma once

#include "engine/core/component.h"
#include "engine/core/sequence.h"
#include "engine/core/tween.h"

namespace game {

// The flight cycle of the flying star: every 17 seconds it crosses the room for 7 along one of
// the room's four paths, "star_path1" to "star_path4".
class flying_star : public engine::Component {
 public:
  static constexpr int kPaths = 4;
  static constexpr double kRestBefore = 9.0;
  static constexpr float kFlight = 7.0f;
  static constexpr double kFlightWait = 8.0;

  void start() override;
  engine::Sequence strt();
  void stop();

  bool flying() const { return flight_.active(); }

 private:
  void nextCycle();

  engine::Tweens::Handle flight_;
};

}  // namespace game
