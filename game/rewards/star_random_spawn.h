#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"

namespace game {

// Puts the room's two resting stars on spots drawn at random when the room starts.
class star_random_spawn : public engine::Component {
 public:
  std::vector<engine::Ref<engine::SceneObject>> poses1;  // spots for the first star
  std::vector<engine::Ref<engine::SceneObject>> poses2;  // spots for the second star
  std::vector<engine::Ref<engine::SceneObject>> stars;   // the two resting stars
  int random = 0;
  int random2 = 0;

  void start() override;
  void change_pos();

 private:
  void placeOn(std::size_t index, const std::vector<engine::Ref<engine::SceneObject>>& spots,
               int spot);
};

}  // namespace game
