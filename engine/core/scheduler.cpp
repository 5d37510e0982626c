/*
 * Runs coroutine sequences and delayed or repeating calls on behalf of components. A sequence runs
 * to its first wait inside start(); after that runFrame() resumes it when its wait is over, or
 * runEndOfFrame() does if it waits for the end of the frame. Sequences can nest, forming a chain
 * from the entry's handle down to the innermost child, which is the one resumed. Stopping or
 * cancelling only sets a flag, and compact() removes flagged items once depth_ is back to 0, so
 * indices stay valid and no running coroutine is destroyed.
 */
#include "engine/core/scheduler.h"

#include <algorithm>
#include <exception>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"

namespace engine {

namespace {
// Absorbs rounding in summed frame times: ten steps of 0.1 add up to slightly under 1.0, and a
// one-second wait would otherwise last a frame longer.
constexpr double kEpsilon = 1e-9;

Sequence::Handle innermost(Sequence::Handle h) {
  while (h.promise().child) h = h.promise().child;
  return h;
}
}  // namespace

Scheduler::~Scheduler() {
  clear();
}

void Scheduler::clear() {
  for (auto& e : entries_) destroyChain(e.handle);
  entries_.clear();
  invocations_.clear();
}

// The promise lives inside the coroutine frame, so the child is read out before destroy() frees
// it.
void Scheduler::destroyChain(Sequence::Handle h) {
  while (h) {
    auto child = h.promise().child;
    h.promise().child = {};
    h.destroy();
    h = child;
  }
}

// Turns a relative wait into a fixed point to compare against, counted from the moment of
// suspension: 2 seconds asked for at time 5 ends at 7. The other kinds need no start value.
void Scheduler::arm(Sequence::Handle h, const Time& time) {
  Wait& w = h.promise().wait;
  switch (w.kind) {
    case Wait::Kind::GameTime:
      w.until = time.time + w.duration;
      break;
    case Wait::Kind::RealTime:
      w.until = time.unscaledTime + w.duration;
      break;
    case Wait::Kind::NextFrame:
      w.frame = time.frameCount;
      break;
    default:
      break;
  }
}

// Runs `h` until it suspends again; a finished child hands control back to its parent at once.
void Scheduler::resume(Entry& e, Sequence::Handle h, const Time& time) {
  for (;;) {
    // Cleared so that a wait from the previous suspension cannot be taken for the new one.
    h.promise().wait = {};
    h.resume();
    if (auto err = h.promise().error) {
      h.promise().error = nullptr;
      try {
        std::rethrow_exception(err);
      } catch (const std::exception& ex) {
        log_.error(std::string("timed sequence failed: ") + ex.what());
      } catch (...) {
        log_.error("timed sequence failed");
      }
      // An error in a nested sequence ends the whole entry; the parents are not resumed and so
      // cannot catch it.
      e.stopped = true;
      return;
    }
    if (!h.done()) {
      Sequence::Handle child = h.promise().child;
      if (child) {
        // A nested sequence starts at once, like any other.
        h = child;
        continue;
      }
      arm(h, time);
      return;
    }
    // Finished: give control back to whoever awaited it.
    Sequence::Handle parent{};
    // A child does not know its parent, so the chain is walked from the outermost handle to find
    // the one that awaits h. None is found when h is the outermost itself, and then the entry is
    // finished.
    for (Sequence::Handle p = e.handle; p && p != h; p = p.promise().child) {
      if (p.promise().child == h) parent = p;
    }
    if (!parent) {
      e.stopped = true;
      return;
    }
    // Unlinked before the child is destroyed, so that innermost() cannot follow a dead handle.
    parent.promise().child = {};
    h.destroy();
    h = parent;
  }
}

SequenceHandle Scheduler::start(Component& owner, Sequence sequence, const Time& time) {
  if (!sequence.valid() || sequence.done()) return {};
  Entry e;
  e.id = nextId_++;
  e.owner = owner.weak_from_this();
  e.ownerKey = &owner;
  e.handle = sequence.release();
  // Runs to its first wait right away, as a sequence started from a script would.
  entries_.push_back(e);
  const std::size_t index = entries_.size() - 1;
  // Works on a copy, because the sequence may start others and make entries_ reallocate, which
  // would invalidate a reference into it.
  Entry local = entries_[index];
  ++depth_;
  resume(local, local.handle, time);
  --depth_;
  // `entries_` may have grown while it ran; find the entry again by id.
  auto it = std::find_if(entries_.begin(), entries_.end(),
                         [&](const Entry& x) { return x.id == local.id; });
  // Either side may have set the flag: the copy when the sequence ended or failed, the stored
  // entry when stop() was called while it ran.
  if (it != entries_.end()) it->stopped = it->stopped || local.stopped;
  if (depth_ == 0) compact();
  return {local.id};
}

void Scheduler::stop(SequenceHandle handle) {
  for (auto& e : entries_)
    if (e.id == handle.id) e.stopped = true;
  if (depth_ == 0) compact();
}

void Scheduler::stopAll(const Component& owner) {
  for (auto& e : entries_)
    if (e.ownerKey == &owner) e.stopped = true;
  if (depth_ == 0) compact();
}

bool Scheduler::isRunning(SequenceHandle handle) const {
  return std::any_of(entries_.begin(), entries_.end(),
                     [&](const Entry& e) { return e.id == handle.id && !e.stopped; });
}

std::size_t Scheduler::runningCount() const {
  return static_cast<std::size_t>(
      std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.stopped; }));
}

