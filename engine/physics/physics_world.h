#pragma once

// The Box2D world behind PhysicsSystem and its bookkeeping, shared by the physics files only:
// physics_bodies.cpp (bodies and colliders kept in line with the scene), physics_contacts.cpp
// (touches compared tick to tick and delivered), physics_queries.cpp (rays and points),
// physics_pointer.cpp (the pointer on colliders), physics_components.cpp (the components).

#include <box2d/box2d.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/physics/physics.h"

namespace engine {

namespace physics_detail {

constexpr float kPi = 3.14159265358979f;
constexpr float kDegToRad = kPi / 180.0f;
constexpr float kRadToDeg = 180.0f / kPi;
// A pose closer than this to the one physics last saw is not a script's move.
constexpr float kPoseEpsilon = 1e-5f;
// Vertices closer than this to the fixture's are the same shape (float noise of the transforms).
constexpr float kShapeEpsilon = 1e-4f;
// Boxes thinner than this cannot be a Box2D polygon; they take no part.
constexpr float kMinEdge = b2_linearSlop;
constexpr float kMaxRayDistance = 1e5f;

// Positions, speeds and factors beyond these are broken data (a scale of 3e38 in a room file):
// Box2D asserts on them, as its sums overflow, so they are held at these bounds before they reach
// it. The screen is about 20 units wide.
constexpr float kMaxCoordinate = 1e5f;
constexpr float kMaxSpeed = 1e5f;
constexpr float kMaxFactor = 1e6f;  // gravity scale, mass
constexpr float kMaxStep = 1.0f;    // seconds in one physics step

inline float bounded(float v, float limit) {
  return std::isfinite(v) ? std::clamp(v, -limit, limit) : 0.0f;
}
inline Vec2 bounded(Vec2 v, float limit) {
  return {bounded(v.x, limit), bounded(v.y, limit)};
}
// An angle in degrees; a huge one is taken within one turn (Box2D's sines lose all precision).
inline float boundedAngle(float degrees) {
  if (!std::isfinite(degrees)) return 0.0f;
  return std::fabs(degrees) <= kMaxFactor ? degrees : std::fmod(degrees, 360.0f);
}

inline b2Vec2 toB2(Vec2 v) {
  return {v.x, v.y};
}
inline Vec2 fromB2(b2Vec2 v) {
  return {v.x, v.y};
}

inline b2BodyType toB2(Rigidbody2D::BodyType t) {
  switch (t) {
    case Rigidbody2D::BodyType::Dynamic:
      return b2_dynamicBody;
    case Rigidbody2D::BodyType::Kinematic:
      return b2_kinematicBody;
    case Rigidbody2D::BodyType::Static:
      break;
  }
  return b2_staticBody;
}

inline PhysicsSystem* systemOf(const Component& c) {
  World* w = c.object().world();
  return w ? w->system<PhysicsSystem>() : nullptr;
}

// The nearest enabled rigid body on the object or above it.
inline Rigidbody2D* nearestBody(const SceneObject& o) {
  for (const SceneObject* p = &o; p; p = p->parent()) {
    for (const auto& c : p->components()) {
      if (c->isDestroyed() || !c->enabled()) continue;
      if (auto* rb = dynamic_cast<Rigidbody2D*>(c.get())) return rb;
    }
  }
  return nullptr;
}

}  // namespace physics_detail

struct PhysicsSystem::Impl {
  using Key = std::pair<std::uint64_t, std::uint64_t>;  // two collider ids, smaller first

