/*
 * Turns a JSON list of steps into typed actions, then plays them against a running game. The whole
 * script is parsed first, so a mistake throws ScriptError before a step has run; the message gains
 * the step's label and, for a script read from disk, the file path on its way out. Runner then
 * plays the steps in order, resolving addresses when a step needs them and advancing the game
 * through the driver's frames. Log and sound expectations look back to marks left by the previous
 * group of expect steps. The first failing step ends the run.
 */
#include "app/scenario.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/audio/audio.h"
#include "engine/core/registry.h"
#include "engine/store/store.h"

namespace app {

using engine::SceneObject;
using engine::World;

namespace {

// Slack for summed frame times: sixty steps of 1/60 s can add up to a hair under 1 s, and without
// it a wait would run one frame more.
constexpr double kTimeEpsilon = 1e-6;
constexpr int kLoadFrames = 5;  // a room change lands at the end of the next frame

// Long steps are cut so that a message stays readable: 197 characters plus the three dots make
// exactly 200.
std::string stepLabel(std::size_t index, const Json& json) {
  std::string text = json.dump();
  if (text.size() > 200) text = text.substr(0, 197) + "...";
  return "step " + std::to_string(index) + " " + text;
}

double number(const Json& j, const char* what, double min, double max) {
  if (!j.is_number()) throw ScriptError(std::string(what) + " must be a number, found " + j.dump());
  const double v = j.get<double>();
  // Written as a negated "inside the range" test because a NaN fails both comparisons and so is
  // rejected too; testing v < min or v > max would let it through.
  if (!(v >= min && v <= max))
    throw ScriptError(std::string(what) + " must be from " + Json(min).dump() + " to " +
                      Json(max).dump() + ", found " + j.dump());
  return v;
}

std::string text(const Json& j, const char* what) {
  if (!j.is_string() || j.get_ref<const std::string&>().empty())
    throw ScriptError(std::string(what) + " must be a non-empty string, found " + j.dump());
  return j.get<std::string>();
}

// Turns a misspelt optional key into an error. Without this check, "second" instead of "seconds"
// in a drag would silently leave the default in force.
void onlyKeys(const Json& j, std::initializer_list<const char*> keys, const char* what) {
  for (const auto& item : j.items()) {
    const std::string& key = item.key();
    if (std::none_of(keys.begin(), keys.end(), [&](const char* k) { return key == k; }))
      throw ScriptError(std::string(what) + ": unknown key '" + key + "'");
  }
}

// The contains check has to come first, because operator[] on a const Json must not be given a
// missing key. The result refers into j, so it is good only as long as j lives.
const Json& required(const Json& j, const char* key, const char* what) {
  if (!j.contains(key)) throw ScriptError(std::string(what) + " needs \"" + key + "\"");
  return j[key];
}

// Accepts a room's name or its index and returns the index. An integer that jsonInt turns away
// leaves e null, so it ends in the same "no room" error as an index that is not in the catalogue;
// a fraction such as 1.5 is neither form and gets the other message.
int roomIndex(const Json& j, const World& world) {
  const engine::Rooms::Entry* e = nullptr;
  if (j.is_number_integer()) {
    if (const auto index = engine::jsonInt(j)) e = world.rooms().find(*index);
  } else if (j.is_string()) {
    e = world.rooms().find(std::string_view(j.get_ref<const std::string&>()));
  } else {
    throw ScriptError("a room is a name or an index, found " + j.dump());
  }
  if (!e) throw ScriptError("no room " + j.dump() + " (rooms: " + world.rooms().names() + ")");
  return e->index;
}

}  // namespace

// ---- Parsing ------------------------------------------------------------------------------------

Scenario Scenario::load(const std::filesystem::path& file, const World& world) {
  Json doc;
  try {
    // Limits the file to 16 MiB (16 shifted left by 20 bits) and to 32 levels of nesting; a
    // document that cannot be read surfaces as a ScriptError like any other script mistake.
    doc = engine::readJsonDocument(file, {.maxBytes = 16u << 20, .maxDepth = 32});
  } catch (const engine::JsonReadError& e) {
    throw ScriptError(file.string() + ": " + e.what());
  }
  try {
    return parse(doc, world);
  } catch (const ScriptError& e) {
    throw ScriptError(file.string() + ": " + e.what());
  }
}

// Needs the world for its room catalogue only. Each failure inside a step leaves as a ScriptError
// starting with that step's label, to which load adds the path, giving "file: step 3 {...}:
// reason".
Scenario Scenario::parse(const Json& document, const World& world) {
  if (!document.is_object() || !document.contains("steps") || !document["steps"].is_array())
    throw ScriptError("a scenario is an object with a \"steps\" array");
  onlyKeys(document, {"steps", "comment"}, "the scenario");
  Scenario s;
  const Json& steps = document["steps"];
  for (std::size_t i = 0; i < steps.size(); ++i) {
    try {
      s.steps_.push_back({i, steps[i], parseStep(steps[i], world)});
    } catch (const ScriptError& e) {
      throw ScriptError(stepLabel(i, steps[i]) + ": " + e.what());
    } catch (const engine::FieldError& e) {
      throw ScriptError(stepLabel(i, steps[i]) + ": " + e.what());
    } catch (const std::exception& e) {  // whatever else a value the checks missed throws
      throw ScriptError(stepLabel(i, steps[i]) + ": " + e.what());
    }
  }
  return s;
}

Scenario::Action Scenario::parseStep(const Json& step, const World& world) {
  if (!step.is_object()) throw ScriptError("a step is an object such as {\"wait\": 1}");
  std::string kind;
  // The single key that is not "comment" names the step. A comment may sit beside it, but a second
  // action key is an error, since a step that did two things would have no defined order.
  for (const auto& [key, v] : step.items()) {
    if (key == "comment") continue;
    if (!kind.empty())
      throw ScriptError("a step does one thing; found '" + kind + "' and '" + key + "'");
    kind = key;
  }
  if (kind.empty()) {
    // Runs no frame, yet it still counts as a step: it takes an index in messages, and because it
    // is not an Expect it separates the expect steps on either side of it into two groups.
    if (step.contains("comment")) return Frames{0};  // a note between steps
    throw ScriptError("empty step");
  }
  const Json& v = step[kind];

  if (kind == "wait") return Wait{number(v, "wait", 0.0, 3600.0)};
  if (kind == "frames") {
    if (!v.is_number_integer())
      throw ScriptError("frames must be a whole number, found " + v.dump());
    return Frames{static_cast<int>(number(v, "frames", 0, 1000000))};
  }
  // Address::parse gets no world, so only the address itself is judged here. Whether it leads to
  // something is found out when the step runs, as earlier steps may create or remove the object.
  if (kind == "tap") return Tap{Address::parse(v)};
  if (kind == "press") return Pointer{Pointer::Kind::Press, Address::parse(v)};
  if (kind == "move") return Pointer{Pointer::Kind::Move, Address::parse(v)};
  if (kind == "release") return Pointer{Pointer::Kind::Release, Address::parse(v)};
  if (kind == "drag") {
    if (!v.is_object()) throw ScriptError("drag is {\"from\": A, \"to\": A, \"seconds\": 0.5}");
    onlyKeys(v, {"from", "to", "seconds"}, "drag");
    // Half a second when the script gives no duration. Zero is allowed and still yields one move,
    // see exec(const Drag&).
    const double seconds = v.contains("seconds") ? number(v["seconds"], "seconds", 0.0, 60.0) : 0.5;
    return Drag{Address::parse(required(v, "from", "drag")),
                Address::parse(required(v, "to", "drag")), seconds};
  }
  if (kind == "key") return Key{text(v, "key")};
  if (kind == "call") {
    if (!v.is_object())
      throw ScriptError("call is {\"target\": A, \"component\": \"Type\", \"op\": \"Name\"}");
    onlyKeys(v, {"target", "component", "op", "arg"}, "call");
    // The values go by position and must follow the field order of Call. Braces evaluate from left
    // to right, so a missing target is reported before a missing op. A missing "arg" becomes null,
    // which means no argument, the same as writing null.
    Call c{Address::parse(required(v, "target", "call")),
           {},
           text(required(v, "op", "call"), "op"),
           v.value("arg", Json())};
    if (c.target.isPoint()) throw ScriptError("call needs an object, not a point");
    // With a component type named, the operation and its argument can be checked against the
    // registry now. Without one, the candidates depend on what the target carries at run time, so
    // exec(const Call&) does the search and the conversion.
    if (v.contains("component")) {
      c.component = text(v["component"], "component");
      const engine::TypeInfo* type = engine::Registry::instance().find(c.component);
      if (!type) throw ScriptError("unknown component type '" + c.component + "'");
      const engine::OpInfo* op = type->op(c.op);
      if (!op) throw ScriptError(c.component + " has no operation '" + c.op + "'");
      if (op->arg == engine::ArgKind::None && !c.arg.is_null())
        throw ScriptError(c.component + "." + c.op + " takes no argument");
      if (op->arg == engine::ArgKind::Object) {
        // The result is dropped: the parse is done for the error it throws on a malformed address,
        // and exec parses the same JSON again to resolve it.
        if (!c.arg.is_null()) Address::parse(c.arg);
      } else {
        engine::argFromJson(c.arg, op->arg);  // throws FieldError when it does not fit
      }
    }
    return c;
  }
  if (kind == "load") return Load{roomIndex(v, world)};
  if (kind == "screenshot") return Screenshot{text(v, "screenshot")};
  if (kind == "dump") return DumpState{text(v, "dump")};
  if (kind == "expect") {
    Expect e;
    // A list of checks passes only if each of them does; they run in the order written and the
    // first failure ends the step. An empty list is refused because it would pass without checking
    // anything.
    if (v.is_array()) {
      if (v.empty()) throw ScriptError("expect needs at least one check");
      for (const auto& c : v) e.checks.push_back(parseCheck(c, world));
    } else {
      e.checks.push_back(parseCheck(v, world));
    }
    return e;
  }
  throw ScriptError("unknown step '" + kind +
                    "' (steps: wait, frames, tap, press, move, release, drag, key, call, load, "
                    "screenshot, dump, expect)");
}

Scenario::Check Scenario::parseCheck(const Json& j, const World& world) {
  if (!j.is_object())
    throw ScriptError("an expectation is an object such as {\"room\": \"1-MainMenu\"}");
  Check c;
  // Leaving "count" out keeps the optional empty, which countFits reads as "at least once". That
  // differs from an explicit 0, which demands that nothing was found.
  auto count = [&] {
    if (!j.contains("count")) return;
    if (!j["count"].is_number_integer() || j["count"].get<long long>() < 0)
      throw ScriptError("count must be a whole number of 0 or more, found " + j["count"].dump());
    c.count = j["count"].get<std::size_t>();
  };
  // The first of these keys that is present picks the kind, and onlyKeys then refuses the rest.
  // For example, {"room": 1, "log": "x"} is taken as a room check and fails on the unknown key
  // 'log'. Each branch must set kind, as it has no default.
  if (j.contains("room")) {
    onlyKeys(j, {"room"}, "expect room");
    c.kind = Check::Kind::Room;
    roomIndex(j["room"], world);  // a room that does not exist is a typo in the script
    // Kept in the script's own form, name or index, so that checkRoom can quote it as it was
    // written.
    c.room = j["room"];
  } else if (j.contains("that")) {
    onlyKeys(j, {"that", "equals", "within"}, "expect that");
    c.kind = Check::Kind::That;
    c.that = Property::parse(j["that"]);
    c.equals = required(j, "equals", "expect that");
    if (j.contains("within")) c.within = number(j["within"], "within", 0.0, 1e9);
  } else if (j.contains("store")) {
    onlyKeys(j, {"store", "equals", "within"}, "expect store");
    c.kind = Check::Kind::Store;
    c.text = text(j["store"], "store");
    c.equals = required(j, "equals", "expect store");
    if (j.contains("within")) c.within = number(j["within"], "within", 0.0, 1e9);
  } else if (j.contains("log")) {
    onlyKeys(j, {"log", "count"}, "expect log");
    c.kind = Check::Kind::Log;
    c.text = text(j["log"], "log");
    count();
  } else if (j.contains("sound")) {
    onlyKeys(j, {"sound", "count"}, "expect sound");
    c.kind = Check::Kind::Sound;
    c.text = text(j["sound"], "sound");
    // A leading '@' or '#' marks an address and anything else is a clip name or path. Calling
    // front() is fine because text() has refused the empty string.
    if (c.text.front() == '@' || c.text.front() == '#') c.soundAddress = Address::parse(c.text);
    count();
  } else {
    throw ScriptError("an expectation checks room, that, store, log or sound");
  }
  return c;
}

// ---- Running ------------------------------------------------------------------------------------

namespace {

std::string countText(std::size_t n) {
  return std::to_string(n) + (n == 1 ? " time" : " times");
}

std::string expectedCount(const std::optional<std::size_t>& count) {
  return count ? countText(*count) : std::string("at least once");
}

// With no count given, 1 or 5 finds fit and 0 does not; with a count of 2, exactly 2 fit; with a
// count of 0, a single find fails.
bool countFits(const std::optional<std::size_t>& count, std::size_t found) {
  return count ? found == *count : found > 0;
}

}  // namespace

// Carries out the steps, one frame at a time through the driver. Each step returns false with
// `why_` filled when it fails.
class Scenario::Runner {
 public:
  Runner(World& world, FrameDriver& driver) : world_(world), driver_(driver) {}

