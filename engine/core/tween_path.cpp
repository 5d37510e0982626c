/*
 * Publishes a component's point list to the world's tweens under its path name while the component
 * is enabled, so that a tween can be started by that name.
 */
#include "engine/core/tween_path.h"

#include "engine/core/registry.h"
#include "engine/core/world.h"

namespace engine {

std::vector<Vec3> TweenPath::worldPoints() const {
  if (nodes.empty()) return points;
  std::vector<Vec3> out;
  // References that test false are skipped, so the list may be shorter than nodes.
  for (const auto& n : nodes)
    if (n) out.push_back(n->position());
  return out;
}

void TweenPath::onEnable() {
  if (pathName.empty()) {
    world().log().error("tween path on '" + object().path() + "' has no name");
    return;
  }
  world().tweens().registerPath(pathName, worldPoints());
}

void TweenPath::onDisable() {
  if (!pathName.empty()) world().tweens().unregisterPath(pathName);
}

SUNNY_REGISTER(TweenPath) {
  describe<TweenPath>("TweenPath")
      .field("pathName", &TweenPath::pathName)
      .field("points", &TweenPath::points)
      .field("nodes", &TweenPath::nodes);
}

}  // namespace engine
