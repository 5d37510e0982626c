/*
 * Builds small scenes, steps them tick by tick and compares the callbacks received and the
 * positions reached. A Scene holds the world and one log; a box made by it carries a Probe that
 * writes its contact and pointer callbacks there, and seen() picks out one object's entries with
 * repeated stays folded. Tests with a table of cases give each case a new Scene, so nothing
 * carries over. Ray and point queries ask the physics system directly, pointer tests feed the
 * world's input, and dump() gives the contacts, the sleeping bodies and the number of tree walks.
 */
#include "engine/physics/physics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/camera.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "test_support.h"

using namespace engine;

namespace {

using Events = std::vector<std::string>;
using BodyType = Rigidbody2D::BodyType;

// Writes every contact and pointer callback as "Self:What(OtherCollidersObject)".
class Probe : public Component {
 public:
  // Not owned. It stays null for a probe added by hand rather than by box(), and that probe
  // records nothing.
  Events* log = nullptr;
  // Called after the entry is written, so the enter is in the log even when the hook throws or
  // destroys an object.
  std::function<void(Probe&, Collider2D&)> onEnter;  // runs inside enter callbacks

  // Contacts give "Item:TriggerEnter(Zone)"; pointer callbacks have no other side and give just
  // "Top:PointerDown".
  void note(const std::string& what, Collider2D* other = nullptr) {
    if (log)
      log->push_back(object().name + ":" + what + (other ? "(" + other->object().name + ")" : ""));
  }
  void onTriggerEnter2D(Collider2D& o) override {
    note("TriggerEnter", &o);
    if (onEnter) onEnter(*this, o);
  }
  void onTriggerStay2D(Collider2D& o) override { note("TriggerStay", &o); }
  void onTriggerExit2D(Collider2D& o) override { note("TriggerExit", &o); }
  void onCollisionEnter2D(const Collision2D& c) override {
    check(c);
    note("CollisionEnter", c.collider);
    if (onEnter) onEnter(*this, *c.collider);
  }
  void onCollisionStay2D(const Collision2D& c) override {
    check(c);
    note("CollisionStay", c.collider);
  }
  void onCollisionExit2D(const Collision2D& c) override { note("CollisionExit", c.collider); }
  void onPointerDown() override { note("PointerDown"); }
  void onPointerDrag() override { note("PointerDrag"); }
  void onPointerUp() override { note("PointerUp"); }

 private:
  // Our own collider is on this object or on a child of this body; the other side's body is its.
  void check(const Collision2D& c) {
    // Both pointers are dereferenced below. A null ends check() but not the callback, which then
    // goes on to write its entry.
    ASSERT_NE(c.collider, nullptr);
    ASSERT_NE(c.otherCollider, nullptr);
    EXPECT_TRUE(&c.otherCollider->object() == &object() ||
                &c.otherCollider->bodyObject() == &object());
    // The body is compared only while the collider still exists, since a callback can destroy
    // either side of a contact.
    if (!c.collider->isDestroyed()) {
      EXPECT_EQ(c.rigidbody, c.collider->attachedRigidbody());
    }
  }
};

// A headless world with helpers for boxes, bodies and the callback log.
struct Scene {
  World world;
  Events log;

