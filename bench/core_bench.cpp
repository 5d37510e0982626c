// Frame tick over a room of N objects with components, waiting sequences and running tweens.
// Reports the allocations per frame once the room has settled: waiting sequences and tweens
// should allocate nothing.
#include <benchmark/benchmark.h>

// The counting allocator pairs malloc with free on purpose.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/core/registry.h"
#include "engine/core/world.h"

namespace {
std::atomic<long> gAllocations{0};
}

void* operator new(std::size_t n) {
  ++gAllocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

using namespace engine;

namespace {

class Busy : public Component {
 public:
  float phase = 0.0f;
  void update() override { phase += world().time().deltaTime; }
  Sequence idle() {
    for (;;) co_await wait(10.0);
  }
  void start() override { startSequence(idle()); }
};
SUNNY_REGISTER(Busy) {
  describe<Busy>("Busy").field("phase", &Busy::phase);
}

void FrameTick(benchmark::State& state) {
  World world;
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) {
    auto& parent = world.createObject("Item" + std::to_string(i));
    auto& child = world.createObject("Child", &parent);
    child.addComponent<Busy>();
    world.tweens().moveLocalTo(child, {1, 1, 0}, 2.0f).loop(LoopType::PingPong, -1);
  }
  world.stepFrames(10);
  for (auto _ : state) world.step(1.0f / 60.0f);

  const long before = gAllocations.load();
  world.stepFrames(100);
  state.counters["allocs/frame"] = static_cast<double>(gAllocations.load() - before) / 100.0;
  state.counters["objects"] = 2.0 * n;
  state.SetComplexityN(n);
}
BENCHMARK(FrameTick)->RangeMultiplier(2)->Range(250, 2000)->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
