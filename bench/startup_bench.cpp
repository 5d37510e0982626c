// Start-up: the whole program from exec to exit on the demo room (SDL, fonts, the room, a few
// drawn frames, a screenshot); the program from exec to its first drawn frame of the splash and of
// the reception (its log's "first frame drawn" line), with the picture cache cold (a fresh data
// folder) and warm (the folder a first run left); the picture a cold reception waits for, made
// whole or in bands; and the world alone (registry, every system, an in-memory store).
//
//   build/startup_bench --benchmark_filter=FirstFrame
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/render/picture_prep.h"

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

// Runs the program once with its log echoed and returns the seconds from exec to the log line
// `line` (negative when the program could not be started, never wrote it or failed).
double secondsToLine(const std::vector<std::string>& args, const std::string& line) {
  std::vector<char*> argv;
  std::string program = gProgram.string();
  argv.push_back(program.data());
  std::vector<std::string> copy = args;
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env = {"SUNNY_ECHO_LOG=1"};
  for (char** e = environ; *e; ++e)
    if (std::string(*e).rfind("SUNNY_ECHO_LOG=", 0) != 0) env.emplace_back(*e);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return -1.0;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", 0, 0);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 2);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  pid_t pid = 0;
  const auto start = std::chrono::steady_clock::now();
  const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(pipeEnds[1]);
  if (rc != 0) {
    close(pipeEnds[0]);
    return -1.0;
  }
  double seconds = -1.0;
  std::FILE* err = fdopen(pipeEnds[0], "r");
  char buffer[4096];
  while (err && std::fgets(buffer, sizeof buffer, err)) {
    if (seconds < 0.0 && std::string(buffer).find(line) != std::string::npos)
      seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  if (err) std::fclose(err);
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return -1.0;
  return seconds;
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

// Exec to the first frame drawn at 1280x720, as the program's log says it (a script of one frame,
// then the exit, which is not counted).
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
    if (!warm) std::filesystem::remove_all(data, ec);
    const double seconds = secondsToLine(args, "first frame drawn");
    if (seconds < 0.0) {
      state.SkipWithError("the program did not draw a first frame and exit cleanly");
      break;
    }
    state.SetIterationTime(seconds);
  }
  state.SetLabel(warm ? "warm picture cache" : "cold");
  std::filesystem::remove_all(dir, ec);
}
// One run per repetition, cold and warm; the machine is shared, so the minimum is the figure to
// read.
void firstFrameRuns(benchmark::internal::Benchmark* b) {
  b->Arg(0)
      ->Arg(1)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      ->Iterations(1)
      ->Repetitions(12)
      ->ReportAggregatesOnly(true)
      ->ComputeStatistics("min", [](const std::vector<double>& v) {
        return *std::min_element(v.begin(), v.end());
      });
}
BENCHMARK_CAPTURE(FirstFrame, Splash, "0-Splash")->Apply(firstFrameRuns);
BENCHMARK_CAPTURE(FirstFrame, Reception, "2-Reception")->Apply(firstFrameRuns);

// The picture the reception's first frame waits for: its background at 1280x720 rasterised on
// one thread (0), or in bands on the workers and the calling thread (1), as a cold start makes it.
void BM_Background(benchmark::State& state) {
  std::ifstream in(std::filesystem::path(SUNNY_SOURCE_DIR) /
                   "content/sprites/reception/background.svg");
  engine::PictureJob job;
  job.document.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  job.width = 1280;
  job.height = 720;
  engine::PicturePreparer workers(std::size_t{64} << 20);
  for (auto _ : state) {
    const engine::PicturePixels made =
        state.range(0) != 0 ? workers.make(job) : engine::makePicturePixels(job);
    if (!made.surface) {
      state.SkipWithError("the background did not rasterise");
      break;
    }
  }
  state.SetLabel(state.range(0) != 0
                     ? "in bands, " + std::to_string(workers.workers() + 1) + " threads"
                     : "whole, one thread");
}
BENCHMARK(BM_Background)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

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
