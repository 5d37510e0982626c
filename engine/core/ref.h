#pragma once

#include <memory>

namespace engine {

// Base of everything a Ref can point at: scene objects and components. The flag is raised when the
// world destroys the thing, so a handle reads as none from that moment even if a caller still holds
// a strong pointer for the rest of a call.
class Lifetime {
 public:
  bool isDestroyed() const { return destroyed_; }

 protected:
  void markDestroyed() { destroyed_ = true; }

 private:
  bool destroyed_ = false;
};

// Weak handle between objects: reads as none once its target is destroyed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}                         // NOLINT: lets scripts write `field = nullptr`
  Ref(const std::shared_ptr<T>& p) : ptr_(p) {}  // NOLINT
  template <class U>
  requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : ptr_(other.weak()) {}  // NOLINT

  // The target stays owned by its parent or the world, so the raw pointer is valid for the rest of
  // the current call (destruction is deferred to the end of the frame).
  T* get() const {
    auto p = ptr_.lock();
    return p && !p->isDestroyed() ? p.get() : nullptr;
  }
  std::shared_ptr<T> lock() const {
    auto p = ptr_.lock();
    return p && !p->isDestroyed() ? p : nullptr;
  }
  explicit operator bool() const { return get() != nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  void reset() { ptr_.reset(); }
  const std::weak_ptr<T>& weak() const { return ptr_; }

  friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
  friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }
  friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

 private:
  std::weak_ptr<T> ptr_;
};

}  // namespace engine
