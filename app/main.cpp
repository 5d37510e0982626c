// The program: command line, window and main loop, scenario runs.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <thread>

#include "app/command_line.h"
#include "app/scenario.h"
#include "app/schema.h"
#include "app/window_state.h"
#include "engine/audio/audio.h"
#include "engine/core/content_dir.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/render_system.h"
#include "engine/render/window_events.h"
#include "engine/store/data_dir.h"
#include "engine/store/store.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr float kFixedStep = 1.0f / 60.0f;
constexpr float kMaxFrameDelta = 0.1f;  // a stall (a dragged window) must not jump the game
constexpr int kHeadlessFrames = 3;      // a headless run without a script: a few frames
// Far beyond any script a person writes; a bigger file is a mistake, not worth reading in whole.
constexpr std::uintmax_t kMaxScriptBytes = 16u << 20;

// Exit codes beside 0 (see docs/scenarios.md): 1 a step, a screenshot or a dump failed; 2 a bad
// command line or script, or a start that cannot be made; 3 the run went through, but outside data
// (a room file, a prefab, a picture, a sound, settings...) was refused and played without.
constexpr int kExitFailed = 1;
constexpr int kExitBadStart = 2;
constexpr int kExitRefused = 3;

// Every message names outside text (files, addresses, JSON), so it is printed escaped.
void say(const std::string& message) {
  std::cerr << "sunny-hospital: " << engine::printable(message) << "\n";
}

int fail(const std::string& message, int code) {
  say(message);
  return code;
}

std::filesystem::path contentDir(const char* argv0) {
  const char* env = std::getenv("SUNNY_CONTENT_DIR");
  return engine::findContentDir(env ? env : "", engine::programFile(argv0),
                                std::filesystem::path(SUNNY_SOURCE_DIR) / "content");
}

bool screenshotNow(engine::World& world, bool headless, const std::filesystem::path& file,
                   std::string& why) {
  auto* render = world.system<engine::RenderSystem>();
  if (!render) {
    why = "this game has no drawing system";
    return false;
  }
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  // Headless runs draw only when asked; a window already holds the frame just drawn.
  if (headless) render->drawNow();
  if (render->screenshot(file)) return true;
  why = "cannot write " + file.string() + ": " + world.log().lastError();
  return false;
}

// Fixed steps of 1/60 s, as fast as the machine goes.
class HeadlessDriver : public app::FrameDriver {
 public:
  explicit HeadlessDriver(engine::World& world) : world_(world) {}
  bool frame() override {
    if (world_.quitRequested()) return false;
    world_.step(kFixedStep);
    return !world_.quitRequested();
  }
  bool screenshot(const std::filesystem::path& file, std::string& why) override {
    return screenshotNow(world_, true, file, why);
  }

 private:
  engine::World& world_;
};

// A real window: events, the frame delta (fixed for scenarios so that they replay the same),
// ~60 frames a second: the display's vsync paces a frame that was presented, a sleep paces the
// others (no vsync, or nothing changed, so nothing was drawn).
class WindowDriver : public app::FrameDriver {
 public:
  WindowDriver(engine::World& world, engine::RenderSystem& render, bool fixedSteps)
      : world_(world),
        render_(render),
        events_(world, render),
        fixed_(fixedSteps),
        last_(Clock::now()),
        next_(last_) {}

  bool frame() override {
    if (world_.quitRequested() || !events_.poll()) return false;
    const auto now = Clock::now();
    const float real = std::chrono::duration<float>(now - last_).count();
    last_ = now;
    const float dt = fixed_ ? kFixedStep : std::min(real, kMaxFrameDelta);
    world_.step(dt, fixed_ ? kFixedStep : real);
    if (render_.pacedByVsync())
      next_ = Clock::now();
    else
      pace();
    return !world_.quitRequested();
  }
  bool screenshot(const std::filesystem::path& file, std::string& why) override {
    return screenshotNow(world_, false, file, why);
  }