  // Adds a collider but no body, so the box is fixed scenery until body() is called on it. The
  // position is local to the parent, if there is one.
  SceneObject& box(const std::string& name, Vec2 pos, Vec2 size, bool trigger = false,
                   SceneObject* parent = nullptr) {
    auto& o = world.createObject(name, parent);
    o.transform.localPosition = pos;
    auto& c = o.addComponent<BoxCollider2D>();
    c.size = size;
    c.isTrigger = trigger;
    o.addComponent<Probe>().log = &log;
    return o;
  }
  // The fields are set after the component has been added, so physics has to read them later, not
  // when the body is attached. Rotation stays frozen unless the caller clears freezeRotation.
  static Rigidbody2D& body(SceneObject& o, BodyType type = BodyType::Dynamic,
                           float gravityScale = 1.0f) {
    auto& rb = o.addComponent<Rigidbody2D>();
    rb.bodyType = type;
    rb.gravityScale = gravityScale;
    return rb;
  }
  // The path must lead to an object, as the result is dereferenced directly. Inactive objects are
  // found too.
  SceneObject& obj(const std::string& path) { return *world.findPath(path); }
  BoxCollider2D& collider(const std::string& path) {
    return *obj(path).getComponent<BoxCollider2D>();
  }
  // One step is exactly one fixed interval, so n steps give n physics ticks. Frames of 1/60 s are
  // shorter, and some of them have no tick.
  void tick(int n = 1) {
    for (int i = 0; i < n; ++i) world.step(Time::fixedDeltaTime);
  }
  // What `who` received, oldest first, with runs of the same stay folded into "...*".
  Events seen(const std::string& who) const {
    Events out;
    for (const auto& e : log) {
      // A search that may start at position 0 alone is a test for a prefix. The colon keeps "Box"
      // from matching an object whose name merely begins with it.
      if (e.rfind(who + ":", 0) != 0) continue;
      const bool stay = e.find("Stay") != std::string::npos;
      // Three equal stays in a row become one "...Stay(B)*", while a single stay keeps its plain
      // form. The comparison is with the last entry kept, so a stay with another partner in
      // between begins a new run.
      if (stay && !out.empty() && (out.back() == e || out.back() == e + "*")) {
        out.back() = e + "*";
        continue;
      }
      out.push_back(e);
    }
    return out;
  }
  // Matches whole entries in the raw log, where stays are not folded, so it can count them one by
  // one.
  int count(const std::string& entry) const {
    return static_cast<int>(std::count(log.begin(), log.end(), entry));
  }
  // The member hides the free function of the same name, so the call has to be qualified.
  PhysicsSystem& physics() { return engine::physics(world); }
};

// ---- Contact sequences -----------------------------------------------------------------------

struct ContactCase {
  const char* name;
  std::function<void(Scene&)> build;  // makes "A" (with a body) and "B"
  std::function<void(Scene&)> act;    // after three ticks; three more follow
  // Expected entries over all six ticks, in the folded form that seen() returns.
  Events a, b;
};

// The body is what makes a pair report at all, as two colliders without one stay silent. Without
// gravity it stays where it is put, so changes come from the act alone.
SceneObject& floating(Scene& s, bool trigger) {
  auto& a = s.box("A", {0, 0}, {1, 1}, trigger);
  Scene::body(a, BodyType::Dynamic, 0.0f);
  return a;
}

TEST(PhysicsContacts, SequencesOfBeginStayAndEnd) {
  const std::vector<ContactCase> cases = {
      {"carried trigger released over a trigger zone",
       [](Scene& s) {
         // B is a trigger as well, so the pair is a trigger pair before and after A turns solid.
         // The switch must still end the contact and begin another.
         s.box("B", {0, 0}, {2, 2}, true);
         floating(s, true);
       },
       [](Scene& s) { s.collider("A").isTrigger = false; },
       {"A:TriggerEnter(B)", "A:TriggerStay(B)*", "A:TriggerExit(B)", "A:TriggerEnter(B)",
        "A:TriggerStay(B)*"},
       {"B:TriggerEnter(A)", "B:TriggerStay(A)*", "B:TriggerExit(A)", "B:TriggerEnter(A)",
        "B:TriggerStay(A)*"}},
      {"carried trigger released over a solid: the contact starts anew as a collision",
       [](Scene& s) {
         // Here B is solid, so the contact that begins after the switch is a collision.
         s.box("B", {0, 0}, {2, 2});
         floating(s, true);
       },
       [](Scene& s) { s.collider("A").isTrigger = false; },
       {"A:TriggerEnter(B)", "A:TriggerStay(B)*", "A:TriggerExit(B)", "A:CollisionEnter(B)",
        "A:CollisionStay(B)*"},
       {"B:TriggerEnter(A)", "B:TriggerStay(A)*", "B:TriggerExit(A)", "B:CollisionEnter(A)",
        "B:CollisionStay(A)*"}},
      {"solid switched to trigger",
       [](Scene& s) {
         s.box("B", {0, 0}, {2, 2});
         floating(s, false);
       },
       [](Scene& s) { s.collider("A").isTrigger = true; },
       {"A:CollisionEnter(B)", "A:CollisionStay(B)*", "A:CollisionExit(B)", "A:TriggerEnter(B)",
        "A:TriggerStay(B)*"},
       {"B:CollisionEnter(A)", "B:CollisionStay(A)*", "B:CollisionExit(A)", "B:TriggerEnter(A)",
        "B:TriggerStay(A)*"}},
      {"zone collider disabled mid-contact: one exit to both sides",
       [](Scene& s) {
         // The side that is switched off is the one without a body, and it still hears its own
         // exit.
         s.box("B", {0, 0}, {2, 2}, true);
         floating(s, false);
       },
       [](Scene& s) { s.collider("B").setEnabled(false); },
       {"A:TriggerEnter(B)", "A:TriggerStay(B)*", "A:TriggerExit(B)"},
       {"B:TriggerEnter(A)", "B:TriggerStay(A)*", "B:TriggerExit(A)"}},
      {"disabled and re-enabled before the next tick: ends and starts anew",
       [](Scene& s) {
         s.box("B", {0, 0}, {2, 2}, true);
         floating(s, false);
       },
       [](Scene& s) {
         // Both calls fall between two ticks, so at the next tick B looks as it did before. The
         // old contact must not simply be carried on.
         s.collider("B").setEnabled(false);
         s.collider("B").setEnabled(true);
       },
       {"A:TriggerEnter(B)", "A:TriggerStay(B)*", "A:TriggerExit(B)", "A:TriggerEnter(B)",
        "A:TriggerStay(B)*"},
       {"B:TriggerEnter(A)", "B:TriggerStay(A)*", "B:TriggerExit(A)", "B:TriggerEnter(A)",
        "B:TriggerStay(A)*"}},
      {"carried object deactivated: the inactive side hears the exit too",
       [](Scene& s) {
         s.box("B", {0, 0}, {2, 2}, true);
         floating(s, false);
       },
       [](Scene& s) { s.obj("A").setActive(false); },
       {"A:TriggerEnter(B)", "A:TriggerStay(B)*", "A:TriggerExit(B)"},
       {"B:TriggerEnter(A)", "B:TriggerStay(A)*", "B:TriggerExit(A)"}},
      {"body no longer simulated",
       [](Scene& s) {
         // Leaving the simulation takes the body's collider out with it, so nothing is left to
         // overlap B.
         s.box("B", {0, 0}, {2, 2});
         floating(s, true);
       },
       [](Scene& s) { s.obj("A").getComponent<Rigidbody2D>()->setSimulated(false); },
       {"A:TriggerEnter(B)", "A:TriggerStay(B)*", "A:TriggerExit(B)"},
       {"B:TriggerEnter(A)", "B:TriggerStay(A)*", "B:TriggerExit(A)"}},
      {"body disabled: its collider turns static and starts anew as a static-static pair (none)",
       [](Scene& s) {
         // Unlike in the case above, A's collider stays in the world, but now without a body. It
         // still overlaps B and yet no longer reports.
         s.box("B", {0, 0}, {2, 2});
         floating(s, true);
       },
       [](Scene& s) { s.obj("A").getComponent<Rigidbody2D>()->setEnabled(false); },
       {"A:TriggerEnter(B)", "A:TriggerStay(B)*", "A:TriggerExit(B)"},
       {"B:TriggerEnter(A)", "B:TriggerStay(A)*", "B:TriggerExit(A)"}},
      {"a trigger on a kinematic body overlapping a static trigger",
       [](Scene& s) {
         // B covers x 4 to 6 and A starts around 0, so the three ticks before the act leave no
         // entries.
         s.box("B", {5, 0}, {2, 2}, true);
         Scene::body(s.box("A", {0, 0}, {1, 1}, true), BodyType::Kinematic);
       },
       [](Scene& s) {
         // A now covers x 5 to 6 and y 0 to 1, inside the zone.
         s.obj("A").transform.localPosition = {5.5f, 0.5f, 0};
       },
       {"A:TriggerEnter(B)", "A:TriggerStay(B)*"},
       {"B:TriggerEnter(A)", "B:TriggerStay(A)*"}},
      {"a trigger on one body passing over a solid on another",
       [](Scene& s) {
         Scene::body(s.box("B", {0, 0}, {1, 1}), BodyType::Dynamic, 0.0f);
         Scene::body(s.box("A", {3, 0}, {1, 1}, true), BodyType::Dynamic, 0.0f);
       },
       [](Scene& s) {
         // From x 3, clear of B, to 0.5, where A covers 0 to 1 and overlaps B's -0.5 to 0.5.
         s.obj("A").transform.localPosition = {0.5f, 0, 0};
       },
       {"A:TriggerEnter(B)", "A:TriggerStay(B)*"},
       {"B:TriggerEnter(A)", "B:TriggerStay(A)*"}},
      {"colliders without bodies never report, even a trigger",
       [](Scene& s) {
         // The two overlap from the first tick, so the silence comes from the missing body and not
         // from distance.
         s.box("B", {0, 0}, {2, 2});
         s.box("A", {0, 0}, {1, 1}, true);
       },
       [](Scene& s) {
         s.obj("A").transform.localPosition = {0.5f, 0, 0};
       },
       {},
       {}},
      {"two solids that never touch",
       [](Scene& s) {
         s.box("B", {5, 0}, {1, 1});
         floating(s, false);
       },
       [](Scene&) {},
       {},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Scene s;
    c.build(s);
    // The first tick gives the enter and the next two a stay each, enough for the folded "*".
    // After the act the same holds for a contact that begins anew.
    s.tick(3);
    c.act(s);
    s.tick(3);
    EXPECT_EQ(s.seen("A"), c.a);
    EXPECT_EQ(s.seen("B"), c.b);
  }
}

// Holds its object at a point on every frame tick, as a finger carrying it would.
class Carrier : public Component {
 public:
  Vec2 at;
  bool carrying = true;
  // While it carries, the position is set again on each frame, which undoes any fall since the
  // last. The body keeps its gravity, which takes over once carrying is false.
  void update() override {
    if (carrying) object().setPosition({at.x, at.y, 0});
  }
};

TEST(PhysicsContacts, CarriedUnderGravityThenDroppedAsASolid) {
  Scene s;
  s.box("Chair", {0, 0}, {2, 1});
  auto& boy = s.box("Boy", {5, 0}, {1, 1}, true);
  Scene::body(boy);
  auto& hand = boy.addComponent<Carrier>();
  hand.at = {5, 0};
  for (int i = 0; i < 30; ++i) {  // frames at 60 per second: some have no physics tick
    // Moves left by 0.25 a frame, from 5 to 0 at i = 20, and holds there for the frames that
    // remain.
    hand.at = {5.0f - 0.25f * static_cast<float>(std::min(i, 20)), 0.2f};
    s.world.step(1.0f / 60);
  }
  EXPECT_NEAR(boy.position().x, 0.0f, 1e-4f);
  EXPECT_EQ(s.seen("Boy"), (Events{"Boy:TriggerEnter(Chair)", "Boy:TriggerStay(Chair)*"}));
  hand.carrying = false;  // let go: solid again
  boy.getComponent<BoxCollider2D>()->isTrigger = false;
  s.world.runFor(1.0);
  EXPECT_EQ(s.seen("Boy"),
            (Events{"Boy:TriggerEnter(Chair)", "Boy:TriggerStay(Chair)*", "Boy:TriggerExit(Chair)",
                    "Boy:CollisionEnter(Chair)", "Boy:CollisionStay(Chair)*"}));
  // The chair's top is at 0.5 and half the boy's height is 0.5, so he comes to rest at 1.0, up
  // from the 0.2 where he was let go.
  EXPECT_NEAR(boy.position().y, 1.0f, 0.05f) << "pushed out, resting on the chair";
}

TEST(PhysicsContacts, BoxFallsOntoTheFloorAndStaysOnEveryTick) {
  Scene s;
  s.box("Floor", {0, 0}, {10, 1});
  auto& box = s.box("Box", {0, 3}, {1, 1});
  // A flat body knows no z, so a value other than 0 shows whether writing its position back would
  // wipe it out.
  box.transform.localPosition.z = 2.0f;
  Scene::body(box);
  // Ten ticks are 0.2 s, a fall of about 0.2, while the gap to the floor is 2.
  s.tick(10);
  EXPECT_TRUE(s.log.empty()) << "nothing touches while falling";
  EXPECT_LT(box.position().y, 3.0f) << "physics moves the transform";
  int landedAt = -1;
  // Goes on tick by tick to stop on the very tick of the landing: the log then holds the enter
  // alone, and the stays can be counted from zero.
  for (int i = 0; i < 60 && landedAt < 0; ++i) {
    s.tick();
    if (!s.log.empty()) landedAt = i;
  }
  ASSERT_GE(landedAt, 0);
  EXPECT_EQ(s.seen("Box"), (Events{"Box:CollisionEnter(Floor)"}));
  EXPECT_EQ(s.seen("Floor"), (Events{"Floor:CollisionEnter(Box)"}));
  s.tick(25);
  EXPECT_EQ(s.count("Box:CollisionStay(Floor)"), 25) << "one stay per tick while touching";
  EXPECT_EQ(s.count("Floor:CollisionStay(Box)"), 25);
  EXPECT_NEAR(box.position().y, 1.0f, 0.02f) << "rests on the floor's top";
  EXPECT_FLOAT_EQ(box.transform.localPosition.z, 2.0f) << "physics keeps the local z";

  // At y 5 the box is well clear of the floor, so a single tick has to bring the exit.
  box.transform.localPosition = {0, 5, 2};  // lifted by a script
  s.tick();
  EXPECT_EQ(s.seen("Box").back(), "Box:CollisionExit(Floor)");
  EXPECT_EQ(s.seen("Floor").back(), "Floor:CollisionExit(Box)");
  EXPECT_EQ(s.count("Box:CollisionExit(Floor)"), 1);
}

TEST(PhysicsContacts, ABodyThatIgnoresBodiesStandsOnTheFloorAndFeelsOthersAsTriggers) {
  Scene s;
  s.box("Floor", {0, 0}, {10, 1});
  // 2 tall and centred at 1.5, so the feet begin on the floor's top at 0.5.
  auto& person = s.box("Person", {0, 1.5f}, {1, 2});
  Scene::body(person).collideWithBodies = false;
  auto& other = s.box("Other", {0.2f, 4}, {1, 2});
  Scene::body(other).collideWithBodies = false;
  auto& ball = s.box("Ball", {-0.2f, 7}, {0.5f, 0.5f});
  // The ball keeps the default, so one side that ignores bodies is enough for a pair to pass
  // through each other.
  Scene::body(ball);
  s.tick(150);
  // Both people stand on the floor, one in front of the other; the ball falls through them.
  EXPECT_NEAR(person.position().y, 1.5f, 0.02f);
  EXPECT_NEAR(other.position().y, 1.5f, 0.02f);
  EXPECT_NEAR(ball.position().y, 0.75f, 0.02f);
  EXPECT_EQ(s.count("Person:TriggerEnter(Other)"), 1);
  EXPECT_EQ(s.count("Ball:TriggerEnter(Person)"), 1);
  EXPECT_EQ(s.count("Person:CollisionEnter(Other)") + s.count("Ball:CollisionEnter(Person)"), 0);
  EXPECT_GT(s.count("Person:TriggerStay(Other)"), 0) << "they still overlap";

  // Switched back on for both, the two collide again.
  s.log.clear();
  s.world.destroy(ball);
  // Set on both, since either flag left off would keep the pair from colliding.
  for (auto* o : {&person, &other}) o->getComponent<Rigidbody2D>()->collideWithBodies = true;
  // Lifted clear first, with its lower edge at 3. It lands on the person's top at 2.5, which puts
  // its centre at 3.5.
  other.transform.localPosition = {0.2f, 4.0f, 0};
  s.tick(150);
  EXPECT_NEAR(other.position().y, 3.5f, 0.05f) << "on the person's head";
}

// Declared types, as scripts are: physics hands stays only to those with a stay hook.
struct ContactCounts {
  int enters = 0, stays = 0, exits = 0;
};
class HearsStays : public Component {
 public:
  ContactCounts n;
  void onCollisionEnter2D(const Collision2D&) override { ++n.enters; }
  void onCollisionStay2D(const Collision2D&) override { ++n.stays; }
  void onCollisionExit2D(const Collision2D&) override { ++n.exits; }
};
// The hook is inherited and not declared here, so a look at the type's own members alone would
// miss it.
class HearsStaysByItsBase : public HearsStays {};
class DeafToStays : public Component {
 public:
  ContactCounts n;
  void onCollisionEnter2D(const Collision2D&) override { ++n.enters; }
  void onCollisionExit2D(const Collision2D&) override { ++n.exits; }
};
SUNNY_REGISTER(PhysicsStayProbes) {
  describe<HearsStays>("HearsStays");
  describe<HearsStaysByItsBase>("HearsStaysByItsBase");
  describe<DeafToStays>("DeafToStays");
}

TEST(PhysicsContacts, StaysReachTheTypesWithAStayHookEvenWhenOneArrivesDuringTheContact) {
  Scene s;
  auto& floor = s.world.createObject("Floor");
  floor.addComponent<BoxCollider2D>().size = {10, 1};
  auto& box = s.world.createObject("Box");
  box.transform.localPosition = {0, 1.0f};
  box.addComponent<BoxCollider2D>().size = {1, 1};
  Scene::body(box);
  auto& deaf = box.addComponent<DeafToStays>();
  // Building the list also adds the two components that hear stays, so all four are in place
  // before the first tick.
  for (const auto& [c, hears] : std::vector<std::pair<const Component*, bool>>{
           {&deaf, false},
           {box.getComponent<Rigidbody2D>(), false},
           {&box.addComponent<HearsStaysByItsBase>(), true},
           {&box.addComponent<Probe>(), true}}) {  // undeclared: assumed to hear
    EXPECT_EQ(c->hearsContactStays(), hears) << c->typeName();
  }
  // Waits for the landing but gives up after 30 ticks, so a missing contact fails the check below
  // instead of hanging.
  for (int i = 0; i < 30 && deaf.n.enters == 0; ++i) s.tick();
  ASSERT_EQ(deaf.n.enters, 1);
  // Compared as a difference, because how many ticks pass before the contact begins is left open.
  const int before = box.getComponent<HearsStaysByItsBase>()->n.stays;
  s.tick(10);
  EXPECT_EQ(box.getComponent<HearsStaysByItsBase>()->n.stays, before + 10);

  // A script added to the resting floor hears the stays from the next tick, and the end.
  auto& late = floor.addComponent<HearsStays>();
  s.tick(5);
  EXPECT_EQ(late.n.stays, 5);
  // The enter is not repeated for a script that arrives while the contact is already going on.
  EXPECT_EQ(late.n.enters, 0);
  box.transform.localPosition = {0, 5.0f};
  s.tick();
  EXPECT_EQ(late.n.exits, 1);
  EXPECT_EQ(deaf.n.exits, 1);
  EXPECT_EQ(deaf.n.enters, 1);
}

TEST(PhysicsContacts, AOneWaySurfaceCatchesFromAboveAndLetsThroughFromBelow) {
  Scene s;
  s.box("Floor", {0, 0}, {10, 1});
  s.box("Shelf", {0, 2}, {4, 0.2f});
  s.collider("Shelf").oneWay = true;
  auto& above = s.box("Above", {-1, 4}, {0.5f, 0.5f});
  Scene::body(above);
  // let go with its bottom inside the shelf, as when dropped in front of a desk top
  auto& inside = s.box("Inside", {1, 2.1f}, {0.5f, 0.5f});
  Scene::body(inside);
  s.tick(150);
  // The shelf's top is at 2.1 and half the box is 0.25, which makes 2.35. The other one ends on
  // the floor's top at 0.5, so at 0.75.
  EXPECT_NEAR(above.position().y, 2.35f, 0.02f) << "rests on the shelf";
  EXPECT_NEAR(inside.position().y, 0.75f, 0.02f) << "fell through to the floor";
  EXPECT_EQ(s.count("Inside:CollisionEnter(Shelf)"), 0);
}

TEST(PhysicsContacts, DestroyingTheOtherSideInsideACallback) {
  for (bool destroyOther : {true, false}) {
    SCOPED_TRACE(destroyOther ? "destroys the other object" : "destroys its own object");
    Scene s;
    auto& zone = s.box("Zone", {0, 0}, {2, 2}, true);
    auto& item = s.box("Item", {0, 0}, {1, 1});
    Scene::body(item, BodyType::Dynamic, 0.0f);
    // Destroys an object while the enter of this very pair is being delivered. Both sides must
    // still get their enter, and the exit goes to the survivor alone.
    zone.getComponent<Probe>()->onEnter = [&, destroyOther](Probe& self, Collider2D& other) {
      s.world.destroy(destroyOther ? other.object() : self.object());
    };
    s.tick(4);
    const std::string survivor = destroyOther ? "Zone" : "Item";
    const std::string gone = destroyOther ? "Item" : "Zone";
    EXPECT_EQ(s.seen(survivor), (Events{survivor + ":TriggerEnter(" + gone + ")",
                                        survivor + ":TriggerExit(" + gone + ")"}));
    EXPECT_EQ(s.seen(gone), (Events{gone + ":TriggerEnter(" + survivor + ")"}))
        << "a destroyed object hears nothing more";
    // Ending the contact must also clear the bookkeeping, not just send the exit.
    EXPECT_EQ(s.world.dump()["physics"]["contacts"].size(), 0u);
  }
}

TEST(PhysicsContacts, DestroyingOnlyTheColliderTellsItsObjectToo) {
  Scene s;
  s.box("Zone", {0, 0}, {2, 2}, true);
  Scene::body(s.box("Item", {0, 0}, {1, 1}), BodyType::Dynamic, 0.0f);
  s.tick(2);
  // Just the collider component goes. Its object and probe live on, so unlike a destroyed object
  // this side can hear the exit.
  s.world.destroy(s.collider("Zone"));
  s.tick(2);
  EXPECT_EQ(s.seen("Item"), (Events{"Item:TriggerEnter(Zone)", "Item:TriggerStay(Zone)*",
                                    "Item:TriggerExit(Zone)"}));
  EXPECT_EQ(s.seen("Zone"), (Events{"Zone:TriggerEnter(Item)", "Zone:TriggerStay(Item)*",
                                    "Zone:TriggerExit(Item)"}));
}

TEST(PhysicsContacts, AFailingCallbackIsLoggedAndTheRestStillRun) {
  Scene s;
  auto& zone = s.box("Zone", {0, 0}, {2, 2}, true);
  Scene::body(s.box("Item", {0, 0}, {1, 1}), BodyType::Dynamic, 0.0f);
  zone.getComponent<Probe>()->onEnter = [](Probe&, Collider2D&) {
    throw std::runtime_error("no room in the zone");
  };
  s.tick(2);
  // The zone writes its entry before the hook throws, so both enters are there. The stays on the
  // second tick show that the contact goes on after the failure.
  EXPECT_EQ(s.seen("Item"), (Events{"Item:TriggerEnter(Zone)", "Item:TriggerStay(Zone)"}));
  EXPECT_EQ(s.seen("Zone"), (Events{"Zone:TriggerEnter(Item)", "Zone:TriggerStay(Item)"}));
  ASSERT_FALSE(s.world.log().lines().empty());
  const std::string error = s.world.log().lines().back().text;
  EXPECT_NE(error.find("onTriggerEnter2D on 'Zone': no room in the zone"), std::string::npos)
      << error;
}

TEST(PhysicsContacts, CompoundCollidersReportToTheChildAndToTheBody) {
  Scene s;
  auto& person = s.box("Person", {0, 0}, {0.5f, 0.5f});
  auto& rb = Scene::body(person, BodyType::Dynamic, 0.0f);
  // Legs has no body of its own, so its collider belongs to Person's. It covers y -2.5 to -1.5 and
  // the bed -2.25 to -1.75, while Person's own box ends at -0.25.
  auto& legs = s.box("Legs", {0, -2}, {1, 1}, false, &person);
  s.box("Bed", {0, -2}, {2, 0.5f}, true);
  s.tick(2);
  EXPECT_EQ(s.seen("Legs"), (Events{"Legs:TriggerEnter(Bed)", "Legs:TriggerStay(Bed)"}));
  EXPECT_EQ(s.seen("Person"), (Events{"Person:TriggerEnter(Bed)", "Person:TriggerStay(Bed)"}))
      << "once for the child's pair; the root's own box does not reach the bed";
  // The other side is told of the collider's own object, Legs, and not of the object that holds
  // the body.
  EXPECT_EQ(s.seen("Bed"), (Events{"Bed:TriggerEnter(Legs)", "Bed:TriggerStay(Legs)"}));

  // Starts inside Legs and ends at y -2.3, short of the bed's lower edge at -2.25, so the legs
  // alone can be hit.
  const auto hit = s.physics().raycast({0, -2.4f}, {0, 1}, 0.1f);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit.collider, legs.getComponent<BoxCollider2D>()) << "the child's collider is hit";
  EXPECT_EQ(hit.collider->attachedRigidbody(), &rb);
  EXPECT_EQ(&hit.collider->bodyObject(), &person);

  // Moving the body carries its child collider along; it leaves the bed.
  person.transform.localPosition = {0, 3};
  s.tick();
  EXPECT_EQ(s.seen("Person").back(), "Person:TriggerExit(Bed)");
  EXPECT_EQ(s.count("Person:TriggerExit(Bed)"), 1);
  // Legs lies 2 below its parent, so with Person at y 3 its centre is at 1.
  EXPECT_EQ(s.physics().overlapPoint({0, 1}), legs.getComponent<BoxCollider2D>());
}

TEST(PhysicsContacts, TriggerColliderOnTheBodyObjectHearsItOnce) {
  Scene s;
  // Collider and body sit on one object here, so telling the collider's object and the body's
  // object must not make two entries.
  Scene::body(s.box("Coin", {0, 0}, {1, 1}, true), BodyType::Dynamic, 0.0f);
  s.box("Slot", {0, 0}, {1, 1});
  s.tick();
  EXPECT_EQ(s.seen("Coin"), (Events{"Coin:TriggerEnter(Slot)"}));
}

TEST(PhysicsContacts, ScaleChangesResizeTheShape) {
  Scene s;
  auto& zone = s.box("Zone", {0, 0}, {1, 1}, true);
  // The zone reaches to x 0.5 and the item begins at 1.0, so they start apart. A kinematic body
  // stays there without needing its gravity switched off.
  Scene::body(s.box("Item", {1.5f, 0}, {1, 1}), BodyType::Kinematic);
  s.tick(2);
  EXPECT_TRUE(s.log.empty());
  EXPECT_EQ(s.physics().overlapPoint({0.8f, 0}), nullptr);
  zone.transform.localScale = {3, 3, 1};
  // Asked before any tick, so the query itself has to pick up the new scale. The zone now reaches
  // to 1.5, past the item's edge at 1.0.
  EXPECT_EQ(s.physics().overlapPoint({0.8f, 0}), zone.getComponent<BoxCollider2D>());
  EXPECT_EQ(zone.getComponent<BoxCollider2D>()->worldSize(), (Vec2{3, 3}));
  s.tick();
  EXPECT_EQ(s.seen("Item"), (Events{"Item:TriggerEnter(Zone)"}));
  s.tick();
  EXPECT_EQ(s.seen("Item").back(), "Item:TriggerStay(Zone)")
      << "a rebuilt shape keeps its contacts";
  zone.transform.localScale = {1, 1, 1};
  s.tick();
  EXPECT_EQ(s.seen("Item").back(), "Item:TriggerExit(Zone)");
}

// ---- Bodies and transforms -------------------------------------------------------------------

TEST(PhysicsBodies, ScriptMovesTeleportTheBodyAndKeepItsVelocity) {
  Scene s;
  auto& o = s.box("Ball", {0, 0}, {1, 1});
  auto& rb = Scene::body(o, BodyType::Dynamic, 0.0f);
  rb.setVelocity({1, 0});
  s.tick();
  // A speed of 1 over one tick of 0.02 s.
  EXPECT_NEAR(o.position().x, 0.02f, 1e-4f);
  o.transform.localPosition = {5, 5, 0};
  s.tick();
  // The move is taken first and the tick's 0.02 is added to it, so neither is lost.
  EXPECT_NEAR(o.position().x, 5.02f, 1e-4f);
  EXPECT_NEAR(o.position().y, 5.0f, 1e-4f);
  EXPECT_NEAR(rb.velocity().x, 1.0f, 1e-4f);
  EXPECT_EQ(s.physics().overlapPoint({5.4f, 5}), o.getComponent<BoxCollider2D>());
  EXPECT_EQ(s.physics().overlapPoint({0.4f, 0}), nullptr);

  // A turn by a script turns the shape too.
  o.getComponent<BoxCollider2D>()->size = {2, 0.4f};
  o.transform.localEulerAngles = {0, 0, 90};
  // The box of 2 by 0.4 now stands upright around (5.02, 5), so a point 0.9 above is inside. The
  // point 0.92 to the right would be inside if it still lay flat.
  EXPECT_NE(s.physics().overlapPoint({5.04f, 5.9f}), nullptr);
  EXPECT_EQ(s.physics().overlapPoint({5.94f, 5.0f}), nullptr);
}

TEST(PhysicsBodies, BodyTypesGravityAndRotation) {
  Scene s;
  // The bodies stand 3 apart and are 1 wide, so none disturbs another during the second.
  auto& dyn = s.box("Dynamic", {0, 0}, {1, 1});
  Scene::body(dyn);
  auto& floaty = s.box("Floaty", {3, 0}, {1, 1});
  Scene::body(floaty, BodyType::Dynamic, 0.0f);
  auto& kin = s.box("Kinematic", {6, 0}, {1, 1});
  Scene::body(kin, BodyType::Kinematic).setVelocity({0, 2});
  auto& stat = s.box("Static", {9, 0}, {1, 1});
  // Given the same speed as the kinematic body, to show that a static one does not follow it.
  Scene::body(stat, BodyType::Static).setVelocity({0, 2});
  auto& spinner = s.box("Spinner", {12, 0}, {1, 1});
  auto& spin = Scene::body(spinner, BodyType::Dynamic, 0.0f);
  spin.freezeRotation = false;
  spin.setAngularVelocity(90.0f);
  auto& frozen = s.box("Frozen", {15, 0}, {1, 1});
  Scene::body(frozen, BodyType::Dynamic, 0.0f).setAngularVelocity(90.0f);

  s.tick(50);  // one second
  // Free fall gives half of 9.81 after one second, about 4.9. Adding the speed up tick by tick can
  // come to about 5.0, which the tolerance of 0.2 allows for.
  EXPECT_NEAR(dyn.position().y, -0.5f * 9.81f, 0.2f);
  EXPECT_FLOAT_EQ(floaty.position().y, 0.0f);
  EXPECT_NEAR(kin.position().y, 2.0f, 1e-3f) << "kinematic: its velocity, no gravity";
  EXPECT_FLOAT_EQ(stat.position().y, 0.0f);
  EXPECT_NEAR(spinner.transform.localEulerAngles.z, 90.0f, 0.5f);
  EXPECT_FLOAT_EQ(frozen.transform.localEulerAngles.z, 0.0f) << "rotation is frozen by default";
  EXPECT_EQ(s.physics().gravity(), (Vec2{0, -9.81f}));
}

TEST(PhysicsBodies, VelocitySetBeforeTheBodyExistsAndKeptWhileItIsAway) {
  Scene s;
  auto& o = s.box("Ball", {0, 0}, {1, 1});
  auto& rb = Scene::body(o, BodyType::Dynamic, 0.0f);
  rb.setVelocity({0, 3});
  // No tick has run yet, so the component has to remember the value itself and give it back.
  EXPECT_EQ(rb.velocity(), (Vec2{0, 3}));
  s.tick(10);
  EXPECT_NEAR(o.position().y, 0.6f, 1e-3f);
  rb.setSimulated(false);
  s.tick(10);
  EXPECT_NEAR(o.position().y, 0.6f, 1e-3f) << "an unsimulated body stays where it is";
  EXPECT_EQ(s.physics().overlapPoint({0, 0.6f}), nullptr) << "and its colliders are out";
  rb.setSimulated(true);
  s.tick(10);
  // The speed of 3 was kept while the body was out: ten ticks, or 0.2 s, add another 0.6 to the
  // first.
  EXPECT_NEAR(o.position().y, 1.2f, 1e-3f);
}

// Broken data reaches physics as huge but finite numbers (or infinities made from them): Box2D
// asserts on those, so they must stop short of it, and the rest of the world plays on.
TEST(PhysicsBodies, AbsurdSizesScalesAndSpeedsNeverReachBox2D) {
  // Just below the largest float, about 3.4e38: finite itself, but doubling it gives infinity.
  constexpr float kHuge = 3e38f;
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* what;
    std::function<void(SceneObject&, Rigidbody2D&)> apply;
  };
  const std::vector<Case> cases = {
      {"size",
       [&](SceneObject& o, Rigidbody2D&) {
         o.getComponent<BoxCollider2D>()->size = {kHuge, kHuge};
       }},
      {"scale",
       [&](SceneObject& o, Rigidbody2D&) {
         o.transform.localScale = {kHuge, kHuge, 1};
       }},
      {"scale x size",
       [&](SceneObject& o, Rigidbody2D&) {
         // Both factors are finite, but their product is infinite, so checking them one at a time
         // would not catch it.
         o.transform.localScale = {kHuge, 1, 1};
         o.getComponent<BoxCollider2D>()->size = {kHuge, 1};
       }},
      {"position",
       [&](SceneObject& o, Rigidbody2D&) {
         o.transform.localPosition = {kHuge, -kHuge, 0};
       }},
      {"rotation",
       [&](SceneObject& o, Rigidbody2D&) {
         o.transform.localEulerAngles = {0, 0, kHuge};
       }},
      {"velocity",
       [&](SceneObject&, Rigidbody2D& rb) {
         rb.setVelocity({kHuge, inf});
         rb.freezeRotation = false;
         rb.setAngularVelocity(kHuge);
       }},
      {"mass and gravity",
       [&](SceneObject&, Rigidbody2D& rb) {
         rb.mass = kHuge;
         rb.gravityScale = -kHuge;
       }},
  };
  for (const auto& c : cases) {
    Scene s;
    s.box("Floor", {0, -2}, {20, 1});
    auto& ball = s.box("Ball", {0, 0}, {1, 1});
    auto& rb = Scene::body(ball);
    // One ordinary tick first, so the bad values reach a body that physics already knows.
    s.tick();
    c.apply(ball, rb);
    s.tick(5);
    // The results of these calls are not looked at; what counts is that they return and the world
    // still works below.
    s.physics().raycast({kHuge, 0}, {-1, 0}, inf);
    s.physics().overlapPoint({-kHuge, kHuge});
    s.physics().fixedStep(inf);
    // Another body in the same world still falls onto the floor and stays there.
    auto& other = s.box("Other", {5, 0}, {1, 1});
    Scene::body(other);
    s.tick(100);
    // The floor's top is at -1.5 and half the box is 0.5, which puts it at -1.0.
    EXPECT_NEAR(other.position().y, -1.0f, 0.05f) << c.what;
  }
}

