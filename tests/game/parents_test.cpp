// The parents' corner of the main menu: the gear, the gate, the settings panel and what its
// switches reach.
#include <gtest/gtest.h>

#include "engine/audio/audio.h"
#include "engine/core/world.h"
#include "engine/render/graphics.h"
#include "engine/services/analytics.h"
#include "engine/services/parent_settings.h"
#include "engine/store/store.h"
#include "engine/ui/parental_gate.h"
#include "engine/ui/ui.h"
#include "test_support.h"

using namespace engine;

namespace {

// Drives the main menu with synthetic touches and checks what reaches the settings, audio,
// analytics and store. The fixture's options outlive its World, so a test can destroy that world
// and open the same directories again to see what was saved. Tests reach the panel by tapping the
// gear and solving the gate's question, then tap its controls by object path.
constexpr float kFrame = 1.0f / 60.0f;

class ParentsCorner : public ::testing::Test {
 protected:
  void SetUp() override {
    options_.configDir = tmp_.dir() / "config";
    options_.dataDir = tmp_.dir() / "data";
    world_.emplace(options_);
    ASSERT_TRUE(world().rooms().openNow(1));
    world().runFor(0.5);
  }
  World& world() { return *world_; }
  void tap(const std::string& path) {
    SceneObject* o = world().findPath(path);
    // A failed ASSERT returns from this helper alone; the calling test carries on.
    ASSERT_NE(o, nullptr) << path;
    const Vec2 at = screenRectOf(*o).center();
    // Press and release each get their own frame, so the touch is down in one step and up in the
    // next.
    world().input().press(at);
    world().step(kFrame);
    world().input().release(at);
    world().step(kFrame);
  }
  // Types the answer a grown-up reads in the question (or a wrong one).
  void answerGate(bool right = true) {
    const int answer = test::parentalGateAnswer(world().system<ParentalGate>()->question());
    // A negative number stops here, before its minus sign is looked up as a key.
    ASSERT_GE(answer, 0);
    // One tap per digit: 12 taps Key1 then Key2, and the wrong answer types 13. No confirming key
    // follows, so the last digit has to settle the gate.
    for (char c : std::to_string(answer + (right ? 0 : 1)))
      tap("ParentalGate/Panel/Key" + std::string(1, c));
  }
  void openPanel() {
    tap("Canvas/ParentsButton");
    answerGate();
    ASSERT_TRUE(panel().activeSelf());
  }
  // Looked up afresh on each call, so no reference is kept across a room change. The object must
  // exist, though it may be inactive.
  SceneObject& panel() { return *world().findPath("ParentsPanel"); }
  // Refers into the current world, so copy the values before resetting it.
  const ParentSettings::Values& settings() { return world().parentSettings().values(); }

