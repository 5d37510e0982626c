#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/camera.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/rooms.h"
#include "engine/core/scene_object.h"
#include "engine/core/scheduler.h"
#include "engine/core/time.h"
#include "engine/core/tween.h"

namespace engine {

class Store;
class Analytics;
class ParentSettings;
class Settings;
class Web;

struct WorldOptions {
  std::filesystem::path contentDir = std::filesystem::path(SUNNY_SOURCE_DIR) / "content";
  std::filesystem::path dataDir;    // empty: nothing is written to disk (an in-memory store)
  std::filesystem::path configDir;  // empty: the parents' settings are kept in memory only
  // Where shared pictures are copied for the grown-ups (the user's pictures folder); empty: they
  // stay in the data folder.
  std::filesystem::path picturesDir;
  std::uint64_t seed = 1;
  bool headless = true;
  bool mute = false;
  bool echoLog = false;
  bool debug = false;  // developer tools (the F1 inspector); never in a child's game
};

class World;

// Where the last frame's time went, phase by phase of World::step, in milliseconds of wall-clock
// time. The phases follow one another without a gap, so they add up to the whole frame.
struct FrameTimings {
  double input = 0.0;       // input, canvases, the systems' beginFrame (UI events, the pointer)
  double fixedTicks = 0.0;  // every physics tick: fixedUpdate, the step, contacts
  double updates = 0.0;     // start and update
  double sequences = 0.0;   // resumed sequences, delayed and repeating calls, end-of-frame ones
  double tweens = 0.0;      // tweens and the systems' lateFrame (animators, particles)
  double draw = 0.0;
  double loads = 0.0;  // deferred destroys, room loads and changes, endFrame, the store's flush
  double frame = 0.0;  // the whole step
  Json toJson() const;
  // Moved `weight` of the way towards `next` (a running average).
  FrameTimings blend(const FrameTimings& next, double weight) const;
};

// An engine subsystem (physics, drawing, sound, animation, UI events) with its hooks in the frame.
class System {
 public:
  explicit System(World& world) : world_(world) {}
  System(const System&) = delete;
  System& operator=(const System&) = delete;
  virtual ~System() = default;

  virtual void beginFrame() {}             // after input, before the physics ticks
  virtual void fixedStep(float /*dt*/) {}  // after the scripts' fixedUpdate
  virtual void lateFrame(float /*dt*/) {}  // after tweens: animators and the like
  virtual void draw() {}
  virtual void endFrame() {}
  virtual void unloadUnusedAssets() {}
  virtual void dump(Json& /*out*/) const {}  // adds the system's state to a dump
  // Every component, once, as it joins the world (just after its awake): a system keeps the ones
  // it serves (see ServedList) instead of walking the tree for them every frame.
  virtual void componentJoined(Component& /*c*/) {}
  // A room built ahead, not in the world yet, that may open next (Rooms::prepare, a load in the
  // background): a system may get ready for it now, so that opening it waits on less.
  virtual void prepareRoom(const std::vector<std::shared_ptr<SceneObject>>& /*roots*/) {}

 protected:
  World& world_;
};

// The order of the systems, declared here once: every world makes one of each in this order, and
// each frame hook (beginFrame, fixedStep, lateFrame, draw, endFrame) visits them in it.
enum class SystemOrder {
  UiEvents,         // the press goes to the UI first: a button under the finger takes it
  ParentalGate,     // the parents' gate; it builds and closes its panel at the end of the frame
  Toasts,           // short messages over the game; they take no input
  UrlOpener,        // the way out to the desktop, behind the gate; reaps what it started
  AnalyticsUpload,  // the analytics lines to an upload endpoint, only when one is configured
  Physics,          // then to the collider under it; contacts on every physics tick
  Audio,            // sources started by anything above during the frame
  Animation,        // after tweens, so a clip has the last word on what it animates
  Drawing,          // last: the picture of everything the others left
};

// Subsystems register themselves once, naming their place in SystemOrder.
using SystemFactory = std::unique_ptr<System> (*)(World&);
void registerSystem(SystemOrder order, SystemFactory factory);
#define SUNNY_SYSTEM(Type, Order)                                                             \
  [[maybe_unused]] static const bool SUNNY_REGISTER_CAT(sunnySystem_, Type) =                 \
      (::engine::registerSystem(::engine::SystemOrder::Order,                                 \
                                [](::engine::World& w) -> std::unique_ptr<::engine::System> { \
                                  return std::make_unique<Type>(w);                           \
                                }),                                                           \
       true)

// The running game: objects, rooms, time and every subsystem.
class World {
 public:
  explicit World(WorldOptions options = {});
  World(const World&) = delete;
  World& operator=(const World&) = delete;
  ~World();

