#include "engine/physics/physics.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>

#include "engine/core/camera.h"
#include "engine/core/registry.h"

namespace engine {

namespace {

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

b2Vec2 toB2(Vec2 v) {
  return {v.x, v.y};
}
Vec2 fromB2(b2Vec2 v) {
  return {v.x, v.y};
}

b2BodyType toB2(Rigidbody2D::BodyType t) {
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

PhysicsSystem* systemOf(const Component& c) {
  World* w = c.object().world();
  return w ? w->system<PhysicsSystem>() : nullptr;
}

// The nearest enabled rigid body on the object or above it.
Rigidbody2D* nearestBody(const SceneObject& o) {
  for (const SceneObject* p = &o; p; p = p->parent()) {
    for (const auto& c : p->components()) {
      if (c->isDestroyed() || !c->enabled()) continue;
      if (auto* rb = dynamic_cast<Rigidbody2D*>(c.get())) return rb;
    }
  }
  return nullptr;
}

// Only solid pairs go through Box2D's contacts; trigger overlaps are found by queries, because
// Box2D makes no contact between bodies that are not dynamic and a trigger must see those too.
class SolidOnlyFilter : public b2ContactFilter {
 public:
  bool ShouldCollide(b2Fixture* a, b2Fixture* b) override {
    return !a->IsSensor() && !b->IsSensor() && b2ContactFilter::ShouldCollide(a, b);
  }
};

}  // namespace

// ---- The world of Box2D and its bookkeeping ----------------------------------------------------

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
    bool massDirty = true;
    std::uint64_t seen = 0;
  };

  struct ColliderRec {
    std::uint64_t id = 0;
    const Component* key = nullptr;
    std::weak_ptr<Collider2D> collider;
    std::weak_ptr<SceneObject> object;
    BodyRec* body = nullptr;
    b2Fixture* fixture = nullptr;  // null while the box is degenerate
    bool trigger = false;
    std::array<b2Vec2, 4> verts{};  // in the body's frame
    std::uint64_t seen = 0;
    int order = 0;  // draw order of the last sync: higher is on top
  };

  struct Hit {
    ColliderRec* rec = nullptr;
    Vec2 point;
    float distance = 0.0f;
  };

  explicit Impl(World& w) : world(w), b2(b2Vec2(0.0f, -9.81f)) {
    b2.SetContactFilter(&filter);
    // Sleeping bodies skip contact updates; a scene whose colliders appear and move under
    // scripts' hands needs every contact fresh on every tick.
    b2.SetAllowSleeping(false);
  }

  World& world;
  SolidOnlyFilter filter;
  b2World b2;
  // Records in the order they were made (deterministic walks), found by their component's
  // address; a record whose component has expired is stale and never matches.
  std::map<std::uint64_t, std::unique_ptr<BodyRec>> bodies;
  std::unordered_map<const Component*, BodyRec*> bodyIndex;
  std::map<std::uint64_t, std::unique_ptr<ColliderRec>> colliders;
  std::unordered_map<const Component*, ColliderRec*> colliderIndex;
  std::map<Key, Contact> contacts;
  std::vector<Event> pending;  // exits waiting for the next tick's delivery
  std::uint64_t nextId = 1;
  std::uint64_t pass = 0;
  int order = 0;
  std::weak_ptr<SceneObject> pressed;  // the object the pointer went down on

  // ---- Records ----

  BodyRec* findBody(const Component& owner) {
    auto it = bodyIndex.find(&owner);
    if (it == bodyIndex.end()) return nullptr;
    BodyRec* b = it->second;
    if (!b->owner.expired()) return b;
    removeBody(b->id);
    return nullptr;
  }

  ColliderRec* findCollider(const Component& c) {
    auto it = colliderIndex.find(&c);
    if (it == colliderIndex.end()) return nullptr;
    ColliderRec* rec = it->second;
    if (!rec->collider.expired()) return rec;
    removeCollider(rec->id);
    return nullptr;
  }

