#pragma once

#include <string>
#include <vector>

#include "engine/core/assets.h"

namespace game::Mervane::SelfCrossPromo {

// One app of the animated feed's list, in item order.
class GifImagesList {
 public:
  std::vector<engine::Sprite> m_gifTextureList;  // not filled: GIF frames play from the file
  std::string bundleId;
  std::string name;
  std::string imagePath;  // the cached picture that shows this app; empty while there is none
};

}  // namespace game::Mervane::SelfCrossPromo