  test::TempContent tmp_;
  WorldOptions options_;
  // Optional, so SetUp can fill the options first and a test can end the world early. Declared
  // last, it is destroyed before the directories' owner.
  std::optional<World> world_;
};

TEST_F(ParentsCorner, TheGearOpensTheSettingsOnlyThroughTheGate) {
  ASSERT_FALSE(panel().activeSelf());
  tap("Canvas/ParentsButton");
  EXPECT_TRUE(world().system<ParentalGate>()->isOpen());
  answerGate(false);
  EXPECT_FALSE(world().system<ParentalGate>()->isOpen());
  EXPECT_FALSE(panel().activeSelf()) << "a wrong answer opens nothing";
  // The wrong answer closed the gate, so this starts again from the gear.
  openPanel();
  tap("ParentsPanel/Panel/Close");
  EXPECT_FALSE(panel().activeSelf());
}

TEST_F(ParentsCorner, VolumesGoInTenthsAndReachTheMusicAndTheEffects) {
  openPanel();
  auto* audio = world().system<AudioSystem>();
  auto* music = world().find("BgMusic")->getComponent<AudioSource>();
  ASSERT_EQ(music->group, AudioSource::Group::Music);
  auto* effects = world().find("SoundManager")->getComponent<AudioSource>();
  // Output is expected to be the source's own volume times its group's setting: 0.5 at 0.7 gives
  // 0.35.
  const float musicOwn = music->volume, effectsOwn = effects->volume;

  for (int i = 0; i < 3; ++i) tap("ParentsPanel/Panel/MusicDown");
  EXPECT_FLOAT_EQ(settings().musicVolume, 0.7f);
  EXPECT_FLOAT_EQ(
      world().findPath("ParentsPanel/Panel/MusicTrack/Fill")->getComponent<Image>()->fill(), 0.7f);
  EXPECT_NEAR(audio->outputVolume(*music), musicOwn * 0.7f, 1e-5f);
  EXPECT_NEAR(audio->outputVolume(*effects), effectsOwn, 1e-5f) << "effects keep their own";

  // Two taps more than needed, to check that the volume stops at zero.
  for (int i = 0; i < 12; ++i) tap("ParentsPanel/Panel/EffectsDown");
  EXPECT_EQ(settings().effectsVolume, 0.0f) << "ten taps reach silence exactly";
  EXPECT_NEAR(audio->outputVolume(*effects), 0.0f, 1e-6f);
  // Three taps bring 0.7 back to 1.0; the other two check the upper limit.
  for (int i = 0; i < 5; ++i) tap("ParentsPanel/Panel/MusicUp");
  EXPECT_EQ(settings().musicVolume, 1.0f);

  tap("ParentsPanel/Panel/MuteSwitch");
  EXPECT_TRUE(audio->muted());
  // The music setting is still 1.0, so this silence comes from the mute switch.
  EXPECT_NEAR(audio->outputVolume(*music), 0.0f, 1e-6f);
  EXPECT_EQ(world().findPath("ParentsPanel/Panel/MuteSwitch")->getComponent<Image>()->sprite.source,
            "svg:parents/toggle_on.svg");

  // Saved at once, apart from progress, and read back by the next start.
  const ParentSettings::Values saved = settings();
  world_.reset();
  EXPECT_FALSE(std::filesystem::exists(options_.dataDir / "parents.json"));
  World again(options_);
  EXPECT_EQ(again.parentSettings().values(), saved);
  EXPECT_TRUE(again.system<AudioSystem>()->muted());
}

TEST_F(ParentsCorner, AdsAndAnalyticsSwitchesAreSettingsTheServicesRead) {
  openPanel();
  tap("ParentsPanel/Panel/AdsSwitch");
  tap("ParentsPanel/Panel/AnalyticsSwitch");
  EXPECT_TRUE(settings().adsOff);
  EXPECT_TRUE(settings().analyticsOff);
  // Counted after both switches were tapped, so only the event below could change it.
  const auto before = world().analytics().events().size();
  world().analytics().event("level_start");
  EXPECT_EQ(world().analytics().events().size(), before);
  tap("ParentsPanel/Panel/AnalyticsSwitch");  // back on: its own click is the first line again
  const auto on = world().analytics().events().size();
  EXPECT_GT(on, before);
  world().analytics().event("level_start");
  EXPECT_EQ(world().analytics().events().size(), on + 1);
}

TEST_F(ParentsCorner, StartAfreshClearsProgressOnlyAfterTheSecondYes) {
  world().store().setInt("HeartCount", 7);
  world().store().setInt("CycleComplete", 1);
  // Puts the progress on disk, so the last check needs the clearing to reach the file too.
  world().store().flush();
  openPanel();
  tap("ParentsPanel/Panel/StartAfresh");
  ASSERT_TRUE(world().findPath("ParentsPanel/Confirm")->activeSelf());
  tap("ParentsPanel/Confirm/Box/Keep");
  EXPECT_FALSE(world().findPath("ParentsPanel/Confirm")->activeSelf());
  EXPECT_EQ(world().store().getInt("HeartCount"), 7);

  tap("ParentsPanel/Panel/StartAfresh");
  tap("ParentsPanel/Confirm/Box/Clear");
  world().step(kFrame);
  EXPECT_FALSE(world().store().hasKey("HeartCount"));
  EXPECT_FALSE(world().store().hasKey("CycleComplete"));
  EXPECT_EQ(world().rooms().activeName(), "1-MainMenu");
  EXPECT_FALSE(panel().activeSelf());
  // Ends the world before a second Store opens the same file. The default of -1 tells a missing
  // key from a stored 0 or 7.
  world_.reset();
  EXPECT_EQ(Store(options_.dataDir / "store.sqlite").getInt("HeartCount", -1), -1) << "on disk too";
}

}  // namespace
