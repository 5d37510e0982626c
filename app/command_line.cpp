/*
 * Turns the arguments into Options in one pass from left to right, and builds the texts for help
 * and version. The first bad argument ends the pass with a message in ParseResult::error, and the
 * options may then be half filled, so a caller must look at the error first. A repeated flag with
 * a value overwrites the earlier one. Flags such as --help are only recorded here; acting on them
 * is left to the caller.
 */
#include "app/command_line.h"

#include <charconv>
#include <string_view>

#include "app/window_state.h"

namespace app {

namespace {

template <class N>
bool parseNumber(std::string_view text, N& out) {
  if (text.empty()) return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  // The whole text must be used up: "12x" converts to 12 but stops before the end, so it fails. A
  // number too big for N sets ec. `out` may have been written even when the result is false.
  return ec == std::errc() && end == text.data() + text.size();
}

// Stricter than parseNumber(), which accepts a minus sign for signed types.
bool allDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// "1280x720", within the sizes a window may have.
bool parseSize(std::string_view text, int& w, int& h) {
  // Splits at the first x, so "1280x720x2" leaves "720x2" for the height and is refused.
  const auto x = text.find_first_of("xX");
  if (x == std::string_view::npos) return false;
  if (!parseNumber(text.substr(0, x), w) || !parseNumber(text.substr(x + 1), h)) return false;
  return windowSizeFits(w, h);
}

}  // namespace

ParseResult parseCommandLine(int argc, const char* const* argv) {
  ParseResult r;
  Options& o = r.options;
  // Starts at 1 because argv[0] is the program's name.
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Flags with a value take it from the next argument or after '='.
    std::string_view flag = arg;
    std::optional<std::string_view> inlineValue;
    if (arg.starts_with("--")) {
      // The first '=' splits, so "--dump=a=b" names the file "a=b". A single-dash argument is
      // never split, which makes "-h=1" an unknown option.
      if (const auto eq = arg.find('='); eq != std::string_view::npos) {
        flag = arg.substr(0, eq);
        inlineValue = arg.substr(eq + 1);
      }
    }
    // Taking the next argument advances the loop's `i`, so it is not parsed again as a flag. It is
    // taken whatever it looks like: "--dump --mute" writes to a file called "--mute". An empty
    // value is refused in both forms.
    auto value = [&](std::string_view& out) {
      if (inlineValue) {
        out = *inlineValue;
      } else if (i + 1 < argc) {
        out = argv[++i];
      } else {
        r.error = std::string(flag) + " needs a value";
        return false;
      }
      if (out.empty()) {
        r.error = std::string(flag) + " needs a value";
        return false;
      }
      return true;
    };
    // Refuses "--mute=1" instead of silently ignoring the value.
    auto noValue = [&] {
      if (!inlineValue) return true;
      r.error = std::string(flag) + " takes no value";
      return false;
    };
    std::string_view v;

    if (flag == "--help" || flag == "-h") {
      if (!noValue()) return r;
      o.help = true;
    } else if (flag == "--version") {
      if (!noValue()) return r;
      o.version = true;
    } else if (flag == "--fullscreen") {
      if (!noValue()) return r;
      o.fullscreen = true;
    } else if (flag == "--debug") {
      if (!noValue()) return r;
      o.debug = true;
    } else if (flag == "--mute") {
      if (!noValue()) return r;
      o.mute = true;
    } else if (flag == "--headless") {
      if (!noValue()) return r;
      o.headless = true;
    } else if (flag == "--draw-every-frame") {
      if (!noValue()) return r;
      o.drawEveryFrame = true;
    } else if (flag == "--schema") {
      if (!noValue()) return r;
      o.schema = true;
    } else if (flag == "--window") {
      if (!value(v)) return r;
      // Tells a size that was asked for from the default, even when both are 1280x720; main() uses
      // the saved window size only when this is false.
      o.windowGiven = true;
      if (!parseSize(v, o.windowWidth, o.windowHeight)) {
        r.error =
            std::string("--window: expected ") + kWindowSizeRule + ", got '" + std::string(v) + "'";
        return r;
      }
    } else if (flag == "--room") {
      if (!value(v)) return r;
      int index = 0;
      // "2" becomes an index and "2-Reception" a name. Digits too large for an int also become a
      // name, so the room lookup can report them as typed.
      if (allDigits(v) && parseNumber(v, index))
        o.room = index;
      else
        o.room = std::string(v);
    } else if (flag == "--data-dir") {
      if (!value(v)) return r;
      o.dataDir = std::string(v);
    } else if (flag == "--seed") {
      if (!value(v)) return r;
      // The seed is unsigned, so a minus sign fails here as well as a value beyond 64 bits.
      if (!parseNumber(v, o.seed)) {
        r.error = "--seed: expected a whole number from 0 to 18446744073709551615, got '" +
                  std::string(v) + "'";
        return r;
      }
      // Set apart from the value because 1 is also the default: in a windowed run main() takes the
      // clock unless a seed was given.
      o.seedGiven = true;
    } else if (flag == "--script") {
      if (!value(v)) return r;
      o.script = std::string(v);
    } else if (flag == "--dump") {
      if (!value(v)) return r;
      o.dump = std::string(v);
    } else if (flag == "--screenshot") {
      if (!value(v)) return r;
      o.screenshot = std::string(v);
    } else {
      r.error = arg.starts_with("-") ? "unknown option '" + std::string(arg) + "'"
                                     : "unexpected argument '" + std::string(arg) + "'";
      return r;
    }
  }
  return r;
}

