#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace game {

// Background music kept across rooms; a room that holds it can be opened again without a second
// copy of the music.
class BgSoundController : public engine::Component {
 public:
  static inline engine::Ref<BgSoundController> instance;

  void awake() override;
};

}  // namespace game
