#pragma once

#include <string>

#include "engine/core/component.h"

namespace game {

// The share button: a picture of the room without the buttons over it (every active object
// tagged `hideTag` is hidden for the picture only), saved and shared by GeneralScript.
class ShareScreenScript_Kelpa : public engine::Component {
 public:
  std::string hideTag = "HideOnPicture";

  void ShareScreenShot();
};

}  // namespace game
