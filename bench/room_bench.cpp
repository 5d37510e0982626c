// A room change as the child makes it: the play button of the main menu tapped, until the first
// frame of the reception is drawn (1280x720, software drawing). Cold: no picture cache on disk, so
// every picture of the reception is rasterised from its SVG. Warm: read back from the picture
// cache a first run left. The menu builds the reception ahead and has its pictures made on a
// worker thread: "waited" taps once that is done and the menu has shown a second (as a child, who
// looks at the menu for a while first), "at once" taps on the menu's third frame, before much of
// it can be done.
//
//   build/room_bench
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/world.h"
#include "engine/render/render_system.h"
#include "engine/ui/ui.h"

using namespace engine;
using Clock = std::chrono::steady_clock;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

const std::filesystem::path& cacheDir() {
  static const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("sunny-room-bench-" + std::to_string(::getpid()));
  return dir;
}

// The main menu on screen, its play button not yet tapped.
struct Menu {
  explicit Menu(bool cached) {
    drawing = world.system<RenderSystem>();
    if (cached) drawing->setPictureCache(cacheDir());
    drawing->open(1280, 720, false);
    drawing->setDrawEveryFrame(true);
    ready = world.rooms().openNow(1);
    world.stepFrames(3);
    button = world.findPath("Canvas/PlayButton");
  }
  // Frames of the menu until the reception and its pictures are made ahead (at most 10 s), and
  // for a second at least: a child looks at the menu a moment, its buttons pulsing meanwhile.
  void waitForPreparing() {
    constexpr int kMenuFrames = 60;
    const auto until = Clock::now() + std::chrono::seconds(10);
    for (int frame = 0; (frame < kMenuFrames || world.rooms().preparing() > 0 ||
                         drawing->picturesPreparing() > 0) &&
                        Clock::now() < until;
         ++frame)
      world.step(kFrame);
  }
  // Tap on play, then frames until the reception is drawn; the wall time of all of it.
  Clock::duration playToReception() {
    const Vec2 at = screenRectOf(*button).center();
    const auto start = Clock::now();
    world.input().press(at);
    world.step(kFrame);
    world.input().release(at);
    for (int i = 0; i < 120 && world.rooms().activeName() != "2-Reception"; ++i) world.step(kFrame);
    world.step(kFrame);  // the reception's first frame, drawn
    return Clock::now() - start;
  }
  World world;
  RenderSystem* drawing = nullptr;
  SceneObject* button = nullptr;
  bool ready = false;
};

void RoomChange(benchmark::State& state) {
  const bool warm = state.range(0) != 0;
  const bool waited = state.range(1) != 0;
  if (warm) {
    Menu first(true);  // fills the cache
    if (first.ready && first.button) first.playToReception();
  }
  int rasterised = 0, fromDisk = 0, ahead = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto menu = std::make_unique<Menu>(warm);
    if (!menu->ready || !menu->button) {
      state.SkipWithError("no main menu with a play button");
      break;
    }
    if (waited) menu->waitForPreparing();
    const auto before = menu->drawing->pictureCounts();
    state.ResumeTiming();
    const auto took = menu->playToReception();
    state.PauseTiming();
    state.SetIterationTime(std::chrono::duration<double>(took).count());
    if (menu->world.rooms().activeName() != "2-Reception") {
      state.SkipWithError("the reception did not open");
      break;
    }
    const auto after = menu->drawing->pictureCounts();
    rasterised = after.rasterised - before.rasterised;
    fromDisk = after.fromDisk - before.fromDisk;
    ahead = after.madeAhead - before.madeAhead;
    menu.reset();
    state.ResumeTiming();
  }
  state.counters["rasterised"] = rasterised;
  state.counters["from_disk"] = fromDisk;
  state.counters["made_ahead"] = ahead;
  state.SetLabel(std::string(warm ? "warm picture cache" : "cold") +
                 (waited ? ", waited" : ", at once"));
}
BENCHMARK(RoomChange)
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({0, 0})
    ->Args({1, 0})
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  std::filesystem::remove_all(cacheDir(), ec);
  return 0;
}
