#include "game/rooms/cafeteria/Cafeteria.h"

#include "engine/core/registry.h"

namespace game {

void Cafeteria::awake() {
  // The first live cafeteria keeps the place; one of a closed room reads as none.
  if (!_instance) _instance = ref<Cafeteria>();
}

SUNNY_REGISTER(Cafeteria) {
  engine::describe<Cafeteria>("Cafeteria")
      .field("OvenIndicator", &Cafeteria::OvenIndicator)
      .field("OvenitemIndicator", &Cafeteria::OvenitemIndicator);
}

}  // namespace game
