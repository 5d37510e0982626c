/*
 * Keeps the scene tree under two lists of roots, one for the current room and one for objects kept
 * across rooms, and moves it forward one frame per call to step. Objects enter through adopt or
 * replaceRoom, which run awake and then onEnable on the active ones; start and the update hooks
 * follow from step. destroy only queues, and flushDestroys takes objects apart near the end of the
 * frame. Changes to the tree call structureChanged, and collectActive compares version numbers to
 * decide whether its component lists still serve.
 */
#include "engine/core/world.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

#include "engine/core/registry.h"
#include "engine/net/web.h"
#include "engine/services/analytics.h"
#include "engine/services/parent_settings.h"
#include "engine/services/settings.h"
#include "engine/store/store.h"

namespace engine {

namespace {

// A static inside a function is built on first use, so registerSystem works from static
// initialisers in any file. Entries of equal order stay in the order they were added.
std::multimap<SystemOrder, SystemFactory>& systemFactories() {
  static std::multimap<SystemOrder, SystemFactory> map;
  return map;
}

// Every component of the subtree, active ones only unless `all`.
void collectTree(SceneObject& o, std::vector<Component*>& out, bool all) {
  if (!all && !o.activeInHierarchy()) return;
  for (const auto& c : o.components())
    if (!c->isDestroyed()) out.push_back(c.get());
  for (const auto& ch : o.children()) collectTree(*ch, out, all);
}

bool walkActive(const SceneObject& o, const std::function<bool(SceneObject&)>& fn) {
  // True here means carry on with the siblings; false ends the whole walk. Testing activeSelf is
  // enough, since the ancestors were tested on the way down.
  if (!o.activeSelf() || o.isDestroyed()) return true;
  if (!fn(const_cast<SceneObject&>(o))) return false;
  for (const auto& ch : o.children())
    if (!walkActive(*ch, fn)) return false;
  return true;
}

void walkAll(const SceneObject& o, const std::function<void(SceneObject&)>& fn) {
  if (o.isDestroyed()) return;
  fn(const_cast<SceneObject&>(o));
  for (const auto& ch : o.children()) walkAll(*ch, fn);
}

// Maps originals to their copies while instantiate runs, so that references inside the copied tree
// can be led to the copy. A null answer means the original is not part of it.
class WorldCopyContext : public CopyContext {
 public:
  std::unordered_map<const SceneObject*, std::shared_ptr<SceneObject>> objects;
  std::unordered_map<const Component*, std::shared_ptr<Component>> components;
  std::shared_ptr<SceneObject> mapObject(const SceneObject* o) const override {
    auto it = objects.find(o);
    return it == objects.end() ? nullptr : it->second;
  }
  std::shared_ptr<Component> mapComponent(const Component* c) const override {
    auto it = components.find(c);
    return it == components.end() ? nullptr : it->second;
  }
};

}  // namespace

// Has an effect only on worlds made afterwards, as the constructor reads the table once.
void registerSystem(SystemOrder order, SystemFactory factory) {
  systemFactories().emplace(order, factory);
}

World::World(WorldOptions options)
    : options_(std::move(options)), random_(options_.seed), scheduler_(log_), tweens_(log_) {
  log_.setEcho(options_.echoLog);
  Registry::instance();  // every declared type, before any room is read
  // The store reports into the game log from its first line on, opening included.
  Store::ErrorSink storeLog = [this](const std::string& m) { log_.error("store: " + m); };
  std::error_code ec;
  // The error code keeps this from throwing. The result is judged by the test below, which also
  // catches a plain file standing in the folder's place.
  if (!options_.dataDir.empty()) std::filesystem::create_directories(options_.dataDir, ec);
  if (!options_.dataDir.empty() && !std::filesystem::is_directory(options_.dataDir, ec)) {
    // One line for the whole folder, rather than one from every file that would live in it.
    log_.error("data folder " + options_.dataDir.string() +
               " is not a folder and cannot be made one; progress is kept in memory for this run");
    options_.dataDir.clear();
  }
  if (options_.dataDir.empty()) {
    store_ = std::make_unique<Store>(Store::inMemory());
    store_->setErrorSink(storeLog);
    analytics_ = std::make_unique<Analytics>(std::filesystem::path{});
  } else {
    try {
      store_ = std::make_unique<Store>(options_.dataDir / "store.sqlite", storeLog);
    } catch (const std::exception& e) {
      // The file stays as it is; this run keeps its progress in memory only.
      log_.error(std::string("store: ") + e.what() + "; progress is kept in memory for this run");
      store_ = std::make_unique<Store>(Store::inMemory());
      store_->setErrorSink(storeLog);
    }
    analytics_ = std::make_unique<Analytics>(options_.dataDir / "analytics.jsonl");
  }
  analytics_->setErrorSink([this](const std::string& m) { log_.error("analytics: " + m); });
  parentSettings_ = std::make_unique<ParentSettings>(
      options_.configDir.empty() ? std::filesystem::path{} : options_.configDir / "parents.json",
      log_);
  analytics_->setEnabled(!parentSettings_->values().analyticsOff);
  parentSettings_->onChange(
      [this](const ParentSettings::Values& v) { analytics_->setEnabled(!v.analyticsOff); });
  settings_ = std::make_unique<Settings>(
      options_.contentDir / "settings.json",
      options_.configDir.empty() ? std::filesystem::path{} : options_.configDir / "settings.json",
      log_);
  web_ = std::make_unique<Web>(log_);
  // Requests asked for while the first room starts begin once its first frame is drawn.
  web_->hold();
  rooms_ = std::make_unique<Rooms>(*this, options_.contentDir);
  // Systems come last, so a factory can already use the store, settings, web and rooms of the
  // world it is given.
  for (const auto& [order, factory] : systemFactories()) systems_.push_back(factory(*this));
}

World::~World() {
  // Scripts' onDestroy still sees a whole world; systems go last.
  clearingRoomRoots_ = clearingKeptRoots_ = true;
  // Loops over copies of both lists, while the flags set above keep detachRoot from searching the
  // real ones for each root.
  for (auto roots : {roomRoots_, keptRoots_})
    for (auto& r : roots) destroyNow(*r);
  roomRoots_.clear();
  keptRoots_.clear();
  scheduler_.clear();
  tweens_.stopAll();
  // After the onDestroy hooks, so that what they stored is flushed too.
  store_->flush();
  systems_.clear();
}

// ---- Objects ------------------------------------------------------------------------------------

void World::attachRoot(std::shared_ptr<SceneObject> root) {
  structureChanged();
  roomRoots_.push_back(std::move(root));
}

void World::detachRoot(const std::shared_ptr<SceneObject>& root) {
  structureChanged();
  // During a clear the whole list is emptied afterwards by the caller, which saves a search for
  // each root.
  if (!clearingRoomRoots_) std::erase(roomRoots_, root);
  if (!clearingKeptRoots_) std::erase(keptRoots_, root);
}

SceneObject& World::createObject(std::string name, SceneObject* parent) {
  return adopt(std::make_shared<SceneObject>(std::move(name)), parent);
}

SceneObject& World::adopt(std::shared_ptr<SceneObject> object, SceneObject* parent) {
  SceneObject& o = *object;
  structureChanged();
  if (parent) {
    // The parent is linked before activation, so that activeInHierarchy and the awake hooks see
    // the object in its place.
    object->parent_ = parent;
    parent->children_.push_back(object);
  } else {
    roomRoots_.push_back(object);
  }
  o.setWorld(this);
  // For an active object, awake and onEnable have run by the time adopt returns; an inactive one
  // waits for activateTree.
  if (o.activeInHierarchy()) activateTree(o);
  return o;
}

SceneObject& World::instantiate(const SceneObject& original, SceneObject* parent,
                                bool worldPositionStays) {
  // Works in two passes: the tree is built first and fields are copied afterwards, because a field
  // may refer to an object or component that comes later in the tree and has no copy yet.
  WorldCopyContext ctx;
  std::vector<std::pair<Component*, Component*>> pairs;  // copy, original
  std::function<std::shared_ptr<SceneObject>(const SceneObject&)> clone =
      [&](const SceneObject& src) {
        auto dst = std::make_shared<SceneObject>(src.name);
        dst->tag = src.tag;
        // Set directly, not through a setter, so no hook runs on a half-built copy.
        dst->activeSelf_ = src.activeSelf_;
        dst->transform = src.transform;
        dst->rect = src.rect;
        ctx.objects[&src] = dst;
        for (const auto& c : src.components()) {
          if (c->isDestroyed()) continue;
          const TypeInfo* type = c->typeInfo();
          // A type that cannot be created is logged and left out; the rest of the tree is still
          // copied.
          if (!type || !type->create) {
            log_.error("copy of '" + src.path() + "': component " + std::string(c->typeName()) +
                       " cannot be copied");
            continue;
          }
          auto nc = type->create();
          nc->enabled_ = c->enabled_;
          nc->owner_ = dst.get();
          dst->components_.push_back(nc);
          ctx.components[c.get()] = nc;
          pairs.emplace_back(nc.get(), c.get());
        }
        for (const auto& ch : src.children()) {
          if (ch->isDestroyed()) continue;
          auto cc = clone(*ch);
          cc->parent_ = dst.get();
          dst->children_.push_back(cc);
        }
        return dst;
      };
  auto copy = clone(original);
  for (auto [dst, src] : pairs) dst->typeInfo()->copyFields(*dst, *src, ctx);
  copy->name = original.name + "(Clone)";
  // Otherwise the local transform is kept as copied, so the copy stands to its new parent as the
  // original stands to its own.
  if (!parent || worldPositionStays) {
    // A root copy, or one that keeps its place: starts where the original stands.
    const Vec3 pos = original.position();
    const Vec3 rot = original.eulerAngles();
    copy->transform.localPosition = pos;
    copy->transform.localEulerAngles = rot;
    copy->transform.localScale = original.lossyScale();
    if (parent) {
      // Linked for a moment so that setPosition and setEulerAngles can work out local values
      // against this parent; adopt makes the real link, hence the reset below.
      copy->parent_ = parent;
      copy->setPosition(pos);
      copy->setEulerAngles(rot);
      const Vec3 ps = parent->lossyScale();
      auto div = [](float a, float b) { return b != 0.0f ? a / b : a; };
      const Vec3 s = original.lossyScale();
      // A world scale of 2 under a parent scaled by 4 gives a local scale of 0.5; an axis with
      // parent scale 0 keeps the world value.
      copy->transform.localScale = {div(s.x, ps.x), div(s.y, ps.y), div(s.z, ps.z)};
      copy->parent_ = nullptr;
    }
  }
  return adopt(copy, parent);
}

void World::destroy(SceneObject& object) {
  // The flag keeps an object from being queued twice. It stays alive and in the tree until
  // flushDestroys.
  if (object.destroyQueued_ || object.isDestroyed()) return;
  object.destroyQueued_ = true;
  pendingDestroy_.push_back(object.weak_from_this());
}

void World::destroy(Component& component) {
  if (component.isDestroyed()) return;
  pendingComponentDestroy_.push_back(component.weak_from_this());
}

void World::destroy(SceneObject& object, float delay) {
  // Counted in game time, so the wait stands still while the time scale is 0.
  timedDestroys_.emplace_back(object.weak_from_this(), time_.time + delay);
}

void World::keepAcrossRooms(SceneObject& object) {
  if (object.parent()) {
    log_.error("only root objects can be kept across rooms: " + object.path());
    return;
  }
  auto self = object.shared_from_this();
  auto it = std::find(roomRoots_.begin(), roomRoots_.end(), self);
  if (it == roomRoots_.end()) return;
  structureChanged();
  roomRoots_.erase(it);
  keptRoots_.push_back(self);
}

bool World::isKeptAcrossRooms(const SceneObject& object) const {
  const SceneObject* root = &object;
  while (root->parent()) root = root->parent();
  return std::any_of(keptRoots_.begin(), keptRoots_.end(),
                     [&](const auto& r) { return r.get() == root; });
}

// fn returns false to stop the walk. It must not add or remove roots or children, since the loops
// run over the live lists.
void World::forEachActive(const std::function<bool(SceneObject&)>& fn) const {
  for (const auto* roots : {&roomRoots_, &keptRoots_})
    for (const auto& r : *roots)
      if (!walkActive(*r, fn)) return;
}

void World::forEachObject(const std::function<void(SceneObject&)>& fn) const {
  for (const auto* roots : {&roomRoots_, &keptRoots_})
    for (const auto& r : *roots) walkAll(*r, fn);
}

SceneObject* World::findFirst(const std::function<bool(const SceneObject&)>& match) const {
  SceneObject* found = nullptr;
  forEachActive([&](SceneObject& o) {
    if (match(o)) found = &o;
    return found == nullptr;
  });
  return found;
}

SceneObject* World::find(std::string_view name) const {
  return findFirst([&](const SceneObject& o) { return o.name == name; });
}

SceneObject* World::findWithTag(std::string_view tag) const {
  return findFirst([&](const SceneObject& o) { return o.tag == tag; });
}

std::vector<SceneObject*> World::findAllWithTag(std::string_view tag) const {
  std::vector<SceneObject*> out;
  forEachActive([&](SceneObject& o) {
    if (o.tag == tag) out.push_back(&o);
    return true;
  });
  return out;
}

SceneObject* World::findPath(std::string_view path) const {
  const auto slash = path.find('/');
  const std::string_view head = path.substr(0, slash);
  for (const auto* roots : {&roomRoots_, &keptRoots_}) {
    for (const auto& r : *roots) {
      if (r->isDestroyed() || r->name != head) continue;
      if (slash == std::string_view::npos) return r.get();
      // When the rest of the path is missing here, another root of the same name may still have
      // it.
      if (auto* o = r->findChild(path.substr(slash + 1))) return o;
    }
  }
  return nullptr;
}

Camera* World::mainCamera() const {
  // Only the first tagged object is asked; without a camera on it, the search falls back to
  // findObjectOfType.
  if (auto* o = findWithTag("MainCamera"))
    if (auto* c = o->getComponent<Camera>()) return c;
  return findObjectOfType<Camera>();
}

// ---- Lifecycle ----------------------------------------------------------------------------------

void World::guard(std::string_view context, const std::function<void()>& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    log_.error(std::string(context) + ": " + e.what());
  }
}