  bool ended() const { return ended_ || world_.quitRequested(); }
  const std::string& why() const { return why_; }
  const std::vector<std::string>& logShown() const { return logShown_; }

  // Expect steps are kept apart from the others because they need their window set up before the
  // checks and their marks moved after them. A failed check returns before endExpect, so the marks
  // move only past a group step that passed.
  bool run(const Step& step, bool previousWasExpect) {
    why_.clear();
    logShown_.clear();
    if (const auto* e = std::get_if<Expect>(&step.action)) {
      beginExpect(previousWasExpect);
      for (const Check& c : e->checks)
        if (!check(c)) return false;
      endExpect(step.index);
      return true;
    }
    // The type held by the variant picks the exec overload, so each alternative of Action needs
    // one, Expect included, or this line does not compile.
    return std::visit([this](const auto& a) { return exec(a); }, step.action);
  }

 private:
  // Once the driver reports the end, ended_ stays set and the driver is not asked for another
  // frame. Steps that stop early for this reason still return true; Scenario::run notices the end
  // before the next step.
  bool frame() {
    if (ended_) return false;
    if (!driver_.frame()) ended_ = true;
    return !ended_;
  }
  engine::Input& input() { return world_.input(); }

  // Resolves the address and turns the result into a position for this moment. On failure why_
  // already holds the reason, so callers just return false.
  std::optional<engine::Vec2> point(const Address& a) {
    auto t = a.resolve(world_, why_);
    if (!t) return std::nullopt;
    return pointOf(world_, *t, why_);
  }

