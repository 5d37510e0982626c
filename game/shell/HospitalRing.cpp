/*
 * Turns the ring file into a list of stops, finds places in that list and carries out the journey
 * between rooms. The file is read anew on each call of rooms(), and nothing is cached here. find()
 * and neighbour() work on the caller's list, so a pointer from neighbour() lasts only as long as
 * that list stays alive and unchanged.
 */
#include "game/shell/HospitalRing.h"

#include "engine/core/registry.h"
#include "engine/core/rooms.h"
#include "game/services/ads_sequence.h"
#include "game/shell/LoadingHandeler_Kelpa.h"

namespace game {

namespace {

// Sprite sources are checked the way room files check them; a ring entry holds no references.
class NoReferences : public engine::LoadContext {
 public:
  // Throwing here lands in the catch around the entry in rooms(), so only that entry is lost.
  void resolveLater(std::string path, std::function<void(engine::SceneObject&)>) override {
    throw engine::FieldError("a ring entry cannot refer to objects (" + path + ")");
  }
};

}  // namespace

std::vector<RingRoom> HospitalRing::rooms(engine::World& world) {
  std::vector<RingRoom> ring;
  const auto file = world.options().contentDir / kFile;
  auto& rooms = world.rooms();
  engine::Json document;
  try {
    document = rooms.readJson(file);
  } catch (const std::exception& e) {
    world.log().error(std::string("hospital ring: ") + e.what());
    return ring;
  }
  const auto list = document.find("rooms");
  if (!document.is_object() || list == document.end() || !list->is_array()) {
    world.log().error(file.string() + ": /rooms: expected a list of rooms");
    return ring;
  }
  for (std::size_t i = 0; i < list->size(); ++i) {
    const engine::Json& entry = (*list)[i];
    const std::string where = file.string() + ": /rooms/" + std::to_string(i) + ": ";
    // Each entry has its own try, so a bad one does not stop the rest. Positions can then differ
    // from the file: if entry 1 is refused, entry 2 becomes position 1 in the ring.
    try {
      if (!entry.is_object() || !entry.contains("room") || !entry["room"].is_string())
        throw engine::FieldError("expected {\"room\": name, \"picture\": sprite}");
      RingRoom stop;
      stop.name = entry["room"].get<std::string>();
      const engine::Rooms::Entry* known = rooms.find(stop.name);
      // A match under another name is refused too, because find() later compares the stored name
      // exactly with the active room's.
      if (!known || known->name != stop.name)
        throw engine::FieldError("no room file is named '" + stop.name + "'");
      // find() stops at the first match, so in A, B, A a step from the second A would be taken
      // from the first.
      if (find(ring, stop.name) >= 0)
        throw engine::FieldError("'" + stop.name + "' is listed twice");
      stop.index = known->index;
      NoReferences context;
      engine::FieldTraits<engine::Sprite>::load(stop.picture,
                                                entry.value("picture", engine::Json()), context);
      ring.push_back(std::move(stop));
    } catch (const std::exception& e) {
      world.log().error(where + e.what() + "; the room is left out of the ring");
    }
  }
  return ring;
}

int HospitalRing::find(const std::vector<RingRoom>& ring, std::string_view room) {
  for (std::size_t i = 0; i < ring.size(); ++i)
    if (ring[i].name == room) return static_cast<int>(i);
  return -1;
}

const RingRoom* HospitalRing::neighbour(const std::vector<RingRoom>& ring, std::string_view room,
                                        int step) {
  const int at = find(ring, room);
  const int n = static_cast<int>(ring.size());
  if (at < 0 || n < 2) return nullptr;
  // The remainder of a negative number is negative in C++, so n is added before the second one:
  // from position 0 of 5, step -1 gives -1, then 4.
  return &ring[static_cast<std::size_t>(((at + step) % n + n) % n)];
}

void HospitalRing::travelTo(engine::World& world, const std::string& room) {
  ads_sequence::countRoomChange(world);
  if (!world.rooms().find(kLoadingRoom)) {
    world.rooms().open(room);
    return;
  }
  // Set before the loading room opens, because that screen takes the name and clears it when it
  // starts.
  LoadingHandeler_Kelpa::nextSceneName = room;
  world.rooms().open(kLoadingRoom);
}

namespace {
constexpr float kTapShowSeconds = 0.3f;

// The room name is taken by value, since the sequence runs on after the caller's own string may be
// gone.
engine::Sequence travelLater(engine::World& world, std::string room) {
  co_await engine::wait(kTapShowSeconds);
  HospitalRing::travelTo(world, room);
}
}  // namespace

// This is a plain function, so the jump starts at the call; only the wait and the journey belong
// to the returned sequence.
engine::Sequence HospitalRing::travelAfterTap(engine::SceneObject& tapped, std::string room) {
  engine::World& world = *tapped.world();
  world.tweens().stop(tapped);
  // A tween stopped halfway can leave an odd scale, so the new jump starts from full size.
  tapped.transform.localScale = {1.0f, 1.0f, 1.0f};
  world.tweens().punchScale(tapped, {0.25f, 0.25f, 0.0f}, kTapShowSeconds, 6);
  return travelLater(world, std::move(room));
}

}  // namespace game