  // One side of a contact as it was when the contact began.
  struct SideRefs {
    std::weak_ptr<Collider2D> collider;
    std::weak_ptr<SceneObject> object;
    std::weak_ptr<SceneObject> bodyObject;
    std::weak_ptr<Rigidbody2D> rigidbody;
  };
  // The same, held for the delivery of one callback.
  struct Side {
    std::shared_ptr<Collider2D> collider;
    std::shared_ptr<SceneObject> object;
    std::shared_ptr<SceneObject> bodyObject;
    std::shared_ptr<Rigidbody2D> rigidbody;
  };
  struct Contact {
    bool trigger = false;
    // A component on either side has a stay hook (looked at again when the tree changes): a pair
    // nobody hears, such as an item resting on the floor, makes no stay events.
    bool heard = true;
    SideRefs a, b;
  };
  enum class Phase { Enter, Stay, Exit };
  struct Event {
    Phase phase = Phase::Enter;
    bool trigger = false;
    Key key;
    Side a, b;
  };

  struct BodyRec {
    std::uint64_t id = 0;
    const Component* key = nullptr;     // the Rigidbody2D, or the collider of its own static body
    std::weak_ptr<Component> owner;     // the same: an expired one marks a stale record
    std::weak_ptr<SceneObject> anchor;  // the object whose pose is the body's
    std::weak_ptr<Rigidbody2D> rigidbody;
    bool hasRigidbody = false;  // false: a collider's own static body
    b2Body* body = nullptr;
    Vec2 pose;  // the anchor's world pose as physics last saw or wrote it
    float angle = 0.0f;
    Rigidbody2D::BodyType type = Rigidbody2D::BodyType::Static;
    float gravityScale = 1.0f;
    bool freezeRotation = true;
    float mass = 1.0f;
    bool collideWithBodies = true;
    bool massDirty = true;
    std::uint64_t seen = 0;
    // Made, moved, reshaped or changed by the scene since the last step: before the next one it
    // wakes, with whatever it touches or overlaps (see wakeAround).
    bool moved = true;
  };

  struct ColliderRec {
    std::uint64_t id = 0;
    const Component* key = nullptr;
    std::weak_ptr<Collider2D> collider;
    std::weak_ptr<SceneObject> object;
    BodyRec* body = nullptr;
    b2Fixture* fixture = nullptr;  // null while the box is degenerate
    bool trigger = false;
    bool oneWay = false;
    std::array<b2Vec2, 4> verts{};  // in the body's frame
    std::uint64_t seen = 0;
    int order = 0;  // draw order of the last sync: higher is on top
  };

  struct Hit {
    ColliderRec* rec = nullptr;
    Vec2 point;
    float distance = 0.0f;
  };

  // Solid colliders of two bodies that pass through each other (one does not collide with bodies).
  static bool passThrough(const ColliderRec& a, const ColliderRec& b) {
    return a.body->hasRigidbody && b.body->hasRigidbody &&
           (!a.body->collideWithBodies || !b.body->collideWithBodies);
  }
  // A one-way surface meets a body that reaches below its top already: they pass. Box2D asks when
  // their boxes first overlap (with its margin), so a body falling from above is caught.
  static bool below(b2Fixture* surface, b2Fixture* other) {
    if (!recOf(surface)->oneWay || other->GetBody()->GetType() != b2_dynamicBody) return false;
    // Both boxes carry Box2D's skin; a body resting on the top is not below it.
    constexpr float kTolerance = 2.0f * b2_polygonRadius + b2_linearSlop;
    return other->GetAABB(0).lowerBound.y < surface->GetAABB(0).upperBound.y - kTolerance;
  }
  // A pair touches as a trigger when either side is one, or when the two bodies pass through each
  // other; such pairs never push.
  static bool triggerPair(b2Fixture* a, b2Fixture* b) {
    return a->IsSensor() || b->IsSensor() || passThrough(*recOf(a), *recOf(b));
  }
  // Box2D keeps the touching pairs (a contact needs a dynamic body; triggers on bodies that are
  // not dynamic are found by queries, see touchingStill). Trigger pairs never collide.
  struct Filter : b2ContactFilter {
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override {
      if (triggerPair(a, b)) return true;
      return !below(a, b) && !below(b, a) && b2ContactFilter::ShouldCollide(a, b);
    }
  };
  // Touches begin and end as Box2D finds them, in its step or when a fixture goes; the tick reads
  // the pairs that changed.
  struct Listener : b2ContactListener {
    Impl* impl = nullptr;
    void BeginContact(b2Contact* c) override { impl->touched(c, true); }
    void EndContact(b2Contact* c) override { impl->touched(c, false); }
    void PreSolve(b2Contact* c, const b2Manifold*) override {
      if (triggerPair(c->GetFixtureA(), c->GetFixtureB())) c->SetEnabled(false);
    }
  };

