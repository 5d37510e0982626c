#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace engine {

class SceneObject;

// A named list of points for path tweens, authored in a room: either world points, or the world
// positions of marker objects (read when the path is registered).
class TweenPath : public Component {
 public:
  std::string pathName;
  std::vector<Vec3> points;
  std::vector<Ref<SceneObject>> nodes;  // used instead of `points` when given

  std::vector<Vec3> worldPoints() const;
  void onEnable() override;
  void onDisable() override;
};

}  // namespace engine