void World::hookFailed(Component& c, const char* hook, const char* what) {
  log_.error(std::string(c.typeName()) + "." + hook + " on '" + c.object().path() + "': " + what);
}

void World::hookWasSlow(Component& c, const char* hook, double ms) {
  // The key leaves out the object, so a hook is reported once per type and not for every instance.
  const std::string key = std::string(c.typeName()) + "." + hook;
  if (std::find(slowHooksReported_.begin(), slowHooksReported_.end(), key) !=
      slowHooksReported_.end())
    return;
  slowHooksReported_.push_back(key);
  Json took = std::round(ms * 10.0) / 10.0, limit = slowHookMs_;
  log_.info("slow hook: " + key + " on '" + c.object().path() + "' took " + took.dump() +
            " ms (more than " + limit.dump() + " ms); reported once");
}

// Every component of the list is awake before any is enabled, so onEnable can rely on its
// neighbours' awake.
void World::wake(const std::vector<Component*>& list) {
  // Tested for each one at its turn, because an earlier awake hook may already have woken or
  // destroyed it.
  for (Component* c : list)
    if (!c->awoken_ && !c->isDestroyed()) awaken(*c);
  for (Component* c : list) {
    if (!c->enabled_ || c->enabledCalled_ || !c->isActiveAndEnabled()) continue;
    // Set before the hook, so that a change made inside onEnable does not run it a second time.
    c->enabledCalled_ = true;
    runHook(*c, "onEnable", [&] { c->onEnable(); });
  }
}