 private:
  void pace() {
    const auto period =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / 60.0));
    next_ += period;
    const auto now = Clock::now();
    if (next_ < now - period * 6) next_ = now;  // far behind: start counting afresh
    if (next_ > now) std::this_thread::sleep_until(next_);
  }

  engine::World& world_;
  engine::RenderSystem& render_;
  engine::WindowEvents events_;
  bool fixed_;
  Clock::time_point last_;
  Clock::time_point next_;
};

}  // namespace

int main(int argc, char** argv) {
  const app::ParseResult parsed = app::parseCommandLine(argc, argv);
  if (!parsed.error.empty()) return fail(parsed.error + " (try --help)", kExitBadStart);
  const app::Options& opt = parsed.options;
  if (opt.help) {
    std::cout << app::helpText(argc > 0 ? std::filesystem::path(argv[0]).filename().string()
                                        : "sunny-hospital");
    return 0;
  }
  if (opt.version) {
    std::cout << app::versionText();
    return 0;
  }
  if (opt.schema) {
    std::cout << app::roomSchema().dump(2) << "\n";
    return 0;
  }

  engine::WorldOptions wo;
  wo.contentDir = contentDir(argc > 0 ? argv[0] : nullptr);
  std::error_code ec;
  if (!std::filesystem::is_directory(wo.contentDir / "rooms", ec))
    return fail(
        "no content folder with rooms at " + wo.contentDir.string() + " (set SUNNY_CONTENT_DIR)",
        kExitBadStart);
  // --data-dir keeps the whole run's files together: progress, analytics and, in config/, the
  // settings; otherwise they go to the user's XDG data and config folders.
  if (!opt.dataDir.empty()) {
    wo.dataDir = opt.dataDir;
    wo.configDir = opt.dataDir / "config";
    wo.picturesDir = std::filesystem::absolute(opt.dataDir, ec) / "pictures";
  } else {
    try {
      wo.dataDir = engine::defaultDataDir();
      wo.configDir = engine::defaultConfigDir();
      wo.picturesDir = engine::defaultPicturesDir();
    } catch (const engine::StoreError& e) {
      say(std::string(e.what()) + "; progress and settings are kept in memory for this run");
    }
  }
  wo.headless = opt.headless;
  wo.mute = opt.mute;
  wo.debug = opt.debug;
  wo.seed = opt.seedGiven || opt.headless
                ? opt.seed
                : static_cast<std::uint64_t>(Clock::now().time_since_epoch().count());
  const char* echo = std::getenv("SUNNY_ECHO_LOG");
  wo.echoLog = echo && std::string(echo) == "1";

  engine::World world(wo);
  world.log().info("content folder: " + wo.contentDir.string());

  // A bad script or room is reported before anything opens.
  std::optional<app::Scenario> scenario;
  if (!opt.script.empty()) {
    std::error_code sizeError;
    const auto size = std::filesystem::file_size(opt.script, sizeError);
    if (!sizeError && size > kMaxScriptBytes)
      return fail(opt.script.string() + ": larger than " + std::to_string(kMaxScriptBytes >> 20) +
                      " MiB; not a script",
                  2);
    try {
      scenario = app::Scenario::load(opt.script, world);
    } catch (const app::ScriptError& e) {
      return fail(e.what(), kExitBadStart);
    } catch (const std::exception& e) {  // whatever else reading it threw: still a bad script
      return fail(opt.script.string() + ": cannot be read: " + e.what(), kExitBadStart);
    }
  }
  const auto& catalogue = world.rooms().catalogue();
  int room = -1;
  if (opt.room) {
    const engine::Rooms::Entry* e =
        std::holds_alternative<int>(*opt.room)
            ? world.rooms().find(std::get<int>(*opt.room))
            : world.rooms().find(std::string_view(std::get<std::string>(*opt.room)));
    if (!e) {
      const std::string asked = std::holds_alternative<int>(*opt.room)
                                    ? std::to_string(std::get<int>(*opt.room))
                                    : std::get<std::string>(*opt.room);
      return fail("--room: no room '" + asked + "' (rooms: " + world.rooms().names() + ")",
                  kExitBadStart);
    }
    room = e->index;
  } else if (world.rooms().find(0)) {
    room = 0;
  } else if (!catalogue.empty()) {
    room = catalogue.front().index;
    say("there is no room 0; opening " + catalogue.front().name);
  } else {
    say("no rooms in " + (wo.contentDir / "rooms").string());
  }

  // A window opens as the player left it, unless the command line says otherwise.
  const std::filesystem::path windowFile =
      opt.headless || wo.configDir.empty() ? std::filesystem::path{} : wo.configDir / "window.json";
  app::WindowState window{opt.windowWidth, opt.windowHeight, opt.fullscreen};
  if (!windowFile.empty()) {
    const app::WindowState saved = app::loadWindowState(windowFile, window, world.log());
    if (!opt.windowGiven) {
      window.width = saved.width;
      window.height = saved.height;
    }
    window.fullscreen = opt.fullscreen || (!opt.windowGiven && saved.fullscreen);
  }
  auto* render = world.system<engine::RenderSystem>();
  if (render) {
    if (!render->open(window.width, window.height, window.fullscreen && !opt.headless)) {
      return fail(std::string(opt.headless ? "cannot make the off-screen picture"
                                           : "cannot open a window (use --headless without a "
                                             "display)") +
                      ": " + world.log().lastError(),
                  kExitBadStart);
    }
    render->setDrawEveryFrame(!opt.headless || opt.drawEveryFrame);
    // Pictures rasterised for this screen are kept for the next run.
    const std::filesystem::path cache =
        opt.dataDir.empty() ? engine::defaultCacheDir() : opt.dataDir / "cache";
    if (!cache.empty()) render->setPictureCache(cache / "pictures");
  } else if (!opt.headless) {
    return fail("this build has no drawing system; use --headless", kExitBadStart);
  }
  if (auto* audio = world.system<engine::AudioSystem>(); audio && wo.mute) audio->setMuted(true);

  // A room that cannot be built leaves nothing to play or to run a script on.
  if (room >= 0 && !world.rooms().openNow(room))
    return fail(world.log().lastError(), kExitBadStart);

  std::unique_ptr<app::FrameDriver> driver;
  if (opt.headless)
    driver = std::make_unique<HeadlessDriver>(world);
  else
    driver = std::make_unique<WindowDriver>(world, *render, scenario.has_value());

  int code = 0;
  if (scenario) {
    const auto outcome = scenario->run(world, *driver);
    if (outcome.exitCode != 0) {
      say(opt.script.string() + ": " + outcome.message);
      for (const std::string& line : outcome.logShown) std::cerr << "    " << line << "\n";
      if (const std::string err = world.log().lastError(); !err.empty())
        std::cerr << "  last error in the log: " << err << "\n";  // escaped as it was logged
    }
    code = outcome.exitCode;
  } else if (opt.headless) {
    for (int i = 0; i < kHeadlessFrames && driver->frame(); ++i) {
    }
  } else {
    while (driver->frame()) {
    }
  }

  if (!windowFile.empty() && render) {
    app::WindowState left{0, 0, render->fullscreen()};
    render->windowedSize(left.width, left.height);
    if (left.width > 0 && left.height > 0 && !(left == window))
      app::saveWindowState(windowFile, left, world.log());
  }

  std::string why;
  if (!opt.screenshot.empty() && !driver->screenshot(opt.screenshot, why)) {
    say("--screenshot: " + why);
    code = code ? code : kExitFailed;
  }
  if (!opt.dump.empty() &&
      !app::writeJsonFile(opt.dump, world.dump(), why, engine::SpecialTarget::WriteInPlace)) {
    say("--dump: " + why);
    code = code ? code : kExitFailed;
  }
  // The game carried on without what it refused; each refusal is in the log.
  if (const std::size_t refused = world.log().refusals(); refused > 0) {
    say("refused " + std::to_string(refused) +
        " piece(s) of outside data this run, first: " + world.log().firstRefusal());
    code = code ? code : kExitRefused;
  }
  return code;
}
