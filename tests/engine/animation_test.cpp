/*
 * Exercises clip playback and state machines end to end, from JSON text to moved objects. A test
 * writes clip or controller files into a temporary content directory, opens a world on it, adds an
 * Animation or Animator to the root object, and steps the world in eighths of a second. Results
 * are read from transforms, component fields, the calls recorded by a probe component, and the
 * world's log. Files must be written before the library first asks for them, and root is null
 * until open() has run. The last test loads the game's own animation files instead.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "engine/anim/animation.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/render/graphics.h"
#include "test_support.h"

using namespace engine;

namespace {

// Records the operations animation events call on it.
class AnimProbe : public Component {
 public:
  // Kept in call order, so comparing the whole vector checks the order and timing of events as
  // well as their number.
  std::vector<std::pair<double, int>> hits;  // game time, argument
  void Hit(int arg) { hits.emplace_back(world().time().time, arg); }
  // Resets the animator while it is still delivering the event that made this call. The lookup
  // result is used unchecked, so the object must carry an Animator.
  void Restart() { object().getComponent<Animator>()->rebind(); }
};
// The clips below refer to these strings: "Hit" and "Restart" as event operations, and "AnimProbe"
// in the property "enabled:AnimProbe". Renaming one here means changing the JSON too.
SUNNY_REGISTER(AnimProbe) {
  describe<AnimProbe>("AnimProbe").op("Hit", &AnimProbe::Hit).op("Restart", &AnimProbe::Restart);
}

// Steps of 1/8 s keep key times exact.
constexpr float kStep = 0.125f;

class Animating : public ::testing::Test {
 protected:
  // Declared before world so that it is destroyed after it; the world's files stay in place for as
  // long as the world exists. The world owns root.
  test::TempContent content;
  std::unique_ptr<World> world;
  SceneObject* root = nullptr;

  // Files first: the library reads them on first use.
  void open() {
    world = std::make_unique<World>(content.options());
    root = &world->createObject("Root");
  }
  void anim(const std::string& name, const std::string& json) {
    content.write("anims/" + name + ".json", json);
  }
  void advance(float seconds) {
    // The added half rounds to the nearest whole number of steps: 0.375 gives 3.5, cut to 3. A
    // time under half a step runs no step at all.
    for (int i = 0; i < static_cast<int>(seconds / kStep + 0.5f); ++i) world->step(kStep);
  }
  // Needs open() first, because it adds to root. It does not call play(): the component starts its
  // clip by itself on the next frame.
  Animation& player(const std::string& clip) {
    auto& a = root->addComponent<Animation>();
    a.clips = {clip};
    return a;
  }
};

TEST_F(Animating, AClipMovesAChildAtKnownTimes) {
  // Paths are relative to the animated object, and an empty path means that object itself. The
  // rotation keys are listed latest first, so the expected angles come out only if keys are put in
  // time order on loading.
  anim("slide", R"({"duration": 1, "tracks": [
      {"path": "Arm/Hand", "property": "position", "keys": [
          {"time": 0, "value": [0, 0]}, {"time": 1, "value": [8, -4]}]},
      {"path": "", "property": "rotation", "keys": [
          {"time": 0.5, "value": 90}, {"time": 0, "value": 0}]},
      {"path": "Arm", "property": "scale", "keys": [{"time": 0, "value": [2, 2, 2]}]}]})");
  open();
  SceneObject& arm = world->createObject("Arm", root);
  SceneObject& hand = world->createObject("Hand", &arm);
  // The position keys hold only x and y, so this 3 has to survive every frame.
  hand.transform.localPosition.z = 3.0f;
  auto& a = player("slide");

  struct At {
    float time;
    float x, y, rotation;
  };
  // The first frame starts the clip and advances it by one step.
  const At expected[] = {{0.125f, 1, -0.5f, 22.5f}, {0.5f, 4, -2, 90}, {1.0f, 8, -4, 90}};
  // At 0.125 s the hand is an eighth of the way to (8, -4), which is (1, -0.5), and the rotation
  // is a quarter of the way to its key at 0.5 s, 22.5 degrees. At 1 s the rotation still holds the
  // 90 of its last key.
  float now = 0.0f;
  for (const auto& e : expected) {
    // Only the difference is stepped, so the three rows run 1, 3 and 4 steps of one continuous
    // playback.
    advance(e.time - now);
    now = e.time;
    EXPECT_FLOAT_EQ(hand.transform.localPosition.x, e.x) << e.time;
    EXPECT_FLOAT_EQ(hand.transform.localPosition.y, e.y) << e.time;
    EXPECT_FLOAT_EQ(hand.transform.localPosition.z, 3.0f) << "two numbers leave z alone";
    EXPECT_FLOAT_EQ(root->transform.localEulerAngles.z, e.rotation) << e.time;
  }
  EXPECT_EQ(arm.transform.localScale, (Vec3{2, 2, 2}));
  EXPECT_FALSE(a.isPlaying());
  // A value the clip could not produce, so a write from the ended clip would show.
  hand.transform.localPosition.x = 100;
  advance(0.5f);
  EXPECT_FLOAT_EQ(hand.transform.localPosition.x, 100) << "an ended clip lets go";
  // One step after play() gives x = 1 again, the value at 0.125 s, so playback restarts from zero
  // rather than from the end.
  a.play();
  advance(kStep);
  EXPECT_FLOAT_EQ(hand.transform.localPosition.x, 1) << "play starts it again";
  EXPECT_TRUE(a.isPlaying());
  // Stopping leaves the last pose in place; x stays 1 and is not put back to its value before the
  // clip.
  a.stop();
  advance(0.5f);
  EXPECT_FLOAT_EQ(hand.transform.localPosition.x, 1);
}

TEST_F(Animating, AlphaSpriteActiveAndEnabledTracks) {
  // Tracks without a path act on the root. The single alpha track has to reach the image, the
  // sprite renderer and the text, and the sprite track both components that show a sprite.
  anim("flash", R"({"duration": 1, "tracks": [
      {"property": "alpha", "keys": [{"time": 0, "value": 1}, {"time": 1, "value": 0}]},
      {"property": "sprite", "keys": [{"time": 0, "value": "svg:a.svg"},
                                      {"time": 0.5, "value": "svg:b.svg"}]},
      {"path": "Glow", "property": "active", "keys": [{"time": 0, "value": false},
                                                       {"time": 0.5, "value": true}]},
      {"property": "enabled:AnimProbe", "keys": [{"time": 0.75, "value": false}]}]})");
  open();
  auto& image = root->addComponent<Image>();
  auto& renderer = root->addComponent<SpriteRenderer>();
  auto& text = root->addComponent<Text>();
  auto& probe = root->addComponent<AnimProbe>();
  SceneObject& glow = world->createObject("Glow", root);
  player("flash");

  // A quarter of the way from 1 to 0 gives alpha 0.75. The text's red of 0.25 is never set here;
  // it is the component's starting colour.
  advance(0.25f);
  EXPECT_FLOAT_EQ(image.color.a, 0.75f);
  EXPECT_FLOAT_EQ(renderer.color.a, 0.75f);
  EXPECT_FLOAT_EQ(text.color.a, 0.75f);
  EXPECT_FLOAT_EQ(text.color.r, 0.25f) << "only the alpha changes";
  EXPECT_EQ(image.sprite.source, "svg:a.svg");
  EXPECT_EQ(renderer.sprite.source, "svg:a.svg");
  EXPECT_FALSE(glow.activeSelf());
  EXPECT_FALSE(probe.enabled()) << "before the first key, a track holds its first value";

  // Now at 0.625 s, past the keys at 0.5. Glow is inactive until then, so its track must be able
  // to find an inactive child in order to turn it on.
  advance(0.375f);
  EXPECT_EQ(image.sprite.source, "svg:b.svg") << "sprites step, they do not blend";
  EXPECT_TRUE(glow.activeSelf());
}

TEST_F(Animating, EventsCallOperationsOncePerLoop) {
  // The events are out of time order on purpose, and no component offers the last operation.
  anim("beat", R"({"duration": 1, "loop": true, "events": [
      {"time": 0.5, "op": "Hit", "arg": 2}, {"time": 0, "op": "Hit", "arg": 1},
      {"time": 0.75, "op": "NobodyHasThis"}]})");
  // This event sits exactly on the clip's end, where a range that left out its upper bound would
  // lose it.
  anim("once", R"({"duration": 0.5, "events": [{"time": 0.5, "op": "Hit", "arg": 9}]})");
  open();
  auto& probe = root->addComponent<AnimProbe>();
  player("beat");
  advance(2.5f);
  // The clip starts on the first frame (game time 0.125), so the clip's time equals game time;
  // the event at 0 is due on that first frame.
  const std::vector<std::pair<double, int>> beats = {{0.125, 1}, {0.5, 2}, {1.0, 1},
                                                     {1.5, 2},   {2.0, 1}, {2.5, 2}};
  EXPECT_EQ(probe.hits, beats);
  // The event falls due at 0.75 and 1.75, yet only the first occurrence is logged.
  EXPECT_EQ(world->log().count("NobodyHasThis"), 1u) << "a missing receiver is reported once";

  // A long frame passes each event of each loop it spans once.
  probe.hits.clear();
  // The frame runs from 2.5 to 4.5 and covers the events at 3.0, 3.5, 4.0 and 4.5. The one at 2.5
  // was delivered by the previous frame and must not fire again.
  world->step(2.0f);
  EXPECT_EQ(probe.hits.size(), 4u);

  SceneObject& other = world->createObject("Other");
  auto& otherProbe = other.addComponent<AnimProbe>();
  other.addComponent<Animation>().clips = {"once"};
  // Four times the clip's length, so an event that repeated after the end would be counted.
  world->runFor(2.0, kStep);
  ASSERT_EQ(otherProbe.hits.size(), 1u) << "an event at the very end of a clip fires once";
  EXPECT_EQ(otherProbe.hits[0].second, 9);
}

// Adds an Animator running the "door" controller. Its Opening state has two ways out: to Open when
// the clip ends, or back to Idle as soon as the parameter is cleared. Big and Small are entered
// from any state through Count.
class Animators : public Animating {
 protected:
  void SetUp() override {
    // Over this clip x equals the clip's time in seconds, so a position check reads the playback
    // time directly.
    anim("idle", R"({"duration": 1, "loop": true, "tracks": [
        {"property": "position", "keys": [{"time": 0, "value": [0, 0]},
                                          {"time": 1, "value": [1, 0]}]}]})");
    // Scale grows from 1 to 2 in half a second, or 0.25 per step. Opening and Big share this clip.
    anim("opening", R"({"duration": 0.5, "tracks": [
        {"property": "scale", "keys": [{"time": 0, "value": [1, 1]},
                                       {"time": 0.5, "value": [2, 2]}]}]})");
    content.write("anims/door.controller.json", R"({
        "parameters": {"Open": false, "Count": 0},
        "default": "Idle",
        "states": {"Idle": {"clip": "idle"}, "Opening": {"clip": "opening"}, "Open": {},
                   "Big": {"clip": "opening"}, "Small": {}},
        "transitions": [
          {"from": "Idle", "to": "Opening", "when": [{"param": "Open", "equals": true}]},
          {"from": "Opening", "to": "Open", "exitTime": true},
          {"from": "Open", "to": "Idle", "when": [{"param": "Open", "equals": false}]},
          {"from": "Opening", "to": "Idle", "when": [{"param": "Open", "equals": false}]},
          {"from": "any", "to": "Big", "when": [{"param": "Count", "greater": 5}]},
          {"from": "any", "to": "Small", "when": [{"param": "Count", "less": 0}]},
          {"from": "Big", "to": "Idle", "when": [{"param": "Count", "equals": 0}]},
          {"from": "Small", "to": "Idle", "when": [{"param": "Count", "equals": 0}]}]})");
    open();
    // Only the name is set; tests may set parameters before the first step and still have them
    // count.
    animator = &root->addComponent<Animator>();
    animator->controller = "door";
  }
  Animator* animator = nullptr;
};

TEST_F(Animators, ParametersDriveTheTransitions) {
  struct Step {
    // A null name leaves the parameters alone and only lets time pass.
    const char* param;
    int value;
    float wait;
    const char* state;
    float scale = 0.0f;  // checked when set: the opening clip's scale, 1.25 per step
  };
  // The rows build on each other, so their order matters. A transition and the first step of the
  // new clip fall in the same frame: entering Big shows 1 + 0.125 / 0.5 = 1.25. The next row's 1.5
  // would be 1.25 again if "any" re-entered Big.
  const Step steps[] = {
      {nullptr, 0, kStep, "Idle"},
      {"Open", 1, kStep, "Opening"},
      {"Open", 0, kStep, "Idle"},  // cleared before the opening ended
      {"Open", 1, 0.25f, "Opening"},
      {nullptr, 0, 0.5f, "Open"},  // the opening's clip ended
      {"Open", 0, kStep, "Idle"},
      {"Count", 5, kStep, "Idle"},  // greater than 5 is not yet
      {"Count", 6, kStep, "Big", 1.25f},
      {"Count", 7, kStep, "Big", 1.5f},  // "any" does not restart the state it is in
      {"Count", 0, kStep, "Idle"},
      {"Count", -1, kStep, "Small"},
  };
  for (const auto& s : steps) {
    // Parameters are typed, so each name goes to its own setter; the wrong one would log an error
    // and break the empty log expected at the end.
    if (s.param && std::string(s.param) == "Open") animator->setBool(s.param, s.value != 0);
    if (s.param && std::string(s.param) == "Count") animator->setInteger(s.param, s.value);
    advance(s.wait);
    EXPECT_EQ(animator->currentState(), s.state) << (s.param ? s.param : "-") << " " << s.value;
    if (s.scale > 0.0f) {
      EXPECT_FLOAT_EQ(root->transform.localScale.x, s.scale) << s.value;
    }
  }
  EXPECT_EQ(animator->getInteger("Count"), -1);
  EXPECT_EQ(world->log().count("Animator"), 0u);
}

TEST_F(Animators, ExitTimeWaitsForTheClipsEnd) {
  animator->setBool("Open", true);
  world->step(kStep);
  ASSERT_EQ(animator->currentState(), "Opening");
  // The entering frame already played 0.125 s, so the scale is 1 + 0.375 / 0.5 = 1.75.
  advance(0.25f);  // 0.375 s into the 0.5 s clip
  EXPECT_EQ(animator->currentState(), "Opening");
  EXPECT_FLOAT_EQ(root->transform.localScale.x, 1.75f);
  // The clip reaches 0.5 s and must show its final value. The state on this exact frame is not
  // checked, only that it is Open one step later.
  advance(kStep);
  EXPECT_FLOAT_EQ(root->transform.localScale.x, 2.0f);
  advance(kStep);
  EXPECT_EQ(animator->currentState(), "Open");
}

TEST_F(Animators, PlayRebindAndDisabling) {
  world->step(kStep);
  // play() takes effect at once. No step may come before the check, because Count is 0 and would
  // send Big back to Idle.
  animator->play("Big");
  EXPECT_EQ(animator->currentState(), "Big");
  animator->play("Nowhere");
  EXPECT_EQ(animator->currentState(), "Big");
  EXPECT_EQ(world->log().count("no state 'Nowhere'"), 1u);

  // Gives rebind() changed values to reset. No step runs in between, so neither value can trigger
  // a transition first.
  animator->setBool("Open", true);
  animator->setInteger("Count", 3);
  animator->rebind();
  EXPECT_EQ(animator->currentState(), "Idle");
  EXPECT_FALSE(animator->getBool("Open"));
  EXPECT_EQ(animator->getInteger("Count"), 0);

  // Disabled, the animator holds its pose and its state.
  advance(0.5f);
  // Four steps after the rebind x is 0.5, so Idle's clip started over from zero.
  const float x = root->transform.localPosition.x;
  EXPECT_FLOAT_EQ(x, 0.5f);
  animator->setEnabled(false);
  // A parameter set while disabled is kept; the transition it allows waits for the first step
  // after enabling.
  animator->setBool("Open", true);
  advance(0.5f);
  EXPECT_FLOAT_EQ(root->transform.localPosition.x, x);
  EXPECT_EQ(animator->currentState(), "Idle");
  animator->setEnabled(true);
  world->step(kStep);
  EXPECT_EQ(animator->currentState(), "Opening");

  // Repeating the same unknown name adds no second line. Using the integer setter on a boolean
  // parameter is a separate error with its own text.
  animator->setBool("Opn", true);
  animator->setBool("Opn", true);
  animator->setInteger("Open", 1);
  EXPECT_EQ(world->log().count("no parameter 'Opn'"), 1u);
  EXPECT_EQ(world->log().count("not an integer parameter: 'Open'"), 1u);
}

TEST_F(Animators, AnEventMayRebindItsOwnAnimator) {
  // "Hit" comes after "Restart" in the same clip, so it is still pending when the rebind happens.
  anim("restart", R"({"duration": 1, "events": [{"time": 0.25, "op": "Restart"},
                                                 {"time": 0.5, "op": "Hit"}]})");
  content.write("anims/self.controller.json",
                R"({"default": "A", "states": {"A": {}, "B": {"clip": "restart"}}})");
  auto& probe = root->addComponent<AnimProbe>();
  animator->controller = "self";
  world->step(kStep);
  EXPECT_EQ(animator->currentState(), "A") << "a new controller name is picked up";
  animator->play("B");
  // One long frame spans both events. Small steps would deliver them in different frames and would
  // not test a rebind in the middle of delivery.
  world->step(0.75f);
  EXPECT_EQ(animator->currentState(), "A");
  EXPECT_TRUE(probe.hits.empty()) << "events after the rebind belong to the old clip";
}

struct BadFile {
  const char* file;
  const char* text;
  // Matched as part of the log line, so the beginning of a message is enough, as in
  // "/events/0/time: a time is".
  const char* where;  // expected in the error, after the file name
};

TEST_F(Animating, BadFilesAreReportedWithFileAndPath) {
  // Names starting with c are clips and those with k are controllers. The numbers probe different
  // limits: 1e400 is too large for a double, 1e39 fits a double but not a float, and 99999999999
  // does not fit 32 bits.
  const BadFile cases[] = {
      {"c1.json", R"({"duration": 1, "tracks": [{"property": "wobble", "keys": []}]})",
       "/tracks/0/property: unknown property 'wobble'"},
      {"c2.json", R"({"tracks": [{"property": "position", "keys": [{"time": 0, "value": "x"}]}]})",
       "/tracks/0/keys/0/value: expected [x, y] or [x, y, z]"},
      {"c3.json", R"({"durtion": 1})", "/durtion: unknown key"},
      {"c4.json", R"({"duration": 1, "tracks": [)", "/: not valid JSON"},
      {"c5.json", R"({"events": [{"time": -1, "op": "Hit"}]})", "/events/0/time: a time is"},
      {"c6.json",
       R"({"tracks": [{"property": "enabled:Nope", "keys": [{"time": 0, "value": 1}]}]})",
       "/tracks/0/property: no component type named 'Nope'"},
      {"k1.controller.json", R"({"default": "A", "states": {"A": {}},
          "transitions": [{"from": "A", "to": "B"}]})",
       "/transitions/0/to: no state 'B'"},
      {"k2.controller.json", R"({"default": "A", "states": {"A": {}},
          "transitions": [{"from": "A", "to": "A", "when": [{"param": "Go", "equals": true}]}]})",
       "/transitions/0/when/0/param: no parameter 'Go'"},
      {"k3.controller.json", R"({"parameters": {"N": 0}, "default": "A", "states": {"A": {}},
          "transitions": [{"from": "any", "to": "A", "when": [{"param": "N", "equals": true}]}]})",
       "/transitions/0/when/0/equals: expected an integer"},
      {"k4.controller.json", R"({"states": {"A": {}}})", "/default: missing"},
      // Numbers and nesting no clip has: refused, never wrapped or fatal.
      {"c7.json", R"({"duration": 1e400})", "/: not valid JSON"},
      {"c8.json", R"({"tracks": [{"property": "alpha", "keys": [{"time": 0, "value": 1e39}]}]})",
       "/tracks/0/keys/0/value: expected a finite number"},
      {"c9.json", R"({"events": [{"time": 0, "op": "Hit", "arg": 99999999999}]})",
       "/events/0/arg: expected an integer that fits 32 bits"},
      {"c10.json",
       R"({"comment": [[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]})",
       "/: nested deeper than 32 levels"},
      {"k5.controller.json", R"({"parameters": {"N": 99999999999}, "default": "A",
          "states": {"A": {}}})",
       "/parameters/N: expected an integer that fits 32 bits"},
  };
  for (const auto& c : cases) content.write(std::string("anims/") + c.file, c.text);
  open();
  for (const auto& c : cases) {
    const std::string file = c.file;
    // Objects from earlier cases stay in the world and keep being stepped, so a file reported
    // again on a later frame would also upset this count.
    const std::size_t before = world->log().lines().size();
    SceneObject& o = world->createObject(file);
    if (file.find(".controller.") != std::string::npos) {
      auto& a = o.addComponent<Animator>();
      // Cutting at the first dot turns "k1.controller.json" into "k1", the plain name that
      // components use.
      a.controller = file.substr(0, file.find('.'));
      world->step(kStep);
      // With no usable controller this call must do nothing and log nothing, even though no
      // parameter "Go" exists.
      a.setBool("Go", true);
      EXPECT_EQ(a.currentState(), "") << file << ": the animator does nothing";
    } else {
      auto& a = o.addComponent<Animation>();
      a.clips = {file.substr(0, file.find('.'))};
      world->step(kStep);
      EXPECT_FALSE(a.isPlaying()) << file;
    }
    // A second frame, to show that the failed load is not reported again.
    world->step(kStep);
    ASSERT_EQ(world->log().lines().size(), before + 1) << file << ": one error";
    const std::string& error = world->log().lines().back().text;
    EXPECT_NE(error.find((content.dir() / "anims" / c.file).string() + ": " + c.where),
              std::string::npos)
        << error;
  }

  // These names would leave the folder, enter a subfolder or name nothing. A null result alone
  // would prove little, since c1 is broken anyway; the log text shows that the name itself was
  // refused.
  for (const char* name : {"../anims/c1", "sub/clip", "..", ""}) {
    EXPECT_EQ(world->system<AnimationSystem>()->library().clip(name), nullptr) << name;
    EXPECT_TRUE(world->log().contains(std::string("name '") + name + "': must be a plain name"));
  }
}

TEST(AnimationContent, EveryShippedClipAndControllerLoads) {
  // Default options, so this world reads the real content directory.
  World world;
  auto& library = world.system<AnimationSystem>()->library();
  const auto dir = world.options().contentDir / "anims";
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    static const std::string controllerSuffix = ".controller.json";
    // Controller files also end in ".json", so the longer suffix has to be tested first; otherwise
    // they would be loaded as clips.
    if (name.ends_with(controllerSuffix)) {
      EXPECT_NE(library.controller(name.substr(0, name.size() - controllerSuffix.size())), nullptr);
    } else if (name.ends_with(".json")) {
      EXPECT_NE(library.clip(entry.path().stem().string()), nullptr);
    }
    ++files;
  }
  // The message is built only when the check fails, so front() is not called on an empty log.
  EXPECT_EQ(world.log().lines().size(), 0u) << world.log().lines().front().text;
  // Without this an empty directory would pass.
  EXPECT_GT(files, 0);
}

}  // namespace
