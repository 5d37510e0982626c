/*
 * Puts two stars on random spots at the start and again at each change_pos: stars[0] on one of
 * poses1, stars[1] on one of poses2. Each star also becomes a child of its spot.
 */
#include "game/rewards/star_random_spawn.h"

#include "engine/core/registry.h"
#include "engine/core/world.h"

namespace game {

namespace {
constexpr float kHop = 0.01f;
}

void star_random_spawn::start() {
  change_pos();
}

void star_random_spawn::change_pos() {
  random = world().random().range(0, static_cast<int>(poses1.size()));
  random2 = world().random().range(0, static_cast<int>(poses2.size()));
  placeOn(0, poses1, random);
  placeOn(1, poses2, random2);
}

void star_random_spawn::placeOn(std::size_t index,
                                const std::vector<engine::Ref<engine::SceneObject>>& spots,
                                int spot) {
  // A missing star or a spot outside its list leaves the star where it is. This also covers an
  // empty list, where a spot of 0 already fails because 0 >= 0.
  if (index >= stars.size() || !stars[index] || spot >= static_cast<int>(spots.size())) return;
  const auto& where = spots[static_cast<std::size_t>(spot)];
  if (!where) return;
  engine::SceneObject& star = *stars[index];
  world().tweens().moveTo(star, where->position(), kHop);
  star.setParent(where.get(), true);
}

SUNNY_REGISTER(star_random_spawn) {
  using S = star_random_spawn;
  engine::describe<S>("star_random_spawn")
      .field("poses1", &S::poses1)
      .required()
      .field("poses2", &S::poses2)
      .required()
      .field("stars", &S::stars)
      .required()
      .field("random", &S::random)
      .field("random2", &S::random2)
      .op("change_pos", &S::change_pos);
}

}  // namespace game