void World::awaken(Component& c) {
  c.awoken_ = true;
  runHook(c, "awake", [&] { c.awake(); });
  // Systems hear of each component once in its life, after its awake and even if it is disabled,
  // which spares ServedList a check for duplicates.
  for (auto& s : systems_) s->componentJoined(c);
}

void World::activateTree(SceneObject& object) {
  structureChanged();
  std::vector<Component*> list;
  collectTree(object, list, false);
  wake(list);
}

// Its sequences stop; onDisable when it had its onEnable.
void World::disableNow(Component& c) {
  // Comes before the test below, as a component without its onEnable may have sequences too.
  scheduler_.stopAll(c);
  if (!c.enabledCalled_) return;
  c.enabledCalled_ = false;
  runHook(c, "onDisable", [&] { c.onDisable(); });
}

// Every component of the list is disabled before any hears onDestroy.
void World::destroyComponentsNow(const std::vector<Component*>& list) {
  for (Component* c : list) disableNow(*c);
  // A component that never woke gets no onDestroy, since it had no awake to undo.
  for (Component* c : list)
    if (c->awoken_) runHook(*c, "onDestroy", [&] { c->onDestroy(); });
}

void World::deactivateTree(SceneObject& object) {
  structureChanged();
  std::vector<Component*> list;
  // Collects inactive ones too: the object may already count as inactive, which would leave the
  // list empty.
  collectTree(object, list, true);
  for (Component* c : list) disableNow(*c);
}