  bool exec(const Wait& a) {
    const auto& t = world_.time();
    const double t0 = t.time, u0 = t.unscaledTime;
    // Counts game time, so at a time scale of 0.5 a wait of 1 takes two real seconds. A wait of 0
    // runs no frame.
    while (t.time - t0 < a.seconds - kTimeEpsilon) {
      // Time stopped (a time scale of 0): real time is what can still pass.
      if (t.timeScale <= 0.0f && t.unscaledTime - u0 >= a.seconds - kTimeEpsilon) break;
      if (!frame()) break;
    }
    return true;
  }
  bool exec(const Frames& a) {
    for (int i = 0; i < a.count && frame(); ++i) {
    }
    return true;
  }
  bool exec(const Tap& a) {
    auto p = point(a.at);
    if (!p) return false;
    // Press and release each get a frame of their own, so the game sees the pointer go down before
    // it goes up. The point is not resolved again in between: the release lands where the press
    // did, even if the target has moved.
    input().press(*p);
    frame();
    input().release(*p);
    frame();
    return true;
  }
  // Sends one pointer event and runs one frame. A press stays down across later steps until a
  // release step, and each step resolves its own address, so a release aimed at a moving object
  // uses its new position.
  bool exec(const Pointer& a) {
    auto p = point(a.at);
    if (!p) return false;
    if (a.kind == Pointer::Kind::Press)
      input().press(*p);
    else if (a.kind == Pointer::Kind::Move)
      input().move(*p);
    else
      input().release(*p);
    frame();
    return true;
  }
  bool exec(const Drag& a) {
    // Both ends are resolved before the press, so an address that leads nowhere fails the step
    // without leaving the pointer down.
    auto from = point(a.from);
    if (!from) return false;
    auto to = point(a.to);
    if (!to) return false;
    input().press(*from);
    frame();
    // The duration becomes a number of frames at 60 a second: 0.5 s gives 30 moves, and 0 s is
    // raised to 1 so that the division below is never by zero. The last move has f = 1 and reaches
    // the end point before the release.
    const int steps = std::max(1, static_cast<int>(std::lround(a.seconds * 60.0)));
    for (int i = 1; i <= steps; ++i) {
      const float f = static_cast<float>(i) / static_cast<float>(steps);
      input().move(*from + (*to - *from) * f);
      if (!frame()) return true;
    }
    input().release(*to);
    frame();
    return true;
  }
  bool exec(const Key& a) {
    input().pressKey(a.name);
    frame();
    return true;
  }
  bool exec(const Call& a) {
    static constexpr std::string_view kCaller = "scenario call";
    auto target = a.target.resolve(world_, why_);
    if (!target) return false;
    if (!target->object) {
      why_ = a.target.text() + " is a value, not an object";
      return false;
    }
    SceneObject& o = *target->object;
    engine::Component* c = nullptr;
    const engine::OpInfo* op = nullptr;
    if (!a.component.empty()) {
      c = componentOf(o, a.component);
      if (!c) {
        why_ = "'" + o.path() + "' has no " + a.component;
        return false;
      }
      op = c->typeInfo()->op(a.op);
    } else {
      // With no type named, the first live component that knows the operation supplies the
      // argument kind. It is not called directly: the call goes out through sendMessage below.
      for (const auto& comp : o.components()) {
        const engine::TypeInfo* type = comp->typeInfo();
        if (!comp->isDestroyed() && type && type->op(a.op)) {
          c = comp.get();
          op = type->op(a.op);
          break;
        }
      }
      if (!c) {
        why_ = "no component of '" + o.path() + "' has an operation '" + a.op + "'";
        return false;
      }
    }
    // Stays in its default state when the script gives no argument.
    engine::OpArg arg;
    if (!a.arg.is_null()) {
      if (op->arg == engine::ArgKind::Object) {
        auto t = Address::parse(a.arg).resolve(world_, why_);
        if (!t) return false;
        if (!t->object) {
          why_ = a.arg.dump() + " is a value, not an object";
          return false;
        }
        arg = engine::Ref<SceneObject>(t->object->shared_from_this());
      } else {
        try {
          arg = engine::argFromJson(a.arg, op->arg);
        } catch (const engine::FieldError& e) {
          why_ = e.what();
          return false;
        }
      }
    }
    // What the operation itself does wrong is logged, not a failed step: a script's guard would
    // carry on too.
    if (a.component.empty())
      o.sendMessage(a.op, arg, kCaller);
    else
      engine::Registry::call(kCaller, *c, a.op, arg);
    return true;
  }
  // Success is judged by the change counter together with the active index. Reopening room 2 while
  // it is open leaves the index at 2 throughout, so only the counter shows that the load took
  // place; the index then confirms that the change led to the requested room.
  bool exec(const Load& a) {
    auto& rooms = world_.rooms();
    const int before = rooms.changes();
    rooms.open(a.room);
    for (int i = 0; i < kLoadFrames && rooms.changes() == before; ++i)
      if (!frame()) return true;
    if (rooms.changes() != before && rooms.activeIndex() == a.room) return true;
    why_ = "the room did not open";
    if (const std::string err = world_.log().lastError(); !err.empty()) why_ += ": " + err;
    return false;
  }
  bool exec(const Screenshot& a) { return driver_.screenshot(a.file, why_); }
  bool exec(const DumpState& a) {
    return writeJsonFile(a.file, world_.dump(), why_, engine::SpecialTarget::WriteInPlace);
  }
  bool exec(const Expect&) { return true; }  // handled in run()

