#pragma once

#include <vector>

#include "engine/core/assets.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/render/graphics.h"

namespace game {

class BurshTipHandler;

// One page of the painting game: the line drawing and its coloured versions by colour index.
struct PaintingPage {
  engine::Sprite Outline;
  std::vector<engine::Sprite> Colours;
};

// The easel of the painting game: turns to the next picture, a clean page in the brush's colour.
class PaintingEasel : public engine::Component {
 public:
  std::vector<PaintingPage> Pages;
  engine::Ref<engine::Image> Outline;  // the line drawing under the colour layer
  engine::Ref<BurshTipHandler> Tip;
  int page = 0;

  void start() override;
  void NextPicture();

 private:
  void show(int index);
};

}  // namespace game
