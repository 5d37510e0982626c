#pragma once

#include <string>

#include "engine/core/component.h"

namespace game {

// A room-change button: counts the change for the interstitial rule, then opens its room.
class LoadScene : public engine::Component {
 public:
  std::string SceneName;

  void LoadNewScene();
  void loadmainmenu();
};

}  // namespace game
