#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/assets.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/registry.h"
#include "engine/core/served_list.h"
#include "engine/core/world.h"

namespace engine {

// A clip from content/anims/<name>.json: keyframed tracks on child paths and events by name.
struct AnimationClip {
  enum class Property { Position, Scale, Rotation, Alpha, Sprite, Active, Enabled };
  struct Key {
    float time = 0.0f;
    Json value;  // number, [x, y(, z)], bool or sprite source, by property
    // `value` as read for the property, so that sampling never parses.
    Vec3 vector;        // position, scale; rotation and alpha in x
    int size = 1;       // numbers in a position or scale key: 2 leaves z alone
    bool flag = false;  // active, enabled
    Sprite sprite;
  };
  struct Track {
    std::string path;       // child path from the animated object; "" for itself
    std::string property;   // position, scale, rotation, alpha, sprite, active, enabled:<Type>
    std::vector<Key> keys;  // by time
    Property kind = Property::Position;
    std::string component;  // the type name of enabled:<Type>
  };
  struct Event {
    float time = 0.0f;
    std::string op;  // operation called on the animated object's components, by name
    Json arg;
  };
  std::string name;
  float duration = 1.0f;
  bool loop = false;
  std::vector<Track> tracks;
  std::vector<Event> events;  // by time
};

// A controller from content/anims/<name>.controller.json: parameters, states and transitions.
struct AnimatorController {
  struct Parameter {
    bool isBool = false;
    int value = 0;  // the default; a bool is 0 or 1
  };
  struct State {
    std::string clipName;                       // empty: a state that animates nothing
    std::shared_ptr<const AnimationClip> clip;  // null when empty or unreadable
  };
  struct Condition {
    enum class Test { Equals, Greater, Less };
    std::string param;
    Test test = Test::Equals;
    int value = 0;
  };
  struct Transition {
    std::string from;  // a state, or "any"
    std::string to;
    std::vector<Condition> when;  // all must hold
    bool exitTime = false;        // waits for the end of the current state's clip
  };
  std::string name;
  std::map<std::string, Parameter> parameters;
  std::string defaultState;
  std::map<std::string, State> states;
  std::vector<Transition> transitions;  // checked in order
};

// Where a clip stands on one object; the animation player and the animator both drive one.
struct ClipPlayback {
  std::shared_ptr<const AnimationClip> clip;
  float time = 0.0f;             // within the current loop
  float elapsed = 0.0f;          // since the start, across loops
  bool atStart = true;           // events at time 0 are still due
  bool finished = false;         // a clip without loop has written its last pose
  std::uint64_t generation = 0;  // bumped by start(): an event may restart or replace the clip
  std::vector<std::string> unanswered;  // event ops that found no receiver, logged once

  void start(std::shared_ptr<const AnimationClip> c);
  void clear() { start(nullptr); }
  // True once the clip has run its whole duration (or when there is none).
  bool reachedEnd() const;
  // Moves on by dt, writes the tracks on `target` and below, and calls the events passed.
  void advance(SceneObject& target, float dt);
};

// Loads and caches clips and controllers; bad files are logged with where and what.
class AnimationLibrary {
 public:
  explicit AnimationLibrary(World& world) : world_(world) {}
  // Null (after one logged error) when the name or the file is bad.
  std::shared_ptr<const AnimationClip> clip(const std::string& name);
  std::shared_ptr<const AnimatorController> controller(const std::string& name);

 private:
  World& world_;
  std::map<std::string, std::shared_ptr<const AnimationClip>> clips_;
  std::map<std::string, std::shared_ptr<const AnimatorController>> controllers_;
};

// Plays named clips on its object.
class Animation : public Component {
 public:
  std::vector<std::string> clips;  // clip names; the first plays on start when playAutomatically
  bool playAutomatically = true;

  void play(const std::string& clip = {});
  void stop();
  bool isPlaying() const;
  // Playing this very clip (another clip playing does not count).
  bool isPlaying(const std::string& clip) const;

  void start() override;

 private:
  friend class AnimationSystem;
  ClipPlayback playback_;
};

// A state machine of clips with bool and int parameters. Its controller file
// (content/anims/<controller>.controller.json) names states, their clips and transitions.
class Animator : public Component {
 public:
  std::string controller;

  void setBool(const std::string& name, bool value);
  bool getBool(const std::string& name) const;
  void setInteger(const std::string& name, int value);
  int getInteger(const std::string& name) const;
  void play(const std::string& state);
  const std::string& currentState() const { return state_; }
  // Reads the controller again and returns to its default state and parameter values.
  void rebind();

  void awake() override;

 private:
  friend class AnimationSystem;
  struct Impl;
  // Loads the controller on first use or when `controller` names another one.
  Impl* ready();
  void load();
  void enter(const std::string& state);
  void tick(float dt);
  // The parameter, or null after a logged error naming it.
  AnimatorController::Parameter* parameter(const std::string& name, bool wantBool, const char* use);
  std::shared_ptr<Impl> impl_;
  std::string state_;
};

// Advances animation players and animators once a frame, after tweens.
class AnimationSystem : public System {
 public:
  explicit AnimationSystem(World& world);
  AnimationLibrary& library() { return library_; }
  void lateFrame(float dt) override;
  void dump(Json& out) const override;
  void componentJoined(Component& c) override;

 private:
  AnimationLibrary library_;
  ServedList<Animator> animators_;
  ServedList<Animation> animations_;
};

}  // namespace engine
