// Start-up: the whole program from exec to exit on the demo room (SDL, fonts, the room, a few
// drawn frames, a screenshot); the program from exec to its first drawn frame of the splash and of
// the reception, with the picture cache cold (a fresh data folder) and warm (the folder a first run
// left); and the world alone (registry, every system, an in-memory store).
//
//   build/startup_bench --benchmark_filter=FirstFrame
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/world.h"

extern char** environ;

namespace {

std::filesystem::path gProgram;  // sunny-hospital, built beside this benchmark

// Runs the program once; false when it could not be started or failed.
bool runProgram(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  std::string program = gProgram.string();
  argv.push_back(program.data());
  std::vector<std::string> copy = args;
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", 0, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", 0, 0);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_ProgramStart(benchmark::State& state) {
  if (!std::filesystem::exists(gProgram)) {
    state.SkipWithError(("no program at " + gProgram.string()).c_str());
    return;
  }
  const auto dir = std::filesystem::temp_directory_path() /
                   ("sunny-startup-bench-" + std::to_string(::getpid()));
  const std::vector<std::string> args = {"--headless",
                                         "--room",
                                         "90-Demo",
                                         "--data-dir",
                                         (dir / "data").string(),
                                         "--screenshot",
                                         (dir / "shot.png").string()};
  for (auto _ : state) {
    if (!runProgram(args)) {
      state.SkipWithError("the program did not run to a clean exit");
      break;
    }
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_ProgramStart)->Unit(benchmark::kMillisecond)->Iterations(10);

// Exec to the first frame drawn at 1280x720 and the exit right after it (a script of one frame):
// the exit is counted too, so the figure is an upper bound of start to first frame.
void FirstFrame(benchmark::State& state, const char* room) {
  if (!std::filesystem::exists(gProgram)) {
    state.SkipWithError(("no program at " + gProgram.string()).c_str());
    return;
  }
  const bool warm = state.range(0) != 0;
  const auto dir = std::filesystem::temp_directory_path() /
                   ("sunny-first-frame-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "one_frame.json") << R"({"steps": [{"frames": 1}]})";
  const auto data = dir / "data";
  const std::vector<std::string> args = {"--headless", "--draw-every-frame",
                                         "--window",   "1280x720",
                                         "--room",     room,
                                         "--data-dir", data.string(),
                                         "--script",   (dir / "one_frame.json").string()};
  std::error_code ec;
  if (warm && !runProgram(args)) state.SkipWithError("the first run failed");
  for (auto _ : state) {
    if (!warm) {
      state.PauseTiming();
      std::filesystem::remove_all(data, ec);
      state.ResumeTiming();
    }
    if (!runProgram(args)) {
      state.SkipWithError("the program did not run to a clean exit");
      break;
    }
  }
  state.SetLabel(warm ? "warm picture cache" : "cold");
  std::filesystem::remove_all(dir, ec);
}
BENCHMARK_CAPTURE(FirstFrame, Splash, "0-Splash")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK_CAPTURE(FirstFrame, Reception, "2-Reception")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

void BM_WorldStart(benchmark::State& state) {
  for (auto _ : state) {
    engine::World world;
    benchmark::DoNotOptimize(world.systems().size());
  }
}
BENCHMARK(BM_WorldStart)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  gProgram = std::filesystem::absolute(argv[0]).parent_path() / "sunny-hospital";
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
