#pragma once

#include <memory>
#include <vector>

#include "engine/core/component.h"

namespace engine {

// The components of one kind that a system serves, taken as each joins the world (see
// System::componentJoined), so that a frame visits them without walking the tree. A destroyed one
// drops out on the next visit; one that is disabled or on an inactive object is passed over.
template <class T>
class ServedList {
 public:
  // Keeps `c` when it is a T; true when it did.
  bool take(Component& c) {
    auto* t = dynamic_cast<T*>(&c);
    if (!t) return false;
    items_.push_back(std::static_pointer_cast<T>(c.shared_from_this()));
    return true;
  }
  // `fn` on each live one that is active and enabled, in the order they joined. Each is held for
  // its call (`fn` may destroy things); one that joins during the visit waits for the next.
  template <class F>
  void forEach(F&& fn) {
    std::erase_if(items_, [](const std::weak_ptr<T>& w) {
      const auto t = w.lock();
      return !t || t->isDestroyed();
    });
    const std::size_t n = items_.size();
    for (std::size_t i = 0; i < n; ++i) {
      const std::shared_ptr<T> t = items_[i].lock();
      if (t && t->isActiveAndEnabled()) fn(*t);
    }
  }
  std::size_t size() const { return items_.size(); }

 private:
  std::vector<std::weak_ptr<T>> items_;
};

}  // namespace engine
