// One physics tick (reconcile with the scene, Box2D step, write-back, contacts and their callbacks)
// over 100 bodies and 300 static colliders: a tiled floor, a row of trigger zones the bodies fall
// through and a row of solid shelves. Also the ray a drag controller casts on every held frame.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/world.h"
#include "engine/physics/physics.h"

using namespace engine;

namespace {

class Counter : public Component {
 public:
  long contacts = 0;
  void onTriggerStay2D(Collider2D&) override { ++contacts; }
  void onCollisionStay2D(const Collision2D&) override { ++contacts; }
};

SceneObject& addBox(World& world, const std::string& name, Vec2 pos, Vec2 size, bool trigger) {
  auto& o = world.createObject(name);
  o.transform.localPosition = pos;
  auto& c = o.addComponent<BoxCollider2D>();
  c.size = size;
  c.isTrigger = trigger;
  return o;
}

void buildRoom(World& world) {
  for (int i = 0; i < 100; ++i) {
    const float x = -25.0f + 0.5f * static_cast<float>(i);
    addBox(world, "Floor" + std::to_string(i), {x, 0.0f}, {0.5f, 0.5f}, false);
    addBox(world, "Zone" + std::to_string(i), {x, 2.0f}, {0.5f, 1.0f}, true);
    if (i % 2 == 0)
      addBox(world, "Shelf" + std::to_string(i), {x, 4.0f}, {0.3f, 0.1f}, false);
    else
      addBox(world, "Post" + std::to_string(i), {x, 1.0f}, {0.1f, 1.0f}, false);
  }
  for (int i = 0; i < 100; ++i) {
    auto& o =
        addBox(world, "Body" + std::to_string(i),
               {-24.0f + 0.48f * static_cast<float>(i), 6.0f + 0.1f * static_cast<float>(i % 7)},
               {0.3f, 0.3f}, i % 3 == 0);
    o.addComponent<Rigidbody2D>();
    o.addComponent<Counter>();
  }
}

void PhysicsTick(benchmark::State& state) {
  World world;
  buildRoom(world);
  auto& physics = engine::physics(world);
  for (int i = 0; i < 100; ++i) physics.fixedStep(Time::fixedDeltaTime);  // settle
  for (auto _ : state) physics.fixedStep(Time::fixedDeltaTime);
  state.counters["contacts"] = static_cast<double>(world.dump()["physics"]["contacts"].size());
}
BENCHMARK(PhysicsTick)->Unit(benchmark::kMicrosecond);

void PickRay(benchmark::State& state) {
  World world;
  buildRoom(world);
  auto& physics = engine::physics(world);
  for (int i = 0; i < 100; ++i) physics.fixedStep(Time::fixedDeltaTime);
  float x = -20.0f;
  for (auto _ : state) {
    const Vec2 p{x, 1.0f};
    benchmark::DoNotOptimize(physics.raycast(p, p, 0.7f));
    x = x > 20.0f ? -20.0f : x + 0.37f;
  }
}
BENCHMARK(PickRay)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
