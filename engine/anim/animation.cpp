/*
 * Reads animation clips and animator controllers from JSON and plays them on scene objects. A clip
 * or controller is read and checked on first request, then shared as read-only data by name, while
 * each component keeps its own playing state. Once per frame lateFrame() moves every animator on
 * and then every plain animation, and both end in ClipPlayback::advance(), which writes sampled
 * values to the object and sends the clip's events. An event may call back and restart, replace or
 * stop what is playing, so the order of state changes around sending matters. Sampling and
 * transitions repeat few checks, because they count on those made while reading.
 */
#include "engine/anim/animation.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/core/json_read.h"
#include "engine/render/graphics.h"

namespace engine {

namespace {

// A clip or controller file that cannot be used: names the file, the JSON path and the problem.
struct AnimFileError : std::runtime_error {
  // An empty JSON path stands for the document root and is shown as "/", so a problem with the
  // whole of a.json reads "a.json: /: ...".
  AnimFileError(const std::string& file, const std::string& jsonPath, const std::string& what)
      : std::runtime_error(file + ": " + (jsonPath.empty() ? "/" : jsonPath) + ": " + what) {}
};

// Reads one file; every check names where in it the problem is.
class Reader {
 public:
  explicit Reader(std::string file) : file_(std::move(file)) {}

  // Refuses files above 4 MiB (4u << 20 bytes) or nested deeper than 32 levels. Read errors are
  // turned into AnimFileError; fail() never returns, so the catch branch needs no value.
  Json parse() const {
    try {
      return readJsonDocument(file_, {.maxBytes = 4u << 20, .maxDepth = 32});
    } catch (const JsonReadError& e) {
      fail("", e.what());
    }
  }

  [[noreturn]] void fail(const std::string& path, const std::string& what) const {
    throw AnimFileError(file_, path, what);
  }

  // Refuses any key outside the allowed list, so a misspelt optional key is an error and not
  // silently a default. "comment" passes in every object checked here, which leaves room for notes
  // in the files.
  void object(const Json& j, const std::string& path,
              std::initializer_list<const char*> allowed) const {
    if (!j.is_object()) fail(path, "expected an object, found " + j.dump());
    for (const auto& item : j.items()) {
      const std::string& key = item.key();
      if (key == "comment") continue;
      if (std::none_of(allowed.begin(), allowed.end(), [&](const char* a) { return key == a; }))
        fail(path + "/" + key, "unknown key");
    }
  }
  // The check comes first because operator[] on a const Json must not be given a missing key. The
  // result refers into j, so j has to outlive it.
  const Json& required(const Json& j, const std::string& path, const char* key) const {
    if (!j.contains(key)) fail(path + "/" + key, "missing");
    return j[key];
  }
  float number(const Json& j, const std::string& path) const {
    const auto v = jsonFloat(j);
    if (!v) fail(path, "expected a finite number, found " + jsonExcerpt(j));
    return *v;
  }
  float time(const Json& j, const std::string& path) const {
    const float t = number(j, path);
    if (!std::isfinite(t) || t < 0.0f) fail(path, "a time is a number of seconds, 0 or more");
    return t;
  }
  bool boolean(const Json& j, const std::string& path) const {
    if (!j.is_boolean()) fail(path, "expected true or false, found " + j.dump());
    return j.get<bool>();
  }
  // The type is tested before the range, so 2.0 is refused although its value is whole, and an
  // integer too large for 32 bits is refused and not cut.
  int integer(const Json& j, const std::string& path) const {
    const auto v = j.is_number_integer() ? jsonInt(j) : std::nullopt;
    if (!v) fail(path, "expected an integer that fits 32 bits, found " + jsonExcerpt(j));
    return *v;
  }
  const std::string& string(const Json& j, const std::string& path) const {
    if (!j.is_string()) fail(path, "expected a string, found " + j.dump());
    return j.get_ref<const std::string&>();
  }
  const Json& array(const Json& j, const std::string& path) const {
    if (!j.is_array()) fail(path, "expected an array, found " + j.dump());
    return j;
  }

