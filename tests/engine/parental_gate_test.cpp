/*
 * Plays the parental gate as a child or parent would and checks that what it guards runs only
 * after the right answer. ask() takes a purpose and a callback and shows a question; taps go
 * through the world's input to the panel's keys, and the second digit settles the answer. The
 * fixture works out right and wrong answers from the question's text and counts the passes. How a
 * question ended is read from the log, where the purpose is named.
 */
#include "engine/ui/parental_gate.h"

#include <set>

#include <gtest/gtest.h>

#include "engine/render/graphics.h"
#include "engine/ui/object_actions.h"
#include "engine/ui/ui.h"
#include "test_support.h"

namespace engine {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

int answerOf(const std::string& question) {
  const int answer = test::parentalGateAnswer(question);
  // The helper gives a negative number for text it does not know. The failure is recorded, and the
  // test goes on with that number.
  EXPECT_GE(answer, 0) << "not a question of the gate: " << question;
  return answer;
}

class GateTest : public ::testing::Test {
 public:
  // A press and a release at the centre of a key, as a finger gives them.
  void tapKey(int digit) { tap("ParentalGate/Panel/Key" + std::to_string(digit)); }
  void tap(const std::string& path) {
    SceneObject* o = world.findPath(path);
    // This leaves tap() alone, not the test that called it, so the steps after the tap still run.
    ASSERT_NE(o, nullptr) << path;
    const Vec2 at = screenRectOf(*o).center();
    // Press and release get a frame each, so the panel sees them as two separate changes.
    world.input().press(at);
    world.step(kFrame);
    world.input().release(at);
    world.step(kFrame);
  }
  void type(const std::string& digits) {
    // Subtracting '0' turns a character into the number of its key, so the text may hold digits
    // and nothing else.
    for (char c : digits) tapKey(c - '0');
  }
  std::string rightAnswer() const { return std::to_string(answerOf(gate.question())); }
  std::string wrongAnswer() const {
    const int right = answerOf(gate.question());
    // Keeps to two digits, which is what the gate waits for: 42 gives 43, but 99 gives 98, because
    // 100 would have three.
    return std::to_string(right == 99 ? 98 : right + 1);
  }
  // find passes over inactive objects, so a panel that is merely hidden counts as not shown.
  bool panelShown() const { return world.find("ParentalGate") != nullptr; }

