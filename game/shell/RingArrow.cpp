#include "game/shell/RingArrow.h"

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "game/shell/HospitalRing.h"

namespace game {

void RingArrow::start() {
  const auto ring = HospitalRing::rooms(world());
  const RingRoom* next = HospitalRing::neighbour(ring, world().rooms().activeName(), step);
  if (!next) {
    object().setActive(false);
    return;
  }
  target = next->name;
  // Every way round the ring goes through the loading screen: it is built and drawn ahead.
  if (world().rooms().find(HospitalRing::kLoadingRoom))
    world().rooms().prepare(HospitalRing::kLoadingRoom);
  if (picture) picture->sprite = next->picture;
  // A slow breath: it reads as something to press.
  world()
      .tweens()
      .scaleTo(object(), {1.08f, 1.08f, 1.0f}, 0.9f)
      .ease("easeInOutSine")
      .loop(engine::LoopType::PingPong);
}

void RingArrow::GoToNeighbour() {
  if (target.empty()) return;
  if (auto* button = object().getComponent<engine::Button>()) button->interactable = false;
  startSequence(HospitalRing::travelAfterTap(object(), target));
}

SUNNY_REGISTER(RingArrow) {
  engine::describe<RingArrow>("RingArrow")
      .field("step", &RingArrow::step)
      .field("picture", &RingArrow::picture)
      .field("target", &RingArrow::target)
      .op("GoToNeighbour", &RingArrow::GoToNeighbour);
}

}  // namespace game
