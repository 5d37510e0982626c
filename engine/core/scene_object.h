#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/op_arg.h"
#include "engine/core/ref.h"

namespace engine {

// Local transform. Rotation is in degrees as a 3-vector; only z turns the 2D picture.
struct Transform {
  Vec3 localPosition;
  Vec3 localEulerAngles;
  Vec3 localScale{1.0f, 1.0f, 1.0f};
};

// The rect of a UI object, in canvas units.
struct RectSize {
  Vec2 size;
  Vec2 pivot{0.5f, 0.5f};
};

class SceneObject : public Lifetime, public std::enable_shared_from_this<SceneObject> {
 public:
  explicit SceneObject(std::string name = "GameObject");
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;
  ~SceneObject();

  std::string name;
  std::string tag = "Untagged";
  Transform transform;
  RectSize rect;

  World* world() const { return world_; }
  bool inWorld() const { return world_ != nullptr; }

  // Activity.
  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const;
  void setActive(bool active);

  // Hierarchy. The last child is drawn on top.
  SceneObject* parent() const { return parent_; }
  SceneObject* root();
  const std::vector<std::shared_ptr<SceneObject>>& children() const { return children_; }
  std::size_t childCount() const { return children_.size(); }
  SceneObject* child(std::size_t index) const;
  SceneObject* findChild(std::string_view path) const;  // "A/B/C" below this object
  void setParent(SceneObject* parent, bool worldPositionStays = true);
  std::size_t siblingIndex() const;
  void setSiblingIndex(std::size_t index);
  void setAsLastSibling();
  bool isDescendantOf(const SceneObject& other) const;
  std::string path() const;  // "Root/Child/Grandchild"

  // World-space transform through the parent chain.
  Affine2D worldMatrix() const;
  Vec3 position() const;
  void setPosition(Vec3 world);
  float worldRotationZ() const;
  Vec3 eulerAngles() const;
  void setEulerAngles(Vec3 world);
  Vec3 lossyScale() const;
  void rotate(Vec3 degrees) { transform.localEulerAngles += degrees; }

  // Components.
  template <class T, class... Args>
  T& addComponent(Args&&... args) {
    auto c = std::make_shared<T>(std::forward<Args>(args)...);
    T& ref = *c;
    attachComponent(std::move(c));
    return ref;
  }
  void attachComponent(std::shared_ptr<Component> c);
  const std::vector<std::shared_ptr<Component>>& components() const { return components_; }

  template <class T>
  T* getComponent() const {
    for (const auto& c : components_) {
      if (c->isDestroyed()) continue;
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    }
    return nullptr;
  }
  template <class T>
  Ref<T> getRef() const {
    for (const auto& c : components_) {
      if (c->isDestroyed()) continue;
      if (auto t = std::dynamic_pointer_cast<T>(c)) return Ref<T>(t);
    }
    return {};
  }
  template <class T>
  std::vector<T*> getComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_) {
      if (c->isDestroyed()) continue;
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    return out;
  }
  // This object and its descendants, in hierarchy order.
  template <class T>
  std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    forEachInChildren<T>([&out](T& t) { out.push_back(&t); }, includeInactive);
    return out;
  }
  // The same without gathering a list (nothing allocated): `fn` on each, in hierarchy order. It
  // must leave the hierarchy as it is.
  template <class T, class F>
  void forEachInChildren(F&& fn, bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy()) return;
    for (const auto& c : components_) {
      if (c->isDestroyed()) continue;
      if (auto* t = dynamic_cast<T*>(c.get())) fn(*t);
    }
    for (const auto& ch : children_) ch->forEachInChildren<T>(fn, includeInactive);
  }
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const {
    auto all = getComponentsInChildren<T>(includeInactive);
    return all.empty() ? nullptr : all.front();
  }
  Component* getComponent(std::string_view typeName) const;

  // Calls the named operation on every component of this object that declares it (failures are
  // reported in the name of `caller`). Returns the number of components that had it.
  int sendMessage(std::string_view op, const OpArg& arg = {}, std::string_view caller = "message");

 private:
  friend class World;
  void markDestroyedTree();
  void setWorld(World* w);

  World* world_ = nullptr;         // the world owns every object in it
  SceneObject* parent_ = nullptr;  // the parent owns this object
  std::vector<std::shared_ptr<SceneObject>> children_;
  std::vector<std::shared_ptr<Component>> components_;
  bool activeSelf_ = true;
  bool destroyQueued_ = false;
};

}  // namespace engine