  const WorldOptions& options() const { return options_; }

  // ---- Objects ----
  // A new active object, at the root of the room or under `parent`.
  SceneObject& createObject(std::string name, SceneObject* parent = nullptr);
  // A deep copy of `original` with its declared fields; references inside the copy are remapped.
  SceneObject& instantiate(const SceneObject& original, SceneObject* parent = nullptr,
                           bool worldPositionStays = false);
  // Adds an object built outside the world (a room loader or prefab result).
  SceneObject& adopt(std::shared_ptr<SceneObject> object, SceneObject* parent = nullptr);
  void destroy(SceneObject& object);  // at the end of the frame
  void destroy(Component& component);
  void destroy(SceneObject& object, float delay);
  void keepAcrossRooms(SceneObject& object);  // root objects only
  bool isKeptAcrossRooms(const SceneObject& object) const;

  // Active objects only, in hierarchy order: the room first, then the kept objects.
  SceneObject* find(std::string_view name) const;
  SceneObject* findWithTag(std::string_view tag) const;
  std::vector<SceneObject*> findAllWithTag(std::string_view tag) const;
  template <class T>
  T* findObjectOfType() const {
    T* found = nullptr;
    forEachActive([&](SceneObject& o) {
      if (!found) found = o.getComponent<T>();
      return found == nullptr;
    });
    return found;
  }
  template <class T>
  std::vector<T*> findObjectsOfType() const {
    std::vector<T*> out;
    forEachActive([&](SceneObject& o) {
      for (auto* c : o.getComponents<T>()) out.push_back(c);
      return true;
    });
    return out;
  }
  // A hierarchy path from a root object: "Canvas/Desk/Lamp" (inactive objects included).
  SceneObject* findPath(std::string_view path) const;
  const std::vector<std::shared_ptr<SceneObject>>& roomRoots() const { return roomRoots_; }
  const std::vector<std::shared_ptr<SceneObject>>& keptRoots() const { return keptRoots_; }
  // Visits active objects in hierarchy order until `fn` returns false.
  void forEachActive(const std::function<bool(SceneObject&)>& fn) const;
  // The first active object that matches, in hierarchy order.
  SceneObject* findFirst(const std::function<bool(const SceneObject&)>& match) const;
  // Visits every object (active or not) in hierarchy order.
  void forEachObject(const std::function<void(SceneObject&)>& fn) const;
  Camera* mainCamera() const;

