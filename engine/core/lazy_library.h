// A shared library opened the first time one of its functions is called rather than when the
// program starts: the network and mixer libraries bring dozens of their own, and binding all of
// them at exec costs more than the rest of the start together.
#pragma once

#include <mutex>
#include <string>

namespace engine {

class LazyLibrary {
 public:
  // `soname` as the dynamic loader looks it up ("libcurl.so.4").
  explicit LazyLibrary(const char* soname) : soname_(soname) {}
  ~LazyLibrary();
  LazyLibrary(const LazyLibrary&) = delete;
  LazyLibrary& operator=(const LazyLibrary&) = delete;

  // The function `name` of the library, opened now if it is not yet; null when the library or
  // the function is missing (error() says which). Safe from any thread.
  void* symbol(const char* name);

  // The library's own entry of type F, looked up once for each call site.
  template <typename F>
  F function(const char* name) {
    return reinterpret_cast<F>(symbol(name));
  }

  bool loaded() const;
  // Why the library or a function of it could not be had; empty while nothing failed.
  std::string error() const;

 private:
  void open();

  const char* soname_;
  std::once_flag opened_;
  void* handle_ = nullptr;
  mutable std::mutex mutex_;
  std::string error_;
};

}  // namespace engine