  // Expectations about the log and sounds look at what happened since the previous group of
  // expect steps (consecutive expect steps share one window).
  void beginExpect(bool previousWasExpect) {
    if (previousWasExpect) return;
    windowLog_ = logMark_;
    windowSound_ = soundMark_;
    windowLabel_ = markLabel_;
  }
  // Moves the marks to the present after each passing expect step, while the window stays put, so
  // the next step in the group still sees the same stretch. Without an audio system the sound mark
  // keeps its value.
  void endExpect(std::size_t index) {
    logMark_ = world_.log().lines().size();
    if (auto* audio = world_.system<engine::AudioSystem>()) soundMark_ = audio->playedCount();
    markLabel_ = "step " + std::to_string(index);
  }

  bool check(const Check& c) {
    switch (c.kind) {
      case Check::Kind::Room:
        return checkRoom(c);
      case Check::Kind::That: {
        std::string cause;
        auto r = c.that->read(world_, cause);
        if (!r) {
          why_ = "cannot read " + c.that->text() + ": " + cause;
          return false;
        }
        if (matches(world_, *r, r->value, c.equals, c.within)) return true;
        why_ = c.that->text() + " is " + r->shown().dump() + ", expected " + c.equals.dump();
        // The tolerance is mentioned only when the script changed it; the number must stay equal
        // to the default of Check::within.
        if (c.within != 0.001) why_ += " within " + Json(c.within).dump();
        return false;
      }
      case Check::Kind::Store: {
        const Json all = world_.store().toJson();
        // A key the store lacks is compared as null, and the failure message then says "not set".
        const Json value = all.contains(c.text) ? all[c.text] : Json();
        if (matches(world_, Reading{}, value, c.equals, c.within)) return true;
        why_ = "the store's '" + c.text + "' is " +
               (value.is_null() ? std::string("not set") : value.dump()) + ", expected " +
               c.equals.dump();
        return false;
      }
      case Check::Kind::Log:
        return checkLog(c);
      case Check::Kind::Sound:
        return checkSound(c);
    }
    return false;
  }

