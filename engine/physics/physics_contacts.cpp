// Physics: touches compared tick to tick, and enter / stay / exit delivered to both sides.
#include "engine/physics/physics_world.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace engine {

using namespace physics_detail;

// An event keeps both sides alive until it is delivered; without both colliders it is moot.
bool PhysicsSystem::Impl::makeEvent(Phase phase, const Key& key, const Contact& c,
                                    Event& out) const {
  out.phase = phase;
  out.trigger = c.trigger;
  out.key = key;
  out.a = lock(c.a);
  out.b = lock(c.b);
  return out.a.collider && out.b.collider;
}

void PhysicsSystem::Impl::touched(b2Contact* c, bool begins) {
  const Key key = keyOf(*recOf(c->GetFixtureA()), *recOf(c->GetFixtureB()));
  if (begins)
    touching[key] = c;
  else
    touching.erase(key);
  changed.push_back(key);
}

bool PhysicsSystem::Impl::touchesNow(const Key& key, bool& trigger) const {
  if (auto t = touching.find(key); t != touching.end()) {
    trigger = triggerPair(t->second->GetFixtureA(), t->second->GetFixtureB());
    return true;
  }
  trigger = true;
  return std::binary_search(queriedNow.begin(), queriedNow.end(), key);
}

void PhysicsSystem::Impl::queryStillBodies() {
  queried.swap(queriedNow);
  queriedNow.clear();
  struct Query : b2QueryCallback {
    b2Fixture* self = nullptr;
    std::vector<Key>* out = nullptr;
    bool ReportFixture(b2Fixture* f) override {
      const ColliderRec& a = *recOf(self);
      const ColliderRec& b = *recOf(f);
      // Pairs with a dynamic body are Box2D's contacts; two still rigid bodies are tested once,
      // from the side with the smaller id.
      if (b.body == a.body || f->GetBody()->GetType() == b2_dynamicBody) return true;
      if (!a.trigger && !b.trigger && !passThrough(a, b)) return true;
      if (b.body->hasRigidbody && b.id < a.id) return true;
      if (b2TestOverlap(self->GetShape(), 0, f->GetShape(), 0, a.body->body->GetTransform(),
                        b.body->body->GetTransform()))
        out->push_back(keyOf(a, b));
      return true;
    }
  } query;
  query.out = &queriedNow;
  for (const auto& [id, rec] : colliders) {
    if (!rec->fixture || !rec->body->hasRigidbody || rec->body->body->GetType() == b2_dynamicBody)
      continue;
    b2AABB box;
    rec->fixture->GetShape()->ComputeAABB(&box, rec->body->body->GetTransform(), 0);
    query.self = rec->fixture;
    b2.QueryAABB(&query, box);
  }
  std::sort(queriedNow.begin(), queriedNow.end());
  queriedNow.erase(std::unique(queriedNow.begin(), queriedNow.end()), queriedNow.end());
  // What began or ended among them is a change like Box2D's.
  std::set_symmetric_difference(queried.begin(), queried.end(), queriedNow.begin(),
                                queriedNow.end(), std::back_inserter(changed));
}

bool PhysicsSystem::Impl::heard(const Contact& c) {
  auto hears = [](const std::weak_ptr<SceneObject>& side) {
    const auto o = side.lock();
    if (!o) return false;
    for (const auto& comp : o->components())
      if (!comp->isDestroyed() && comp->hearsContactStays()) return true;
    return false;
  };
  return hears(c.a.object) || hears(c.a.bodyObject) || hears(c.b.object) || hears(c.b.bodyObject);
}

void PhysicsSystem::Impl::recheckContactsOf(b2Body& body) {
  for (b2ContactEdge* e = body.GetContactList(); e; e = e->next)
    changed.push_back(keyOf(*recOf(e->contact->GetFixtureA()), *recOf(e->contact->GetFixtureB())));
}

// Exits, then enters, then stays. A contact can only begin, end or change its kind in a pair that
// Box2D or the queries reported changed (or recheckContactsOf named), so only those are looked at;
// a resting heap costs nothing here but its stays, and only those somebody hears.
void PhysicsSystem::Impl::updateContacts() {
  events.clear();
  stays.clear();
  for (auto& e : pending) events.push_back(std::move(e));
  pending.clear();
  queryStillBodies();
  std::sort(changed.begin(), changed.end());
  changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
  for (const Key& key : changed) {
    auto it = contacts.find(key);
    bool trigger = false;
    if (it == contacts.end() || (touchesNow(key, trigger) && trigger == it->second.trigger))
      continue;
    // Ended, or it may begin again below as the other kind.
    Event e;
    if (makeEvent(Phase::Exit, it->first, it->second, e)) events.push_back(std::move(e));
    contacts.erase(it);
  }
  // Stays of the contacts that lasted from the last tick; components may have come or gone.
  const bool recheck = heardVersion != world.structureVersion();
  heardVersion = world.structureVersion();
  for (auto& [key, c] : contacts) {
    if (recheck) c.heard = heard(c);
    if (!c.heard) continue;
    Event e;
    if (makeEvent(Phase::Stay, key, c, e)) stays.push_back(std::move(e));
  }
  for (const Key& key : changed) {
    bool trigger = false;
    if (contacts.count(key) || !touchesNow(key, trigger)) continue;
    const auto a = colliders.find(key.first), b = colliders.find(key.second);
    if (a == colliders.end() || b == colliders.end()) continue;
    Contact c{trigger, true, sideOf(*a->second), sideOf(*b->second)};
    c.heard = heard(c);
    Event e;
    if (makeEvent(Phase::Enter, key, c, e)) events.push_back(std::move(e));
    contacts.emplace(key, std::move(c));
  }
  changed.clear();
  for (auto& e : stays) events.push_back(std::move(e));
  stays.clear();
}

void PhysicsSystem::Impl::deliver(const Event& e, const Side& self, const Side& other) {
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
  const bool stay = e.phase == Phase::Stay;
  if (self.object) callEach(*self.object, hook, call, stay);
  if (self.bodyObject && self.bodyObject != self.object)
    callEach(*self.bodyObject, hook, call, stay);
}

void PhysicsSystem::Impl::dispatch() {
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

}  // namespace engine