  static SideRefs sideOf(const ColliderRec& r) {
    return {r.collider, r.object, r.body->anchor, r.body->rigidbody};
  }

  static Side lock(const SideRefs& s) {
    return {s.collider.lock(), s.object.lock(), s.bodyObject.lock(), s.rigidbody.lock()};
  }

  // An event keeps both sides alive until it is delivered; without both colliders it is moot.
  bool makeEvent(Phase phase, const Key& key, const Contact& c, Event& out) const {
    out.phase = phase;
    out.trigger = c.trigger;
    out.key = key;
    out.a = lock(c.a);
    out.b = lock(c.b);
    return out.a.collider && out.b.collider;
  }

  // Ends every contact of a collider and takes its fixture out of Box2D.
  void removeCollider(std::uint64_t id) {
    auto it = colliders.find(id);
    if (it == colliders.end()) return;
    ColliderRec& rec = *it->second;
    for (auto c = contacts.begin(); c != contacts.end();) {
      if (c->first.first == id || c->first.second == id) {
        Event e;
        if (makeEvent(Phase::Exit, c->first, c->second, e)) pending.push_back(std::move(e));
        c = contacts.erase(c);
      } else {
        ++c;
      }
    }
    if (rec.fixture) {
      rec.body->body->DestroyFixture(rec.fixture);
      rec.body->massDirty = true;
    }
    colliderIndex.erase(rec.key);
    colliders.erase(it);
  }

  void removeBody(std::uint64_t bodyId) {
    auto it = bodies.find(bodyId);
    if (it == bodies.end()) return;
    BodyRec* b = it->second.get();
    std::vector<std::uint64_t> ids;
    for (const auto& [id, rec] : colliders)
      if (rec->body == b) ids.push_back(id);
    for (auto id : ids) removeCollider(id);
    if (auto rb = b->rigidbody.lock()) {
      // Kept for when the body comes back.
      rb->velocity_ = fromB2(b->body->GetLinearVelocity());
      rb->angularVelocity_ = b->body->GetAngularVelocity() * kRadToDeg;
    }
    b2.DestroyBody(b->body);
    bodyIndex.erase(b->key);
    bodies.erase(it);
  }

  // ---- Reconciling with the scene ----

  static bool poseMoved(const BodyRec& b, Vec2 pos, float angle) {
    return std::fabs(pos.x - b.pose.x) > kPoseEpsilon ||
           std::fabs(pos.y - b.pose.y) > kPoseEpsilon || std::fabs(angle - b.angle) > kPoseEpsilon;
  }

