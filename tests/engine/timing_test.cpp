/*
 * Checks the world's clock and its scheduler by stepping frames by hand and comparing what ran
 * with the frame or second it was due. A component's sequences note the frame number at each step,
 * so an expectation such as "real@4" fixes both the order and the moment. The same component
 * counts calls made through operation names, which is how delayed calls, repeats and messages
 * reach it. Further tests cover physics ticks, seeded random numbers and waits on a predicate.
 * Nothing advances between calls to step, stepFrames or runFor, so whatever a test sets between
 * them takes effect from the next frame.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/core/world.h"

using namespace engine;

namespace {

// Records the frame on which each step of its sequences ran.
class Timeline : public Component {
 public:
  std::vector<std::string> marks;
  int pings = 0;

  // The suffix is the frame count at the moment of the call, so a mark made before any wait
  // carries the frame on which the sequence was started.
  void mark(const std::string& what) {
    marks.push_back(what + "@" + std::to_string(world().time().frameCount));
  }
  Sequence gameAndReal() {
    mark("begin");
    co_await wait(0.1);
    mark("game");
  }
  Sequence realOnly() {
    co_await waitRealtime(0.05);
    mark("real");
  }
  Sequence frames() {
    co_await nextFrame();
    mark("next");
    co_await endOfFrame();
    mark("end");
  }
  Sequence inner() {
    co_await wait(0.05);
    mark("inner");
  }
  Sequence outer() {
    co_await inner();
    mark("outer");
  }
  // Has no end of its own, so only a stop from outside finishes it. The wait comes first, so the
  // first ping falls 0.1 s after the start.
  Sequence forever() {
    for (;;) {
      co_await wait(0.1);
      ++pings;
    }
  }
  void Ping() { ++pings; }
};

// The names given here are what invoke and sendMessage look up; a method left out could be called
// from C++ but not by name.
SUNNY_REGISTER(Timeline) {
  describe<Timeline>("Timeline").op("Ping", &Timeline::Ping).op("forever", &Timeline::forever);
}

class Timing : public ::testing::Test {
 protected:
  World world;
  // Must stay below world, since members are initialised in the order they are declared and this
  // one uses it.
  Timeline& t = world.createObject("T").addComponent<Timeline>();
  static constexpr float kFrame = 1.0f / 60.0f;
};

TEST_F(Timing, GameTimeWaitsStopUnderTimeScaleZeroButRealTimeWaitsRun) {
  // Brings the frame count to 1 before the sequences start, so "begin@1" shows that a body runs at
  // once up to its first wait.
  world.stepFrames(1, kFrame);  // frame 1
  t.startSequence(t.gameAndReal());
  t.startSequence(t.realOnly());
  world.time().timeScale = 0.0f;
  world.stepFrames(10, kFrame);
  EXPECT_EQ(t.marks, (std::vector<std::string>{"begin@1", "real@4"}))
      << "0.05 s of real time is three frames of 1/60 s";
  world.time().timeScale = 1.0f;
  // The ten frozen frames were 2 to 11, so six more end on frame 17, with none of the frozen time
  // counted towards the wait.
  world.stepFrames(6, kFrame);
  EXPECT_EQ(t.marks.back(), "game@17") << "0.1 s of game time is six frames once time runs";
}

TEST_F(Timing, NextFrameEndOfFrameAndNestedSequences) {
  world.stepFrames(1, kFrame);
  t.startSequence(t.frames());
  t.startSequence(t.outer());
  world.stepFrames(4, kFrame);
  // The outer sequence resumes on the frame its inner one ends: 0.05 s is three frames, from 1 to
  // 4, and both marks carry 4.
  EXPECT_EQ(t.marks, (std::vector<std::string>{"next@2", "end@2", "inner@4", "outer@4"}));
}

TEST_F(Timing, SequencesStopByHandleAllAtOnceAndWithTheirObject) {
  auto h = t.startSequence(t.forever());
  // Pings fall due at 0.1, 0.2 and 0.3 s. Stopping between two of them, at 0.35, keeps rounding of
  // the frame times from changing the count.
  world.runFor(0.35, kFrame);
  EXPECT_EQ(t.pings, 3);
  t.stopSequence(h);
  world.runFor(0.3, kFrame);
  EXPECT_EQ(t.pings, 3);

  t.object().sendMessage("forever");  // an operation returning a sequence starts it
  world.runFor(0.15, kFrame);
  EXPECT_EQ(t.pings, 4);
  t.object().setActive(false);
  t.object().setActive(true);
  world.runFor(0.5, kFrame);
  EXPECT_EQ(t.pings, 4) << "deactivating the object ends its sequences";
  EXPECT_EQ(world.scheduler().runningCount(), 0u);
}

TEST_F(Timing, DelayedAndRepeatingCallsByName) {
  t.invoke("Ping", 0.5);
  world.runFor(0.45, kFrame);
  EXPECT_EQ(t.pings, 0);
  world.runFor(0.1, kFrame);
  EXPECT_EQ(t.pings, 1);
  t.invokeRepeating("Ping", 0.1, 1.0);
  world.runFor(3.15, kFrame);
  EXPECT_EQ(t.pings, 5) << "at 0.1, 1.1, 2.1 and 3.1 s";
  EXPECT_TRUE(t.isInvoking("Ping"));
  t.cancelInvoke("Ping");
  world.runFor(2.0, kFrame);
  EXPECT_EQ(t.pings, 5);
  t.invoke("NoSuchOp", 0.0);
  world.stepFrames(1, kFrame);
  EXPECT_TRUE(world.log().contains("has no operation 'NoSuchOp'"));
}

TEST_F(Timing, PhysicsTicksEveryFiftiethOfASecondOfGameTime) {
  int ticks = 0;
  struct Counter : Component {
    int* n = nullptr;
    void fixedUpdate() override { ++*n; }
  };
  world.createObject("C").addComponent<Counter>().n = &ticks;
  world.stepFrames(1, kFrame);  // start
  // Drops whatever ticked during the starting frame, so the count covers exactly the second that
  // follows.
  ticks = 0;
  world.runFor(1.0, kFrame);
  EXPECT_NEAR(ticks, 50, 1);
  world.time().timeScale = 0.5f;
  ticks = 0;
  world.runFor(1.0, kFrame);
  EXPECT_NEAR(ticks, 25, 1);
}

TEST(RandomSource, RangesAndSeeds) {
  Random a(7), b(7);
  bool sawMax = false;
  for (int i = 0; i < 2000; ++i) {
    const int v = a.range(0, 3);
    EXPECT_EQ(v, b.range(0, 3)) << "the same seed replays the same numbers";
    EXPECT_GE(v, 0);
    EXPECT_LT(v, 3) << "integer ranges exclude the maximum";
    const float f = a.range(0.0f, 1.0f);
    // The value is thrown away; the draw keeps b level with a, or the integers compared on the
    // next pass would come from different places in the two streams.
    b.range(0.0f, 1.0f);
    EXPECT_GE(f, 0.0f);
    EXPECT_LE(f, 1.0f);
  }
  for (int i = 0; i < 5000 && !sawMax; ++i) sawMax = a.range(0, 2) == 1;
  EXPECT_TRUE(sawMax);
  // With both ends equal there is nothing below the maximum to choose, and the minimum comes back.
  EXPECT_EQ(a.range(5, 5), 5);
}

}  // namespace

namespace {

// A predicate that owns what it watches (a load handle, say) must outlive every poll.
class Poller : public engine::Component {
 public:
  std::shared_ptr<int> shared = std::make_shared<int>(0);
  bool done = false;
  engine::Sequence run() {
    // The lambdas copy this pointer, so each predicate shares ownership of the number it reads and
    // does not depend on the component's member.
    auto watched = shared;
    auto three = [watched] { return *watched >= 3; };
    co_await engine::waitUntil(three);
    done = true;
    auto five = [watched] { return *watched >= 5; };
    co_await engine::waitUntil(five);
    done = false;
  }
};

TEST(TimingPredicates, WaitUntilWithAnOwningPredicate) {
  engine::World world;
  auto& p = world.createObject("P").addComponent<Poller>();
  p.startSequence(p.run());
  // The number goes up before each step, so the polls see 1, 2 and 3; done is still false ahead of
  // the third step and true after it.
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(p.done);
    ++*p.shared;
    world.step(0.02f);
  }
  EXPECT_TRUE(p.done);
  *p.shared = 5;
  world.step(0.02f);
  EXPECT_FALSE(p.done);
}

}  // namespace