void World::componentEnabledChanged(Component& c) {
  structureChanged();
  // On an inactive object the flag is only remembered; wake reads it when the tree is activated.
  if (!c.owner_ || !c.owner_->activeInHierarchy() || c.isDestroyed()) return;
  if (c.enabled_ && !c.enabledCalled_) {
    if (!c.awoken_) awaken(c);
    c.enabledCalled_ = true;
    runHook(c, "onEnable", [&] { c.onEnable(); });
  } else if (!c.enabled_ && c.enabledCalled_) {
    // Sequences are left running here, unlike in disableNow, which serves deactivated and
    // destroyed objects.
    c.enabledCalled_ = false;
    runHook(c, "onDisable", [&] { c.onDisable(); });
  }
}

void World::componentAttached(Component& c) {
  structureChanged();
  if (!c.owner_->activeInHierarchy()) return;
  awaken(c);
  if (c.enabled_ && !c.enabledCalled_ && c.isActiveAndEnabled()) {
    c.enabledCalled_ = true;
    runHook(c, "onEnable", [&] { c.onEnable(); });
  }
}

void World::destroyComponentNow(Component& c) {
  if (c.isDestroyed()) return;
  structureChanged();
  destroyComponentsNow({&c});
  c.markDestroyed();
  auto self = c.shared_from_this();
  std::erase(c.owner_->components_, self);
}