  BodyRec& ensureBody(Component& owner, SceneObject& anchor, Rigidbody2D* rb) {
    BodyRec* found = findBody(owner);
    if (found && found->seen == pass) return *found;
    const Vec2 pos = anchor.position().xy();
    const float angle = anchor.worldRotationZ();
    const auto type = rb ? rb->bodyType : Rigidbody2D::BodyType::Static;
    if (!found) {
      auto rec = std::make_unique<BodyRec>();
      rec->id = nextId++;
      rec->key = &owner;
      rec->owner = owner.weak_from_this();
      rec->anchor = anchor.weak_from_this();
      rec->hasRigidbody = rb != nullptr;
      b2BodyDef def;
      def.type = toB2(type);
      def.position = toB2(pos);
      def.angle = angle * kDegToRad;
      if (rb) {
        rec->rigidbody = std::static_pointer_cast<Rigidbody2D>(rb->shared_from_this());
        def.gravityScale = rb->gravityScale;
        def.fixedRotation = rb->freezeRotation;
        if (type != Rigidbody2D::BodyType::Static) {
          def.linearVelocity = toB2(rb->velocity_);
          // Box2D would still turn a body of fixed rotation that has an angular velocity.
          if (!rb->freezeRotation) def.angularVelocity = rb->angularVelocity_ * kDegToRad;
        }
        rec->gravityScale = rb->gravityScale;
        rec->freezeRotation = rb->freezeRotation;
        rec->mass = rb->mass;
      }
      rec->type = type;
      rec->body = b2.CreateBody(&def);
      rec->pose = pos;
      rec->angle = angle;
      found = rec.get();
      bodyIndex.emplace(&owner, rec.get());
      bodies.emplace(rec->id, std::move(rec));
    }
    BodyRec& b = *found;
    b.seen = pass;
    if (rb) {
      if (b.type != type) {
        b.type = type;
        b.body->SetType(toB2(type));
        b.massDirty = true;
      }
      if (b.gravityScale != rb->gravityScale) {
        b.gravityScale = rb->gravityScale;
        b.body->SetGravityScale(rb->gravityScale);
      }
      if (b.freezeRotation != rb->freezeRotation) {
        b.freezeRotation = rb->freezeRotation;
        b.body->SetFixedRotation(rb->freezeRotation);
        b.massDirty = true;
      }
      if (b.mass != rb->mass) {
        b.mass = rb->mass;
        b.massDirty = true;
      }
    }
    if (poseMoved(b, pos, angle)) {
      // A script moved the object: the body jumps there and keeps its velocity.
      b.body->SetTransform(toB2(pos), angle * kDegToRad);
      b.pose = pos;
      b.angle = angle;
    }
    return b;
  }

  // The box's corners in the body's frame; false when it is too thin to be a shape.
  static bool boxInBody(const BoxCollider2D& box, const BodyRec& body, std::array<b2Vec2, 4>& out) {
    const Vec2 c = box.localCenter();
    const Vec2 h = box.localSize() * 0.5f;
    const Affine2D m = box.object().worldMatrix();
    b2Transform frame;  // the anchor's pose, as the body has it
    frame.Set(toB2(body.pose), body.angle * kDegToRad);
    const std::array<Vec2, 4> corners{Vec2{c.x - h.x, c.y - h.y},
                                      {c.x + h.x, c.y - h.y},
                                      {c.x + h.x, c.y + h.y},
                                      {c.x - h.x, c.y + h.y}};
    for (std::size_t i = 0; i < 4; ++i) out[i] = b2MulT(frame, toB2(m.apply(corners[i])));
    const b2Vec2 e1 = out[1] - out[0];
    const b2Vec2 e2 = out[3] - out[0];
    return e1.Length() > kMinEdge && e2.Length() > kMinEdge &&
           std::fabs(b2Cross(e1, e2)) > kMinEdge * kMinEdge;
  }

  void ensureCollider(BoxCollider2D& box, BodyRec& body) {
    ColliderRec* rec = findCollider(box);
    if (rec && (rec->body != &body || rec->trigger != box.isTrigger)) {
      // A new body or a switch between trigger and solid: the contacts start anew.
      removeCollider(rec->id);
      rec = nullptr;
    }
    if (!rec) {
      auto r = std::make_unique<ColliderRec>();
      r->id = nextId++;
      r->key = &box;
      r->collider = std::static_pointer_cast<Collider2D>(box.shared_from_this());
      r->object = box.object().weak_from_this();
      r->body = &body;
      r->trigger = box.isTrigger;
      rec = r.get();
      colliderIndex.emplace(&box, r.get());
      colliders.emplace(r->id, std::move(r));
    }
    rec->seen = pass;
    rec->order = order++;

    std::array<b2Vec2, 4> verts;
    const bool valid = boxInBody(box, body, verts);
    bool same = valid == (rec->fixture != nullptr);
    if (same && valid) {
      for (std::size_t i = 0; i < 4 && same; ++i)
        same = (verts[i] - rec->verts[i]).LengthSquared() <= kShapeEpsilon * kShapeEpsilon;
    }
    if (same) return;
    if (rec->fixture) {
      body.body->DestroyFixture(rec->fixture);
      rec->fixture = nullptr;
    }
    body.massDirty = true;
    if (!valid) return;
    b2PolygonShape shape;
    shape.Set(verts.data(), 4);
    b2FixtureDef def;
    def.shape = &shape;
    def.density = 1.0f;
    def.friction = 0.4f;
    def.restitution = 0.0f;
    def.isSensor = box.isTrigger;
    def.userData.pointer = reinterpret_cast<std::uintptr_t>(rec);
    rec->fixture = body.body->CreateFixture(&def);
    rec->verts = verts;
  }

