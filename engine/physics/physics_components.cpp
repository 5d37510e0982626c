// Physics: the components (rigid bodies and colliders) and their declarations.
#include "engine/physics/physics_world.h"

#include "engine/core/registry.h"

namespace engine {

using namespace physics_detail;

// Gives scripts access to body velocities, takes bodies and colliders out of the simulation on
// disable, and works out box sizes. Velocities come from the Box2D body while one exists and from
// the component's own fields otherwise; removeBody copies them back into those fields. Nothing
// here creates a body or fixture: that happens in sync(), which reads the public fields and the
// box's local size and centre.
Vec2 Rigidbody2D::velocity() const {
  if (auto* p = systemOf(*this))
    if (auto* b = p->impl_->findBody(*this)) return fromB2(b->body->GetLinearVelocity());
  return velocity_;
}

void Rigidbody2D::setVelocity(Vec2 v) {
  // Stored unbounded even without a body: ensureBody starts a new non-static body from this value
  // and bounds it there.
  velocity_ = v;
  if (auto* p = systemOf(*this))
    if (auto* b = p->impl_->findBody(*this))
      b->body->SetLinearVelocity(toB2(bounded(v, kMaxSpeed)));
}

float Rigidbody2D::angularVelocity() const {
  if (auto* p = systemOf(*this))
    if (auto* b = p->impl_->findBody(*this)) return b->body->GetAngularVelocity() * kRadToDeg;
  return angularVelocity_;
}

void Rigidbody2D::setAngularVelocity(float degreesPerSecond) {
  angularVelocity_ = degreesPerSecond;
  // While rotation is frozen the number is only stored, because Box2D would turn even a body of
  // fixed rotation that has an angular velocity.
  if (auto* p = systemOf(*this))
    if (auto* b = p->impl_->findBody(*this); b && !freezeRotation)
      b->body->SetAngularVelocity(bounded(degreesPerSecond, kMaxSpeed) * kDegToRad);
}

void Rigidbody2D::onDisable() {
  // The body leaves at once, ending its contacts; its colliders find their new body on the next
  // sync (an ancestor's, or their own static one).
  auto* p = systemOf(*this);
  // Box2D does not allow a body to be destroyed in the middle of a step.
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
    // Read before removeCollider, which destroys rec. A collider without a Rigidbody2D has a
    // static body keyed by the collider itself, so that body goes too; a rigid body stays for its
    // other colliders.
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
  // Only a size of zero on both axes takes the rect's: (2, 0) is used as it stands.
  return size.x == 0.0f && size.y == 0.0f ? object().rect.size : size;
}

Vec2 BoxCollider2D::localCenter() const {
  if (size.x != 0.0f || size.y != 0.0f) return offset;
  const RectSize& r = object().rect;
  // The rect's centre relative to its pivot: a 4 by 2 rect with pivot (0, 0) gives (2, 1), and
  // with pivot (0.5, 1) gives (0, -1).
  return offset + Vec2{(0.5f - r.pivot.x) * r.size.x, (0.5f - r.pivot.y) * r.size.y};
}

Vec2 BoxCollider2D::worldSize() const {
  const Vec2 s = localSize();
  const Vec3 scale = object().lossyScale();
  // A mirrored object has a negative scale, yet its size stays positive: 2 by 1 under scale (-3,
  // 1) gives 6 by 1.
  return {std::fabs(s.x * scale.x), std::fabs(s.y * scale.y)};
}

SUNNY_REGISTER(Physics) {
  // The numbers match the enumerators' own values, so they must change together.
  describeEnum<Rigidbody2D::BodyType>("BodyType",
                                      {{"Dynamic", 0}, {"Kinematic", 1}, {"Static", 2}});
  describe<Rigidbody2D>("Rigidbody2D")
      .field("bodyType", &Rigidbody2D::bodyType)
      .field("gravityScale", &Rigidbody2D::gravityScale)
      .field("simulated", &Rigidbody2D::simulated)
      .field("freezeRotation", &Rigidbody2D::freezeRotation)
      .field("mass", &Rigidbody2D::mass)
      .field("collideWithBodies", &Rigidbody2D::collideWithBodies);
  describe<Collider2D>("Collider2D")
      .field("isTrigger", &Collider2D::isTrigger)
      .field("offset", &Collider2D::offset)
      .field("oneWay", &Collider2D::oneWay);
  describe<BoxCollider2D>("BoxCollider2D").base<Collider2D>().field("size", &BoxCollider2D::size);
}

}  // namespace engine
