#pragma once

#include <string>

#include "engine/core/component.h"

namespace game {

// Keeps a privacy text true: where the game is configured to send its play diary to an upload
// endpoint, the Text on this object says `whenUploading` instead of its own words ("{host}"
// standing for the endpoint's host). Without an endpoint the room's own text stays.
class DiaryUploadText : public engine::Component {
 public:
  std::string whenUploading;

  void awake() override;
};

}  // namespace game