  void applyMass(BodyRec& b) {
    b.massDirty = false;
    if (b.body->GetType() != b2_dynamicBody) return;
    b.body->ResetMassData();
    if (b.mass <= 0.0f) return;
    b2MassData md;
    b.body->GetMassData(&md);
    if (md.mass > 0.0f) md.I *= b.mass / md.mass;
    md.mass = b.mass;
    b.body->SetMassData(&md);
  }

  void sync() {
    if (b2.IsLocked()) return;
    ++pass;
    order = 0;
    world.forEachActive([&](SceneObject& o) {
      for (const auto& c : o.components()) {
        if (c->isDestroyed() || !c->enabled()) continue;
        if (auto* rb = dynamic_cast<Rigidbody2D*>(c.get())) {
          if (rb->simulated) ensureBody(*rb, o, rb);
        } else if (auto* box = dynamic_cast<BoxCollider2D*>(c.get())) {
          Rigidbody2D* owner = nearestBody(o);
          if (owner && !owner->simulated) continue;  // its colliders are not in the world
          SceneObject& anchor = owner ? owner->object() : o;
          BodyRec& body = owner ? ensureBody(*owner, anchor, owner) : ensureBody(*box, o, nullptr);
          ensureCollider(*box, body);
        }
      }
      return true;
    });
    std::vector<std::uint64_t> gone;
    for (const auto& [id, rec] : colliders)
      if (rec->seen != pass) gone.push_back(id);
    for (auto id : gone) removeCollider(id);
    gone.clear();
    for (const auto& [id, b] : bodies) {
      if (b->seen != pass)
        gone.push_back(id);
      else if (b->massDirty)
        applyMass(*b);
    }
    for (auto id : gone) removeBody(id);
  }

  // Bodies that physics moved carry their objects along (local z kept).
  void writeBack() {
    for (auto& [id, b] : bodies) {
      if (!b->hasRigidbody || b->body->GetType() == b2_staticBody) continue;
      auto anchor = b->anchor.lock();
      if (!anchor || anchor->isDestroyed()) continue;
      const Vec2 p = fromB2(b->body->GetPosition());
      const float angle = b->freezeRotation ? b->angle : b->body->GetAngle() * kRadToDeg;
      if (!poseMoved(*b, p, angle)) continue;
      anchor->setPosition({p.x, p.y, anchor->position().z});
      if (!b->freezeRotation) {
        Vec3 e = anchor->eulerAngles();
        e.z = angle;
        anchor->setEulerAngles(e);
      }
      b->pose = anchor->position().xy();
      b->angle = anchor->worldRotationZ();
    }
  }

  // ---- Contacts ----

  static ColliderRec* recOf(b2Fixture* f) {
    return reinterpret_cast<ColliderRec*>(f->GetUserData().pointer);
  }
  static Key keyOf(const ColliderRec& a, const ColliderRec& b) {
    return a.id < b.id ? Key{a.id, b.id} : Key{b.id, a.id};
  }