bool Scheduler::step(Entry& e, const Time& time, bool endOfFrame) {
  if (e.stopped) return true;
  // Holding the lock until return keeps the owner alive while its sequence runs. A sequence whose
  // owner is gone or destroyed is stopped without being resumed.
  auto owner = e.owner.lock();
  if (!owner || owner->isDestroyed()) {
    e.stopped = true;
    return true;
  }
  Sequence::Handle h = innermost(e.handle);
  const Wait& w = h.promise().wait;
  bool ready = false;
  switch (w.kind) {
    case Wait::Kind::GameTime:
      ready = !endOfFrame && time.time + kEpsilon >= w.until;
      break;
    case Wait::Kind::RealTime:
      ready = !endOfFrame && time.unscaledTime + kEpsilon >= w.until;
      break;
    case Wait::Kind::NextFrame:
      // Strictly greater, so a sequence that suspends during frame 10 resumes in frame 11 at the
      // earliest.
      ready = !endOfFrame && time.frameCount > w.frame;
      break;
    case Wait::Kind::EndOfFrame:
      ready = endOfFrame;
      break;
    case Wait::Kind::Until:
      // With no predicate the wait ends at the next frame pass.
      ready = !endOfFrame &&
              (!h.promise().predicate || h.promise().predicate(h.promise().predicateContext));
      break;
    case Wait::Kind::None:
      ready = !endOfFrame;
      break;
    case Wait::Kind::Child:
      break;
  }
  if (ready) resume(e, h, time);
  return e.stopped;
}

void Scheduler::runFrame(const Time& time) {
  ++depth_;
  // Entries started during this pass have already run to their first wait.
  const std::size_t n = entries_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Entry e = entries_[i];
    step(e, time, false);
    entries_[i].stopped = entries_[i].stopped || e.stopped;
  }

  // The count is taken after the sequences have run, so calls they schedule can be due in this
  // same pass; those added by the calls below wait for the next one.
  const std::size_t m = invocations_.size();
  for (std::size_t i = 0; i < m; ++i) {
    if (invocations_[i].cancelled || time.time + kEpsilon < invocations_[i].at) continue;
    auto owner = invocations_[i].owner.lock();
    if (!owner || owner->isDestroyed()) {
      invocations_[i].cancelled = true;
      continue;
    }
    // Copied because the call may add invocations and move the vector's storage.
    const std::string op = invocations_[i].op;
    const bool repeating = invocations_[i].interval >= 0.0;
    if (repeating) {
      // Counted from the due time, not from now, so lateness does not build up: due at 1.0 every
      // 0.5 and called at 1.2, it is next due at 1.5. Each pass makes at most one call per
      // invocation, and the minimum step keeps a zero interval moving forward.
      invocations_[i].at += std::max(invocations_[i].interval, 1e-3);
    } else {
      invocations_[i].cancelled = true;
    }
    // An operation the owner does not have is dropped, so a repeating call does not fail again
    // every interval.
    if (Registry::call(repeating ? "repeating call" : "delayed call", *owner, op) ==
        Registry::CallResult::Missing)
      invocations_[i].cancelled = true;
  }
  --depth_;
  if (depth_ == 0) compact();
}

void Scheduler::runEndOfFrame(const Time& time) {
  ++depth_;
  const std::size_t n = entries_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Entry e = entries_[i];
    step(e, time, true);
    entries_[i].stopped = entries_[i].stopped || e.stopped;
  }
  --depth_;
  if (depth_ == 0) compact();
}

// Must run only at depth_ 0: it shifts the entries that the passes index and destroys coroutines,
// which have to be suspended at that point.
void Scheduler::compact() {
  auto it = std::remove_if(entries_.begin(), entries_.end(), [this](Entry& e) {
    if (!e.stopped) return false;
    destroyChain(e.handle);
    e.handle = {};
    return true;
  });
  entries_.erase(it, entries_.end());
  std::erase_if(invocations_, [](const Invocation& i) { return i.cancelled; });
}

// A negative interval means a single call. A negative delay counts as zero, and even then the call
// is made by runFrame(), not here.
void Scheduler::invoke(Component& owner, std::string_view op, double delay, double interval,
                       const Time& time) {
  invocations_.push_back({owner.weak_from_this(), &owner, std::string(op),
                          time.time + std::max(0.0, delay), interval, false});
}

// An empty op matches all of the owner's invocations.
void Scheduler::cancelInvoke(const Component& owner, std::string_view op) {
  for (auto& i : invocations_)
    if (i.ownerKey == &owner && (op.empty() || i.op == op)) i.cancelled = true;
  if (depth_ == 0) compact();
}

bool Scheduler::isInvoking(const Component& owner, std::string_view op) const {
  return std::any_of(invocations_.begin(), invocations_.end(), [&](const Invocation& i) {
    return !i.cancelled && i.ownerKey == &owner && (op.empty() || i.op == op);
  });
}

}  // namespace engine