// The raw string is printed exactly as laid out, spaces and line breaks included. A flag added to
// parseCommandLine() has to be added here by hand.
std::string helpText(const std::string& program) {
  return "Usage: " + program + R"( [options]

Sunny Hospital: a pretend-play hospital for young children.

Options:
  --fullscreen        start in full screen (F11 toggles it while playing)
  --window WxH        window size in pixels (default: as the window was left, else
                      1280x720); in headless runs the size of screenshots
  --room NAME|INDEX   open this room at launch instead of room 0, by name
                      ("2-Reception" or "Reception") or by index
  --data-dir DIR      keep progress, analytics, (in DIR/config) the parents' settings and
                      (in DIR/pictures) shared pictures in DIR instead of the player's
                      folders ($XDG_DATA_HOME/sunny-hospital, $XDG_CONFIG_HOME/sunny-hospital,
                      Pictures/Sunny Hospital)
  --mute              no sound for this run (the parents' settings stay as they are)
  --debug             developer tools: F1 shows the inspector (colliders, names, frame time);
                      the main menu has the developer panels of the ad and event calls
  --headless          no window and no sound device; fixed steps of 1/60 s. Without
                      --script it runs a few frames, writes --screenshot/--dump and exits
  --draw-every-frame  headless runs draw every frame off-screen, as a window would
                      (to time a whole run with its drawing)
  --seed N            seed of the game's randomness (default: 1 in headless runs,
                      the clock otherwise)
  --script FILE       run a scenario: {"steps": [...]} played frame by frame against
                      the game (see docs/scenarios.md)
  --dump FILE         write the game's state as JSON at the end of the run
  --screenshot FILE   write a PNG of the last frame at the end of the run
  --schema            print the JSON Schema of room files and exit
  --help              print this text and exit
  --version           print the version and exit

While playing: F11 toggles full screen; with --debug, F1 shows the inspector.

Environment:
  SUNNY_CONTENT_DIR   the content folder (default: share/sunny-hospital beside the
                      program's bin/ folder, else the source tree's content/)
  SUNNY_ECHO_LOG=1    copy the diagnostic log to standard error

Exit codes: 0 success, 1 a failed expectation of a scenario, 2 a bad command line or an
unreadable scenario.
)";
}

std::string versionText() {
  // One operand must be a std::string, since + cannot join two string literals.
  return std::string("sunny-hospital ") + SUNNY_VERSION + "\n";
}

}  // namespace app