  // Every pair touching now, with its kind (true: trigger).
  std::map<Key, bool> touchingNow() {
    std::map<Key, bool> now;
    for (b2Contact* c = b2.GetContactList(); c; c = c->GetNext()) {
      if (!c->IsTouching() || !c->IsEnabled()) continue;
      b2Fixture* fa = c->GetFixtureA();
      b2Fixture* fb = c->GetFixtureB();
      if (fa->IsSensor() || fb->IsSensor()) continue;
      now[keyOf(*recOf(fa), *recOf(fb))] = false;
    }
    struct Query : b2QueryCallback {
      std::vector<b2Fixture*> found;
      bool ReportFixture(b2Fixture* f) override {
        found.push_back(f);
        return true;
      }
    } query;
    for (const auto& [id, rec] : colliders) {
      if (!rec->fixture || !rec->body->hasRigidbody) continue;
      b2Fixture* fa = rec->fixture;
      b2AABB box;
      fa->GetShape()->ComputeAABB(&box, rec->body->body->GetTransform(), 0);
      query.found.clear();
      b2.QueryAABB(&query, box);
      for (b2Fixture* fb : query.found) {
        const ColliderRec& other = *recOf(fb);
        if (other.body == rec->body || (!rec->trigger && !other.trigger)) continue;
        // Pairs of two rigid bodies are tested once, from the side with the smaller id.
        if (other.body->hasRigidbody && other.id < rec->id) continue;
        if (b2TestOverlap(fa->GetShape(), 0, fb->GetShape(), 0, rec->body->body->GetTransform(),
                          other.body->body->GetTransform()))
          now[keyOf(*rec, other)] = true;
      }
    }
    return now;
  }

  // Compares this tick's touches with the last: exits, then enters, then stays.
  std::vector<Event> updateContacts() {
    std::vector<Event> events = std::move(pending);
    pending.clear();
    const auto now = touchingNow();
    for (auto it = contacts.begin(); it != contacts.end();) {
      auto n = now.find(it->first);
      if (n == now.end() || n->second != it->second.trigger) {
        Event e;
        if (makeEvent(Phase::Exit, it->first, it->second, e)) events.push_back(std::move(e));
        it = contacts.erase(it);
      } else {
        ++it;
      }
    }
    std::vector<Event> stays;
    for (const auto& [key, trigger] : now) {
      auto it = contacts.find(key);
      Event e;
      if (it != contacts.end()) {
        if (makeEvent(Phase::Stay, key, it->second, e)) stays.push_back(std::move(e));
        continue;
      }
      const ColliderRec& a = *colliders.at(key.first);
      const ColliderRec& b = *colliders.at(key.second);
      Contact c{trigger, sideOf(a), sideOf(b)};
      if (makeEvent(Phase::Enter, key, c, e)) events.push_back(std::move(e));
      contacts.emplace(key, std::move(c));
    }
    for (auto& e : stays) events.push_back(std::move(e));
    return events;
  }

  template <class F>
  void callEach(SceneObject& target, const char* hook, F&& fn) {
    if (target.isDestroyed()) return;
    const auto comps = target.components();  // a callback may add or remove components
    for (const auto& c : comps) {
      if (c->isDestroyed()) continue;
      try {
        fn(*c);
      } catch (const std::exception& e) {
        world.log().error(std::string(c->typeName()) + "." + hook + " on '" + target.path() +
                          "': " + e.what());
      }
    }
  }

  void deliver(const Event& e, const Side& self, const Side& other) {
    static constexpr const char* kTrigger[] = {"onTriggerEnter2D", "onTriggerStay2D",
                                               "onTriggerExit2D"};
    static constexpr const char* kCollision[] = {"onCollisionEnter2D", "onCollisionStay2D",
                                                 "onCollisionExit2D"};
    const auto phase = static_cast<std::size_t>(e.phase);
    Collision2D collision;
    collision.collider = other.collider.get();
    collision.otherCollider = self.collider.get();
    collision.rigidbody = other.rigidbody.get();
    auto call = [&](Component& c) {
      if (e.trigger) {
        switch (e.phase) {
          case Phase::Enter:
            c.onTriggerEnter2D(*other.collider);
            break;
          case Phase::Stay:
            c.onTriggerStay2D(*other.collider);
            break;
          case Phase::Exit:
            c.onTriggerExit2D(*other.collider);
            break;
        }
      } else {
        switch (e.phase) {
          case Phase::Enter:
            c.onCollisionEnter2D(collision);
            break;
          case Phase::Stay:
            c.onCollisionStay2D(collision);
            break;
          case Phase::Exit:
            c.onCollisionExit2D(collision);
            break;
        }
      }
    };
    const char* hook = e.trigger ? kTrigger[phase] : kCollision[phase];
    if (self.object) callEach(*self.object, hook, call);
    if (self.bodyObject && self.bodyObject != self.object) callEach(*self.bodyObject, hook, call);
  }

