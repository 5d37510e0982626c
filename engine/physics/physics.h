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

  Rigidbody2D* attachedRigidbody() const;
  SceneObject& bodyObject() const;  // the object of the attached body, or the own object

  void onDisable() override;
  void onDestroy() override;
};

// A box: `size` in the object's local units; zero takes the rect's size. The world size follows the
// object's world scale.
class BoxCollider2D : public Collider2D {
 public:
  Vec2 size;
  Vec2 worldSize() const;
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
class PhysicsSystem : public System {
 public:
  explicit PhysicsSystem(World& world);
  ~PhysicsSystem() override;

  Vec2 gravity() const;
  void setGravity(Vec2 g);

  // Nearest hit first; triggers count; a ray that starts inside a collider hits it at distance 0.
  RaycastHit2D raycast(Vec2 origin, Vec2 direction, float distance) const;
  std::vector<RaycastHit2D> raycastAll(Vec2 origin, Vec2 direction, float distance) const;
  Collider2D* overlapPoint(Vec2 point) const;  // the topmost collider at a point
  std::vector<Collider2D*> overlapPointAll(Vec2 point) const;
  // Brings Box2D in line with the scene now (colliders enabled, sizes, moved transforms).
  void sync();

  void beginFrame() override;  // pointer down / drag / up on the topmost collider
  void fixedStep(float dt) override;
  void dump(Json& out) const override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Short form for scripts: the physics of the object's world.
PhysicsSystem& physics(World& world);

}  // namespace engine
