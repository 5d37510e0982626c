/*
 * Moves, turns and scales scene objects over time, one step per call to update. A starting call
 * such as moveTo only records a tween and returns a handle that names it by id; the handle's
 * setters look it up on each use, so they do nothing once it is gone. update waits out the delay,
 * has begin read the starting value, passes eased progress to apply and calls complete on the last
 * cycle. Ended tweens are flagged and swept out later, since a completion call can reach back into
 * the same vector.
 */
#include "engine/core/tween.h"

#include <tweeny/easing.h>
#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/scene_object.h"

namespace engine {

namespace {

template <class E>
float curve(float t) {
  return E::run(t, 0.0f, 1.0f);
}

struct NamedEase {
  const char* name;
  EaseFn fn;
};

using tweeny::easing;
// Back and elastic curves leave the range 0 to 1 on their way, so moves and scales overshoot their
// goal with them; pathPoint clamps its input, so a path stops at its ends instead.
const NamedEase kEases[] = {
    {"linear", [](float t) { return t; }},
    {"easeInQuad", curve<decltype(easing::quadraticIn)>},
    {"easeOutQuad", curve<decltype(easing::quadraticOut)>},
    {"easeInOutQuad", curve<decltype(easing::quadraticInOut)>},
    {"easeInCubic", curve<decltype(easing::cubicIn)>},
    {"easeOutCubic", curve<decltype(easing::cubicOut)>},
    {"easeInOutCubic", curve<decltype(easing::cubicInOut)>},
    {"easeInQuart", curve<decltype(easing::quarticIn)>},
    {"easeOutQuart", curve<decltype(easing::quarticOut)>},
    {"easeInOutQuart", curve<decltype(easing::quarticInOut)>},
    {"easeInQuint", curve<decltype(easing::quinticIn)>},
    {"easeOutQuint", curve<decltype(easing::quinticOut)>},
    {"easeInOutQuint", curve<decltype(easing::quinticInOut)>},
    {"easeInSine", curve<decltype(easing::sinusoidalIn)>},
    {"easeOutSine", curve<decltype(easing::sinusoidalOut)>},
    {"easeInOutSine", curve<decltype(easing::sinusoidalInOut)>},
    {"easeInExpo", curve<decltype(easing::exponentialIn)>},
    {"easeOutExpo", curve<decltype(easing::exponentialOut)>},
    {"easeInOutExpo", curve<decltype(easing::exponentialInOut)>},
    {"easeInCirc", curve<decltype(easing::circularIn)>},
    {"easeOutCirc", curve<decltype(easing::circularOut)>},
    {"easeInOutCirc", curve<decltype(easing::circularInOut)>},
    {"easeInBounce", curve<decltype(easing::bounceIn)>},
    {"easeOutBounce", curve<decltype(easing::bounceOut)>},
    {"easeInElastic", curve<decltype(easing::elasticIn)>},
    {"easeOutElastic", curve<decltype(easing::elasticOut)>},
    {"easeInOutElastic", curve<decltype(easing::elasticInOut)>},
    {"easeInBack", curve<decltype(easing::backIn)>},
    {"easeOutBack", curve<decltype(easing::backOut)>},
    {"easeInOutBack", curve<decltype(easing::backInOut)>},
    // tweeny's in-out bounce mishandles its start value; build it from the two halves.
    {"easeInOutBounce",
     [](float t) {
       // Each half covers half the time and half the height: t 0.75 becomes bounceOut at 0.5,
       // scaled by half and raised by 0.5. Both halves meet at 0.5 when t is 0.5.
       return t < 0.5f ? curve<decltype(easing::bounceIn)>(t * 2.0f) * 0.5f
                       : 0.5f + curve<decltype(easing::bounceOut)>(t * 2.0f - 1.0f) * 0.5f;
     }},
};

float linear(float t) {
  return t;
}

}  // namespace

EaseFn easeByName(std::string_view name) {
  for (const auto& e : kEases)
    if (name == e.name) return e.fn;
  return nullptr;
}

// ---- Handle ----------------------------------------------------------------------------------

Tweens::Handle& Tweens::Handle::ease(std::string_view name) {
  EaseFn fn = easeByName(name);
  if (!fn && owner_) owner_->log_.error("unknown ease type '" + std::string(name) + "'");
  return ease(fn ? fn : linear);
}

Tweens::Handle& Tweens::Handle::ease(EaseFn fn) {
  // fn must not be null, because update calls it unchecked.
  if (auto* t = owner_ ? owner_->find(id_) : nullptr) t->ease = fn;
  return *this;
}

Tweens::Handle& Tweens::Handle::loop(LoopType type, int loops) {
  if (auto* t = owner_ ? owner_->find(id_) : nullptr) {
    t->loopType = type;
    // None means one pass, whatever count was given; without this the default of -1 would make
    // update repeat for ever.
    t->loops = type == LoopType::None ? 1 : loops;
  }
  return *this;
}

Tweens::Handle& Tweens::Handle::delay(float seconds) {
  if (auto* t = owner_ ? owner_->find(id_) : nullptr) t->delay = std::max(0.0f, seconds);
  return *this;
}

Tweens::Handle& Tweens::Handle::speedBased() {
  // begin reads this flag once to turn the speed into a duration, so it has no effect after the
  // first step.
  if (auto* t = owner_ ? owner_->find(id_) : nullptr) t->speed = true;
  return *this;
}

Tweens::Handle& Tweens::Handle::ignoreTimeScale() {
  if (auto* t = owner_ ? owner_->find(id_) : nullptr) t->unscaled = true;
  return *this;
}

Tweens::Handle& Tweens::Handle::onComplete(Component& target, std::string op) {
  if (auto* t = owner_ ? owner_->find(id_) : nullptr) {
    t->completeTarget = target.weak_from_this();
    t->completeOp = std::move(op);
  }
  return *this;
}

Tweens::Handle& Tweens::Handle::onComplete(std::function<void()> fn) {
  if (auto* t = owner_ ? owner_->find(id_) : nullptr) t->completeFn = std::move(fn);
  return *this;
}

bool Tweens::Handle::active() const {
  const Tween* t = owner_ ? owner_->find(id_) : nullptr;
  return t && !t->finished;
}

// ---- Tweens ----------------------------------------------------------------------------------

Tweens::Tween* Tweens::find(std::uint64_t id) {
  // The pointer is good only until the vector grows or is swept, so callers use it at once and
  // keep the id instead.
  for (auto& t : tweens_)
    if (t.id == id) return &t;
  return nullptr;
}

Tweens::Handle Tweens::add(Kind kind, SceneObject& o, Vec3 to, float duration) {
  Tween t;
  t.id = nextId_++;
  t.kind = kind;
  t.target = o.weak_from_this();
  t.targetKey = &o;
  t.to = to;
  t.duration = duration;
  t.ease = linear;
  tweens_.push_back(std::move(t));
  return {this, tweens_.back().id};
}

Tweens::Handle Tweens::moveTo(SceneObject& o, Vec3 to, float d) {
  return add(Kind::Move, o, to, d);
}
Tweens::Handle Tweens::moveLocalTo(SceneObject& o, Vec3 to, float d) {
  return add(Kind::MoveLocal, o, to, d);
}
Tweens::Handle Tweens::scaleTo(SceneObject& o, Vec3 to, float d) {
  return add(Kind::Scale, o, to, d);
}
Tweens::Handle Tweens::rotateTo(SceneObject& o, Vec3 e, float d) {
  return add(Kind::RotateTo, o, e, d);
}
Tweens::Handle Tweens::rotateBy(SceneObject& o, Vec3 e, float d) {
  return add(Kind::RotateBy, o, e, d);
}
Tweens::Handle Tweens::punchScale(SceneObject& o, Vec3 punch, float d, int vibrato) {
  Handle h = add(Kind::Punch, o, punch, d);
  // The tween was just added, so find cannot return null. Zero would leave the sine in apply flat.
  find(h.id())->vibrato = std::max(1, vibrato);
  return h;
}

Tweens::Handle Tweens::path(SceneObject& o, std::vector<Vec3> points, float d, bool local) {
  Handle h =
      add(local ? Kind::PathLocal : Kind::Path, o, points.empty() ? Vec3{} : points.back(), d);
  find(h.id())->points = std::move(points);
  return h;
}

Tweens::Handle Tweens::path(SceneObject& o, std::string_view name, float d, bool local) {
  const auto* pts = namedPath(name);
  if (!pts) {
    log_.error("no tween path named '" + std::string(name) + "'");
    // The empty handle has no owner, so setters chained onto it do nothing.
    return {};
  }
  // The points are copied into the tween, so a path can be unregistered while objects still travel
  // along it.
  return path(o, *pts, d, local);
}

void Tweens::registerPath(std::string name, std::vector<Vec3> points) {
  paths_[std::move(name)] = std::move(points);
}
void Tweens::unregisterPath(const std::string& name) {
  paths_.erase(name);
}
const std::vector<Vec3>* Tweens::namedPath(std::string_view name) const {
  auto it = paths_.find(name);
  return it == paths_.end() ? nullptr : &it->second;
}

void Tweens::pause(const SceneObject& o) {
  for (auto& t : tweens_)
    if (t.targetKey == &o) t.paused = true;
}
void Tweens::resume(const SceneObject& o) {
  for (auto& t : tweens_)
    if (t.targetKey == &o) t.paused = false;
}
void Tweens::stop(const SceneObject& o) {
  // Only flagged here: update may be running over the vector, and it skips flagged tweens and
  // sweeps them out at its end.
  for (auto& t : tweens_)
    if (t.targetKey == &o) t.finished = true;
}
void Tweens::stop(std::uint64_t id) {
  if (auto* t = find(id)) t->finished = true;
}
void Tweens::stopAll() {
  for (auto& t : tweens_) t.finished = true;
}
int Tweens::count(const SceneObject& o) const {
  return static_cast<int>(std::count_if(tweens_.begin(), tweens_.end(), [&](const Tween& t) {
    return t.targetKey == &o && !t.finished;
  }));
}

float Tweens::pathLength(const std::vector<Vec3>& pts) {
  float len = 0.0f;
  for (std::size_t i = 1; i < pts.size(); ++i) len += (pts[i] - pts[i - 1]).length();
  return len;
}

// u in 0..1 over the whole path, spread over the segments by their length.
Vec3 Tweens::pathPoint(const std::vector<Vec3>& pts, float u) {
  if (pts.empty()) return {};
  if (pts.size() == 1) return pts[0];
  const float total = pathLength(pts);
  // With segments of length 1 and 3 and u 0.5, want is 2 of 4: the first segment uses up 1, and
  // the remaining 1 of 3 puts t at one third of the second.
  float want = std::clamp(u, 0.0f, 1.0f) * total;
  std::size_t seg = 0;
  for (; seg + 1 < pts.size(); ++seg) {
    const float len = (pts[seg + 1] - pts[seg]).length();
    if (want <= len || seg + 2 == pts.size()) {
      // Two equal neighbouring points give a segment of length zero, where t is 1 instead of a
      // division by zero.
      const float t = len > 0.0f ? std::clamp(want / len, 0.0f, 1.0f) : 1.0f;
      const Vec3 p0 = seg > 0 ? pts[seg - 1] : pts[seg];
      const Vec3 p1 = pts[seg], p2 = pts[seg + 1];
      const Vec3 p3 = seg + 2 < pts.size() ? pts[seg + 2] : pts[seg + 1];
      const float t2 = t * t, t3 = t2 * t;
      return (p1 * 2.0f + (p2 - p0) * t + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * t2 +
              (p1 * 3.0f - p0 - p2 * 3.0f + p3) * t3) *
             0.5f;
    }
    want -= len;
  }
  return pts.back();
}

// Runs after the delay, so the tween starts from where the object is then and not where it was
// when the tween was made.
void Tweens::begin(Tween& t, SceneObject& o) {
  t.begun = true;
  float distance = 0.0f;
  switch (t.kind) {
    case Kind::Move:
      t.from = o.position();
      distance = (t.to - t.from).length();
      break;
    case Kind::MoveLocal:
      t.from = o.transform.localPosition;
      distance = (t.to - t.from).length();
      break;
    case Kind::Scale:
    case Kind::Punch:
      t.from = o.transform.localScale;
      distance = (t.to - t.from).length();
      break;
    case Kind::RotateTo:
      t.from = o.transform.localEulerAngles;
      distance = (t.to - t.from).length();
      break;
    case Kind::RotateBy:
      t.from = o.transform.localEulerAngles;
      // Turns the relative angles into absolute ones: from 10 by 720 gives 730, which apply runs
      // through as two full turns.
      t.to = t.from + t.to;
      distance = (t.to - t.from).length();
      break;
    case Kind::Path:
    case Kind::PathLocal:
      distance = pathLength(t.points);
      break;
  }
  // A distance of 10 at speed 5 takes 2 seconds; a speed of 0 or less gives a duration of 0.
  if (t.speed) t.duration = t.duration > 0.0f ? distance / t.duration : 0.0f;
}

void Tweens::apply(Tween& t, SceneObject& o, float e) {
  switch (t.kind) {
    case Kind::Move:
      o.setPosition(lerp(t.from, t.to, e));
      break;
    case Kind::MoveLocal:
      o.transform.localPosition = lerp(t.from, t.to, e);
      break;
    case Kind::Scale:
      o.transform.localScale = lerp(t.from, t.to, e);
      break;
    case Kind::RotateTo:
    case Kind::RotateBy:
      o.transform.localEulerAngles = lerp(t.from, t.to, e);
      break;
    case Kind::Punch: {
      // A shake about the starting scale that dies away to nothing at the end.
      const float wave = std::sin(e * 3.14159265f * static_cast<float>(t.vibrato)) * (1.0f - e);
      // The goal is an offset here: with vibrato 10 and e 0.05 the sine is 1 and wave is 0.95, and
      // at e 1 the factor 1 - e brings the scale back to where it began.
      o.transform.localScale = t.from + t.to * wave;
      break;
    }
    case Kind::Path:
      o.setPosition(pathPoint(t.points, e));
      break;
    case Kind::PathLocal:
      o.transform.localPosition = pathPoint(t.points, e);
      break;
  }
}

void Tweens::complete(Tween& t) {
  t.finished = true;
  if (t.completeFn) t.completeFn();
  if (!t.completeOp.empty()) {
    // Looked up after completeFn, which may have destroyed the target.
    auto target = t.completeTarget.lock();
    if (!target || target->isDestroyed()) return;
    Registry::call("tween completion", *target, t.completeOp);
  }
}

void Tweens::dropOrphans() {
  for (auto& t : tweens_) {
    auto target = t.target.lock();
    if (!target || target->isDestroyed()) t.finished = true;
  }
  // When this is called from inside a completion call it must not erase: update is still indexing
  // the vector and sweeps it at its end.
  if (depth_ == 0) std::erase_if(tweens_, [](const Tween& t) { return t.finished; });
}

void Tweens::update(float deltaTime, float unscaledDeltaTime) {
  ++depth_;
  // Tweens added by completion calls start on the next frame.
  const std::size_t n = tweens_.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (tweens_[i].finished || tweens_[i].paused) continue;
    auto target = tweens_[i].target.lock();
    if (!target || target->isDestroyed()) {
      tweens_[i].finished = true;
      continue;
    }
    float dt = tweens_[i].unscaled ? unscaledDeltaTime : deltaTime;
    if (tweens_[i].delay > 0.0f) {
      tweens_[i].delay -= dt;
      if (tweens_[i].delay > 0.0f) continue;
      // The time left over after the delay counts as progress: a delay of 0.1 and a step of 0.25
      // leave 0.15.
      dt = -tweens_[i].delay;
      tweens_[i].delay = 0.0f;
    }
    if (!tweens_[i].begun) begin(tweens_[i], *target);
    Tween& t = tweens_[i];
    t.elapsed += dt;
    const float d = std::max(t.duration, 1e-6f);
    bool done = false;
    // One long step may cover several cycles: duration 1 with three loops and a step of 2.5 stands
    // at cycle 2 with 0.5 elapsed. A negative loops value never sets done.
    while (t.elapsed >= d) {
      if (t.loops >= 0 && t.cycle + 1 >= t.loops) {
        done = true;
        break;
      }
      t.elapsed -= d;
      ++t.cycle;
    }
    float u = done ? 1.0f : t.elapsed / d;
    // Odd cycles run backwards, so an even number of loops ends at the starting value: with two,
    // the last cycle is 1 and u turns from 1 to 0.
    if (t.loopType == LoopType::PingPong && t.cycle % 2 == 1) u = 1.0f - u;
    apply(t, *target, t.ease(u));
    if (done) {
      // Copy out: the completion call may add tweens and move the vector.
      Tween finished = t;
      // Set before the call, so that active and count already leave this tween out when the
      // completion code asks.
      t.finished = true;
      complete(finished);
    }
  }
  --depth_;
  if (depth_ == 0) std::erase_if(tweens_, [](const Tween& t) { return t.finished; });
}

}  // namespace engine
