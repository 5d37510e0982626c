/*
 * Builds the hospital map from the ring each time it opens and clears it when it closes or the
 * room changes. update() watches for a room change and decides whether the map button may show.
 * OpenMap() lays out one button per stop and turns picking off; each button calls GoToRoom(),
 * which either closes the map or starts the journey.
 */
#include "game/shell/HospitalMap.h"

#include <algorithm>

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/render/graphics.h"
#include "engine/ui/ui.h"
#include "game/characters/DragAndDropOberin.h"
#include "game/shell/HospitalRing.h"

namespace game {

namespace {
constexpr const char* kModalTag = "ModalPanel";

void setPicking(bool on) {
  // While the map covers the room, a press on it must not also pick up what lies below; the
  // room's own care for what lies there goes on.
  if (auto* controller = DragAndDropOberin::Instance()) controller->setPicking(on);
}
}  // namespace

void HospitalMap::update() {
  auto& rooms = world().rooms();
  // The change count lets a room opened again under the same name be noticed, where the name alone
  // would look unchanged.
  if (rooms.changes() != roomChanges_ || shownFor_ != rooms.activeName()) {
    roomChanges_ = rooms.changes();
    showFor(rooms.activeName());
  }
  // It steps aside while any panel is open in front of play (its own map panel too).
  if (mapButton) mapButton->setActive(inRing_ && !world().findWithTag(kModalTag));
}

void HospitalMap::showFor(const std::string& room) {
  shownFor_ = room;
  if (panel) panel->setActive(false);
  clearButtons();
  // Reading the ring means reading its file, so the answer is kept in inRing_ and worked out once
  // per room change, not every frame.
  inRing_ = HospitalRing::find(HospitalRing::rooms(world()), room) >= 0;
}

void HospitalMap::clearButtons() {
  if (!buttonParent) return;
  // The template may itself be a child of buttonParent and must survive for the next OpenMap().
  for (const auto& child : buttonParent->children())
    if (child.get() != buttonTemplate.get()) world().destroy(*child);
}

void HospitalMap::OpenMap() {
  if (!panel || !buttonParent || !buttonTemplate) {
    world().log().error("HospitalMap on '" + object().path() +
                        "': panel, buttonParent and buttonTemplate must be set");
    return;
  }
  // Opening a map that is already open must not add a second set of buttons.
  clearButtons();
  const auto ring = HospitalRing::rooms(world());
  const std::string& here = world().rooms().activeName();
  // At least one per row, since this number is a divisor below.
  const int perRow = std::max(1, buttonsPerRow);
  const int n = static_cast<int>(ring.size());
  // Rounds up: 9 rooms at 4 per row give (9 + 3) / 4 = 3 rows.
  const int rows = (n + perRow - 1) / perRow;
  for (int i = 0; i < n; ++i) {
    const RingRoom& stop = ring[static_cast<std::size_t>(i)];
    engine::SceneObject& b = world().instantiate(*buttonTemplate, buttonParent.get());
    // GoToRoom() finds the tapped button again by this name.
    b.name = "Map_" + stop.name;
    // Rows are centred, the last one too, so a short ring still looks laid out on purpose.
    const int row = i / perRow;
    const int inRow = std::min(perRow, n - row * perRow);
    const int col = i % perRow;
    // With 9 rooms, 4 per row and a spacing of 300, room 5 is in row 1, column 1, at x = (1 - 1.5)
    // * 300 = -150 and y = 0. Room 8 is alone in row 2, at x = 0 and y = -300.
    b.transform.localPosition = {(static_cast<float>(col) - (inRow - 1) / 2.0f) * buttonSpacing,
                                 ((rows - 1) / 2.0f - static_cast<float>(row)) * buttonSpacing,
                                 0.0f};
    if (auto* picture = b.findChild("Picture"))
      if (auto* image = picture->getComponent<engine::Image>()) image->sprite = stop.picture;
    if (auto* mark = b.findChild("Here")) mark->setActive(stop.name == here);
    if (auto* button = b.getComponent<engine::Button>())
      button->onClick = {{object().shared_from_this(), "HospitalMap", "GoToRoom", stop.name}};
    // The copy of an inactive template is switched on last, once its picture, mark and click are
    // set.
    b.setActive(true);
  }
  panel->setActive(true);
  setPicking(false);
}

void HospitalMap::CloseMap() {
  if (panel) panel->setActive(false);
  clearButtons();
  setPicking(true);
}

void HospitalMap::GoToRoom(std::string room) {
  if (room == world().rooms().activeName()) {
    CloseMap();  // already here: the map just closes
    return;
  }
  engine::SceneObject* tapped = buttonParent ? buttonParent->findChild("Map_" + room) : nullptr;
  if (!tapped) {
    world().log().error("HospitalMap: no map button for room '" + room + "'");
    return;
  }
  // Stops a second tap from starting another journey during the short wait before the room
  // changes.
  for (const auto& child : buttonParent->children())
    if (auto* button = child->getComponent<engine::Button>()) button->interactable = false;
  startSequence(HospitalRing::travelAfterTap(*tapped, room));
}

SUNNY_REGISTER(HospitalMap) {
  engine::describe<HospitalMap>("HospitalMap")
      .field("mapButton", &HospitalMap::mapButton)
      .field("panel", &HospitalMap::panel)
      .field("buttonParent", &HospitalMap::buttonParent)
      .field("buttonTemplate", &HospitalMap::buttonTemplate)
      .field("buttonSpacing", &HospitalMap::buttonSpacing)
      .field("buttonsPerRow", &HospitalMap::buttonsPerRow)
      .op("OpenMap", &HospitalMap::OpenMap)
      .op("CloseMap", &HospitalMap::CloseMap)
      .op("GoToRoom", &HospitalMap::GoToRoom);
}

}  // namespace game
