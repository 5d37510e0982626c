#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/address.h"
#include "engine/core/world.h"
#include "engine/store/json_file.h"

namespace app {

// How the scenario advances the game: one frame at a time, headless or in a window.
class FrameDriver {
 public:
  virtual ~FrameDriver() = default;
  // Runs one frame; false once the game has ended (the window closed or a quit was asked for).
  virtual bool frame() = 0;
  // Writes a picture of the game as it is now; false with `why` when it cannot.
  virtual bool screenshot(const std::filesystem::path& file, std::string& why) = 0;
};

using engine::writeJsonFile;  // dumps are written like every other JSON file of the game

// A scenario script: {"steps": [...]} (see docs/scenarios.md). Parsing checks every step against
// the registry and the room catalogue, so a script with a typo fails before anything runs.
class Scenario {
 public:
  // Throws ScriptError naming the step (its index and JSON) and what is wrong.
  static Scenario load(const std::filesystem::path& file, const engine::World& world);
  static Scenario parse(const Json& document, const engine::World& world);

  struct Outcome {
    int exitCode = 0;                   // 0 every step passed, 1 a step failed
    std::string message;                // what failed, naming the step
    std::vector<std::string> logShown;  // log lines that show what happened instead
  };
  Outcome run(engine::World& world, FrameDriver& driver) const;

  std::size_t size() const { return steps_.size(); }

 private:
  struct Wait {
    double seconds;
  };
  struct Frames {
    int count;
  };
  struct Tap {
    Address at;
  };
  struct Pointer {
    enum class Kind { Press, Move, Release } kind;
    Address at;
  };
  struct Drag {
    Address from, to;
    double seconds;
  };
  struct Key {
    std::string name;
  };
  struct Call {
    Address target;
    std::string component;  // empty: every component of the target that has the operation
    std::string op;
    Json arg;  // null: no argument
  };
  struct Load {
    int room;
  };
  struct Screenshot {
    std::filesystem::path file;
  };
  struct DumpState {
    std::filesystem::path file;
  };
  struct Check {
    enum class Kind { Room, That, Store, Log, Sound } kind;
    Json room;  // index or name
    std::optional<Property> that;
    std::optional<Address> soundAddress;  // "@Type.field" / "#Name"; otherwise a clip name
    std::string text;                     // store key, log text or clip name / path
    Json equals;
    double within = 0.001;  // tolerance of numbers
    std::optional<std::size_t> count;
  };
  struct Expect {
    std::vector<Check> checks;
  };
  using Action = std::variant<Wait, Frames, Tap, Pointer, Drag, Key, Call, Load, Screenshot,
                              DumpState, Expect>;
  struct Step {
    std::size_t index;
    Json json;
    Action action;
  };

  class Runner;
  static Action parseStep(const Json& step, const engine::World& world);
  static Check parseCheck(const Json& check, const engine::World& world);

  std::vector<Step> steps_;
};

}  // namespace app
