#pragma once

#include "engine/core/component.h"
#include "game/services/Adspref.h"

namespace game {

// The interstitial caller that requests go through. No ad network is wired in yet: a request is
// written to the debug log and nothing is shown.
class AdsCaller_Kelpa : public engine::Component {
 public:
  void CallingAdsThroughAssignIds(Adspref adspref, bool oneToOne);
};

}  // namespace game
