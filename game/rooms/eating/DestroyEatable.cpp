#include "game/rooms/eating/DestroyEatable.h"

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "game/characters/DragAndDropOberin.h"

namespace game {

void DestroyEatable::End() {
  // A food eaten up in the hand leaves the hand too, so the drag ends cleanly instead of
  // carrying nothing.
  if (auto* drag = DragAndDropOberin::Instance(); drag && drag->draggedObject == &object()) {
    drag->draggedObject = nullptr;
    drag->draggingItem = false;
  }
  world().destroy(object());
}

void DestroyEatable::ChangeFriesTag() {
  object().tag = "BinItem";
}

SUNNY_REGISTER(DestroyEatable) {
  engine::describe<DestroyEatable>("DestroyEatable")
      .op("End", &DestroyEatable::End)
      .op("ChangeFriesTag", &DestroyEatable::ChangeFriesTag);
}

}  // namespace game
