// Every way of calling an operation by name reports a missing or failing operation in one form.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/anim/animation.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/ui/ui.h"
#include "test_support.h"

using namespace engine;

namespace {

// The operations here are reached by name through the registry rather than by a direct call. Nope,
// which the tests also ask for, is left unregistered so that the lookup itself fails.
class CallProbe : public Component {
 public:
  int calls = 0;
  void Fail() {
    // Counting comes before the throw, so calls also includes attempts that failed.
    // AFailureSkipsOnlyItsOwnCall needs this to see that both probes ran.
    ++calls;
    throw std::runtime_error("probe failed on purpose");
  }
  void Count() { ++calls; }
};
SUNNY_REGISTER(CallProbe) {
  describe<CallProbe>("CallProbe").op("Fail", &CallProbe::Fail).op("Count", &CallProbe::Count);
}

// The members are public because the lambdas in kCases work on the fixture from outside the class.
class CallingByName : public ::testing::Test {
 public:
  test::TempContent content;
  std::unique_ptr<World> world;
  SceneObject* target = nullptr;
  CallProbe* probe = nullptr;

  // The clip files are written before the World is built on that content folder. Nesting Probe
  // under Room gives the path 'Room/Probe' that the expected reports contain.
  void SetUp() override {
    content.write("anims/fail.json", R"({"duration": 1, "events": [{"time": 0.5, "op": "Fail"}]})");
    content.write("anims/nope.json", R"({"duration": 1, "events": [{"time": 0.5, "op": "Nope"}]})");
    world = std::make_unique<World>(content.options());
    SceneObject& room = world->createObject("Room");
    target = &world->createObject("Probe", &room);
    probe = &target->addComponent<CallProbe>();
  }
  void playClip(const std::string& clip) {
    auto& a = target->addComponent<Animation>();
    a.clips = {clip};
  }
  // The button becomes a sibling of the target, hence 'Room/Button' in its reports. With a
  // component name the binding addresses that component; with "" any component may answer, and a
  // miss is reported with * in place of the type.
  void clickBinding(const std::string& component, const std::string& op) {
    SceneObject& b = world->createObject("Button", target->parent());
    auto& button = b.addComponent<Button>();
    button.onClick = {
        Binding{Ref<SceneObject>(target->shared_from_this()), component, op, nullptr}};
    button.click();
  }
};

struct Case {
  const char* caller;
  const char* op;
  std::function<void(CallingByName&, const char* op)> run;
  const char* reported;  // after "<caller>: "
};

// Each row runs on a fresh world and must leave exactly one matching report. A missing operation
// reads differently when one component was addressed ("CallProbe has no operation") and when the
// whole object was searched ("no component with operation").
const Case kCases[] = {
    {"message", "Fail", [](CallingByName& t, const char* op) { t.target->sendMessage(op); },
     "CallProbe.Fail on 'Room/Probe': probe failed on purpose"},
    {"delayed call", "Fail",
     [](CallingByName& t, const char* op) {
       // Even with a delay of 0 the test steps a frame before it looks for the report.
       t.probe->invoke(op, 0.0);
       t.world->stepFrames(1);
     },
     "CallProbe.Fail on 'Room/Probe': probe failed on purpose"},
    {"delayed call", "Nope",
     [](CallingByName& t, const char* op) {
       t.probe->invoke(op, 0.0);
       t.world->stepFrames(1);
     },
     "CallProbe.Nope on 'Room/Probe': CallProbe has no operation 'Nope'"},
    {"repeating call", "Fail",
     [](CallingByName& t, const char* op) {
       // The interval of 10 seconds keeps a second call out of the single frame, so the report is
       // counted once.
       t.probe->invokeRepeating(op, 0.0, 10.0);
       t.world->stepFrames(1);
     },
     "CallProbe.Fail on 'Room/Probe': probe failed on purpose"},
    {"tween completion", "Fail",
     [](CallingByName& t, const char* op) {
       // The completion call comes only after the move has ended. At 1/60 second a frame, six
       // frames make 0.1 seconds, which outlasts the move of 0.05.
       t.world->tweens().moveTo(*t.target, {1, 0, 0}, 0.05f).onComplete(*t.probe, op);
       t.world->stepFrames(6);
     },
     "CallProbe.Fail on 'Room/Probe': probe failed on purpose"},
    {"tween completion", "Nope",
     [](CallingByName& t, const char* op) {
       t.world->tweens().moveTo(*t.target, {1, 0, 0}, 0.05f).onComplete(*t.probe, op);
       t.world->stepFrames(6);
     },
     "CallProbe.Nope on 'Room/Probe': CallProbe has no operation 'Nope'"},
    {"button 'Room/Button'", "Fail",
     [](CallingByName& t, const char* op) { t.clickBinding("CallProbe", op); },
     "CallProbe.Fail on 'Room/Probe': probe failed on purpose"},
    {"button 'Room/Button'", "Nope",
     [](CallingByName& t, const char* op) { t.clickBinding("", op); },
     "*.Nope on 'Room/Probe': no component with operation 'Nope'"},
    {"animation event of clip 'fail'", "Fail",
     [](CallingByName& t, const char*) {
       // The operation name comes from the clip's JSON, so the op parameter is left unnamed.
       t.playClip("fail");
       // 0.6 seconds passes the event at 0.5 but stops before the clip's end at 1, so the event is
       // met once.
       t.world->runFor(0.6);
     },
     "CallProbe.Fail on 'Room/Probe': probe failed on purpose"},
    {"animation event of clip 'nope'", "Nope",
     [](CallingByName& t, const char*) {
       t.playClip("nope");
       t.world->runFor(0.6);
     },
     "*.Nope on 'Room/Probe': no component with operation 'Nope'"},
};

TEST_F(CallingByName, EveryCallerReportsInOneForm) {
  for (const Case& c : kCases) {
    // gtest has already run SetUp once; calling it again replaces the world, target and probe, so
    // reports of earlier rows cannot add to this row's count.
    SetUp();
    c.run(*this, c.op);
    const std::string expected = std::string(c.caller) + ": " + c.reported;
    ASSERT_EQ(world->log().count(expected), 1u)
        << expected << "\nlast error: " << world->log().lastError();
    EXPECT_EQ(world->log().lastError(), expected);
  }
}

TEST_F(CallingByName, AFailureSkipsOnlyItsOwnCall) {
  target->addComponent<CallProbe>();
  target->sendMessage("Fail");
  EXPECT_EQ(world->log().count("message: CallProbe.Fail on 'Room/Probe'"), 2u);
  auto probes = target->getComponents<CallProbe>();
  ASSERT_EQ(probes.size(), 2u);
  EXPECT_EQ(probes[0]->calls + probes[1]->calls, 2) << "the second still runs";

  // A repeating call that fails keeps repeating; one whose operation is missing ends.
  probe->invokeRepeating("Fail", 0.0, 0.1);
  probe->invokeRepeating("Nope", 0.0, 0.1);
  // Calls fall due at 0, 0.1, 0.2 and 0.3 seconds, which makes four reports for Fail. Nope is
  // reported at its first call and then dropped.
  world->runFor(0.35);
  EXPECT_EQ(world->log().count("repeating call: CallProbe.Fail"), 4u);
  EXPECT_EQ(world->log().count("repeating call: CallProbe.Nope"), 1u);
  EXPECT_TRUE(probe->isInvoking("Fail"));
  EXPECT_FALSE(probe->isInvoking("Nope"));
}

// The object belongs to no world, so there is no world log to report to and the exception reaches
// the caller of Registry::call.
TEST(CallOutsideAWorld, FailuresPropagate) {
  auto object = std::make_shared<SceneObject>("Loose");
  auto& p = object->addComponent<CallProbe>();
  EXPECT_EQ(Registry::call("test", p, "Count"), Registry::CallResult::Called);
  EXPECT_EQ(p.calls, 1);
  EXPECT_THROW(Registry::call("test", p, "Fail"), std::runtime_error);
}

}  // namespace
