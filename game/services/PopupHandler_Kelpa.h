#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"

namespace game {

// The rating popup of its screen: at the 3rd, 6th and 9th start of the screen until the game is
// rated, and never after the 9th (a grown-up who does not want to rate is asked three times).
class PopupHandler_Kelpa : public engine::Component {
 public:
  static constexpr int kEvery = 3;
  static constexpr int kLastShowing = 9;

  int ratePopupCount = 0;
  bool showingRatePopup = false;
  engine::Ref<engine::SceneObject> rateUsPopUp;

  void start() override;

  void RateUs();
};

}  // namespace game