 private:
  std::string file_;
};

// Loading a sprite value asks for a context that can postpone object references. A clip belongs to
// no scene while it is read, so a postponed reference is simply dropped.
class NoReferences : public LoadContext {
 public:
  void resolveLater(std::string, std::function<void(SceneObject&)>) override {}
};

// Sets component only for the "enabled:" form: "enabled:Image" yields P::Enabled with component
// "Image", provided that type is registered. It doesn't know where in the file the name stood, so
// it throws invalid_argument and readClip() adds the path.
AnimationClip::Property propertyOf(const std::string& name, std::string& component) {
  using P = AnimationClip::Property;
  static const std::pair<const char*, P> names[] = {
      {"position", P::Position}, {"scale", P::Scale},   {"rotation", P::Rotation},
      {"alpha", P::Alpha},       {"sprite", P::Sprite}, {"active", P::Active}};
  for (const auto& [n, p] : names)
    if (name == n) return p;
  static const std::string enabledPrefix = "enabled:";
  if (name.rfind(enabledPrefix, 0) == 0) {
    component = name.substr(enabledPrefix.size());
    if (!Registry::instance().find(component))
      throw std::invalid_argument("no component type named '" + component + "'");
    return P::Enabled;
  }
  throw std::invalid_argument(
      "unknown property '" + name +
      "' (position, scale, rotation, alpha, sprite, active or enabled:<Type>)");
}

// Converts the JSON value once, at load, so that sampling never touches JSON. The kind decides
// which member is filled: vector and size for position and scale, vector.x alone for rotation and
// alpha, otherwise sprite or flag.
void readKeyValue(const Reader& r, AnimationClip::Property kind, AnimationClip::Key& key,
                  const std::string& path) {
  using P = AnimationClip::Property;
  const Json& v = key.value;
  switch (kind) {
    case P::Position:
    case P::Scale: {
      if (!v.is_array() || v.size() < 2 || v.size() > 3)
        r.fail(path, "expected [x, y] or [x, y, z], found " + v.dump());
      float xyz[3] = {0, 0, 0};
      for (std::size_t i = 0; i < v.size(); ++i)
        xyz[i] = r.number(v[i], path + "/" + std::to_string(i));
      key.vector = {xyz[0], xyz[1], xyz[2]};
      // The count is kept because [1, 2] and [1, 2, 0] give the same vector but mean different
      // things: the first leaves the target's z alone, the second sets it to 0.
      key.size = static_cast<int>(v.size());
      break;
    }
    case P::Rotation:
    case P::Alpha:
      key.vector.x = r.number(v, path);
      break;
    case P::Sprite:
      try {
        NoReferences none;
        FieldTraits<Sprite>::load(key.sprite, v, none);
      } catch (const FieldError& e) {
        r.fail(path, e.what());
      }
      break;
    case P::Active:
    case P::Enabled:
      key.flag = r.boolean(v, path);
      break;
  }
}

AnimationClip readClip(const Reader& r, const Json& doc, const std::string& name) {
  AnimationClip clip;
  clip.name = name;
  r.object(doc, "", {"duration", "loop", "tracks", "events"});
  if (doc.contains("duration")) clip.duration = r.time(doc["duration"], "/duration");
  if (doc.contains("loop")) clip.loop = r.boolean(doc["loop"], "/loop");
  // advance() takes whole durations off the time until it falls below one duration. With a
  // duration of 0 that could never happen.
  if (clip.loop && clip.duration <= 0.0f) r.fail("/duration", "a looping clip needs a duration");
  if (doc.contains("tracks")) {
    const Json& tracks = r.array(doc["tracks"], "/tracks");
    for (std::size_t i = 0; i < tracks.size(); ++i) {
      const std::string tp = "/tracks/" + std::to_string(i);
      const Json& jt = tracks[i];
      r.object(jt, tp, {"path", "property", "keys"});
      AnimationClip::Track t;
      if (jt.contains("path")) t.path = r.string(jt["path"], tp + "/path");
      t.property = r.string(r.required(jt, tp, "property"), tp + "/property");
      try {
        t.kind = propertyOf(t.property, t.component);
      } catch (const std::invalid_argument& e) {
        r.fail(tp + "/property", e.what());
      }
      const Json& keys = r.array(r.required(jt, tp, "keys"), tp + "/keys");
      // spanAt() takes the front and back of the key list without looking, so an empty track must
      // not get past this point.
      if (keys.empty()) r.fail(tp + "/keys", "a track needs at least one key");
      for (std::size_t k = 0; k < keys.size(); ++k) {
        const std::string kp = tp + "/keys/" + std::to_string(k);
        r.object(keys[k], kp, {"time", "value"});
        AnimationClip::Key key;
        key.time = r.time(r.required(keys[k], kp, "time"), kp + "/time");
        key.value = r.required(keys[k], kp, "value");
        readKeyValue(r, t.kind, key, kp + "/value");
        // Comparing with the first key is enough to make all keys agree, and setVector() then
        // needs to look at one key of a pair only. Kinds other than position and scale leave size
        // at its default, so they pass.
        if (!t.keys.empty() && key.size != t.keys.front().size)
          r.fail(kp + "/value", "every key of a track has the same number of values");
        t.keys.push_back(std::move(key));
      }
      // Keys may stand in any order in the file, but spanAt() searches them by time. Stability
      // gives two keys at the same time a meaning: with A and then B both at 1.0, the value blends
      // towards A before 1.0 and starts from B at 1.0.
      std::stable_sort(t.keys.begin(), t.keys.end(),
                       [](const auto& a, const auto& b) { return a.time < b.time; });
      clip.tracks.push_back(std::move(t));
    }
  }
  if (doc.contains("events")) {
    const Json& events = r.array(doc["events"], "/events");
    for (std::size_t i = 0; i < events.size(); ++i) {
      const std::string ep = "/events/" + std::to_string(i);
      r.object(events[i], ep, {"time", "op", "arg"});
      AnimationClip::Event e;
      e.time = r.time(r.required(events[i], ep, "time"), ep + "/time");
      e.op = r.string(r.required(events[i], ep, "op"), ep + "/op");
      if (e.op.empty()) r.fail(ep + "/op", "an event names an operation");
      if (events[i].contains("arg")) {
        e.arg = events[i]["arg"];
        // A null argument passes and becomes an empty OpArg in eventArg(). Numbers are
        // range-checked just below, where the file and path can still be named; when the event is
        // sent, eventArg() would only fall back to 0.
        if (e.arg.is_structured()) r.fail(ep + "/arg", "an argument is a number, string or bool");
        if (e.arg.is_number_integer())
          r.integer(e.arg, ep + "/arg");
        else if (e.arg.is_number())
          r.number(e.arg, ep + "/arg");
      }
      clip.events.push_back(std::move(e));
    }
    // advance() sends events in list order, so events at the same time go out in the order of the
    // file.
    std::stable_sort(clip.events.begin(), clip.events.end(),
                     [](const auto& a, const auto& b) { return a.time < b.time; });
  }
  return clip;
}

// Reads parameters first, then states, then the default and the transitions, since each later part
// is checked against names from the earlier ones. Loading a controller also loads the clips of its
// states through the same library.
AnimatorController readController(const Reader& r, const Json& doc, const std::string& name,
                                  AnimationLibrary& library) {
  using Test = AnimatorController::Condition::Test;
  AnimatorController c;
  c.name = name;
  r.object(doc, "", {"parameters", "default", "states", "transitions"});
  const Json& params = doc.value("parameters", Json::object());
  if (!params.is_object()) r.fail("/parameters", "expected an object of names and defaults");
  for (const auto& [key, v] : params.items()) {
    AnimatorController::Parameter p;
    if (v.is_boolean()) {
      p.isBool = true;
      // Bools are kept as 1 or 0 so that a transition's condition compares plain integers whatever
      // the parameter's type.
      p.value = v.get<bool>() ? 1 : 0;
    } else if (v.is_number_integer()) {
      p.value = r.integer(v, "/parameters/" + key);
    } else {
      r.fail("/parameters/" + key, "a default is true, false or an integer, found " + v.dump());
    }
    c.parameters[key] = p;
  }
  const Json& states = r.required(doc, "", "states");
  if (!states.is_object() || states.empty())
    r.fail("/states", "expected an object with at least one state");
  for (const auto& [key, v] : states.items()) {
    const std::string sp = "/states/" + key;
    r.object(v, sp, {"clip"});
    AnimatorController::State s;
    // A state may leave its clip out or set it to null. It then plays nothing and counts as at its
    // end at once, so its exitTime transitions don't wait.
    if (v.contains("clip") && !v["clip"].is_null()) s.clipName = r.string(v["clip"], sp + "/clip");
    // A bad clip is reported on its own; the state then animates nothing.
    if (!s.clipName.empty()) s.clip = library.clip(s.clipName);
    c.states[key] = std::move(s);
  }
  c.defaultState = r.string(r.required(doc, "", "default"), "/default");
  if (!c.states.contains(c.defaultState)) r.fail("/default", "no state '" + c.defaultState + "'");
  if (doc.contains("transitions")) {
    const Json& transitions = r.array(doc["transitions"], "/transitions");
    for (std::size_t i = 0; i < transitions.size(); ++i) {
      const std::string tp = "/transitions/" + std::to_string(i);
      const Json& jt = transitions[i];
      r.object(jt, tp, {"from", "to", "when", "exitTime"});
      AnimatorController::Transition t;
      t.from = r.string(r.required(jt, tp, "from"), tp + "/from");
      // "any" is reserved as a source: it means every state, even if the file also has a state of
      // that name.
      if (t.from != "any" && !c.states.contains(t.from))
        r.fail(tp + "/from", "no state '" + t.from + "'");
      t.to = r.string(r.required(jt, tp, "to"), tp + "/to");
      if (!c.states.contains(t.to)) r.fail(tp + "/to", "no state '" + t.to + "'");
      if (jt.contains("exitTime")) t.exitTime = r.boolean(jt["exitTime"], tp + "/exitTime");
      // A transition without "when" gets an empty list, which counts as fulfilled, so it is taken
      // as soon as its source state, and exitTime if set, allow.
      const Json& when = jt.contains("when") ? r.array(jt["when"], tp + "/when") : Json::array();
      for (std::size_t k = 0; k < when.size(); ++k) {
        const std::string cp = tp + "/when/" + std::to_string(k);
        r.object(when[k], cp, {"param", "equals", "greater", "less"});
        AnimatorController::Condition cond;
        cond.param = r.string(r.required(when[k], cp, "param"), cp + "/param");
        auto p = c.parameters.find(cond.param);
        if (p == c.parameters.end()) r.fail(cp + "/param", "no parameter '" + cond.param + "'");
        const std::pair<const char*, Test> tests[] = {
            {"equals", Test::Equals}, {"greater", Test::Greater}, {"less", Test::Less}};
        int found = 0;
        for (const auto& [key, test] : tests) {
          if (!when[k].contains(key)) continue;
          ++found;
          cond.test = test;
          const std::string vp = cp + "/" + key;
          if (p->second.isBool && test != Test::Equals)
            r.fail(vp, "a bool parameter is only compared with \"equals\"");
          cond.value = p->second.isBool ? (r.boolean(when[k][key], vp) ? 1 : 0)
                                        : r.integer(when[k][key], vp);
        }
        // No test at all gives 0, and "greater" together with "less" gives 2; both are refused. A
        // range such as 1 < n < 5 is written as two conditions in "when", which must all hold.
        if (found != 1) r.fail(cp, "a condition has one of \"equals\", \"greater\" or \"less\"");
        t.when.push_back(std::move(cond));
      }
      c.transitions.push_back(std::move(t));
    }
  }
  return c;
}

// Clip and controller names are plain file names inside content/anims/.
bool isPlainName(const std::string& name) {
  return !name.empty() && name.find('/') == std::string::npos &&
         name.find('\\') == std::string::npos && name.find("..") == std::string::npos;
}

// Returns the cached object, or reads the file, logs any problem and returns null. Nothing is read
// a second time, so a file changed on disk later has no effect on this cache. The slot reference
// stays valid during reading because std::map doesn't move its entries on insertion.
template <class T, class Read>
std::shared_ptr<const T> loadCached(World& world,
                                    std::map<std::string, std::shared_ptr<const T>>& cache,
                                    const std::string& name, const char* what,
                                    const char* extension, Read read) {
  if (auto it = cache.find(name); it != cache.end()) return it->second;
  auto& slot = cache[name];  // a failure stays cached as null: one error per file
  if (!isPlainName(name)) {
    world.log().refuse(std::string(what) + " name '" + name +
                       "': must be a plain name, without '/', '\\' or '..'");
    return nullptr;
  }
  const std::string file = (world.options().contentDir / "anims" / (name + extension)).string();
  try {
    Reader reader(file);
    slot = std::make_shared<const T>(read(reader, reader.parse()));
  } catch (const std::exception& e) {
    world.log().refuse(std::string(what) + " not loaded: " + e.what());
  }
  return slot;
}

// ---- Sampling ----

// The key pair around t and how far t is between them.
struct Span {
  const AnimationClip::Key* a;
  const AnimationClip::Key* b;
  float f;
};
// Finds the first key later than t and pairs it with the one before. With keys at 0, 1 and 3, t =
// 1.5 gives the keys at 1 and 3 and f = 0.5 / 2 = 0.25. Outside the keys the nearest one is held.
// The divisor is above zero, as a.time <= t < next->time.
Span spanAt(const std::vector<AnimationClip::Key>& keys, float t) {
  auto next = std::upper_bound(keys.begin(), keys.end(), t,
                               [](float v, const AnimationClip::Key& k) { return v < k.time; });
  if (next == keys.begin()) return {&keys.front(), &keys.front(), 0.0f};
  if (next == keys.end()) return {&keys.back(), &keys.back(), 0.0f};
  const auto& a = *(next - 1);
  return {&a, &*next, (t - a.time) / (next->time - a.time)};
}

void setVector(Vec3& target, const Span& s) {
  const Vec3 v = lerp(s.a->vector, s.b->vector, s.f);
  target.x = v.x;
  target.y = v.y;
  if (s.a->size == 3) target.z = v.z;
}

// Writes the alpha of every image, sprite renderer and text on this one object, leaving the other
// colour channels and the object's children alone.
void setAlpha(SceneObject& o, float alpha) {
  for (auto* c : o.getComponents<Image>()) c->color.a = alpha;
  for (auto* c : o.getComponents<SpriteRenderer>()) c->color.a = alpha;
  for (auto* c : o.getComponents<Text>()) c->color.a = alpha;
}

void setSprite(SceneObject& o, const Sprite& sprite) {
  for (auto* c : o.getComponents<Image>()) c->sprite = sprite;
  for (auto* c : o.getComponents<SpriteRenderer>()) c->sprite = sprite;
}

// Position, scale, rotation and alpha are blended between keys. Sprite, active and enabled can't
// be, so they hold the earlier key's value until the next key's time is reached. Paths are looked
// up on each call, so a child added later is picked up.
void sample(const AnimationClip& clip, SceneObject& target, float t) {
  using P = AnimationClip::Property;
  for (const auto& track : clip.tracks) {
    // A path that leads nowhere (yet) animates nothing, as when a child has not been added.
    SceneObject* o = track.path.empty() ? &target : target.findChild(track.path);
    if (!o) continue;
    const Span s = spanAt(track.keys, t);
    switch (track.kind) {
      case P::Position:
        setVector(o->transform.localPosition, s);
        break;
      case P::Scale:
        setVector(o->transform.localScale, s);
        break;
      case P::Rotation:
        // The angle is blended as a plain number, with no shortest way round: keys of 350 and 10
        // turn back through 180, while 350 and 370 cross the full turn.
        o->transform.localEulerAngles.z = std::lerp(s.a->vector.x, s.b->vector.x, s.f);
        break;
      case P::Alpha:
        setAlpha(*o, std::lerp(s.a->vector.x, s.b->vector.x, s.f));
        break;
      case P::Sprite:
        setSprite(*o, s.a->sprite);
        break;
      case P::Active:
        o->setActive(s.a->flag);
        break;
      case P::Enabled:
        if (Component* c = o->getComponent(track.component)) c->setEnabled(s.a->flag);
        break;
    }
  }
}

// The JSON type picks the argument type, so 2 is passed as an int and 2.0 as a float.
OpArg eventArg(const Json& j) {
  if (j.is_boolean()) return j.get<bool>();
  if (j.is_number_integer()) return jsonInt(j).value_or(0);  // checked when the clip was read
  if (j.is_number()) return jsonFloat(j).value_or(0.0f);
  if (j.is_string()) return j.get<std::string>();
  return {};
}

}  // namespace

// ---- AnimationLibrary ----

std::shared_ptr<const AnimationClip> AnimationLibrary::clip(const std::string& name) {
  return loadCached<AnimationClip>(
      world_, clips_, name, "animation clip", ".json",
      [&](const Reader& r, const Json& doc) { return readClip(r, doc, name); });
}

std::shared_ptr<const AnimatorController> AnimationLibrary::controller(const std::string& name) {
  return loadCached<AnimatorController>(
      world_, controllers_, name, "animator controller", ".controller.json",
      [&](const Reader& r, const Json& doc) { return readController(r, doc, name, *this); });
}

// ---- ClipPlayback ----

void ClipPlayback::start(std::shared_ptr<const AnimationClip> c) {
  clip = std::move(c);
  time = 0.0f;
  elapsed = 0.0f;
  atStart = true;
  finished = false;
  // Lets advance() notice a restart even when the clip is the same one, which comparing clip
  // pointers would miss. A null clip is accepted and plays nothing.
  ++generation;
}

// Uses elapsed, not time, because time wraps in a looping clip: there this turns true after the
// first pass and stays so. The small margin covers rounding, as 60 steps of 1/60 s may sum to
// slightly less than 1.
bool ClipPlayback::reachedEnd() const {
  return !clip || finished || elapsed + 1e-5f >= clip->duration;
}

// Moves the clip on by dt. A one-shot clip is sampled before its events go out; a looping clip
// first sends the events of the passes it completes, then samples, then sends those of the pass it
// is in.
void ClipPlayback::advance(SceneObject& target, float dt) {
  if (!clip || finished) return;
  // Held for the whole call: an event may replace or restart the clip.
  const auto playing = clip;
  const std::uint64_t gen = generation;
  const float duration = playing->duration;
  World* world = target.world();

  // Calls the events in (from, to], or [from, to] at the start of a loop. False when an event
  // replaced the clip or switched the object off, so the rest of this advance no longer applies.
  auto fire = [&](float from, float to, bool inclusive) {
    for (const auto& e : playing->events) {
      // The open lower end keeps an event from being sent twice: one at 0.2 goes out in the step
      // from 0.1 to 0.2 and is skipped in the step that starts at 0.2. Only a fresh start or a new
      // loop includes its lower end, or events at 0 would be lost.
      if (e.time < from || e.time > to || (!inclusive && e.time == from)) continue;
      const std::string caller = "animation event of clip '" + playing->name + "'";
      const int receivers = target.sendMessage(e.op, eventArg(e.arg), caller);
      // Each unanswered operation is logged once. start() doesn't empty the list, so restarting
      // the clip doesn't repeat the message.
      if (receivers == 0 && world &&
          std::find(unanswered.begin(), unanswered.end(), e.op) == unanswered.end()) {
        unanswered.push_back(e.op);
        world->log().error(Registry::callReport(caller, {}, e.op, &target,
                                                "no component with operation '" + e.op + "'"));
      }
      if (generation != gen || !target.activeInHierarchy()) return false;
    }
    return true;
  };

  float from = time;
  bool inclusive = atStart;
  // Cleared before any event is sent, since an event may call start(), which sets it again for the
  // new clip.
  atStart = false;
  elapsed += dt;
  if (!playing->loop) {
    time = std::min(from + dt, duration);
    sample(*playing, target, time);
    // Set before the events go out: an event that starts another clip resets it, and setting it
    // afterwards would end the new clip at once. Time stops at the duration, so an event placed
    // later than that is not sent.
    if (time >= duration) finished = true;
    fire(from, time, inclusive);
    return;
  }
  // A long step may pass several loops; each calls its events once.
  constexpr int kMaxLoopsPerStep = 16;
  // With a duration of 1, time 0.75 and dt 1.5, to is 2.25. Events in (0.75, 1] go out, then those
  // in [0, 1], which leaves 0.25; the clip is sampled there and events in [0, 0.25] follow.
  float to = from + dt;
  for (int loops = 0; to >= duration; ++loops) {
    if (loops == kMaxLoopsPerStep) {
      // Past the limit the remaining whole loops are dropped along with their events, but fmod
      // keeps the position within the loop right.
      to = std::fmod(to, duration);
      break;
    }
    // Returning here leaves time as start() set it if an event began another clip; going on would
    // overwrite it with this clip's time.
    if (!fire(from, duration, inclusive)) return;
    to -= duration;
    from = 0.0f;
    inclusive = true;
  }
  time = to;
  sample(*playing, target, time);
  fire(from, time, inclusive);
}

// ---- Animation ----

void Animation::play(const std::string& name) {
  // An empty name picks the first entry of clips. Any other name goes straight to the library and
  // need not be in that list. If the clip can't be loaded, the playback starts with null and
  // isPlaying() is false.
  if (!object().inWorld()) return;
  auto* system = world().system<AnimationSystem>();
  const std::string& chosen = name.empty() && !clips.empty() ? clips.front() : name;
  if (chosen.empty()) {
    world().log().error("Animation on '" + object().path() + "': no clip to play");
    playback_.clear();
    return;
  }
  playback_.start(system ? system->library().clip(chosen) : nullptr);
}

void Animation::stop() {
  playback_.clear();
}

// A one-shot clip that has ended stays in the playback, so having a clip is not enough to count as
// playing.
bool Animation::isPlaying() const {
  return playback_.clip && !playback_.finished;
}

bool Animation::isPlaying(const std::string& clip) const {
  return isPlaying() && playback_.clip->name == clip;
}

void Animation::start() {
  // A clip that was set playing before this call is kept; the automatic one doesn't replace it.
  if (playAutomatically && !clips.empty() && !playback_.clip) play();
}

// ---- Animator ----

struct Animator::Impl {
  std::string loadedName;
  std::shared_ptr<const AnimatorController> controller;
  std::map<std::string, AnimatorController::Parameter> parameters;  // the current values
  ClipPlayback playback;
  std::vector<std::string> reported;  // unknown parameters and states, logged once each
};

// Call this before using impl_. It loads on first use and again whenever the controller field no
// longer matches the loaded name, so assigning a new name takes effect at the next use and
// discards the old state and parameters.
Animator::Impl* Animator::ready() {
  if (!impl_ || impl_->loadedName != controller) load();
  return impl_.get();
}

void Animator::load() {
  // Reset in place: an event of the clip being played may be what called rebind().
  if (!impl_) impl_ = std::make_shared<Impl>();
  // Noted before the early returns below, so a controller that can't be loaded is not tried again
  // on every frame, only on rebind() or a change of name.
  impl_->loadedName = controller;
  impl_->controller.reset();
  impl_->parameters.clear();
  impl_->reported.clear();
  impl_->playback.clear();
  state_.clear();
  if (controller.empty() || !object().inWorld()) return;
  auto* system = world().system<AnimationSystem>();
  if (!system) return;
  impl_->controller = system->library().controller(controller);
  if (!impl_->controller) return;
  // The controller is shared and const, so each animator changes its own copy of the values,
  // starting from the defaults.
  impl_->parameters = impl_->controller->parameters;
  enter(impl_->controller->defaultState);
}

// Starts the state's clip from the beginning, also when it is the current state already. Clips are
// not blended: the new one takes over at once.
void Animator::enter(const std::string& state) {
  state_ = state;
  const auto& states = impl_->controller->states;
  auto it = states.find(state);
  impl_->playback.start(it == states.end() ? nullptr : it->second.clip);
}

// Returns the current value to write to, or null if there is no controller, no such name or the
// type differs. Problems are logged once per use and name, so "setBool:open" and "setInteger:open"
// are each reported. The pointer holds until the next load().
AnimatorController::Parameter* Animator::parameter(const std::string& name, bool wantBool,
                                                   const char* use) {
  Impl* impl = ready();
  if (!impl->controller) return nullptr;
  auto it = impl->parameters.find(name);
  const char* problem = nullptr;
  if (it == impl->parameters.end())
    problem = "no parameter";
  else if (it->second.isBool != wantBool)
    problem = wantBool ? "not a bool parameter:" : "not an integer parameter:";
  if (!problem) return &it->second;
  const std::string key = std::string(use) + ":" + name;
  if (std::find(impl->reported.begin(), impl->reported.end(), key) == impl->reported.end()) {
    impl->reported.push_back(key);
    world().log().error("Animator on '" + object().path() + "' (" + controller + "): " + use +
                        ": " + problem + " '" + name + "'");
  }
  return nullptr;
}

void Animator::setBool(const std::string& name, bool value) {
  if (auto* p = parameter(name, true, "setBool")) p->value = value ? 1 : 0;
}

// Being const, it doesn't load: before the first load it gives false whatever the default is.
// Unknown names and integer parameters also give false, without a log entry.
bool Animator::getBool(const std::string& name) const {
  if (!impl_) return false;
  auto it = impl_->parameters.find(name);
  return it != impl_->parameters.end() && it->second.isBool && it->second.value != 0;
}

void Animator::setInteger(const std::string& name, int value) {
  if (auto* p = parameter(name, false, "setInteger")) p->value = value;
}

int Animator::getInteger(const std::string& name) const {
  if (!impl_) return 0;
  auto it = impl_->parameters.find(name);
  return it != impl_->parameters.end() && !it->second.isBool ? it->second.value : 0;
}

void Animator::play(const std::string& state) {
  Impl* impl = ready();
  if (!impl->controller) return;
  // An unknown state is reported and the current one plays on.
  if (!impl->controller->states.contains(state)) {
    world().log().error("Animator on '" + object().path() + "' (" + controller +
                        "): play: no state '" + state + "'");
    return;
  }
  enter(state);
}

void Animator::rebind() {
  load();
}

void Animator::awake() {
  ready();
}

// Takes at most one transition per frame, the first in file order that fits, so earlier ones have
// priority. The clip of the state then current is advanced by the whole dt in the same frame.
// Taking a transition leaves the parameters as they are, so a bool stays set until changed.
void Animator::tick(float dt) {
  Impl* impl = ready();
  if (!impl->controller) return;
  using Test = AnimatorController::Condition::Test;
  auto holds = [&](const AnimatorController::Condition& c) {
    // at() finds the name because the reader refuses conditions on unknown parameters and the
    // current values start as a full copy of the controller's.
    const int v = impl->parameters.at(c.param).value;
    switch (c.test) {
      case Test::Equals:
        return v == c.value;
      case Test::Greater:
        return v > c.value;
      case Test::Less:
        return v < c.value;
    }
    return false;
  };
  for (const auto& t : impl->controller->transitions) {
    // "any" never re-enters the state it is in: that would restart its clip every frame.
    if (t.from == "any" ? t.to == state_ : t.from != state_) continue;
    if (t.exitTime && !impl->playback.reachedEnd()) continue;
    if (!std::all_of(t.when.begin(), t.when.end(), holds)) continue;
    enter(t.to);
    break;
  }
  impl->playback.advance(object(), dt);
}

// ---- AnimationSystem ----

AnimationSystem::AnimationSystem(World& world) : System(world), library_(world) {}

void AnimationSystem::componentJoined(Component& c) {
  if (!animators_.take(c)) animations_.take(c);
}

// Errors are caught per component, so one that throws doesn't keep the others from moving.
// Animations run after animators, so if both write the same value, the one from Animation stands.
void AnimationSystem::lateFrame(float dt) {
  // The lists hold each component for its turn: events may destroy or rebuild things on the way.
  animators_.forEach([&](Animator& a) {
    try {
      a.tick(dt);
    } catch (const std::exception& e) {
      world_.log().error("Animator on '" + a.object().path() + "': " + e.what());
    }
  });
  animations_.forEach([&](Animation& a) {
    try {
      a.playback_.advance(a.object(), dt);
    } catch (const std::exception& e) {
      world_.log().error("Animation on '" + a.object().path() + "': " + e.what());
    }
  });
}

// The reported time is elapsed, so for a looping clip it grows past the duration. An animator that
// has not loaded yet shows time 0 and no parameters, and an animation without a clip shows null.
void AnimationSystem::dump(Json& out) const {
  Json animators = Json::array();
  Json animations = Json::array();
  world_.forEachObject([&](SceneObject& o) {
    for (auto* a : o.getComponents<Animator>()) {
      Json params = Json::object();
      if (a->impl_)
        for (const auto& [name, p] : a->impl_->parameters)
          params[name] = p.isBool ? Json(p.value != 0) : Json(p.value);
      animators.push_back({{"object", o.path()},
                           {"controller", a->controller},
                           {"enabled", a->enabled()},
                           {"state", a->state_},
                           {"time", a->impl_ ? a->impl_->playback.elapsed : 0.0f},
                           {"parameters", std::move(params)}});
    }
    for (auto* p : o.getComponents<Animation>())
      animations.push_back({{"object", o.path()},
                            {"clip", p->playback_.clip ? Json(p->playback_.clip->name) : Json()},
                            {"playing", p->isPlaying()},
                            {"time", p->playback_.elapsed}});
  });
  out["animators"] = std::move(animators);
  out["animations"] = std::move(animations);
}

SUNNY_SYSTEM(AnimationSystem, Animation);

SUNNY_REGISTER(Animation) {
  describe<Animation>("Animation")
      .field("clips", &Animation::clips)
      .field("playAutomatically", &Animation::playAutomatically)
      .op("Play", &Animation::play)
      .op("Stop", &Animation::stop);
  describe<Animator>("Animator")
      .field("controller", &Animator::controller)
      .op("Play", &Animator::play)
      .op("Rebind", &Animator::rebind);
}

}  // namespace engine