  explicit Impl(World& w) : world(w), b2(b2Vec2(0.0f, -9.81f)) {
    listener.impl = this;
    b2.SetContactFilter(&filter);
    b2.SetContactListener(&listener);
    // Bodies at rest sleep (Box2D skips their contacts and their solving); whatever the scene
    // changes about a body wakes it and what it touches before the next step (wakeMoved).
    b2.SetAllowSleeping(true);
  }

  World& world;
  Filter filter;
  Listener listener;
  b2World b2;
  // Records in the order they were made (deterministic walks), found by their component's
  // address; a record whose component has expired is stale and never matches.
  std::map<std::uint64_t, std::unique_ptr<BodyRec>> bodies;
  std::unordered_map<const Component*, BodyRec*> bodyIndex;
  std::map<std::uint64_t, std::unique_ptr<ColliderRec>> colliders;
  std::unordered_map<const Component*, ColliderRec*> colliderIndex;
  std::map<Key, Contact> contacts;
  std::vector<Event> pending;  // exits waiting for the next tick's delivery
  // Pairs Box2D reports touching now, and those whose touch began or ended since the last tick.
  std::map<Key, b2Contact*> touching;
  std::vector<Key> changed;
  std::uint64_t heardVersion = 0;  // the world's structure version `Contact::heard` was found at
  // Pairs found by queries last tick (triggers on bodies that are not dynamic).
  std::vector<Key> queried, queriedNow;
  // Kept from tick to tick, so that a steady tick allocates nothing.
  std::vector<Event> events, stays;
  std::vector<std::shared_ptr<Component>> callees;
  std::uint64_t nextId = 1;
  std::uint64_t pass = 0;
  int order = 0;
  // What the last walk of the tree met, in its order: a rigid body, or a box with the nearest
  // body above it, each with the body's `simulated` as it was. While the tree keeps its shape,
  // a sync goes down this list instead of the tree.
  struct Visit {
    std::weak_ptr<Rigidbody2D> body;
    std::weak_ptr<BoxCollider2D> box;
    bool ofBox = false;  // false: a visit of the body itself
    bool hasBody = false;
    bool simulated = true;
  };
  std::vector<Visit> visits;
  std::uint64_t visitsVersion = 0;     // the world's structure version the list was made from
  std::uint64_t treeWalks = 0;         // counted for the dump: how often the list had to be remade
  std::weak_ptr<SceneObject> pressed;  // the object the pointer went down on

  // ---- Records ----

  BodyRec* findBody(const Component& owner);

  ColliderRec* findCollider(const Component& c);

  static SideRefs sideOf(const ColliderRec& r) {
    return {r.collider, r.object, r.body->anchor, r.body->rigidbody};
  }

  static Side lock(const SideRefs& s) {
    return {s.collider.lock(), s.object.lock(), s.bodyObject.lock(), s.rigidbody.lock()};
  }

  // An event keeps both sides alive until it is delivered; without both colliders it is moot.
  bool makeEvent(Phase phase, const Key& key, const Contact& c, Event& out) const;

  // Ends every contact of a collider and takes its fixture out of Box2D.
  void removeCollider(std::uint64_t id);

  void removeBody(std::uint64_t bodyId);

  // ---- Reconciling with the scene ----