  // ---- Services ----
  Rooms& rooms() { return *rooms_; }
  const Rooms& rooms() const { return *rooms_; }
  Time& time() { return time_; }
  const Time& time() const { return time_; }
  Input& input() { return input_; }
  Log& log() { return log_; }
  const Log& log() const { return log_; }
  Random& random() { return random_; }
  Tweens& tweens() { return tweens_; }
  Scheduler& scheduler() { return scheduler_; }
  Store& store() { return *store_; }
  Analytics& analytics() { return *analytics_; }
  ParentSettings& parentSettings() { return *parentSettings_; }
  const ParentSettings& parentSettings() const { return *parentSettings_; }
  // content/settings.json with the player's override from the config folder.
  Settings& settings() { return *settings_; }
  const Settings& settings() const { return *settings_; }
  // Web requests, moved on once per frame before the scripts' ticks.
  Web& web() { return *web_; }
  template <class T>
  T* system() const {
    for (const auto& s : systems_)
      if (auto* t = dynamic_cast<T*>(s.get())) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<System>>& systems() const { return systems_; }

  // ---- The frame ----
  // One frame: input, physics ticks, frame tick, sequences and delayed calls, tweens and
  // animators, drawing, end-of-frame sequences, deferred destroys, a pending room change.
  void step(float deltaTime, float realDeltaTime = -1.0f);
  void stepFrames(int frames, float deltaTime = 1.0f / 60.0f);
  void runFor(double seconds, float deltaTime = 1.0f / 60.0f);
  bool quitRequested() const { return quit_; }
  void requestQuit() { quit_ = true; }
  // Guards a script call: an exception is logged with its context and the game carries on.
  void guard(std::string_view context, const std::function<void()>& fn);
  // Runs one of a component's hooks (awake, update, a contact, a pointer callback...): a failure
  // is logged as "<Type>.<hook> on '<path>': <what>" and the game carries on; a hook slower than
  // slowHookMs() is logged once per type and hook, naming the object.
  template <class F>
  void runHook(Component& c, const char* hook, F&& fn) {
    const auto started = std::chrono::steady_clock::now();
    try {
      fn();
    } catch (const std::exception& e) {
      hookFailed(c, hook, e.what());
    }
    const std::chrono::duration<double, std::milli> took =
        std::chrono::steady_clock::now() - started;
    if (took.count() > slowHookMs_) hookWasSlow(c, hook, took.count());
  }
  double slowHookMs() const { return slowHookMs_; }
  void setSlowHookMs(double ms) { slowHookMs_ = ms; }
  // The last frame's phases, and the same smoothed over recent frames (for the inspector).
  const FrameTimings& frameTimings() const { return timings_; }
  const FrameTimings& averageTimings() const { return averageTimings_; }

  // The whole live state as JSON (objects, store, log, sounds, analytics).
  Json dump() const;
  Json dumpObject(const SceneObject& object) const;

  // ---- Used by the engine's own parts ----
  void activateTree(SceneObject& object);
  void deactivateTree(SceneObject& object);
  void componentEnabledChanged(Component& c);
  void componentAttached(Component& c);
  void clearRoom();  // destroys every object of the room (not those kept across rooms) at once
  void replaceRoom(std::vector<std::shared_ptr<SceneObject>> roots);
  void detachRoot(const std::shared_ptr<SceneObject>& root);
  void attachRoot(std::shared_ptr<SceneObject> root);
  void registerCanvas(Canvas& canvas);
  // Moves on whenever the tree changes shape: an object or component comes, goes, is enabled,
  // disabled, (de)activated or moved in the hierarchy. Poses and fields do not count. A system that
  // saw the same number last time may trust what it learned from the tree then (its order, who is
  // active) and skip walking it again.
  std::uint64_t structureVersion() const { return structureVersion_; }
  void structureChanged() { ++structureVersion_; }

 private:
  void hookFailed(Component& c, const char* hook, const char* what);
  void hookWasSlow(Component& c, const char* hook, double ms);
  void wake(const std::vector<Component*>& list);
  void awaken(Component& c);
  void runStarts();
  void runUpdates(bool fixed);
  void disableNow(Component& c);
  void destroyComponentsNow(const std::vector<Component*>& list);
  void destroyNow(SceneObject& object);
  void destroyComponentNow(Component& c);
  void collectActive();
  void flushDestroys();

  WorldOptions options_;
  Log log_;
  Time time_;
  Input input_;
  Random random_;
  Scheduler scheduler_;
  Tweens tweens_;
  std::unique_ptr<Store> store_;
  std::unique_ptr<Analytics> analytics_;
  std::unique_ptr<ParentSettings> parentSettings_;
  std::unique_ptr<Settings> settings_;
  std::unique_ptr<Web> web_;
  std::unique_ptr<Rooms> rooms_;
  std::vector<std::unique_ptr<System>> systems_;
  std::vector<std::shared_ptr<SceneObject>> roomRoots_;
  std::vector<std::shared_ptr<SceneObject>> keptRoots_;
  // While every root of a list is destroyed, the list is cleared once at the end instead of one
  // erase per root (which made leaving a room of many roots quadratic).
  bool clearingRoomRoots_ = false;
  bool clearingKeptRoots_ = false;
  std::vector<std::weak_ptr<SceneObject>> pendingDestroy_;
  std::vector<std::weak_ptr<Component>> pendingComponentDestroy_;
  std::vector<std::pair<std::weak_ptr<SceneObject>, double>> timedDestroys_;
  std::vector<std::weak_ptr<Canvas>> canvases_;
  std::vector<Component*> frameList_;  // reused every frame
  // Those of frameList_ with an update or fixedUpdate of their own (or of undeclared types).
  std::vector<Component*> updateList_, fixedUpdateList_;
  std::uint64_t structureVersion_ = 1;
  std::uint64_t frameListVersion_ = 0;  // the structure frameList_ was gathered from
  bool quit_ = false;
  double fixedAccumulator_ = 0.0;
  FrameTimings timings_;
  FrameTimings averageTimings_;
  double slowHookMs_ = 100.0;
  std::vector<std::string> slowHooksReported_;  // "Type.hook"
};

}  // namespace engine
