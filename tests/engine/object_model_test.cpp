/*
 * Steps a world by hand and compares what its objects did with exact expectations. Recorder
 * components append their lifecycle callbacks to one log, reached through gEvents. The ObjectModel
 * fixture owns that log and hands it out through take(), which also empties it, so a comparison
 * covers just what happened since the one before. Further tests look at state instead of events:
 * lookups by name, tag and path, weak references, copied trees, transforms and calls by name.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/core/world.h"

using namespace engine;

namespace {

// Null outside a running ObjectModel test, and note() then drops the event. TearDown clears it
// before the fixture's members are destroyed, so nothing is written to the log while the world
// goes away.
std::vector<std::string>* gEvents = nullptr;

// Records every lifecycle call with its object's name.
class Recorder : public Component {
 public:
  std::string label;
  Ref<SceneObject> other;
  Ref<Recorder> peer;
  int hits = 0;

  // Entries read "Object.callback", such as "A.awake". Two recorders on one object write the same
  // text and cannot be told apart in the log.
  void note(const std::string& what) {
    if (gEvents) gEvents->push_back(object().name + "." + what);
  }
  void awake() override { note("awake"); }
  void onEnable() override { note("onEnable"); }
  void start() override { note("start"); }
  void update() override { note("update"); }
  void fixedUpdate() override { note("fixedUpdate"); }
  void onDisable() override { note("onDisable"); }
  void onDestroy() override { note("onDestroy"); }
  void Hit() { ++hits; }
  // The int parameter shows in the declared operation as ArgKind::Int, which the last test reads
  // back through typeInfo().
  void HitBy(int n) { hits += n; }
};

SUNNY_REGISTER(Recorder) {
  describe<Recorder>("Recorder")
      .field("label", &Recorder::label)
      .field("other", &Recorder::other)
      .field("peer", &Recorder::peer)
      .op("Hit", &Recorder::Hit)
      .op("HitBy", &Recorder::HitBy);
}

// The world calls update and fixedUpdate only on types that have their own; these have them
// through a base, or hidden in a private section.
class RecorderByItsBase : public Recorder {};
class PrivateUpdates : public Component {
  // Private overrides: naming PrivateUpdates::update from outside does not compile, while a
  // virtual call through the base still reaches it.
  void update() override { ++updates; }
  void fixedUpdate() override { ++fixedUpdates; }

 public:
  int updates = 0, fixedUpdates = 0;
};
SUNNY_REGISTER(RecorderKin) {
  describe<RecorderByItsBase>("RecorderByItsBase");
  describe<PrivateUpdates>("PrivateUpdates");
}

class ObjectModel : public ::testing::Test {
 protected:
  void SetUp() override { gEvents = &events; }
  void TearDown() override { gEvents = nullptr; }
  std::vector<std::string> events;
  World world;

  // Copies, then clears: the vector that gEvents points to stays the same object, so recording
  // goes on without a new SetUp.
  std::vector<std::string> take() {
    auto out = events;
    events.clear();
    return out;
  }
};

using Events = std::vector<std::string>;

TEST_F(ObjectModel, LifecycleRunsInOrderAndStartWaitsForTheFrame) {
  auto& a = world.createObject("A");
  a.addComponent<Recorder>();
  EXPECT_EQ(take(), (Events{"A.awake", "A.onEnable"}));
  // A step of 0.02 s is one fixed tick long, so it brings one fixedUpdate and one update, with
  // start ahead of both.
  world.step(0.02f);
  EXPECT_EQ(take(), (Events{"A.start", "A.fixedUpdate", "A.update"}));
  a.setActive(false);
  // A whole step while inactive leaves no entry, and start does not come again after the object is
  // switched back on.
  world.step(0.02f);
  a.setActive(true);
  EXPECT_EQ(take(), (Events{"A.onDisable", "A.onEnable"}));
  world.destroy(a);
  EXPECT_TRUE(take().empty()) << "destroy is deferred to the end of the frame";
  // The object marked for destruction still gets both ticks of this frame; onDisable and onDestroy
  // follow after them.
  world.step(0.02f);
  EXPECT_EQ(take(), (Events{"A.fixedUpdate", "A.update", "A.onDisable", "A.onDestroy"}));
}

TEST_F(ObjectModel, UpdatesReachTypesWithTheirOwnThroughABaseOrPrivately) {
  world.createObject("A").addComponent<RecorderByItsBase>();
  auto& hidden = world.createObject("B").addComponent<PrivateUpdates>();
  world.step(0.02f);
  // The log forgets the first frame here, with its awake and start, but the counters do not: two
  // steps make 2.
  take();
  world.step(0.02f);
  EXPECT_EQ(take(), (Events{"A.fixedUpdate", "A.update"}));
  EXPECT_EQ(hidden.updates, 2);
  EXPECT_EQ(hidden.fixedUpdates, 2);
}

TEST_F(ObjectModel, InactiveAndDisabledComponentsWaitForTheirStart) {
  auto& a = world.createObject("A");
  // A is inactive when its component arrives, so not even awake runs. B is active, so awake and
  // onEnable run and just its start is held back, by the disabled component.
  a.setActive(false);
  auto& r = a.addComponent<Recorder>();
  auto& b = world.createObject("B");
  auto& rb = b.addComponent<Recorder>();
  rb.setEnabled(false);
  world.step(0.02f);
  EXPECT_EQ(take(), (Events{"B.awake", "B.onEnable", "B.onDisable"}))
      << "awake needs an active object; start waits for an enabled component";
  a.setActive(true);
  rb.setEnabled(true);
  world.step(0.02f);
  // Work goes phase by phase across the objects, not object by object: both starts come before
  // either fixedUpdate, and both of those before either update.
  EXPECT_EQ(take(), (Events{"A.awake", "A.onEnable", "B.onEnable", "A.start", "B.start",
                            "A.fixedUpdate", "B.fixedUpdate", "A.update", "B.update"}));
  (void)r;
}

// Made in one component's update, the new object starts on the next frame, before its first tick.
class Spawner : public Component {
 public:
  bool spawned = false;
  void update() override {
    if (spawned) return;
    spawned = true;
    world().createObject("Late").addComponent<Recorder>();
    // destroy waits for the end of the frame, so this component still exists when update returns.
    world().destroy(object());
  }
};

TEST_F(ObjectModel, ObjectsMadeAndDestroyedMidFrame) {
  // The spawner has no Recorder, so its own lifecycle leaves no entries; that it is gone is
  // checked with find.
  world.createObject("Spawner").addComponent<Spawner>();
  world.step(0.02f);
  EXPECT_EQ(take(), (Events{"Late.awake", "Late.onEnable"}));
  EXPECT_EQ(world.find("Spawner"), nullptr);
  world.step(0.02f);
  EXPECT_EQ(take(), (Events{"Late.start", "Late.fixedUpdate", "Late.update"}));
}

TEST_F(ObjectModel, FindSeesActiveObjectsInHierarchyOrder) {
  auto& a = world.createObject("Room");
  auto& b = world.createObject("Lamp", &a);
  b.tag = "Light";
  auto& c = world.createObject("Lamp", &a);
  c.tag = "Light";
  auto& kept = world.createObject("Music");
  kept.tag = "Light";
  // A kept object must still turn up in searches; it is listed after the room's objects.
  world.keepAcrossRooms(kept);
  EXPECT_EQ(world.find("Lamp"), &b);
  EXPECT_EQ(world.findAllWithTag("Light"), (std::vector<SceneObject*>{&b, &c, &kept}));
  b.setActive(false);
  EXPECT_EQ(world.find("Lamp"), &c);
  a.setActive(false);
  EXPECT_EQ(world.find("Lamp"), nullptr) << "an inactive parent hides its children";
  // Both lamps have this path. The first one is returned, although it and its parent are switched
  // off.
  EXPECT_EQ(world.findPath("Room/Lamp"), &b) << "paths also reach inactive objects";
  EXPECT_EQ(world.findWithTag("Light"), &kept);
  EXPECT_EQ(world.find("lamp"), nullptr) << "names are matched exactly";
}

TEST_F(ObjectModel, WeakHandlesReadAsNoneAfterDestruction) {
  auto& a = world.createObject("A");
  auto& r = a.addComponent<Recorder>();
  // Neither handle may own its target: if one did, the object would outlive the step below and the
  // checks after it would fail.
  Ref<SceneObject> ra(a.shared_from_this());
  Ref<Recorder> rr = r.ref<Recorder>();
  world.destroy(a);
  EXPECT_TRUE(ra) << "still alive until the end of the frame";
  world.step(0.02f);
  EXPECT_FALSE(ra);
  EXPECT_FALSE(rr);
  EXPECT_EQ(rr.get(), nullptr);
}

TEST_F(ObjectModel, CopyRemapsReferencesInsideTheCopy) {
  auto& outside = world.createObject("Outside");
  auto& root = world.createObject("Root");
  auto& child = world.createObject("Child", &root);
  auto& rr = root.addComponent<Recorder>();
  auto& rc = child.addComponent<Recorder>();
  rr.label = "root";
  // Three kinds of reference are set up: to an object in the copied tree, to a component in it,
  // and to an object outside. The first two must lead into the copy, the third must stay as it is.
  rr.other = Ref<SceneObject>(child.shared_from_this());
  rr.peer = rc.ref<Recorder>();
  rc.other = Ref<SceneObject>(outside.shared_from_this());
  root.transform.localPosition = {2, 3, 0};

  auto& copy = world.instantiate(root);
  // The suffix goes to the root of the copy alone; its child keeps the plain name.
  EXPECT_EQ(copy.name, "Root(Clone)");
  EXPECT_EQ(copy.child(0)->name, "Child");
  auto* cr = copy.getComponent<Recorder>();
  auto* cc = copy.child(0)->getComponent<Recorder>();
  ASSERT_TRUE(cr && cc);
  EXPECT_EQ(cr->label, "root");
  EXPECT_EQ(cr->other.get(), copy.child(0)) << "inside the copied tree: remapped";
  EXPECT_EQ(cr->peer.get(), cc);
  EXPECT_EQ(cc->other.get(), &outside) << "outside the copied tree: kept";
  EXPECT_EQ(copy.position(), (Vec3{2, 3, 0}));
}

TEST_F(ObjectModel, TransformsFollowTheParentChain) {
  auto& p = world.createObject("P");
  p.transform.localPosition = {10, 0, 0};
  p.transform.localEulerAngles = {0, 0, 90};
  p.transform.localScale = {2, 2, 1};
  auto& c = world.createObject("C", &p);
  // Worked through the parent: (1, 0) scaled by 2 is (2, 0), turned by 90 degrees is (0, 2), and
  // moved by (10, 0) is (10, 2). The z of 1 meets a scale of 1 and stays 1.
  c.transform.localPosition = {1, 0, 1};
  const Vec3 w = c.position();
  EXPECT_NEAR(w.x, 10, 1e-4);
  EXPECT_NEAR(w.y, 2, 1e-4);
  EXPECT_NEAR(w.z, 1, 1e-4);
  // The same steps backwards: (10, 4) less (10, 0) is (0, 4), turned back by 90 degrees is (4, 0),
  // and halved is (2, 0).
  c.setPosition({10, 4, 0});
  EXPECT_NEAR(c.transform.localPosition.x, 2, 1e-4);
  EXPECT_NEAR(c.transform.localPosition.y, 0, 1e-4);
  auto& other = world.createObject("Other");
  c.setParent(&other);
  EXPECT_NEAR(c.position().y, 4, 1e-4) << "re-parenting keeps the world position";
  // The new parent is not scaled, so the factor of 2 has to move into the child's own scale for
  // the size to stay.
  EXPECT_NEAR(c.lossyScale().x, 2, 1e-4);
  EXPECT_EQ(other.child(0), &c);
  EXPECT_EQ(p.childCount(), 0u);
}

TEST_F(ObjectModel, OperationsAndMessagesByName) {
  auto& a = world.createObject("A");
  auto& r1 = a.addComponent<Recorder>();
  auto& r2 = a.addComponent<Recorder>();
  // The result is the number of components that took the message: two recorders give 2, and an
  // unknown name gives 0.
  EXPECT_EQ(a.sendMessage("Hit"), 2);
  EXPECT_EQ(a.sendMessage("HitBy", 5), 2);
  EXPECT_EQ(a.sendMessage("Missing"), 0);
  // Both recorders got both messages: 1 from Hit and 5 from HitBy.
  EXPECT_EQ(r1.hits, 6);
  EXPECT_EQ(r2.hits, 6);
  const OpInfo* op = r1.typeInfo()->op("HitBy");
  ASSERT_NE(op, nullptr);
  EXPECT_EQ(op->arg, ArgKind::Int);
  op->call(r1, 2.9f);  // a float argument truncates to the int the operation takes
  // 6 plus the truncated 2. A call through the OpInfo reaches just the component it is given, not
  // its twin.
  EXPECT_EQ(r1.hits, 8);
}

}  // namespace