  static bool poseMoved(const BodyRec& b, Vec2 pos, float angle) {
    return std::fabs(pos.x - b.pose.x) > physics_detail::kPoseEpsilon ||
           std::fabs(pos.y - b.pose.y) > physics_detail::kPoseEpsilon ||
           std::fabs(angle - b.angle) > physics_detail::kPoseEpsilon;
  }

  BodyRec& ensureBody(Component& owner, SceneObject& anchor, Rigidbody2D* rb);

  // The box's corners in the body's frame; false when it is too thin to be a shape.
  static bool boxInBody(const BoxCollider2D& box, const BodyRec& body, std::array<b2Vec2, 4>& out);

  void ensureCollider(BoxCollider2D& box, BodyRec& body);

  void applyMass(BodyRec& b);

  void sync();
  // Goes down `visits`; false when the list no longer fits (a body's `simulated` changed, or a
  // component went), and the tree must be walked.
  bool syncFromVisits();
  void walkTree();
  // A body (box null), or a box with the nearest body above it (rb, or null when none).
  void visit(Rigidbody2D* rb, BoxCollider2D* box);
  void dropUnseen();
  // Box2D updates no contact between two bodies that are asleep or static, so a body that the
  // scene moved, reshaped or changed wakes; when it is static, every body it touched or overlaps
  // now wakes instead: their contacts begin and end on the next step, and what rested on it falls.
  void wakeAround(b2Body& body);
  void wakeMoved();

  // Bodies that physics moved carry their objects along (local z kept).
  void writeBack();

  // ---- Contacts ----

  static ColliderRec* recOf(b2Fixture* f) {
    return reinterpret_cast<ColliderRec*>(f->GetUserData().pointer);
  }
  static Key keyOf(const ColliderRec& a, const ColliderRec& b) {
    return a.id < b.id ? Key{a.id, b.id} : Key{b.id, a.id};
  }

  // Box2D's word that a pair began or stopped touching.
  void touched(b2Contact* c, bool begins);

  // Whether a pair touches now, and as what (true: trigger).
  bool touchesNow(const Key& key, bool& trigger) const;

  // Trigger overlaps of rigid bodies that are not dynamic, which Box2D makes no contacts for.
  void queryStillBodies();

  // Whether a component on either side hears stays.
  static bool heard(const Contact& c);

  // A body whose kind of contact may change without Box2D beginning or ending them (it starts or
  // stops passing through bodies) has its pairs looked at on the next tick.
  void recheckContactsOf(b2Body& body);

  // This tick's exits, then enters, then stays, into `events`.
  void updateContacts();

  // A callback to every live component of the object, each through the world's hook guard.
  // `staysOnly`: only components that hear stays.
  template <class F>
  void callEach(SceneObject& target, const char* hook, F&& fn, bool staysOnly = false) {
    if (target.isDestroyed()) return;
    // Held apart from the object's list, since a callback may add or remove components; in one
    // list kept across calls (as a stack: a callback may cause another delivery).
    const std::size_t base = callees.size();
    callees.insert(callees.end(), target.components().begin(), target.components().end());
    for (std::size_t i = base; i < callees.size(); ++i) {
      Component& c = *callees[i];
      if (!c.isDestroyed() && (!staysOnly || c.hearsContactStays()))
        world.runHook(c, hook, [&] { fn(c); });
    }
    callees.resize(base);
  }

  void deliver(const Event& e, const Side& self, const Side& other);

  void dispatch();

  // ---- Queries ----

  Collider2D* colliderOf(const ColliderRec& rec) const;

  std::vector<ColliderRec*> containing(Vec2 point);

  // Every collider on the ray, nearest first (ties: topmost first); those holding the origin at 0.
  std::vector<Hit> castRay(Vec2 origin, Vec2 direction, float distance);

  RaycastHit2D toHit(const Hit& h) const { return {colliderOf(*h.rec), h.point, h.distance}; }

  // ---- Pointer ----

  Vec2 screenToWorld(Vec2 screen) const;

  void pointer();
};

}  // namespace engine
