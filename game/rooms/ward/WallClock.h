#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"

namespace game {

// A wall clock whose hands turn while it runs; its ticking sits on its own object.
class WallClock : public engine::Component {
 public:
  engine::Ref<engine::SceneObject> Mint, Hour;  // the minute and hour hands
  bool isStart = false;

  static constexpr float kMinuteStep = -5.0f;  // degrees a frame
  static constexpr float kHourStep = -2.0f;

  void StartClock();

  void update() override;
};

}  // namespace game