TEST(PhysicsBodies, UiBoxTakesTheRectTimesTheCanvasScale) {
  test::TempContent content;
  // 108 canvas units make one world unit here. The boy's collider gives no size and takes the
  // rect, 108 by 216, which becomes 1 by 2; the chair's collider brings its own size.
  content.write("rooms/0-Ward.json", R"({"objects": [
    {"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera"}]},
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Boy", "position": [108, 0], "size": [108, 216], "pivot": [0.5, 0], "components": [
        {"type": "Rigidbody2D", "bodyType": "Kinematic", "gravityScale": 0, "freezeRotation": false},
        {"type": "BoxCollider2D", "isTrigger": true, "offset": [0, 0]}]},
      {"name": "Chair", "position": [0, -108], "components": [
        {"type": "BoxCollider2D", "size": [54, 54], "offset": [10, 0]}]}]}]})");
  World world(content.options());
  ASSERT_TRUE(world.rooms().openNow(0));
  world.step(Time::fixedDeltaTime);
  auto* boy = world.findPath("Canvas/Boy");
  auto* rb = boy->getComponent<Rigidbody2D>();
  ASSERT_NE(rb, nullptr);
  EXPECT_EQ(rb->bodyType, BodyType::Kinematic);
  EXPECT_FALSE(rb->freezeRotation);
  auto* box = boy->getComponent<BoxCollider2D>();
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->isTrigger);
  const Vec2 size = box->worldSize();
  EXPECT_NEAR(size.x, 1.0f, 1e-4f);
  EXPECT_NEAR(size.y, 2.0f, 1e-4f);
  auto& p = physics(world);
  // The rect stands on its pivot: from y 0 up to y 2 at x 0.5..1.5 in world units.
  EXPECT_EQ(p.overlapPoint({1.0f, 1.9f}), box);
  EXPECT_EQ(p.overlapPoint({1.0f, -0.1f}), nullptr);
  // An explicit size in canvas units, centred on the offset.
  auto* chair = world.findPath("Canvas/Chair")->getComponent<BoxCollider2D>();
  // The offset of 10 is about 0.093 in world units and half the width is 0.25, so the box runs
  // from about -0.157 to 0.343. This point is just inside the right edge, and the next is just
  // outside the left.
  EXPECT_EQ(p.overlapPoint({10.0f / 108 + 0.24f, -1.0f}), chair);
  EXPECT_EQ(p.overlapPoint({-0.2f, -1.0f}), nullptr);

  // Index 1 is the collider, the second component in the boy's list.
  const Json dumped = world.dumpObject(*boy)["components"][1]["fields"];
  EXPECT_EQ(dumped["isTrigger"], true) << "the base's fields are declared too";
  auto& copy = world.instantiate(*boy);
  EXPECT_TRUE(copy.getComponent<BoxCollider2D>()->isTrigger);
  EXPECT_EQ(copy.getComponent<Rigidbody2D>()->bodyType, BodyType::Kinematic);
}

