#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace engine {

class SceneObject;
class Component;
class Log;

enum class LoopType { None, Loop, PingPong };

using EaseFn = float (*)(float);
// Ease curves by name ("linear", "easeOutBack", "easeInOutSine", ...); null for an unknown name.
EaseFn easeByName(std::string_view name);

// Timed moves, scales and rotations of scene objects.
class Tweens {
 public:
  class Handle {
   public:
    Handle() = default;
    Handle(Tweens* owner, std::uint64_t id) : owner_(owner), id_(id) {}
    Handle& ease(std::string_view name);  // unknown names log an error and stay linear
    Handle& ease(EaseFn fn);
    Handle& loop(LoopType type, int loops = -1);  // loops: cycles in all, -1 for ever
    Handle& delay(float seconds);
    Handle& speedBased();  // the duration given was a speed in units (or degrees) per second
    Handle& ignoreTimeScale();
    Handle& onComplete(Component& target, std::string op);  // an operation by name
    Handle& onComplete(std::function<void()> fn);
    std::uint64_t id() const { return id_; }
    bool active() const;

   private:
    Tweens* owner_ = nullptr;
    std::uint64_t id_ = 0;
  };

  explicit Tweens(Log& log) : log_(log) {}

  Handle moveTo(SceneObject& o, Vec3 to, float duration);       // world position
  Handle moveLocalTo(SceneObject& o, Vec3 to, float duration);  // local position
  Handle scaleTo(SceneObject& o, Vec3 to, float duration);
  Handle rotateTo(SceneObject& o, Vec3 euler, float duration);  // local rotation
  Handle rotateBy(SceneObject& o, Vec3 degrees, float duration);
  Handle punchScale(SceneObject& o, Vec3 punch, float duration, int vibrato = 10);
  // Along a list of world points, through each of them (smoothly, as a Catmull-Rom curve).
  Handle path(SceneObject& o, std::vector<Vec3> points, float duration, bool local = false);
  // Along a named list registered by a TweenPath (tween_path.h) in the room; an unknown name logs
  // an error.
  Handle path(SceneObject& o, std::string_view name, float duration, bool local = false);

  void registerPath(std::string name, std::vector<Vec3> points);
  void unregisterPath(const std::string& name);
  const std::vector<Vec3>* namedPath(std::string_view name) const;

  void pause(const SceneObject& o);
  void resume(const SceneObject& o);
  void stop(const SceneObject& o);  // where they are; no completion call
  void stop(std::uint64_t id);
  void stopAll();
  int count(const SceneObject& o) const;
  std::size_t size() const { return tweens_.size(); }

  void update(float deltaTime, float unscaledDeltaTime);
  // Drops the tweens whose objects are gone (a room was replaced) without advancing the others.
  void dropOrphans();

 private:
  enum class Kind { Move, MoveLocal, Scale, RotateTo, RotateBy, Punch, Path, PathLocal };
  struct Tween {
    std::uint64_t id = 0;
    Kind kind = Kind::Move;
    std::weak_ptr<SceneObject> target;
    const SceneObject* targetKey = nullptr;  // identity only
    Vec3 from, to;
    std::vector<Vec3> points;
    float duration = 1.0f;
    float delay = 0.0f;
    float elapsed = 0.0f;
    int loops = 1;
    int cycle = 0;
    LoopType loopType = LoopType::None;
    EaseFn ease = nullptr;
    bool speed = false;
    bool unscaled = false;
    bool paused = false;
    bool begun = false;
    bool finished = false;
    int vibrato = 10;
    std::weak_ptr<Component> completeTarget;
    std::string completeOp;
    std::function<void()> completeFn;
  };

  Handle add(Kind kind, SceneObject& o, Vec3 to, float duration);
  Tween* find(std::uint64_t id);
  void begin(Tween& t, SceneObject& o);
  void apply(Tween& t, SceneObject& o, float eased);
  void complete(Tween& t);
  static Vec3 pathPoint(const std::vector<Vec3>& pts, float u);
  static float pathLength(const std::vector<Vec3>& pts);

  Log& log_;
  std::vector<Tween> tweens_;
  std::map<std::string, std::vector<Vec3>, std::less<>> paths_;
  std::uint64_t nextId_ = 1;
  int depth_ = 0;
};

}  // namespace engine
