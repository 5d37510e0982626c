#pragma once

#include "engine/core/component.h"

namespace game {

// A falling leaf of the main menu: drops with a gentle sway and removes itself once it has left
// the screen, so the leaves never pile up. Speeds are canvas units (or degrees) per second.
class LeafDrift : public engine::Component {
 public:
  float fallSpeed = 110.0f;
  float swayAmplitude = 45.0f;
  float swayPeriod = 3.0f;
  float tilt = 25.0f;         // degrees either side, following the sway
  float margin = 150.0f;      // reference pixels past the screen's edge
  float maxLifetime = 60.0f;  // seconds; a backstop should the leaf never leave the screen

  void start() override;
  void update() override;

  bool offScreen() const;

 private:
  float age_ = 0.0f;
  float phase_ = 0.0f;
  float baseX_ = 0.0f;
};

}  // namespace game
