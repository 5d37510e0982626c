// Random play over every room, as a child plays: taps, long presses, drags, flings, a second
// finger, back keys and room changes, seeded so that any failure replays. After each stretch of
// play it lets go, lets things settle and checks that no character or item got lost out of the
// picture, and on every return to a room that the room is built the same, so nothing piles up.
//
// SUNNY_MONKEY_EVENTS (events per room, default 300) and SUNNY_MONKEY_SEED (default 1) set the
// run; tools/monkey.sh runs a long one under the sanitizers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/core/camera.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/ui/ui.h"
#include "game/characters/DragAndDropOberin.h"
#include "test_support.h"

using namespace engine;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

long envNumber(const char* name, long fallback) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return fallback;
  return std::strtol(text, nullptr, 10);
}

bool underCanvas(const SceneObject& o) {
  for (const SceneObject* p = &o; p; p = p->parent())
    if (p->getComponent<Canvas>()) return true;
  return false;
}

bool inStrip(const SceneObject& o) {
  for (const SceneObject* p = o.parent(); p; p = p->parent())
    if (p->getComponent<ScrollRect>()) return true;
  return false;
}

// Something a finger can carry off: a character or an item.
bool isLoose(const SceneObject& o) {
  const auto* body = o.getComponent<Rigidbody2D>();
  return body && body->enabled() && body->bodyType == Rigidbody2D::BodyType::Dynamic &&
         o.getComponent<Collider2D>() && !game::DragAndDropOberin::neverPicked(o);
}

class Monkey {
 public:
  Monkey(World& world, std::uint64_t seed, std::vector<int> rooms)
      : world_(&world),
        rng_(seed),
        rooms_(std::move(rooms)),
        trace_(envNumber("SUNNY_MONKEY_TRACE", 0) != 0) {}

  // One random event and the frames it takes; `opened` hears of every room the monkey opens.
  void event(const std::function<void(int room)>& opened) {
    const int roll = pick(1000);
    if (roll < 300) {
      tap(point());
    } else if (roll < 420) {
      press(point(), 10 + pick(60));
    } else if (roll < 700) {
      drag(point(), point(), 5 + pick(40));
    } else if (roll < 820) {
      drag(point(), anywhere(), 2 + pick(3));  // a fling: far, in a few frames
    } else if (roll < 870) {
      secondFinger();
    } else if (roll < 900) {
      trace("back");
      world_->input().pressKey("back");
      frames(1 + pick(30));
    } else if (roll < 925) {
      const int room = rooms_[static_cast<size_t>(pick(static_cast<int>(rooms_.size())))];
      trace("open " + std::to_string(room));
      if (world_->rooms().openNow(room)) opened(room);
      frames(1);
    } else {
      frames(1 + pick(90));
    }
  }

  // Lets go of everything and gives the room time to settle.
  void settle() {
    world_->input().release(world_->input().pointerPosition());
    world_->input().release(world_->input().pointerPosition(), 1);
    frames(180);
  }

  void restart(World& world) { world_ = &world; }
  bool tracing() const { return trace_; }

  void frames(int n) {
    for (int i = 0; i < n && !world_->quitRequested(); ++i) {
      world_->step(kFrame);
      if (const char* watch = std::getenv("SUNNY_MONKEY_WATCH"); trace_ && watch)
        if (const SceneObject* o = world_->find(watch); o && world_->mainCamera())
          std::cout << "    " << watch << " "
                    << text(world_->mainCamera()->worldToScreen(o->position()))
                    << (o->parent() ? " under " + o->parent()->path() : "") << "\n";
    }
  }

 private:
  int pick(int n) { return static_cast<int>(rng_() % static_cast<std::uint64_t>(n)); }

  Vec2 anywhere() {
    return {static_cast<float>(pick(static_cast<int>(kReferenceWidth))),
            static_cast<float>(pick(static_cast<int>(kReferenceHeight)))};
  }

