// Physics: the system in the frame (ticks, gravity, dump).
#include "engine/physics/physics_world.h"

#include <stdexcept>

namespace engine {

using namespace physics_detail;

// Runs Box2D once per physics tick, on top of the world and the body, collider and contact records
// kept in Impl. The order within a tick matters: the scene goes into Box2D, the step runs, and
// moved poses return to their objects. Contacts are compared after that, and callbacks run last,
// when all records are settled.
PhysicsSystem::PhysicsSystem(World& world) : System(world), impl_(std::make_unique<Impl>(world)) {}

PhysicsSystem::~PhysicsSystem() = default;

Vec2 PhysicsSystem::gravity() const {
  return fromB2(impl_->b2.GetGravity());
}

void PhysicsSystem::setGravity(Vec2 g) {
  impl_->b2.SetGravity(toB2(bounded(g, kMaxSpeed)));
  // Bodies asleep under the old gravity would float under the new one.
  for (b2Body* b = impl_->b2.GetBodyList(); b; b = b->GetNext())
    if (b->GetType() != b2_staticBody) b->SetAwake(true);
}

void PhysicsSystem::sync() {
  impl_->sync();
}

void PhysicsSystem::fixedStep(float dt) {
  impl_->sync();
  // std::clamp would let a NaN through, so a dt that is not finite becomes 0; 8 and 3 are Box2D's
  // velocity and position iterations.
  impl_->b2.Step(std::isfinite(dt) ? std::clamp(dt, 0.0f, kMaxStep) : 0.0f, 8, 3);
  impl_->writeBack();
  impl_->updateContacts();
  impl_->dispatch();
}

void PhysicsSystem::dump(Json& out) const {
  Json contacts = Json::array();
  for (const auto& [key, c] : impl_->contacts) {
    auto a = c.a.object.lock();
    auto b = c.b.object.lock();
    // Contacts hold their objects weakly, so a pair that has lost either one is left out.
    if (a && b) contacts.push_back(Json::array({a->path(), b->path()}));
  }
  int asleep = 0;
  for (const b2Body* b = impl_->b2.GetBodyList(); b; b = b->GetNext())
    asleep += b->GetType() != b2_staticBody && !b->IsAwake();
  out["physics"] = {{"bodies", impl_->b2.GetBodyCount()},
                    {"asleep", asleep},
                    {"colliders", impl_->colliders.size()},
                    {"treeWalks", impl_->treeWalks},
                    {"contacts", std::move(contacts)}};
}

PhysicsSystem& physics(World& world) {
  auto* p = world.system<PhysicsSystem>();
  if (!p) throw std::logic_error("the world has no physics");
  return *p;
}

SUNNY_SYSTEM(PhysicsSystem, Physics);

}  // namespace engine