// ---- Sleeping --------------------------------------------------------------------------------

// Bodies at rest sleep; whatever the scene does to one, or to what it lies on or in, wakes it, so
// its contacts still begin and end and it never hangs in the air.
struct SleepCase {
  const char* name;
  std::function<void(Scene&)> build;  // adds to a box "Box" resting on "Floor", "Zone" far off
  std::function<void(Scene&)> act;    // once every body sleeps
  int ticks;                          // after the act
  Events box;                         // what "Box" hears after the act, stays left out
  // May be empty, and then the log alone decides the case.
  std::function<void(Scene&)> check;
};

TEST(PhysicsSleeping, WhatTheSceneMovesOrChangesWakesAndKeepsItsContactsFresh) {
  const auto none = [](Scene&) {};
  const std::vector<SleepCase> cases = {
      {"lifted by a script into a trigger zone",
       none,
       [](Scene& s) {
         s.obj("Box").transform.localPosition = {20, 0, 0};
       },
       3,
       {"Box:CollisionExit(Floor)", "Box:TriggerEnter(Zone)"},
       {}},
      {"a trigger zone moved onto it, then away",
       none,
       [](Scene& s) {
         // Two moves with ticks in between, since the box has to feel the zone arrive before it
         // can feel it leave.
         s.obj("Zone").transform.localPosition = {0, 1, 0};
         s.tick(3);
         s.obj("Zone").transform.localPosition = {20, 0, 0};
       },
       3,
       {"Box:TriggerEnter(Zone)", "Box:TriggerExit(Zone)"},
       {}},
      {"the floor taken away from under it",
       none,
       [](Scene& s) {
         s.obj("Floor").transform.localPosition = {0, -20, 0};
       },
       20,
       {"Box:CollisionExit(Floor)"},
       [](Scene& s) { EXPECT_LT(s.obj("Box").position().y, 0.9f) << "it falls"; }},
      {"held weightless in the air, then let go with gravity back",
       [](Scene& s) {
         // Hangs at y 3 without gravity and falls asleep there. Giving the gravity back must wake
         // it, or it would go on hanging.
         s.obj("Box").transform.localPosition = {0, 3, 0};
         s.obj("Box").getComponent<Rigidbody2D>()->gravityScale = 0.0f;
       },
       [](Scene& s) { s.obj("Box").getComponent<Rigidbody2D>()->gravityScale = 1.0f; },
       60,
       {"Box:CollisionEnter(Floor)"},
       [](Scene& s) { EXPECT_NEAR(s.obj("Box").position().y, 1.0f, 0.02f); }},
      {"a trigger on a child of the body moved by a script",
       [](Scene& s) {
         s.box("Hand", {0, 0}, {0.5f, 0.5f}, true, &s.obj("Box"));
       },
       [](Scene& s) {
         // The box rests at y 1, so the hand ends up at (20, 0), in the middle of the zone, while
         // the body itself does not move.
         s.obj("Box/Hand").transform.localPosition = {20, -1, 0};
       },
       3,
       {"Box:TriggerEnter(Zone)"},
       {}},
      {"a zone grown until it reaches it",
       none,
       [](Scene& s) {
         // 2 wide times 30 is 60, so the zone reaches from x -10 to 50 and covers the box.
         s.obj("Zone").transform.localScale = {30, 30, 1};
       },
       3,
       {"Box:TriggerEnter(Zone)"},
       {}},
      {"a zone switched on where it lies",
       [](Scene& s) {
         s.obj("Zone").transform.localPosition = {0, 1, 0};
         // Off before the first tick, so no contact with the box exists until the act switches the
         // zone on.
         s.collider("Zone").setEnabled(false);
       },
       [](Scene& s) { s.collider("Zone").setEnabled(true); },
       3,
       {"Box:TriggerEnter(Zone)"},
       {}},
      {"gravity turned upside down",
       none,
       [](Scene& s) {
         s.physics().setGravity({0, 9.81f});
       },
       30,
       {"Box:CollisionExit(Floor)"},
       [](Scene& s) { EXPECT_GT(s.obj("Box").position().y, 1.5f) << "it rises"; }},
      {"picked from under another box: the one on top falls to the floor",
       [](Scene& s) {
         Scene::body(s.box("Top", {0, 2}, {1, 1}));
       },
       [](Scene& s) {
         // The zone does not hold the box, which falls on through it during the 60 ticks; that is
         // why both an enter and an exit are expected.
         s.obj("Box").transform.localPosition = {20, 0, 0};
       },
       60,
       {"Box:CollisionExit(Floor)", "Box:CollisionExit(Top)", "Box:TriggerEnter(Zone)",
        "Box:TriggerExit(Zone)"},
       [](Scene& s) {
         EXPECT_NEAR(s.obj("Top").position().y, 1.0f, 0.02f);
         EXPECT_EQ(s.count("Top:CollisionEnter(Floor)"), 1);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Scene s;
    s.box("Floor", {0, 0}, {10, 1});
    s.box("Zone", {20, 0}, {2, 2}, true);
    Scene::body(s.box("Box", {0, 1}, {1, 1}));
    c.build(s);
    s.tick(60);
    // Compared with the number of bodies in the scene, since a case may add its own. It ends the
    // test when one is awake, as the act would then prove nothing about waking.
    ASSERT_EQ(s.world.dump()["physics"]["asleep"].get<std::size_t>(),
              s.world.findObjectsOfType<Rigidbody2D>().size())
        << "every body at rest sleeps";
    // Entries up to here come from settling on the floor and are left out of the comparison.
    const std::size_t before = s.log.size();
    c.act(s);
    s.tick(c.ticks);
    Events heard;
    for (std::size_t i = before; i < s.log.size(); ++i)
      if (s.log[i].rfind("Box:", 0) == 0 && s.log[i].find("Stay") == std::string::npos)
        heard.push_back(s.log[i]);
    EXPECT_EQ(heard, c.box);
    // Calling an empty std::function throws, so cases without a check are passed over.
    if (c.check) c.check(s);
  }
}

// ---- Queries -----------------------------------------------------------------------------------

class PhysicsQueries : public ::testing::Test {
 protected:
  void SetUp() override {
    // Along the x axis Near covers 1.5 to 2.5, Zone 3.5 to 4.5 and Far 5.5 to 6.5. None has a
    // body, so queries must find plain colliders too.
    s.box("Near", {2, 0}, {1, 1});
    s.box("Zone", {4, 0}, {1, 1}, true);
    s.box("Far", {6, 0}, {1, 1});
  }
  Scene s;
  static std::vector<std::string> names(const std::vector<RaycastHit2D>& hits) {
    std::vector<std::string> out;
    for (const auto& h : hits) out.push_back(h.collider->object().name);
    return out;
  }
};

TEST_F(PhysicsQueries, RaysHitNearestFirstTriggersIncluded) {
  auto& p = s.physics();
  // The direction is 2 long and the distance still comes out as 1.5, so length in the direction
  // does not stretch the ray.
  const auto hit = p.raycast({0, 0}, {2, 0}, 10.0f);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit.collider->object().name, "Near");
  EXPECT_NEAR(hit.distance, 1.5f, 1e-3f);
  EXPECT_NEAR(hit.point.x, 1.5f, 1e-3f);
  const auto all = p.raycastAll({0, 0}, {1, 0}, 10.0f);
  EXPECT_EQ(names(all), (std::vector<std::string>{"Near", "Zone", "Far"}));
  EXPECT_NEAR(all[1].distance, 3.5f, 1e-3f);
  // The ray ends at x 3, past Near but short of the zone at 3.5.
  EXPECT_EQ(names(p.raycastAll({0, 0}, {1, 0}, 3.0f)), (std::vector<std::string>{"Near"}));
  EXPECT_FALSE(p.raycast({0, 0}, {-1, 0}, 10.0f));
  EXPECT_FALSE(p.raycast({0, 0}, {1, 0}, 1.0f)) << "too short";
}

TEST_F(PhysicsQueries, RayStartingInsideHitsAtDistanceZero) {
  auto& p = s.physics();
  // The last direction is zero: with no way to go, a ray that starts inside a collider still hits
  // it.
  for (Vec2 dir : {Vec2{1, 0}, Vec2{-1, 0}, Vec2{0, 0}}) {
    const auto hit = p.raycast({4.2f, 0.1f}, dir, 0.7f);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.collider->object().name, "Zone");
    EXPECT_EQ(hit.distance, 0.0f);
    EXPECT_EQ(hit.point, (Vec2{4.2f, 0.1f}));
  }
  EXPECT_EQ(names(p.raycastAll({4.2f, 0}, {1, 0}, 5.0f)),
            (std::vector<std::string>{"Zone", "Far"}));
  EXPECT_FALSE(p.raycast({3.0f, 0}, {0, 0}, 0.7f)) << "no direction: only what holds the origin";
}

