#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/ref.h"
#include "engine/core/sequence.h"

namespace engine {

class SceneObject;
class World;
class TypeInfo;
class Collider2D;
class Collision2D;

// Handle of a running timed sequence, for stopping it.
struct SequenceHandle {
  std::uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  friend bool operator==(SequenceHandle, SequenceHandle) = default;
};

// Base of everything attached to a scene object. The world calls the lifecycle hooks in this order:
// awake (once, when the object is first active), onEnable, start (once, before the first frame
// tick), update / fixedUpdate, onDisable, onDestroy.
class Component : public Lifetime, public std::enable_shared_from_this<Component> {
 public:
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;
  virtual ~Component() = default;

  SceneObject& object() const { return *owner_; }
  World& world() const;
  // The declared type (registry entry) of this component, or null for an undeclared test helper.
  const TypeInfo* typeInfo() const;
  std::string_view typeName() const;
  // Whether contact stays reach this component: its declared type has a stay hook of its own (an
  // undeclared type is assumed to).
  bool hearsContactStays() const;

  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled);
  bool isActiveAndEnabled() const;

  // Timed sequences owned by this component; they end when its object is deactivated or destroyed.
  SequenceHandle startSequence(Sequence sequence);
  void stopSequence(SequenceHandle handle);
  void stopAllSequences();

  // Delayed and repeating calls of one of this component's declared operations, by name.
  void invoke(std::string_view op, double delay);
  void invokeRepeating(std::string_view op, double firstDelay, double interval);
  void cancelInvoke(std::string_view op = {});
  bool isInvoking(std::string_view op = {}) const;

  template <class T>
  Ref<T> ref() {
    return Ref<T>(std::static_pointer_cast<T>(shared_from_this()));
  }

  // Lifecycle hooks.
  virtual void awake() {}
  virtual void onEnable() {}
  virtual void start() {}
  virtual void update() {}
  virtual void fixedUpdate() {}
  virtual void onDisable() {}
  virtual void onDestroy() {}

  // Contacts, delivered to the collider's object and to its body's object.
  virtual void onTriggerEnter2D(Collider2D&) {}
  virtual void onTriggerStay2D(Collider2D&) {}
  virtual void onTriggerExit2D(Collider2D&) {}
  virtual void onCollisionEnter2D(const Collision2D&) {}
  virtual void onCollisionStay2D(const Collision2D&) {}
  virtual void onCollisionExit2D(const Collision2D&) {}

  // Pointer on this object's own collider (the topmost under the pointer).
  virtual void onPointerDown() {}
  virtual void onPointerDrag() {}
  virtual void onPointerUp() {}

 private:
  friend class SceneObject;
  friend class World;
  SceneObject* owner_ = nullptr;  // the owner holds this component; never outlived
  mutable const TypeInfo* type_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;  // onEnable ran without a matching onDisable yet
};

}  // namespace engine