  bool checkRoom(const Check& c) {
    const auto& rooms = world_.rooms();
    const engine::Rooms::Entry* e =
        c.room.is_number_integer()
            ? rooms.find(c.room.get<int>())
            : rooms.find(std::string_view(c.room.get_ref<const std::string&>()));
    if (e && rooms.activeIndex() == e->index) return true;
    why_ = "expected the room " + c.room.dump() + ", the open room is " +
           (rooms.activeName().empty() ? std::string("none") : "'" + rooms.activeName() + "'");
    return false;
  }

  bool checkLog(const Check& c) {
    const auto& lines = world_.log().lines();
    // The log drops its oldest half when it grows very long; the window then starts at its top.
    const std::size_t from = std::min(windowLog_, lines.size());
    const std::size_t found = world_.log().count(c.text, from);
    if (countFits(c.count, found)) return true;
    why_ = "a log line containing '" + c.text + "' was written " + countText(found) + " since " +
           windowLabel_ + ", expected " + expectedCount(c.count);
    // Shows at most the last 8 lines of the window: with 20 lines and a window from 5 it starts at
    // 12, and with a window from 15 it shows all 5. An empty window adds no heading.
    const std::size_t shownFrom = lines.size() > from + 8 ? lines.size() - 8 : from;
    if (shownFrom < lines.size()) why_ += "; the last lines:";
    for (std::size_t i = shownFrom; i < lines.size(); ++i) logShown_.push_back(lines[i].text);
    return false;
  }

