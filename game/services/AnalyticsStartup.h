#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace game {

// Starts the game-analytics role when its object starts (it lives on the kit's object, which
// outlives rooms). Its design events are lines of the game's analytics file, like every other
// event: they stay on this machine.
class AnalyticsStartup : public engine::Component {
 public:
  static inline engine::Ref<AnalyticsStartup> instance;

  void start() override;

  // True once a live AnalyticsStartup has started in this game.
  static bool initialised();
  // A design event with value 0; dropped until initialised.
  static void designEvent(engine::World& world, const std::string& name);

 private:
  bool started_ = false;
};

}  // namespace game