  World world;  // the game's own content: the gate's panel is a prefab
  // Belongs to the world, so it has to be declared after it: members are built in order of
  // declaration.
  ParentalGate& gate = *world.system<ParentalGate>();
  int passes = 0;
  std::function<void()> count = [this] { ++passes; };
};

TEST_F(GateTest, TheRightAnswerOnTheKeysOpensWhatItGuardsOnce) {
  ASSERT_TRUE(gate.ask("settings", count));
  world.step(kFrame);
  ASSERT_TRUE(panelShown());
  EXPECT_EQ(world.findPath("ParentalGate/Panel/Question")->getComponent<Text>()->text,
            gate.question());
  // Kept in a variable because it is typed once more below, after the gate has closed.
  const std::string answer = rightAnswer();
  ASSERT_EQ(answer.size(), 2u) << gate.question();
  tapKey(answer[0] - '0');
  // With 42 as the answer, the line reads "4 _" after the first key.
  EXPECT_EQ(world.findPath("ParentalGate/Panel/Answer")->getComponent<Text>()->text,
            std::string(1, answer[0]) + " _");
  EXPECT_EQ(passes, 0) << "not before the whole answer";
  tapKey(answer[1] - '0');
  EXPECT_EQ(passes, 1);
  EXPECT_FALSE(gate.isOpen());
  EXPECT_FALSE(panelShown());
  EXPECT_TRUE(world.log().contains("parental gate: passed for settings"));
  for (char c : answer) gate.enter(c - '0');  // a closed gate takes no keys
  EXPECT_EQ(passes, 1);
}

// Every way a child gets it wrong closes the gate and opens nothing.
TEST_F(GateTest, AWrongAnswerTheCloseKeyOrTheBackKeyClosesIt) {
  // Each entry pairs the word expected in the log with the act that leads to it. The acts work out
  // their digits when they run, since every ask brings a new question.
  const std::vector<std::pair<std::string, std::function<void(GateTest&)>>> ways = {
      {"wrong answer", [](GateTest& t) { t.type(t.wrongAnswer()); }},
      {"wrong answer",
       [](GateTest& t) {  // the first digit right, the second not
         const std::string r = t.rightAnswer();
         // Adds one to the second digit and wraps within 0 to 9, so 42 becomes 43 and 39 becomes
         // 30: the first digit stays right and the second is wrong.
         t.type(r.substr(0, 1) + static_cast<char>('0' + (r[1] - '0' + 1) % 10));
       }},
      {"closed", [](GateTest& t) { t.tap("ParentalGate/Panel/Close"); }},
      {"closed",
       [](GateTest& t) {
         t.world.input().pressBack();
         t.world.step(kFrame);
         t.world.step(kFrame);
       }},
  };
  for (const auto& [outcome, act] : ways) {
    SCOPED_TRACE(outcome);
    // Two ways share each outcome, so a line left by the way before would satisfy the check.
    world.log().clear();
    ASSERT_TRUE(gate.ask("store link", count));
    world.step(kFrame);
    act(*this);
    EXPECT_FALSE(gate.isOpen());
    EXPECT_FALSE(panelShown());
    EXPECT_TRUE(world.log().contains("parental gate: " + outcome + " for store link"));
  }
  EXPECT_EQ(passes, 0);
}

TEST_F(GateTest, TapsBesideTheKeysChangeNothingAndReachNothingBelow) {
  SceneObject& below = world.createObject("Below");
  below.addComponent<Canvas>();
  SceneObject& under = world.createObject("Under", &below);
  // A large button under the gate: if the panel let a tap through, its listener would count it.
  under.rect.size = {1920.0f, 1080.0f};
  under.addComponent<Image>();
  int pressed = 0;
  under.addComponent<Button>().addListener([&] { ++pressed; });
  gate.ask("settings", count);
  world.step(kFrame);
  for (const Vec2 at : {Vec2{40.0f, 40.0f}, Vec2{1880.0f, 1040.0f}, Vec2{960.0f, 315.0f}}) {
    world.input().press(at);
    world.step(kFrame);
    world.input().release(at);
    world.step(kFrame);
  }
  EXPECT_TRUE(gate.isOpen());
  EXPECT_EQ(gate.entered(), "");
  EXPECT_EQ(pressed, 0) << "the gate covers the screen";
}

TEST_F(GateTest, QuestionsAreSumsInWordsThatVaryAndReplayWithTheSeed) {
  std::set<std::string> questions;
  std::vector<std::string> first;
  for (int i = 0; i < 40; ++i) {
    gate.ask("settings", count);
    const int answer = answerOf(gate.question());
    // Both bounds have two digits, which typing exactly two keys relies on.
    EXPECT_GE(answer, 10) << gate.question();
    EXPECT_LE(answer, 81) << gate.question();
    EXPECT_EQ(gate.question().find_first_of("0123456789"), std::string::npos) << "words only";
    questions.insert(gate.question());
    first.push_back(gate.question());
  }
  // Repeats are allowed among the 40 questions, but more than ten must differ.
  EXPECT_GT(questions.size(), 10u);
  World again;  // the same seed asks the same questions; the game's own randomness is untouched
  for (const auto& q : first) {
    again.system<ParentalGate>()->ask("settings", count);
    EXPECT_EQ(again.system<ParentalGate>()->question(), q);
  }
  // Compares the next number of a fresh world with that of the world that has asked 40 questions.
  // They would differ if the gate drew its questions from random().
  EXPECT_EQ(World().random().range(0, 1000000), world.random().range(0, 1000000));
}

TEST_F(GateTest, ANewQuestionReplacesAnOpenOneAndARoomChangeDropsIt) {
  int firstPasses = 0;
  gate.ask("first", [&] { ++firstPasses; });
  world.step(kFrame);
  gate.ask("second", count);
  world.step(kFrame);
  int panels = 0;
  // Counts every panel by name; find would stop at the first and miss a second one left behind.
  world.forEachObject([&](SceneObject& o) { panels += o.name == "ParentalGate"; });
  EXPECT_EQ(panels, 1);
  type(rightAnswer());
  EXPECT_EQ(firstPasses, 0);
  EXPECT_EQ(passes, 1);

  test::TempContent content;
  content.write("rooms/0-A.json", R"({"objects": []})");
  content.write("rooms/1-B.json", R"({"objects": []})");
  // copy_file does not create folders, so the one for the prefab has to be there first. The panel
  // is needed here because ask() refuses without it.
  std::filesystem::create_directories(content.dir() / "prefabs/shell");
  std::filesystem::copy_file(world.options().contentDir / "prefabs" / ParentalGate::kPrefab,
                             content.dir() / "prefabs" / ParentalGate::kPrefab);
  World rooms(content.options());
  ASSERT_TRUE(rooms.rooms().openNow(0));
  auto& g = *rooms.system<ParentalGate>();
  g.ask("settings", count);
  // Unlike openNow, this change of room is given two frames before it is checked.
  rooms.rooms().open(1);
  rooms.step(kFrame);
  rooms.step(kFrame);
  EXPECT_FALSE(g.isOpen());
  EXPECT_TRUE(rooms.log().contains("parental gate: dropped with its room for settings"));
}

TEST(Gate, WithoutItsPanelNothingOpens) {
  test::TempContent content;  // no gate prefab here
  World world(content.options());
  int passes = 0;
  EXPECT_FALSE(world.system<ParentalGate>()->ask("web link", [&] { ++passes; }));
  EXPECT_TRUE(world.log().contains("parental gate: cannot be shown, so 'web link' stays closed"));
  // No question is open after the refusal, so the key must count towards nothing.
  world.system<ParentalGate>()->enter(1);
  EXPECT_EQ(passes, 0);
}

// Room files guard a button with a GatedAction: its bindings run only once the gate is passed.
TEST_F(GateTest, AGatedActionRunsItsBindingsOnlyAfterTheRightAnswer) {
  SceneObject& button = world.createObject("Link");
  SceneObject& secret = world.createObject("Secret");
  // Starts out inactive, so its active flag tells whether the binding has run.
  secret.setActive(false);
  button.addComponent<ObjectActions>();
  auto& action = button.addComponent<GatedAction>();
  action.purpose = "web link";
  // Reads as: on the button object, call Show of its ObjectActions with "Secret".
  action.onPass.push_back(
      {Ref<SceneObject>(button.shared_from_this()), "ObjectActions", "Show", "Secret"});
  action.Ask();
  world.step(kFrame);
  type(wrongAnswer());
  EXPECT_FALSE(secret.activeSelf());
  action.Ask();
  world.step(kFrame);
  type(rightAnswer());
  EXPECT_TRUE(secret.activeSelf());
  // An action destroyed while its question is open opens nothing.
  secret.setActive(false);
  action.Ask();
  // The panel stays up although the action that asked is gone. The right answer is still typed,
  // and the pass must then find no action to run.
  world.destroy(button);
  world.step(kFrame);
  type(rightAnswer());
  EXPECT_FALSE(secret.activeSelf());
}

}  // namespace
}  // namespace engine