  bool checkSound(const Check& c) {
    const auto* audio = world_.system<engine::AudioSystem>();
    if (!audio) {
      why_ = "this game has no sound system to ask";
      return false;
    }
    // What to look for comes in two forms. An address leading to an object sets source, and only
    // plays from that object's path count. A plain name, or an address whose value is a string,
    // sets clip, which may match a play's name, clip or source.
    std::string clip = c.text, source;
    if (c.soundAddress) {
      std::string cause;
      auto t = c.soundAddress->resolve(world_, cause);
      if (!t) {
        why_ = "cannot resolve " + c.text + ": " + cause;
        return false;
      }
      if (t->object) {
        source = t->object->path();
      } else if (t->value.is_string()) {
        clip = t->value.get<std::string>();
      } else {
        why_ = c.text + " is " + t->value.dump() + ", not a clip";
        return false;
      }
    }
    const auto& played = audio->played();
    std::size_t found = 0;
    std::string heard;
    // Marks count every play; the history keeps the latest of them.
    const std::uint64_t first = audio->playedCount() - played.size();
    // Turns a running count into a position in the kept history. With 100 plays of which 32 are
    // kept, first is 68: a window from 70 starts at entry 2, while one from 50 starts at entry 0
    // because the earlier plays are gone.
    for (std::size_t i = static_cast<std::size_t>(std::max(windowSound_, first) - first);
         i < played.size(); ++i) {
      const auto& p = played[i];
      heard += (heard.empty() ? "" : ", ") + p.name;
      const bool hit = !source.empty() ? p.source == source
                                       : p.name == clip || p.clip == clip || p.source == clip;
      if (hit) ++found;
    }
    if (countFits(c.count, found)) return true;
    why_ = "'" + c.text + "' was played " + countText(found) + " since " + windowLabel_ +
           ", expected " + expectedCount(c.count) +
           "; played: " + (heard.empty() ? std::string("nothing") : heard);
    return false;
  }