  // Half the time a random place, half the time the centre of something there is to touch.
  Vec2 point() {
    if (pick(2) == 0) return anywhere();
    std::vector<Vec2> targets;
    const Camera* camera = world_->mainCamera();
    world_->forEachActive([&](SceneObject& o) {
      if (underCanvas(o)) {
        if (o.getComponent<Button>()) targets.push_back(screenRectOf(o).center());
      } else if (camera && o.getComponent<Collider2D>()) {
        targets.push_back(camera->worldToScreen(o.position()));
      }
      return true;
    });
    if (targets.empty()) return anywhere();
    return targets[static_cast<size_t>(pick(static_cast<int>(targets.size())))];
  }

  void trace(const std::string& what) const {
    if (trace_) std::cout << "  frame " << world_->time().frameCount << ": " << what << "\n";
  }
  static std::string text(Vec2 p) {
    return "[" + std::to_string(static_cast<int>(p.x)) + ", " +
           std::to_string(static_cast<int>(p.y)) + "]";
  }

  void tap(Vec2 at) {
    trace("tap " + text(at));
    world_->input().press(at);
    frames(1);
    world_->input().release(at);
    frames(1 + pick(20));
  }

  void press(Vec2 at, int held) {
    trace("press " + text(at) + " for " + std::to_string(held) + " frames");
    world_->input().press(at);
    frames(held);
    world_->input().release(at);
    frames(1);
  }

  void drag(Vec2 from, Vec2 to, int steps) {
    trace("drag " + text(from) + " to " + text(to) + " in " + std::to_string(steps) + " frames");
    world_->input().press(from);
    frames(1);
    for (int i = 1; i <= steps; ++i) {
      world_->input().move(from +
                           (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
      frames(1);
    }
    world_->input().release(to);
    frames(1 + pick(30));
  }

  void secondFinger() {
    const Vec2 a = point();
    const Vec2 b = point();
    trace("two fingers " + text(a) + " " + text(b));
    world_->input().press(a);
    world_->input().press(b, 1);
    frames(2);
    world_->input().move(b + Vec2{40.0f, -30.0f}, 1);
    frames(2);
    world_->input().release(a);
    world_->input().release(b, 1);
    frames(2);
  }

  World* world_;
  std::mt19937_64 rng_;
  std::vector<int> rooms_;
  bool trace_;
};

std::string where(const World& world) {
  const Rooms::Entry* room = world.rooms().find(world.rooms().activeIndex());
  return room ? room->name : "room " + std::to_string(world.rooms().activeIndex());
}

// Every character and item is on the screen (give or take a margin for one half over the edge)
// or in the character strip; the paths of those that are not.
std::vector<std::string> lostThings(const World& world) {
  std::vector<std::string> lost;
  const Camera* camera = world.mainCamera();
  if (!camera) return lost;
  constexpr float kMargin = 150.0f;
  world.forEachActive([&](SceneObject& o) {
    if (!isLoose(o) || inStrip(o)) return true;
    const Vec2 s = camera->worldToScreen(o.position());
    if (s.x < -kMargin || s.x > kReferenceWidth + kMargin || s.y < -kMargin ||
        s.y > kReferenceHeight + kMargin) {
      lost.push_back(o.path() + " at [" + std::to_string(s.x) + ", " + std::to_string(s.y) + "]");
    }
    return true;
  });
  return lost;
}

// A line of /proc/self/status in KiB ("VmRSS", "VmHWM"), 0 where there is none.
long memoryKiB(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field + ":", 0) == 0)
      return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
  return 0;
}

int objectCount(const World& world) {
  int n = 0;
  world.forEachObject([&](SceneObject&) { ++n; });
  return n;
}