void World::destroyNow(SceneObject& object) {
  if (object.isDestroyed()) return;
  // Keeps the object alive to the last line, though its parent or root list lets go of it earlier.
  auto keep = object.shared_from_this();
  structureChanged();
  std::vector<Component*> list;
  collectTree(object, list, true);
  destroyComponentsNow(list);
  // Marked only after the hooks, so that they still see a live object.
  object.markDestroyedTree();
  if (object.parent_) {
    std::erase(object.parent_->children_, keep);
    object.parent_ = nullptr;
  } else {
    detachRoot(keep);
  }
  object.setWorld(nullptr);
}

void World::flushDestroys() {
  for (auto it = timedDestroys_.begin(); it != timedDestroys_.end();) {
    // The small margin absorbs rounding in the summed time. A due object joins the queue and dies
    // in the loop below, in this same call.
    if (time_.time + 1e-9 >= it->second) {
      if (auto o = it->first.lock()) destroy(*o);
      it = timedDestroys_.erase(it);
    } else {
      ++it;
    }
  }
  // onDestroy may destroy more; those go in the same pass.
  while (!pendingComponentDestroy_.empty() || !pendingDestroy_.empty()) {
    // Moved out first, because the hooks may add to the member list while this one is walked.
    auto comps = std::move(pendingComponentDestroy_);
    pendingComponentDestroy_.clear();
    for (auto& w : comps)
      if (auto c = w.lock()) destroyComponentNow(*c);
    auto objs = std::move(pendingDestroy_);
    pendingDestroy_.clear();
    for (auto& w : objs)
      if (auto o = w.lock()) destroyNow(*o);
  }
}

void World::clearRoom() {
  auto old = roomRoots_;
  structureChanged();
  clearingRoomRoots_ = true;
  for (auto& r : old) destroyNow(*r);
  clearingRoomRoots_ = false;
  roomRoots_.clear();
  tweens_.dropOrphans();
}

void World::replaceRoom(std::vector<std::shared_ptr<SceneObject>> roots) {
  clearRoom();
  for (auto& r : roots) {
    // Joined by hand and not through adopt, which would wake one root's tree before the next had
    // joined; this way awake hooks can find the whole room.
    r->setWorld(this);
    roomRoots_.push_back(r);
  }
  // Every object of the new room is awake before any is enabled.
  std::vector<Component*> list;
  for (auto& r : roots) collectTree(*r, list, false);
  wake(list);
}

void World::registerCanvas(Canvas& canvas) {
  for (const auto& w : canvases_)
    if (w.lock().get() == &canvas) return;
  std::erase_if(canvases_, [](const std::weak_ptr<Canvas>& w) { return w.expired(); });
  canvases_.push_back(std::static_pointer_cast<Canvas>(canvas.shared_from_this()));
}

// ---- The frame ----------------------------------------------------------------------------------

