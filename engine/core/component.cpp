/*
 * Connects a component to the world its owner is in: a changed enabled flag is reported to that
 * world, and sequences and delayed calls go to its scheduler. The scheduler calls check for an
 * owner and a world first, and without them do nothing or return an empty result. The registry
 * entry supplies the type's name and the contact-stay choice.
 */
#include "engine/core/component.h"

#include "engine/core/registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"

namespace engine {

World& Component::world() const {
  // Needs an owner that is in a world; neither pointer is checked here.
  return *owner_->world();
}

const TypeInfo* Component::typeInfo() const {
  // typeid(*this) gives the most derived class, so a subclass finds its own entry. A null result
  // is not remembered and is looked up again on the next call.
  if (!type_) type_ = Registry::instance().find(std::type_index(typeid(*this)));
  return type_;
}

std::string_view Component::typeName() const {
  const TypeInfo* t = typeInfo();
  return t ? std::string_view(t->name) : std::string_view("(undeclared)");
}

bool Component::hearsContactStays() const {
  const TypeInfo* t = typeInfo();
  return !t || t->hearsContactStays;
}

void Component::setEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  // The flag is already stored, so the world sees the new value when it is told.
  if (owner_ && owner_->world()) owner_->world()->componentEnabledChanged(*this);
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && owner_ && !isDestroyed() && owner_->activeInHierarchy();
}

SequenceHandle Component::startSequence(Sequence sequence) {
  // A sequence cannot start on an inactive object (it would end at once anyway).
  if (!owner_ || !owner_->world() || !owner_->activeInHierarchy() || isDestroyed()) return {};
  World& w = *owner_->world();
  return w.scheduler().start(*this, std::move(sequence), w.time());
}

void Component::stopSequence(SequenceHandle handle) {
  if (owner_ && owner_->world()) owner_->world()->scheduler().stop(handle);
}

void Component::stopAllSequences() {
  if (owner_ && owner_->world()) owner_->world()->scheduler().stopAll(*this);
}

void Component::invoke(std::string_view op, double delay) {
  // The -1.0 below fills the argument where invokeRepeating passes its interval.
  if (owner_ && owner_->world())
    owner_->world()->scheduler().invoke(*this, op, delay, -1.0, owner_->world()->time());
}

void Component::invokeRepeating(std::string_view op, double firstDelay, double interval) {
  if (owner_ && owner_->world())
    owner_->world()->scheduler().invoke(*this, op, firstDelay, interval, owner_->world()->time());
}

void Component::cancelInvoke(std::string_view op) {
  if (owner_ && owner_->world()) owner_->world()->scheduler().cancelInvoke(*this, op);
}

bool Component::isInvoking(std::string_view op) const {
  return owner_ && owner_->world() && owner_->world()->scheduler().isInvoking(*this, op);
}

}  // namespace engine
