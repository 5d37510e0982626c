#include "engine/core/lazy_library.h"

#include <dlfcn.h>

namespace engine {

LazyLibrary::~LazyLibrary() {
  // Left open: a library's own threads and exit handlers may still run after this object goes.
}

void LazyLibrary::open() {
  std::lock_guard lock(mutex_);
  // RTLD_LOCAL: its symbols serve only the lookups below, never a later library's references.
  handle_ = dlopen(soname_, RTLD_NOW | RTLD_LOCAL);
  if (handle_) return;
  const char* why = dlerror();
  error_ = std::string("cannot load ") + soname_ + ": " + (why ? why : "unknown error");
}

void* LazyLibrary::symbol(const char* name) {
  std::call_once(opened_, [this] { open(); });
  if (!handle_) return nullptr;
  void* f = dlsym(handle_, name);
  if (!f) {
    std::lock_guard lock(mutex_);
    error_ = std::string(soname_) + " has no " + name;
  }
  return f;
}

bool LazyLibrary::loaded() const {
  std::lock_guard lock(mutex_);
  return handle_ != nullptr;
}

std::string LazyLibrary::error() const {
  std::lock_guard lock(mutex_);
  return error_;
}

}  // namespace engine