TEST_F(PhysicsQueries, InactiveAndDisabledCollidersAreNotHit) {
  auto& p = s.physics();
  // No tick runs between the changes and the queries in this test, so each query has to see the
  // new state by itself.
  s.obj("Near").setActive(false);
  EXPECT_EQ(p.raycast({0, 0}, {1, 0}, 10.0f).collider->object().name, "Zone");
  s.collider("Zone").setEnabled(false);
  EXPECT_EQ(p.raycast({0, 0}, {1, 0}, 10.0f).collider->object().name, "Far");
  s.obj("Near").setActive(true);
  EXPECT_EQ(p.raycast({0, 0}, {1, 0}, 10.0f).collider->object().name, "Near");
}

TEST_F(PhysicsQueries, OverlapPointTakesTheTopmostInDrawOrder) {
  auto& p = s.physics();
  auto& panel = s.world.createObject("Panel");
  // Back covers x 9 to 11 and Front 9.5 to 10.5, so at 10 both are hit and at 10.8 just Back.
  auto& back = s.box("Back", {10, 0}, {2, 2}, false, &panel);
  auto& front = s.box("Front", {10, 0}, {1, 1}, true, &panel);
  EXPECT_EQ(p.overlapPoint({10, 0}), front.getComponent<BoxCollider2D>());
  EXPECT_EQ(p.overlapPoint({10.8f, 0}), back.getComponent<BoxCollider2D>());
  // The last sibling is drawn on top, so the same point now gives Back, and the full list has
  // Front second.
  back.setAsLastSibling();
  EXPECT_EQ(p.overlapPoint({10, 0}), back.getComponent<BoxCollider2D>());
  const auto all = p.overlapPointAll({10, 0});
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[1], front.getComponent<BoxCollider2D>());
  EXPECT_EQ(p.overlapPoint({20, 0}), nullptr);
}

