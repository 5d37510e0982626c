#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

namespace engine {

// What a paused timed sequence waits for.
struct Wait {
  enum class Kind { None, GameTime, RealTime, NextFrame, EndOfFrame, Until, Child };
  Kind kind = Kind::None;
  double duration = 0.0;    // seconds, for the two timed kinds
  double until = 0.0;       // absolute deadline, filled in by the scheduler
  std::uint64_t frame = 0;  // frame at which the wait began, for NextFrame
};

class Sequence;

// A timed sequence: a C++20 coroutine that a component starts and the world resumes between frames.
//   Sequence Splash::strt() { co_await wait(4.0f); open("1-MainMenu"); }
class Sequence {
 public:
  struct promise_type {
    Wait wait;
    std::coroutine_handle<promise_type> child;  // a nested sequence this one awaits
    // For Wait::Kind::Until: a predicate that lives in the awaiting sequence's own frame.
    bool (*predicate)(void*) = nullptr;
    void* predicateContext = nullptr;
    std::exception_ptr error;

    Sequence get_return_object() {
      return Sequence(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { error = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Sequence() = default;
  explicit Sequence(Handle h) : handle_(h) {}
  Sequence(Sequence&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Sequence& operator=(Sequence&& o) noexcept {
    if (this != &o) {
      reset();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Sequence(const Sequence&) = delete;
  Sequence& operator=(const Sequence&) = delete;
  ~Sequence() { reset(); }

  bool valid() const { return static_cast<bool>(handle_); }
  bool done() const { return !handle_ || handle_.done(); }
  Handle handle() const { return handle_; }
  Handle release() { return std::exchange(handle_, {}); }
  void reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }

 private:
  Handle handle_;
};

// `co_await other()` inside a sequence runs `other` to its end first.
struct ChildAwaiter {
  Sequence child;
  bool await_ready() const noexcept { return child.done(); }
  void await_suspend(Sequence::Handle parent) noexcept {
    parent.promise().child = child.release();
    parent.promise().wait = {Wait::Kind::Child};
  }
  void await_resume() const noexcept {}
};
inline ChildAwaiter operator co_await(Sequence&& s) {
  return ChildAwaiter{std::move(s)};
}

struct WaitAwaiter {
  Wait wait;
  bool (*predicate)(void*) = nullptr;
  void* predicateContext = nullptr;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) noexcept {
    h.promise().wait = wait;
    h.promise().predicate = predicate;
    h.promise().predicateContext = predicateContext;
  }
  void await_resume() const noexcept {}
};

// Game time: follows the time scale (a scale of 0 freezes it).
inline WaitAwaiter wait(double seconds) {
  return {{Wait::Kind::GameTime, seconds}, {}};
}
// Real time: runs on whatever the time scale is.
inline WaitAwaiter waitRealtime(double seconds) {
  return {{Wait::Kind::RealTime, seconds}, {}};
}
// Resumes on the next frame, after that frame's tick.
inline WaitAwaiter nextFrame() {
  return {{Wait::Kind::NextFrame}, {}};
}
// Resumes at the end of the current frame, after drawing.
inline WaitAwaiter endOfFrame() {
  return {{Wait::Kind::EndOfFrame}, {}};
}
// Checked once a frame, in the sequence phase, until it returns true. The predicate must be a named
// local of the sequence:
//   auto loaded = [load] { return load->progress() > 0; };
//   co_await waitUntil(loaded);
// GCC 12 destroys a capturing lambda written inside a co_await expression twice, so a temporary is
// refused at compile time; the named one lives in the sequence's frame and nothing is copied.
template <class F>
WaitAwaiter waitUntil(F& predicate) {
  return {{Wait::Kind::Until},
          [](void* p) -> bool { return static_cast<bool>((*static_cast<F*>(p))()); },
          static_cast<void*>(&predicate)};
}
template <class F>
WaitAwaiter waitUntil(F&& predicate) = delete;

}  // namespace engine