  void dispatch(const std::vector<Event>& events) {
    for (const auto& e : events) {
      if (e.phase != Phase::Exit) {
        // An earlier callback of this tick may have ended the contact.
        auto it = contacts.find(e.key);
        if (it == contacts.end() || it->second.trigger != e.trigger) continue;
      }
      deliver(e, e.a, e.b);
      deliver(e, e.b, e.a);
    }
  }

  // ---- Queries ----

  Collider2D* colliderOf(const ColliderRec& rec) const {
    auto c = rec.collider.lock();
    return c && !c->isDestroyed() ? c.get() : nullptr;
  }

  std::vector<ColliderRec*> containing(Vec2 point) {
    struct Query : b2QueryCallback {
      b2Vec2 p;
      std::vector<ColliderRec*> found;
      bool ReportFixture(b2Fixture* f) override {
        if (f->TestPoint(p)) found.push_back(recOf(f));
        return true;
      }
    } query;
    query.p = toB2(point);
    b2AABB box;
    box.lowerBound = query.p - b2Vec2(b2_epsilon, b2_epsilon);
    box.upperBound = query.p + b2Vec2(b2_epsilon, b2_epsilon);
    b2.QueryAABB(&query, box);
    std::sort(query.found.begin(), query.found.end(),
              [](const ColliderRec* a, const ColliderRec* b) { return a->order > b->order; });
    return query.found;
  }

  // Every collider on the ray, nearest first (ties: topmost first); those holding the origin at 0.
  std::vector<Hit> castRay(Vec2 origin, Vec2 direction, float distance) {
    std::vector<Hit> hits;
    for (ColliderRec* r : containing(origin)) hits.push_back({r, origin, 0.0f});
    const float len = direction.length();
    distance = std::min(distance, kMaxRayDistance);
    if (len > 0.0f && distance > 0.0f && std::isfinite(len)) {
      const Vec2 d = direction * (1.0f / len);
      struct Ray : b2RayCastCallback {
        std::vector<Hit>* out = nullptr;
        float length = 0.0f;
        float ReportFixture(b2Fixture* f, const b2Vec2& p, const b2Vec2&, float fraction) override {
          ColliderRec* r = recOf(f);
          const bool inside =
              std::any_of(out->begin(), out->end(), [r](const Hit& h) { return h.rec == r; });
          if (!inside) out->push_back({r, fromB2(p), fraction * length});
          return 1.0f;  // keep going: every hit is wanted
        }
      } ray;
      ray.out = &hits;
      ray.length = distance;
      b2.RayCast(&ray, toB2(origin), toB2(origin + d * distance));
    }
    std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
      if (a.distance != b.distance) return a.distance < b.distance;
      return a.rec->order > b.rec->order;
    });
    return hits;
  }

  RaycastHit2D toHit(const Hit& h) const { return {colliderOf(*h.rec), h.point, h.distance}; }

  // ---- Pointer ----

  Vec2 screenToWorld(Vec2 screen) const {
    if (const Camera* cam = world.mainCamera()) return cam->screenToWorld(screen).xy();
    return {(screen.x - kReferenceWidth / 2.0f) / kCanvasUnitsPerWorldUnit,
            (kReferenceHeight / 2.0f - screen.y) / kCanvasUnitsPerWorldUnit};
  }

  void pointer() {
    Input& in = world.input();
    auto call = [&](SceneObject& o, const char* hook, void (Component::*fn)()) {
      callEach(o, hook, [fn](Component& c) { (c.*fn)(); });
    };
    if (in.pointerDown()) {
      pressed.reset();
      sync();
      auto under = containing(screenToWorld(in.pointerPosition()));
      if (under.empty()) return;
      auto object = under.front()->object.lock();
      if (!object) return;
      pressed = object;
      call(*object, "onPointerDown", &Component::onPointerDown);
      return;
    }
    auto object = pressed.lock();
    if (!object || object->isDestroyed()) {
      pressed.reset();
      return;
    }
    if (in.pointerHeld()) {
      call(*object, "onPointerDrag", &Component::onPointerDrag);
    } else {
      pressed.reset();
      if (in.pointerUp()) call(*object, "onPointerUp", &Component::onPointerUp);
    }
  }
};

