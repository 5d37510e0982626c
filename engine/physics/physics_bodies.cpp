// Physics: bodies and colliders kept in line with the scene, and poses written back.
#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cmath>

namespace engine {

using namespace physics_detail;

auto PhysicsSystem::Impl::findBody(const Component& owner) -> BodyRec* {
  auto it = bodyIndex.find(&owner);
  if (it == bodyIndex.end()) return nullptr;
  BodyRec* b = it->second;
  if (!b->owner.expired()) return b;
  removeBody(b->id);
  return nullptr;
}

auto PhysicsSystem::Impl::findCollider(const Component& c) -> ColliderRec* {
  auto it = colliderIndex.find(&c);
  if (it == colliderIndex.end()) return nullptr;
  ColliderRec* rec = it->second;
  if (!rec->collider.expired()) return rec;
  removeCollider(rec->id);
  return nullptr;
}

// Ends every contact of a collider and takes its fixture out of Box2D.
void PhysicsSystem::Impl::removeCollider(std::uint64_t id) {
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

void PhysicsSystem::Impl::removeBody(std::uint64_t bodyId) {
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

auto PhysicsSystem::Impl::ensureBody(Component& owner, SceneObject& anchor, Rigidbody2D* rb)
    -> BodyRec& {
  BodyRec* found = findBody(owner);
  if (found && found->seen == pass) return *found;
  const Vec2 pos = bounded(anchor.position().xy(), kMaxCoordinate);
  const float angle = boundedAngle(anchor.worldRotationZ());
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
      def.gravityScale = bounded(rb->gravityScale, kMaxFactor);
      def.fixedRotation = rb->freezeRotation;
      if (type != Rigidbody2D::BodyType::Static) {
        def.linearVelocity = toB2(bounded(rb->velocity_, kMaxSpeed));
        // Box2D would still turn a body of fixed rotation that has an angular velocity.
        if (!rb->freezeRotation)
          def.angularVelocity = bounded(rb->angularVelocity_, kMaxSpeed) * kDegToRad;
      }
      rec->gravityScale = rb->gravityScale;
      rec->freezeRotation = rb->freezeRotation;
      rec->mass = rb->mass;
      rec->collideWithBodies = rb->collideWithBodies;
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
    // Any change wakes the body: a sleeping one would not feel gravity given back on a drop.
    if (b.type != type) {
      b.type = type;
      b.body->SetType(toB2(type));
      b.massDirty = b.moved = true;
    }
    if (b.gravityScale != rb->gravityScale) {
      b.gravityScale = rb->gravityScale;
      b.body->SetGravityScale(bounded(rb->gravityScale, kMaxFactor));
      b.moved = true;
    }
    if (b.freezeRotation != rb->freezeRotation) {
      b.freezeRotation = rb->freezeRotation;
      b.body->SetFixedRotation(rb->freezeRotation);
      b.massDirty = b.moved = true;
    }
    if (b.mass != rb->mass) {
      b.mass = rb->mass;
      b.massDirty = b.moved = true;
    }
    if (b.collideWithBodies != rb->collideWithBodies) {
      b.collideWithBodies = rb->collideWithBodies;
      for (b2Fixture* f = b.body->GetFixtureList(); f; f = f->GetNext()) f->Refilter();
      recheckContactsOf(*b.body);  // its touching pairs become triggers or stop being them
      b.moved = true;
    }
  }
  if (poseMoved(b, pos, angle)) {
    // A script moved the object: the body jumps there and keeps its velocity.
    b.body->SetTransform(toB2(pos), angle * kDegToRad);
    b.pose = pos;
    b.angle = angle;
    b.moved = true;
  }
  return b;
}

// The box's corners in the body's frame; false when it is too thin to be a shape.
bool PhysicsSystem::Impl::boxInBody(const BoxCollider2D& box, const BodyRec& body,
                                    std::array<b2Vec2, 4>& out) {
  const Vec2 c = box.localCenter();
  const Vec2 h = box.localSize() * 0.5f;
  const Affine2D m = box.object().worldMatrix();
  b2Transform frame;  // the anchor's pose, as the body has it
  frame.Set(toB2(body.pose), body.angle * kDegToRad);
  const std::array<Vec2, 4> corners{Vec2{c.x - h.x, c.y - h.y},
                                    {c.x + h.x, c.y - h.y},
                                    {c.x + h.x, c.y + h.y},
                                    {c.x - h.x, c.y + h.y}};
  for (std::size_t i = 0; i < 4; ++i) {
    const Vec2 p = m.apply(corners[i]);
    // A box reaching past the bounds (or scaled to infinity) is broken data, not a shape.
    if (!(std::fabs(p.x) <= kMaxCoordinate && std::fabs(p.y) <= kMaxCoordinate)) return false;
    out[i] = b2MulT(frame, toB2(p));
  }
  const b2Vec2 e1 = out[1] - out[0];
  const b2Vec2 e2 = out[3] - out[0];
  return e1.Length() > kMinEdge && e2.Length() > kMinEdge &&
         std::fabs(b2Cross(e1, e2)) > kMinEdge * kMinEdge;
}

void PhysicsSystem::Impl::ensureCollider(BoxCollider2D& box, BodyRec& body) {
  ColliderRec* rec = findCollider(box);
  if (rec) rec->oneWay = box.oneWay;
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
    r->oneWay = box.oneWay;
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
  body.massDirty = body.moved = true;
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

void PhysicsSystem::Impl::applyMass(BodyRec& b) {
  b.massDirty = false;
  if (b.body->GetType() != b2_dynamicBody) return;
  b.body->ResetMassData();
  if (!(b.mass > 0.0f)) return;
  b2MassData md;
  b.body->GetMassData(&md);
  if (md.mass > 0.0f) md.I *= std::min(b.mass, kMaxFactor) / md.mass;
  md.mass = std::min(b.mass, kMaxFactor);
  b.body->SetMassData(&md);
}

void PhysicsSystem::Impl::sync() {
  if (b2.IsLocked()) return;
  if (visitsVersion == world.structureVersion() && syncFromVisits()) return;
  walkTree();
}

// A body (box null) or a box with the nearest body above it (rb, or null).
void PhysicsSystem::Impl::visit(Rigidbody2D* rb, BoxCollider2D* box) {
  if (!box) {
    if (rb->simulated) ensureBody(*rb, rb->object(), rb);
    return;
  }
  if (rb && !rb->simulated) return;  // its colliders are not in the world
  BodyRec& body = rb ? ensureBody(*rb, rb->object(), rb) : ensureBody(*box, box->object(), nullptr);
  ensureCollider(*box, body);
}

void PhysicsSystem::Impl::walkTree() {
  ++pass;
  order = 0;
  visits.clear();
  world.forEachActive([&](SceneObject& o) {
    for (const auto& c : o.components()) {
      if (c->isDestroyed() || !c->enabled()) continue;
      if (auto* rb = dynamic_cast<Rigidbody2D*>(c.get())) {
        visits.push_back({std::static_pointer_cast<Rigidbody2D>(rb->shared_from_this()),
                          {},
                          false,
                          true,
                          rb->simulated});
        visit(rb, nullptr);
      } else if (auto* box = dynamic_cast<BoxCollider2D*>(c.get())) {
        Rigidbody2D* owner = nearestBody(o);
        Visit v{{},
                std::static_pointer_cast<BoxCollider2D>(box->shared_from_this()),
                true,
                owner != nullptr,
                owner ? owner->simulated : true};
        if (owner) v.body = std::static_pointer_cast<Rigidbody2D>(owner->shared_from_this());
        visits.push_back(std::move(v));
        visit(owner, box);
      }
    }
    return true;
  });
  visitsVersion = world.structureVersion();
  ++treeWalks;
  dropUnseen();
}

bool PhysicsSystem::Impl::syncFromVisits() {
  ++pass;
  order = 0;
  for (const Visit& v : visits) {
    const auto rb = v.body.lock();
    if (v.hasBody && (!rb || rb->isDestroyed() || rb->simulated != v.simulated)) return false;
    if (!v.ofBox) {
      visit(rb.get(), nullptr);
      continue;
    }
    const auto box = v.box.lock();
    if (!box || box->isDestroyed()) return false;
    visit(rb.get(), box.get());
  }
  dropUnseen();
  return true;
}

void PhysicsSystem::Impl::dropUnseen() {
  std::vector<std::uint64_t> gone;
  for (const auto& [id, rec] : colliders)
    if (rec->seen != pass) gone.push_back(id);
  for (auto id : gone) removeCollider(id);
  gone.clear();
  for (const auto& [id, b] : bodies) {
    if (b->seen != pass) {
      gone.push_back(id);
      continue;
    }
    if (b->massDirty) applyMass(*b);
    if (b->moved) {
      b->moved = false;
      wakeAround(*b->body);
    }
  }
  for (auto id : gone) removeBody(id);
}

void PhysicsSystem::Impl::wakeAround(b2Body& body) {
  struct Waker : b2QueryCallback {
    static void wake(b2Body& b) {
      if (b.GetType() != b2_staticBody) b.SetAwake(true);
    }
    bool ReportFixture(b2Fixture* f) override {
      wake(*f->GetBody());
      return true;
    }
  } waker;
  Waker::wake(body);
  // An awake body that moves keeps its own contacts fresh; a static one does not.
  if (body.GetType() != b2_staticBody) return;
  // What it touched where it was (the contacts that may end), and what it overlaps where it is
  // now (those that may begin; Box2D makes their contacts on the next step).
  for (b2ContactEdge* e = body.GetContactList(); e; e = e->next) Waker::wake(*e->other);
  for (b2Fixture* f = body.GetFixtureList(); f; f = f->GetNext())
    b2.QueryAABB(&waker, f->GetAABB(0));
}

// Bodies that physics moved carry their objects along (local z kept).
void PhysicsSystem::Impl::writeBack() {
  for (auto& [id, b] : bodies) {
    if (!b->hasRigidbody || b->body->GetType() == b2_staticBody) continue;
    // Bodies at rest (asleep or not) are passed over before their objects are looked up.
    const Vec2 p = fromB2(b->body->GetPosition());
    const float angle = b->freezeRotation ? b->angle : b->body->GetAngle() * kRadToDeg;
    if (!poseMoved(*b, p, angle)) continue;
    auto anchor = b->anchor.lock();
    if (!anchor || anchor->isDestroyed()) continue;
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

}  // namespace engine
