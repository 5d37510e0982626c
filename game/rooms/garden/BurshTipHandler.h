#pragma once

#include <optional>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"
#include "engine/physics/physics.h"

namespace game {

// On the brush tip (a trigger at the end of the "Bursh"): a dip into a colour pot takes that
// colour; rubbing the picture ("CharacterImgs") raises its colour layer's alpha on every physics
// tick until the colour shows fully.
class BurshTipHandler : public engine::Component {
 public:
  float tempcolor = 0.125f;  // the alpha the picture gets at the next rub tick

  // Colour pots are tagged "Color"; the picture is the one of them with this name.
  static constexpr std::string_view kPictureName = "CharacterImgs";
  static constexpr float kFirstAlpha = 0.125f;
  static constexpr float kAlphaPerTick = 0.01f;
  static constexpr int kPaintingSound = 23;

  // The colour index of a pot by its name, or none for a pot without a colour.
  static std::optional<int> colourIndex(std::string_view potName);

  void onTriggerEnter2D(engine::Collider2D& other) override;
  void onTriggerStay2D(engine::Collider2D& other) override;
  void onTriggerExit2D(engine::Collider2D& other) override;

  void ColorHandler(engine::SceneObject* _Object);

  // True once a dip has given the brush a colour.
  bool hasColour() const { return hasColour_; }

 private:
  bool hasColour_ = false;
};

}  // namespace game