// ---- PhysicsSystem
// -------------------------------------------------------------------------------

PhysicsSystem::PhysicsSystem(World& world) : System(world), impl_(std::make_unique<Impl>(world)) {}

PhysicsSystem::~PhysicsSystem() = default;

Vec2 PhysicsSystem::gravity() const {
  return fromB2(impl_->b2.GetGravity());
}

void PhysicsSystem::setGravity(Vec2 g) {
  impl_->b2.SetGravity(toB2(g));
}

void PhysicsSystem::sync() {
  impl_->sync();
}

RaycastHit2D PhysicsSystem::raycast(Vec2 origin, Vec2 direction, float distance) const {
  impl_->sync();
  const auto hits = impl_->castRay(origin, direction, distance);
  return hits.empty() ? RaycastHit2D{} : impl_->toHit(hits.front());
}

std::vector<RaycastHit2D> PhysicsSystem::raycastAll(Vec2 origin, Vec2 direction,
                                                    float distance) const {
  impl_->sync();
  std::vector<RaycastHit2D> out;
  for (const auto& h : impl_->castRay(origin, direction, distance)) out.push_back(impl_->toHit(h));
  return out;
}

Collider2D* PhysicsSystem::overlapPoint(Vec2 point) const {
  impl_->sync();
  const auto found = impl_->containing(point);
  return found.empty() ? nullptr : impl_->colliderOf(*found.front());
}

std::vector<Collider2D*> PhysicsSystem::overlapPointAll(Vec2 point) const {
  impl_->sync();
  std::vector<Collider2D*> out;
  for (auto* r : impl_->containing(point)) out.push_back(impl_->colliderOf(*r));
  return out;
}

void PhysicsSystem::beginFrame() {
  impl_->pointer();
}

void PhysicsSystem::fixedStep(float dt) {
  impl_->sync();
  impl_->b2.Step(dt, 8, 3);
  impl_->writeBack();
  impl_->dispatch(impl_->updateContacts());
}

void PhysicsSystem::dump(Json& out) const {
  Json contacts = Json::array();
  for (const auto& [key, c] : impl_->contacts) {
    auto a = c.a.object.lock();
    auto b = c.b.object.lock();
    if (a && b) contacts.push_back(Json::array({a->path(), b->path()}));
  }
  out["physics"] = {{"bodies", impl_->b2.GetBodyCount()},
                    {"colliders", impl_->colliders.size()},
                    {"contacts", std::move(contacts)}};
}

PhysicsSystem& physics(World& world) {
  auto* p = world.system<PhysicsSystem>();
  if (!p) throw std::logic_error("the world has no physics");
  return *p;
}

// ---- Components
// ----------------------------------------------------------------------------------