// While the tree keeps its shape, queries and ticks go down what the last walk found: moves made
// by hand are still seen, and the next change of shape is seen at once.
TEST_F(PhysicsQueries, QueriesBetweenChangesOfShapeWalkTheTreeOnce) {
  auto& p = s.physics();
  auto walks = [&] { return s.world.dump()["physics"]["treeWalks"].get<int>(); };
  ASSERT_EQ(p.raycast({0, 0}, {1, 0}, 10.0f).collider->object().name, "Near");
  const int walked = walks();
  // Changes a position and nothing else: Near leaves the ray's path, and the query has to notice
  // without another walk.
  s.obj("Near").transform.localPosition = {0, 5, 0};
  EXPECT_EQ(p.raycast({0, 0}, {1, 0}, 10.0f).collider->object().name, "Zone");
  s.world.stepFrames(5);
  s.obj("Near").transform.localPosition = {1.5f, 0, 0};
  EXPECT_EQ(p.raycast({0, 0}, {1, 0}, 10.0f).collider->object().name, "Near");
  EXPECT_EQ(walks(), walked) << "nothing came, went or was switched";
  s.collider("Near").setEnabled(false);
  EXPECT_EQ(p.raycast({0, 0}, {1, 0}, 10.0f).collider->object().name, "Zone");
  s.box("Nearer", {1, 0}, {0.5f, 0.5f});
  EXPECT_EQ(p.raycast({0, 0}, {1, 0}, 10.0f).collider->object().name, "Nearer");
  // Two changes of shape, the disabled collider and the new box, cost one walk each, however many
  // components the box brings.
  EXPECT_EQ(walks(), walked + 2);
}

