#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/world.h"

namespace engine {

class PhysicsSystem;

class Rigidbody2D : public Component {
 public:
  enum class BodyType { Dynamic, Kinematic, Static };

  BodyType bodyType = BodyType::Dynamic;
  float gravityScale = 1.0f;
  bool simulated = true;
  bool freezeRotation = true;
  float mass = 1.0f;
  // False: the body stands on colliders without a body of their own (floors, walls, shelves) but
  // passes through every other body; each such overlap is reported as a trigger contact instead.
  bool collideWithBodies = true;

  Vec2 velocity() const;
  void setVelocity(Vec2 v);
  float angularVelocity() const;
  void setAngularVelocity(float degreesPerSecond);
  void setSimulated(bool on) { simulated = on; }

  void onDisable() override;
  void onDestroy() override;

 private:
  friend class PhysicsSystem;
  Vec2 velocity_;  // kept while there is no body yet
  float angularVelocity_ = 0.0f;
};

// Base of colliders. A collider belongs to the body of its nearest ancestor (or own object) with a
// Rigidbody2D; without one it is static.
class Collider2D : public Component {
 public:
  bool isTrigger = false;
  Vec2 offset;  // local units of the object
  // A surface that catches bodies from above only (a desk top, a shelf): a body that is already
  // lower than its top when the two first meet passes through it, instead of being squeezed out.
  bool oneWay = false;

  // The nearest enabled Rigidbody2D on this object or an ancestor (simulated or not), or null.
  Rigidbody2D* attachedRigidbody() const;
  SceneObject& bodyObject() const;  // the object of the attached body, or the own object

  void onDisable() override;
  void onDestroy() override;
};

// A box: `size` in the object's local units, centred on `offset`; a zero size takes the rect's
// size and centres the box on the rect (so the pivot is honoured). The world size follows the
// object's world scale.
class BoxCollider2D : public Collider2D {
 public:
  Vec2 size;
  Vec2 worldSize() const;
  // The box in the object's local units.
  Vec2 localSize() const;
  Vec2 localCenter() const;
};

// What a solid contact reports to each side.
class Collision2D {
 public:
  Collider2D* collider = nullptr;       // the other collider
  Collider2D* otherCollider = nullptr;  // our own collider
  Rigidbody2D* rigidbody = nullptr;     // the other collider's body, if any
  SceneObject& gameObject() const { return collider->object(); }
};

struct RaycastHit2D {
  Collider2D* collider = nullptr;
  Vec2 point;
  float distance = 0.0f;
  explicit operator bool() const { return collider != nullptr; }
};

// Box2D underneath: steps on every physics tick, keeps bodies and transforms in step, and delivers
// begin/stay/end contacts to the scripts of both sides.
//
// - Every tick: sync() (fixtures follow the scene; a moved transform teleports its body, keeping
//   its velocity), one Box2D step, bodies write their poses back into their objects (local z
//   kept), then contacts are compared with the previous tick: enter on the first tick of a
//   touch, stay on each later tick while it lasts, exit when it ends. Callbacks run after the step,
//   never inside Box2D; what they change is picked up by the next sync().
// - Trigger contacts are overlaps where at least one collider is a trigger and at least one
//   belongs to a Rigidbody2D (of any body type); trigger-trigger pairs count. Solid contacts are
//   Box2D's touching contacts (at least one dynamic body). Two solid colliders of two bodies, one
//   of which does not collide with bodies, pass through each other: their overlap is a trigger
//   contact.
// - A collider that is disabled, destroyed or deactivated, or whose body goes away, ends its
//   contacts: exits reach each object of the pair that is not destroyed, on the next tick.
// - Topmost (overlapPoint, the pointer) is draw order: later in hierarchy order is higher (depth
//   first, the last child on top; kept-across-rooms objects above the room).
class PhysicsSystem : public System {
 public:
  explicit PhysicsSystem(World& world);
  ~PhysicsSystem() override;

  Vec2 gravity() const;
  void setGravity(Vec2 g);

  // Queries see the scene as it is now (they sync() first). Nearest hit first, ties topmost
  // first; triggers count; a ray that starts inside a collider hits it at distance 0; a zero
  // direction finds only what holds the origin.
  RaycastHit2D raycast(Vec2 origin, Vec2 direction, float distance) const;
  std::vector<RaycastHit2D> raycastAll(Vec2 origin, Vec2 direction, float distance) const;
  Collider2D* overlapPoint(Vec2 point) const;                  // the topmost collider at a point
  std::vector<Collider2D*> overlapPointAll(Vec2 point) const;  // topmost first
  // Brings Box2D in line with the scene now (colliders enabled, sizes, moved transforms).
  void sync();

  void beginFrame() override;  // pointer down / drag / up on the topmost collider
  void fixedStep(float dt) override;
  void dump(Json& out) const override;

 private:
  friend class Rigidbody2D;
  friend class Collider2D;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Short form for scripts: the physics of the object's world.
PhysicsSystem& physics(World& world);

}  // namespace engine
