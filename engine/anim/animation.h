#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/assets.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/world.h"

namespace engine {

// A clip from content/anims/<name>.json: keyframed tracks on child paths and events by name.
struct AnimationClip {
  struct Key {
    float time = 0.0f;
    Json value;  // number, [x, y(, z)], bool or sprite source, by property
  };
  struct Track {
    std::string path;      // child path from the animated object; "" for itself
    std::string property;  // position, scale, rotation, alpha, sprite, active, enabled:<Type>
    std::vector<Key> keys;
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
  std::vector<Event> events;
};

// Loads and caches clips and controllers; bad files are logged with where and what.
class AnimationLibrary {
 public:
  explicit AnimationLibrary(World& world) : world_(world) {}
  std::shared_ptr<const AnimationClip> clip(const std::string& name);

 private:
  World& world_;
  std::map<std::string, std::shared_ptr<const AnimationClip>> clips_;
};

// Plays named clips on its object.
class Animation : public Component {
 public:
  std::vector<std::string> clips;  // clip names; the first plays on start when playAutomatically
  bool playAutomatically = true;

  void play(const std::string& clip = {});
  void stop();
  bool isPlaying() const;

  void start() override;

 private:
  friend class AnimationSystem;
  std::shared_ptr<const AnimationClip> current_;
  float time_ = 0.0f;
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
  std::shared_ptr<Impl> impl_;
  std::string state_;
  float time_ = 0.0f;
};

// Advances animation players and animators once a frame, after tweens.
class AnimationSystem : public System {
 public:
  explicit AnimationSystem(World& world);
  AnimationLibrary& library() { return library_; }
  void lateFrame(float dt) override;

 private:
  AnimationLibrary library_;
};

}  // namespace engine