// ---- Pointer -----------------------------------------------------------------------------------

TEST(PhysicsPointer, DownDragUpOnTheTopmostCollider) {
  for (bool withCamera : {true, false}) {
    SCOPED_TRACE(withCamera ? "main camera" : "no camera: the default view");
    Scene s;
    if (withCamera) {
      auto& cam = s.world.createObject("Main Camera");
      cam.tag = "MainCamera";
      cam.addComponent<Camera>();
      // Moves the view to x 100, so a press that ignored the camera would land at the origin and
      // miss both boxes.
      cam.transform.localPosition = {100, 0, -10};
    }
    const float x = withCamera ? 100.0f : 0.0f;
    s.box("Bottom", {x, 0}, {2, 2});
    // Both boxes cover the pressed point. This one comes later in the order and takes the press,
    // although it is a trigger.
    s.box("Top", {x + 0.5f, 0}, {2, 2}, true);
    auto& in = s.world.input();
    in.press({kReferenceWidth / 2, kReferenceHeight / 2});  // the middle of the view
    s.world.step(1.0f / 60);
    in.move({0, 0});  // off every collider: the drag stays with the pressed object
    s.world.step(1.0f / 60);
    s.world.step(1.0f / 60);
    in.release({0, 0});
    s.world.step(1.0f / 60);
    // A further frame after the release, to show that nothing follows the up.
    s.world.step(1.0f / 60);
    // The frame of the press brings the down without a drag, and each of the two held frames
    // brings one drag.
    EXPECT_EQ(s.log,
              (Events{"Top:PointerDown", "Top:PointerDrag", "Top:PointerDrag", "Top:PointerUp"}));
  }
  Scene s;
  s.box("Far", {3, 3}, {1, 1});
  s.world.input().press({kReferenceWidth / 2, kReferenceHeight / 2});
  s.world.step(1.0f / 60);
  s.world.input().release({kReferenceWidth / 2, kReferenceHeight / 2});
  s.world.step(1.0f / 60);
  EXPECT_TRUE(s.log.empty()) << "a press on nothing reaches no one";
}

