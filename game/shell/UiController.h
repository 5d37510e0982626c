#pragma once

#include <string>

#include "engine/core/component.h"

namespace game {

// The home button: opens its room.
class UiController : public engine::Component {
 public:
  std::string SceneName;

  void HomeBtnClicked();
};

}  // namespace game