// The room's own objects, without those kept across rooms (which the game makes once, when they
// are first needed).
int roomObjectCount(const World& world) {
  int n = 0;
  const std::function<void(const SceneObject&)> visit = [&](const SceneObject& o) {
    ++n;
    for (const auto& child : o.children()) visit(*child);
  };
  for (const auto& root : world.roomRoots()) visit(*root);
  return n;
}

// The game's rooms; the demo room's types live in the program, not in the game.
std::vector<int> playableRooms() {
  World world;
  std::vector<int> rooms;
  for (const auto& room : world.rooms().catalogue())
    if (room.name != "90-Demo") rooms.push_back(room.index);
  return rooms;
}

class MonkeyTest : public ::testing::TestWithParam<int> {};

TEST_P(MonkeyTest, RandomPlayLosesNothingAndPilesNothingUp) {
  const long events = envNumber("SUNNY_MONKEY_EVENTS", 300);
  const auto seed = static_cast<std::uint64_t>(envNumber("SUNNY_MONKEY_SEED", 1)) * 1000 +
                    static_cast<std::uint64_t>(GetParam());
  SCOPED_TRACE("seed " + std::to_string(seed));
  test::TempContent data;  // the store, kept across restarts
  WorldOptions options;
  options.seed = seed;
  options.dataDir = data.dir() / "data";
  // Played with ads switched off by a parent: an ad panel would count as objects piling up.
  data.write("config/parents.json", R"({"adsOff": true})");
  options.configDir = data.dir() / "config";
  auto world = std::make_unique<World>(options);
  ASSERT_TRUE(world->rooms().openNow(GetParam())) << world->log().lastError();
  Monkey monkey(*world, seed, playableRooms());
  monkey.frames(30);

  // The room's own objects right after the monkey opens it: from the second opening on (the
  // first may store progress that changes how the room is built) never more than at the second.
  std::map<int, std::pair<int, int>> visits;  // room: openings, objects at the second
  long i = 0;
  const auto opened = [&](int room) {
    auto& [count, baseline] = visits[room];
    const int objects = roomObjectCount(*world);
    if (++count == 2) baseline = objects;
    if (count > 2) {
      EXPECT_LE(objects, baseline) << where(*world) << " grew by event " << i;
    }
  };
  int restarts = 0;
  long memoryAfterFirstStretch = 0;
  for (; i < events; ++i) {
    monkey.event(opened);
    if (monkey.tracing())
      for (const std::string& thing : lostThings(*world))
        std::cout << "    off screen: " << thing << "\n";
    if (world->quitRequested()) {
      // The child found the way out: the game starts again, as a parent would start it.
      ++restarts;
      world.reset();
      world = std::make_unique<World>(options);
      monkey.restart(*world);
      if (!world->rooms().openNow(GetParam())) ADD_FAILURE() << world->log().lastError();
    }
    if (i % 40 == 39) {
      monkey.settle();
      for (const std::string& thing : lostThings(*world))
        ADD_FAILURE() << "lost in " << where(*world) << " after event " << i << ": " << thing;
      if (memoryAfterFirstStretch == 0) memoryAfterFirstStretch = memoryKiB("VmRSS");
    }
    if (i % 10000 == 9999)  // long runs show how far they got and that memory stays flat
      std::cout << "monkey: " << i + 1 << " events, " << objectCount(*world) << " objects, "
                << memoryKiB("VmRSS") / 1024 << " MiB" << std::endl;
  }
  monkey.settle();
  for (const std::string& thing : lostThings(*world))
    ADD_FAILURE() << "lost in " << where(*world) << " at the end: " << thing;
  std::cout << "monkey: " << events << " events, " << restarts << " restart(s), " << visits.size()
            << " rooms opened by the monkey, " << objectCount(*world) << " objects at the end\n";
}

INSTANTIATE_TEST_SUITE_P(EveryRoom, MonkeyTest, ::testing::ValuesIn(playableRooms()),
                         [](const auto& room) { return "room" + std::to_string(room.param); });

}  // namespace