// The list of the last walk serves again while the tree keeps its shape: a component destroyed
// since is still flagged, and every use checks isActiveAndEnabled.
void World::collectActive() {
  if (frameListVersion_ == structureVersion_) return;
  frameListVersion_ = structureVersion_;
  frameList_.clear();
  for (const auto* roots : {&roomRoots_, &keptRoots_})
    for (const auto& r : *roots) collectTree(*r, frameList_, false);
  updateList_.clear();
  fixedUpdateList_.clear();
  for (Component* c : frameList_) {
    const TypeInfo* t = c->typeInfo();
    // Without type information it is not known which hooks a component has, so it goes into both
    // lists.
    if (!t || t->updates) updateList_.push_back(c);
    if (!t || t->fixedUpdates) fixedUpdateList_.push_back(c);
  }
}

void World::runStarts() {
  collectActive();
  for (Component* c : frameList_) {
    // A component that is disabled now gets its start on the first later frame that finds it
    // active and enabled.
    if (c->started_ || !c->isActiveAndEnabled()) continue;
    c->started_ = true;
    runHook(*c, "start", [&] { c->start(); });
  }
}

void World::runUpdates(bool fixed) {
  collectActive();
  for (Component* c : fixed ? fixedUpdateList_ : updateList_) {
    // A component made during this frame waits for its start on the next one.
    if (!c->started_ || !c->isActiveAndEnabled()) continue;
    if (fixed)
      runHook(*c, "fixedUpdate", [&] { c->fixedUpdate(); });
    else
      runHook(*c, "update", [&] { c->update(); });
  }
}

void World::step(float deltaTime, float realDeltaTime) {
  // A negative value stands for no separate real step; the unscaled clock then uses deltaTime
  // before scaling.
  if (realDeltaTime < 0.0f) realDeltaTime = deltaTime;
  ++time_.frameCount;
  time_.unscaledDeltaTime = realDeltaTime;
  time_.unscaledTime += realDeltaTime;
  time_.deltaTime = deltaTime * time_.timeScale;
  time_.time += time_.deltaTime;

  // One clock reading between phases: the phases add up to the frame.
  using Clock = std::chrono::steady_clock;
  auto mark = Clock::now();
  const auto frameStart = mark;
  auto phase = [&mark](double& into) {
    const auto now = Clock::now();
    into = std::chrono::duration<double, std::milli>(now - mark).count();
    mark = now;
  };

  input_.beginFrame();
  web_->poll();
  for (auto& w : canvases_)
    if (auto c = w.lock(); c && !c->isDestroyed() && c->isActiveAndEnabled()) c->refresh();
  for (auto& s : systems_) s->beginFrame();
  phase(timings_.input);
  double startsMs = 0.0;  // counted with the frame ticks
  runStarts();
  phase(startsMs);

  fixedAccumulator_ += time_.deltaTime;
  const float frameDelta = time_.deltaTime;
  int ticks = 0;
  // A frame of 0.05 runs two ticks of 0.02 and carries 0.01 over; the next such frame then has
  // 0.06 and runs three. The margin keeps rounding from losing a tick.
  while (fixedAccumulator_ + 1e-9 >= Time::fixedDeltaTime) {
    fixedAccumulator_ -= Time::fixedDeltaTime;
    // A long stall must not snowball into ever more physics ticks.
    if (++ticks > 8) {
      // Eight ticks have run by now; a frame of 0.5 s gets 0.16 s of fixed steps and the rest is
      // dropped.
      fixedAccumulator_ = 0.0;
      break;
    }
    time_.fixedTime += Time::fixedDeltaTime;
    time_.inFixedStep = true;
    // Hooks read the fixed step as deltaTime during a tick; the frame's own value returns below
    // for the later phases.
    time_.deltaTime = Time::fixedDeltaTime;
    runUpdates(true);
    for (auto& s : systems_) s->fixedStep(Time::fixedDeltaTime);
    time_.inFixedStep = false;
    time_.deltaTime = frameDelta;
  }
  phase(timings_.fixedTicks);

  runUpdates(false);
  phase(timings_.updates);
  timings_.updates += startsMs;
  scheduler_.runFrame(time_);
  phase(timings_.sequences);
  // Tweens run after updates and sequences, so ones started there move in this same frame, and
  // before lateFrame and draw, which see the results.
  tweens_.update(time_.deltaTime, realDeltaTime);
  for (auto& s : systems_) s->lateFrame(time_.deltaTime);
  phase(timings_.tweens);
  for (auto& s : systems_) s->draw();
  phase(timings_.draw);
  double endOfFrameMs = 0.0;
  scheduler_.runEndOfFrame(time_);
  phase(endOfFrameMs);
  timings_.sequences += endOfFrameMs;
  // Objects are taken apart only now, after drawing, so a destroy in an update hook leaves them
  // whole for the rest of the frame.
  flushDestroys();
  rooms_->advanceLoads();
  // At this point no loop over the frame's component lists is running, so the tree can be
  // replaced.
  rooms_->applyPendingChange();
  for (auto& s : systems_) s->endFrame();
  store_->flush();
  if (time_.frameCount == 1) web_->release();  // the first frame is drawn: requests may begin
  phase(timings_.loads);
  timings_.frame = std::chrono::duration<double, std::milli>(mark - frameStart).count();
  // The first frame seeds the average; after that each new frame counts for a tenth.
  averageTimings_ = time_.frameCount <= 1 ? timings_ : averageTimings_.blend(timings_, 0.1);
}