  World& world_;
  FrameDriver& driver_;
  bool ended_ = false;
  std::string why_;
  std::vector<std::string> logShown_;  // beneath why_, a line each
  // The mark is where the last passed expect step ended; the window is where the current group
  // starts looking. Both begin at 0, so the first group also sees lines logged before the run
  // began.
  std::size_t logMark_ = 0, windowLog_ = 0;
  std::uint64_t soundMark_ = 0, windowSound_ = 0;
  std::string markLabel_ = "the start", windowLabel_ = "the start";
};

// A fresh Runner holds all the state of a run, so the scenario itself is unchanged and can be run
// again. If the game ends during the final step there is no next step to miss, and the outcome is
// still 0.
Scenario::Outcome Scenario::run(World& world, FrameDriver& driver) const {
  Runner runner(world, driver);
  bool previousWasExpect = false;
  for (std::size_t n = 0; n < steps_.size(); ++n) {
    const Step& step = steps_[n];
    if (runner.ended()) {
      return {1,
              "the game ended before " + stepLabel(step.index, step.json) + "; " +
                  std::to_string(steps_.size() - n) + " step(s) were not run",
              {}};
    }
    if (!runner.run(step, previousWasExpect))
      return {1, stepLabel(step.index, step.json) + ": " + runner.why(), runner.logShown()};
    previousWasExpect = std::holds_alternative<Expect>(step.action);
  }
  return {0, {}, {}};
}

}  // namespace app
