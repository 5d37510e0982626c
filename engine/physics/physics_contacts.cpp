// Physics: touches compared tick to tick, and enter / stay / exit delivered to both sides.
#include "engine/physics/physics_world.h"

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

// Every pair touching now, with its kind (true: trigger).
auto PhysicsSystem::Impl::touchingNow() -> std::map<Key, bool> {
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
      if (other.body == rec->body) continue;
      if (!rec->trigger && !other.trigger && !passThrough(*rec, other)) continue;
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
auto PhysicsSystem::Impl::updateContacts() -> std::vector<Event> {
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
  if (self.object) callEach(*self.object, hook, call);
  if (self.bodyObject && self.bodyObject != self.object) callEach(*self.bodyObject, hook, call);
}

void PhysicsSystem::Impl::dispatch(const std::vector<Event>& events) {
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
