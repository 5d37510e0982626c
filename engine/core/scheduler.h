#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/sequence.h"

namespace engine {

class Log;
struct Time;

// Runs timed sequences and delayed calls. Entries live in flat vectors; a sequence that is only
// waiting costs a comparison per frame and allocates nothing.
class Scheduler {
 public:
  explicit Scheduler(Log& log) : log_(log) {}
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;
  ~Scheduler();

  SequenceHandle start(Component& owner, Sequence sequence, const Time& time);
  void stop(SequenceHandle handle);
  void stopAll(const Component& owner);
  bool isRunning(SequenceHandle handle) const;
  std::size_t runningCount() const;

  void invoke(Component& owner, std::string_view op, double delay, double interval,
              const Time& time);
  void cancelInvoke(const Component& owner, std::string_view op);
  bool isInvoking(const Component& owner, std::string_view op) const;

  // The sequence phase: timed, next-frame and predicate waits, then delayed calls.
  void runFrame(const Time& time);
  // After drawing.
  void runEndOfFrame(const Time& time);
  void clear();

 private:
  struct Entry {
    std::uint64_t id = 0;
    std::weak_ptr<Component> owner;
    const Component* ownerKey = nullptr;  // identity only, never dereferenced
    Sequence::Handle handle;
    bool stopped = false;
  };
  struct Invocation {
    std::weak_ptr<Component> owner;
    const Component* ownerKey = nullptr;
    std::string op;
    double at = 0.0;
    double interval = -1.0;  // < 0: once
    bool cancelled = false;
  };

  // Resumes the innermost awaited sequence when its wait is over; true once the entry has ended.
  bool step(Entry& e, const Time& time, bool endOfFrame);
  void resume(Entry& e, Sequence::Handle h, const Time& time);
  void arm(Sequence::Handle h, const Time& time);
  void destroyChain(Sequence::Handle h);
  void compact();

  Log& log_;
  std::vector<Entry> entries_;
  std::vector<Invocation> invocations_;
  std::uint64_t nextId_ = 1;
  int depth_ = 0;  // > 0 while a sequence or call runs: nothing is freed under its feet
};

}  // namespace engine
