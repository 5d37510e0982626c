/*
 * Keeps a tree of scene nodes in which a parent holds its children and components through shared
 * pointers, while plain pointers lead back up. World-space values are worked out on demand by
 * walking up that chain, so a change to a parent shows in its descendants with nothing to refresh.
 * An object that belongs to a world reports to it: structureChanged() comes before the child lists
 * are altered, and activation or deactivation comes last, only if the effective activity flipped.
 */
#include "engine/core/scene_object.h"

#include <algorithm>

#include "engine/core/registry.h"
#include "engine/core/world.h"

namespace engine {

SceneObject::SceneObject(std::string n) : name(std::move(n)) {}

// Components and children can outlive this object when something else shares them, so their back
// pointers are cleared rather than left dangling.
SceneObject::~SceneObject() {
  for (auto& c : components_) c->owner_ = nullptr;
  for (auto& ch : children_) ch->parent_ = nullptr;
}

bool SceneObject::activeInHierarchy() const {
  for (const SceneObject* o = this; o; o = o->parent_)
    if (!o->activeSelf_) return false;
  return true;
}

// Effective activity is compared before and after. Under an inactive parent it is false both
// times, so switching this object on changes only its own flag and the world activates nothing.
void SceneObject::setActive(bool active) {
  if (active == activeSelf_) return;
  const bool was = activeInHierarchy();
  activeSelf_ = active;
  const bool now = activeInHierarchy();
  if (world_) world_->structureChanged();
  if (!world_ || was == now) return;
  if (now)
    world_->activateTree(*this);
  else
    world_->deactivateTree(*this);
}

SceneObject* SceneObject::root() {
  SceneObject* o = this;
  while (o->parent_) o = o->parent_;
  return o;
}

SceneObject* SceneObject::child(std::size_t index) const {
  return index < children_.size() ? children_[index].get() : nullptr;
}

// Takes one name per pass: "A/B" looks for "A" among the direct children, then for "B" among those
// of "A". The first live match wins, inactive ones included; a missing name gives null and an
// empty path gives this object.
SceneObject* SceneObject::findChild(std::string_view path) const {
  const SceneObject* cur = this;
  while (!path.empty() && cur) {
    const auto slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    const SceneObject* next = nullptr;
    for (const auto& ch : cur->children_) {
      if (!ch->isDestroyed() && ch->name == part) {
        next = ch.get();
        break;
      }
    }
    cur = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<SceneObject*>(cur);
}

void SceneObject::setWorld(World* w) {
  world_ = w;
  for (auto& ch : children_) ch->setWorld(w);
}

bool SceneObject::isDescendantOf(const SceneObject& other) const {
  for (const SceneObject* o = parent_; o; o = o->parent_)
    if (o == &other) return true;
  return false;
}

std::string SceneObject::path() const {
  std::string p = name;
  for (const SceneObject* o = parent_; o; o = o->parent_) p = o->name + "/" + p;
  return p;
}

void SceneObject::setParent(SceneObject* newParent, bool worldPositionStays) {
  // Refusing itself and its own descendants keeps the tree free of cycles, which would make the
  // walks up the parents endless.
  if (newParent == parent_ || newParent == this || (newParent && newParent->isDescendantOf(*this)))
    return;
  // Read before relinking, because these values depend on the old parent chain.
  const Vec3 pos = position();
  const Vec3 rot = eulerAngles();
  const Vec3 scale = lossyScale();
  const bool wasActive = activeInHierarchy();

  // The parent's list may hold the last shared pointer to this object; without this copy, erasing
  // it there could destroy the object midway.
  std::shared_ptr<SceneObject> self = shared_from_this();
  if (world_) world_->structureChanged();
  if (parent_) {
    std::erase(parent_->children_, self);
  } else if (world_) {
    world_->detachRoot(self);
  }
  parent_ = newParent;
  if (newParent) {
    newParent->children_.push_back(self);
    if (newParent->world_ != world_) setWorld(newParent->world_);
  } else if (world_) {
    world_->attachRoot(self);
  }
  if (worldPositionStays) {
    setPosition(pos);
    setEulerAngles(rot);
    const Vec3 parentScale = parent_ ? parent_->lossyScale() : Vec3{1, 1, 1};
    // World scale 2 under a parent scale of 4 gives local 0.5. A zero parent scale cannot be
    // divided out, so the world figure is kept.
    auto div = [](float a, float b) { return b != 0.0f ? a / b : a; };
    transform.localScale = {div(scale.x, parentScale.x), div(scale.y, parentScale.y),
                            div(scale.z, parentScale.z)};
  }
  const bool nowActive = activeInHierarchy();
  if (world_ && wasActive != nowActive) {
    if (nowActive)
      world_->activateTree(*this);
    else
      world_->deactivateTree(*this);
  }
}

std::size_t SceneObject::siblingIndex() const {
  if (!parent_) return 0;
  const auto& sib = parent_->children_;
  for (std::size_t i = 0; i < sib.size(); ++i)
    if (sib[i].get() == this) return i;
  return 0;
}

void SceneObject::setSiblingIndex(std::size_t index) {
  if (!parent_) return;
  auto& sib = parent_->children_;
  auto self = shared_from_this();
  if (world_) world_->structureChanged();
  std::erase(sib, self);
  // The index is clamped after the removal: moving A to 3 in A, B, C leaves two siblings, so A
  // goes in at 2, giving B, C, A. setAsLastSibling() relies on this.
  sib.insert(sib.begin() + static_cast<std::ptrdiff_t>(std::min(index, sib.size())), self);
}

void SceneObject::setAsLastSibling() {
  if (parent_) setSiblingIndex(parent_->children_.size());
}

Affine2D SceneObject::worldMatrix() const {
  const Affine2D local = Affine2D::trs(transform.localPosition.xy(), transform.localEulerAngles.z,
                                       transform.localScale.xy());
  return parent_ ? parent_->worldMatrix() * local : local;
}

Vec3 SceneObject::position() const {
  if (!parent_) return transform.localPosition;
  const Vec2 p = parent_->worldMatrix().apply(transform.localPosition.xy());
  return {p.x, p.y, parent_->position().z + transform.localPosition.z};
}

void SceneObject::setPosition(Vec3 world) {
  if (!parent_) {
    transform.localPosition = world;
    return;
  }
  Affine2D inv;
  // A parent matrix without an inverse, as with zero scale, leaves local x and y as they were; z
  // is still updated.
  if (parent_->worldMatrix().inverse(inv)) {
    const Vec2 p = inv.apply(world.xy());
    transform.localPosition.x = p.x;
    transform.localPosition.y = p.y;
  }
  transform.localPosition.z = world.z - parent_->position().z;
}

float SceneObject::worldRotationZ() const {
  return eulerAngles().z;
}

// Angles are summed up the chain without wrapping: 270 under 180 reads 450.
Vec3 SceneObject::eulerAngles() const {
  return parent_ ? parent_->eulerAngles() + transform.localEulerAngles : transform.localEulerAngles;
}

void SceneObject::setEulerAngles(Vec3 world) {
  transform.localEulerAngles = parent_ ? world - parent_->eulerAngles() : world;
}

Vec3 SceneObject::lossyScale() const {
  return parent_ ? parent_->lossyScale() * transform.localScale : transform.localScale;
}

void SceneObject::attachComponent(std::shared_ptr<Component> c) {
  c->owner_ = this;
  components_.push_back(c);
  if (world_) world_->componentAttached(*c);
}

// Compares the exact type name, so a base class name finds nothing here, unlike the template
// version with its dynamic_cast.
Component* SceneObject::getComponent(std::string_view typeName) const {
  for (const auto& c : components_) {
    if (c->isDestroyed()) continue;
    if (c->typeName() == typeName) return c.get();
  }
  return nullptr;
}

int SceneObject::sendMessage(std::string_view op, const OpArg& arg, std::string_view caller) {
  return Registry::callOn(
      caller, *this, {}, op, [&arg](const OpInfo&) { return arg; }, false);
}

// Only sets marks; nothing leaves the lists here, which is why lookups have to skip destroyed
// entries.
void SceneObject::markDestroyedTree() {
  markDestroyed();
  for (auto& c : components_) c->markDestroyed();
  for (auto& ch : children_) ch->markDestroyedTree();
}

}  // namespace engine
