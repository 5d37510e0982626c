// Taking a world of N root objects down (the end of a run, a room change): linear in N. It was
// quadratic, one erase from the list of roots per root (100,000 roots took 7-10 s).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/core/world.h"

namespace {

void Shutdown(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto world = std::make_unique<engine::World>();
    for (int i = 0; i < n; ++i) world->createObject("Root" + std::to_string(i));
    state.ResumeTiming();
    world.reset();
  }
  state.SetComplexityN(n);
}
BENCHMARK(Shutdown)
    ->RangeMultiplier(4)
    ->Range(1000, 64000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
