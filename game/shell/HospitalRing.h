#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/assets.h"
#include "engine/core/sequence.h"
#include "engine/core/world.h"

namespace game {

// One stop on the way through the hospital: a room and the picture a child knows it by.
struct RingRoom {
  std::string name;  // the room's full name, e.g. "2-Reception"
  int index = 0;     // its build index, from the catalogue
  engine::Sprite picture;
};

// The way through the hospital, as data: content/hospital_ring.json lists the rooms in ring order.
// The arrows at a room's edges lead to its neighbours in the list and the map shows one picture
// button per entry, so a new room joins by one entry here and the arrows in its own room file.
class HospitalRing {
 public:
  static constexpr const char* kFile = "hospital_ring.json";
  static constexpr const char* kLoadingRoom = "9-Loading";

  // The rooms in ring order. A broken file or entry is logged with the file, the entry and what is
  // wrong and left out, as is a room the catalogue does not have; the rest still form the ring.
  static std::vector<RingRoom> rooms(engine::World& world);
  // Position of the room in the ring, or -1.
  static int find(const std::vector<RingRoom>& ring, std::string_view room);
  // The room `step` places along the ring (it wraps), or null when `room` is not in the ring or
  // is alone in it.
  static const RingRoom* neighbour(const std::vector<RingRoom>& ring, std::string_view room,
                                   int step);
  // Counts a room change like every room-change button, then opens `room` through the loading
  // screen (straight away when there is no loading screen).
  static void travelTo(engine::World& world, const std::string& room);
  // A tapped way out jumps (its button plays its own sound), and the room changes a moment later,
  // so the child sees and hears the tap take effect. The caller runs the returned sequence.
  static engine::Sequence travelAfterTap(engine::SceneObject& tapped, std::string room);
};

}  // namespace game