TEST(PhysicsPointer, PressedObjectDestroyedWhileHeld) {
  Scene s;
  auto& o = s.box("Balloon", {0, 0}, {1, 1});
  s.world.input().press({kReferenceWidth / 2, kReferenceHeight / 2});
  s.world.step(1.0f / 60);
  // Destruction waits for the end of the frame, so the next step still brings one drag. By the
  // time of the release there is no object left to hear the up.
  s.world.destroy(o);
  s.world.step(1.0f / 60);
  s.world.input().release({0, 0});
  s.world.step(1.0f / 60);
  EXPECT_EQ(s.log, (Events{"Balloon:PointerDown", "Balloon:PointerDrag"}));
}

// ---- Dump
// ----------------------------------------------------------------------------------------

TEST(PhysicsDump, BodiesAndContactsByPath) {
  Scene s;
  auto& room = s.world.createObject("Room");
  s.box("Bed", {0, 0}, {2, 2}, true, &room);
  Scene::body(s.box("Girl", {0, 0}, {1, 1}, false, &room), BodyType::Dynamic, 0.0f);
  s.tick();
  const Json physics = s.world.dump()["physics"];
  // Two, although just the girl has a Rigidbody2D: the bed's collider counts as a body as well.
  EXPECT_EQ(physics["bodies"], 2);
  // The pair is listed once, not once from each side.
  EXPECT_EQ(physics["contacts"], Json::parse(R"([["Room/Bed", "Room/Girl"]])"));
}

}  // namespace