Vec2 Rigidbody2D::velocity() const {
  if (auto* p = systemOf(*this))
    if (auto* b = p->impl_->findBody(*this)) return fromB2(b->body->GetLinearVelocity());
  return velocity_;
}

void Rigidbody2D::setVelocity(Vec2 v) {
  velocity_ = v;
  if (auto* p = systemOf(*this))
    if (auto* b = p->impl_->findBody(*this)) b->body->SetLinearVelocity(toB2(v));
}

float Rigidbody2D::angularVelocity() const {
  if (auto* p = systemOf(*this))
    if (auto* b = p->impl_->findBody(*this)) return b->body->GetAngularVelocity() * kRadToDeg;
  return angularVelocity_;
}

void Rigidbody2D::setAngularVelocity(float degreesPerSecond) {
  angularVelocity_ = degreesPerSecond;
  if (auto* p = systemOf(*this))
    if (auto* b = p->impl_->findBody(*this); b && !freezeRotation)
      b->body->SetAngularVelocity(degreesPerSecond * kDegToRad);
}

void Rigidbody2D::onDisable() {
  // The body leaves at once, ending its contacts; its colliders find their new body on the next
  // sync (an ancestor's, or their own static one).
  auto* p = systemOf(*this);
  if (!p || p->impl_->b2.IsLocked()) return;
  if (auto* b = p->impl_->findBody(*this)) p->impl_->removeBody(b->id);
}

void Rigidbody2D::onDestroy() {
  onDisable();
}

Rigidbody2D* Collider2D::attachedRigidbody() const {
  return nearestBody(object());
}

SceneObject& Collider2D::bodyObject() const {
  Rigidbody2D* rb = attachedRigidbody();
  return rb ? rb->object() : object();
}

void Collider2D::onDisable() {
  // Ends the contacts now, while both sides are whole: the exits are delivered on the next tick
  // even if this collider is being destroyed.
  auto* p = systemOf(*this);
  if (!p || p->impl_->b2.IsLocked()) return;
  if (auto* rec = p->impl_->findCollider(*this)) {
    const bool ownBody = !rec->body->hasRigidbody;
    p->impl_->removeCollider(rec->id);
    if (ownBody)
      if (auto* b = p->impl_->findBody(*this)) p->impl_->removeBody(b->id);
  }
}

void Collider2D::onDestroy() {
  onDisable();
}

Vec2 BoxCollider2D::localSize() const {
  return size.x == 0.0f && size.y == 0.0f ? object().rect.size : size;
}

Vec2 BoxCollider2D::localCenter() const {
  if (size.x != 0.0f || size.y != 0.0f) return offset;
  const RectSize& r = object().rect;
  return offset + Vec2{(0.5f - r.pivot.x) * r.size.x, (0.5f - r.pivot.y) * r.size.y};
}

Vec2 BoxCollider2D::worldSize() const {
  const Vec2 s = localSize();
  const Vec3 scale = object().lossyScale();
  return {std::fabs(s.x * scale.x), std::fabs(s.y * scale.y)};
}

SUNNY_SYSTEM(PhysicsSystem, 100);

SUNNY_REGISTER(Physics) {
  describeEnum<Rigidbody2D::BodyType>("BodyType",
                                      {{"Dynamic", 0}, {"Kinematic", 1}, {"Static", 2}});
  describe<Rigidbody2D>("Rigidbody2D")
      .field("bodyType", &Rigidbody2D::bodyType)
      .field("gravityScale", &Rigidbody2D::gravityScale)
      .field("simulated", &Rigidbody2D::simulated)
      .field("freezeRotation", &Rigidbody2D::freezeRotation)
      .field("mass", &Rigidbody2D::mass);
  describe<Collider2D>("Collider2D")
      .field("isTrigger", &Collider2D::isTrigger)
      .field("offset", &Collider2D::offset);
  describe<BoxCollider2D>("BoxCollider2D").base<Collider2D>().field("size", &BoxCollider2D::size);
}

}  // namespace engine