void World::stepFrames(int frames, float deltaTime) {
  for (int i = 0; i < frames && !quit_; ++i) step(deltaTime);
}

void World::runFor(double seconds, float deltaTime) {
  // Measured in unscaled time, so it ends even with a time scale of 0. The margin keeps rounding
  // from adding a frame; deltaTime must be above 0 for time to pass.
  const double end = time_.unscaledTime + seconds - 1e-9;
  while (time_.unscaledTime < end && !quit_) step(deltaTime);
}

// ---- Dumps --------------------------------------------------------------------------------------

Json World::dumpObject(const SceneObject& o) const {
  DumpContext ctx;
  auto vec = [](Vec3 v) { return Json::array({v.x, v.y, v.z}); };
  Json comps = Json::array();
  for (const auto& c : o.components()) {
    if (c->isDestroyed()) continue;
    Json jc = {{"type", std::string(c->typeName())}, {"enabled", c->enabled()}};
    if (const TypeInfo* t = c->typeInfo()) jc["fields"] = t->dump(*c, ctx);
    comps.push_back(std::move(jc));
  }
  return {{"path", o.path()},
          {"name", o.name},
          {"tag", o.tag},
          {"activeSelf", o.activeSelf()},
          {"activeInHierarchy", o.activeInHierarchy()},
          {"localPosition", vec(o.transform.localPosition)},
          {"position", vec(o.position())},
          {"rotation", vec(o.transform.localEulerAngles)},
          {"localScale", vec(o.transform.localScale)},
          {"size", Json::array({o.rect.size.x, o.rect.size.y})},
          {"components", std::move(comps)}};
}

Json World::dump() const {
  Json objects = Json::array();
  forEachObject([&](SceneObject& o) { objects.push_back(dumpObject(o)); });
  Json log = Json::array();
  for (const auto& l : log_.lines())
    log.push_back({{"level", l.level == Log::Level::Error ? "error" : "info"}, {"text", l.text}});
  Json out = {{"room", {{"index", rooms_->activeIndex()}, {"name", rooms_->activeName()}}},
              {"time", time_.time},
              {"unscaledTime", time_.unscaledTime},
              {"frame", time_.frameCount},
              {"objects", std::move(objects)},
              {"store", store_->toJson()},
              {"log", std::move(log)},
              {"analytics", analytics_->toJson()},
              {"parentSettings", parentSettings_->toJson()}};
  out["timings"] = timings_.toJson();
  for (const auto& s : systems_) s->dump(out);
  return out;
}

Json FrameTimings::toJson() const {
  return {{"input", input},     {"fixedTicks", fixedTicks},
          {"updates", updates}, {"sequences", sequences},
          {"tweens", tweens},   {"draw", draw},
          {"loads", loads},     {"frame", frame}};
}

FrameTimings FrameTimings::blend(const FrameTimings& next, double weight) const {
  // With weight 0.1 an average of 10 and a new value of 20 give 11. As all fields use the same
  // weight, the averaged phases still add up to the averaged frame.
  auto mix = [weight](double a, double b) { return a + (b - a) * weight; };
  FrameTimings out;
  out.input = mix(input, next.input);
  out.fixedTicks = mix(fixedTicks, next.fixedTicks);
  out.updates = mix(updates, next.updates);
  out.sequences = mix(sequences, next.sequences);
  out.tweens = mix(tweens, next.tweens);
  out.draw = mix(draw, next.draw);
  out.loads = mix(loads, next.loads);
  out.frame = mix(frame, next.frame);
  return out;
}

}  // namespace engine
