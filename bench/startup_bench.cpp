// Start-up: the whole program from exec to exit on the demo room (SDL, fonts, the room, a few
// drawn frames, a screenshot), and the world alone (registry, every system, an in-memory store).
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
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
