#pragma once

#include "engine/core/component.h"

namespace game {

// Background music without a guard against copies: its object is kept across rooms when it starts.
class BgSoundScript : public engine::Component {
 public:
  void start() override;
};

}  // namespace game
