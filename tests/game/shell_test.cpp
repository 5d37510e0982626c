/*
 * Runs whole worlds through the rooms around the play, such as splash, menu and loading screen, by
 * stepping game time and injecting presses, then reads back the scene, the list of played sounds
 * and the log. The usual path is to open a room by number, step so that its scripts start, act,
 * and step again, because a room asked for by a script opens in a later step. Fixtures hold a
 * World and raw pointers to objects it owns. No test here keeps two worlds alive at once, since
 * script instances such as SoundManager::Instance are shared by the whole class.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/anim/animation.h"
#include "engine/audio/audio.h"
#include "engine/core/world.h"
#include "engine/render/graphics.h"
#include "engine/render/render_system.h"
#include "engine/ui/ui.h"
#include "game/services/AssignAdIds_Kelpa.h"
#include "game/services/ads_sequence.h"
#include "game/shell/ChacterPopupController.h"
#include "game/shell/Dont_Destroy.h"
#include "game/shell/LoadScene.h"
#include "game/shell/LoadingHandeler_Kelpa.h"
#include "game/shell/MainMenu.h"
#include "game/shell/SoundManager.h"
#include "game/shell/reloadscene.h"
#include "game/shell/taptochangescene.h"
#include "test_support.h"

using namespace engine;

namespace {

constexpr float kFrame = 1.0f / 60.0f;
// Half of 1920 by 1080, the screen space in which presses are given.
constexpr Vec2 kScreenCentre{960.0f, 540.0f};

// Matches the whole name, so a copy called "Leaf1(Clone)" does not count as "Leaf1".
int countNamed(const World& world, const std::string& name) {
  int n = 0;
  world.forEachObject([&](SceneObject& o) { n += o.name == name ? 1 : 0; });
  return n;
}

// Steps until `done` holds; false when it did not within `seconds` of game time.
bool stepUntil(World& world, const std::function<bool()>& done, double seconds, float dt = kFrame) {
  // The deadline is on the game clock. With steps that leave that clock still, the loop ends only
  // when `done` holds.
  const double end = world.time().time + seconds;
  // `done` is asked before the first step and again before the deadline is checked, so a condition
  // that already holds costs no frame, and one met by the step that crosses the deadline still
  // counts.
  while (!done()) {
    if (world.time().time > end) return false;
    world.step(dt);
  }
  return true;
}

// Press and release fall in separate frames, so a tap uses up two frames, about 0.033 s, which the
// timed tests below have to fit in. What the tap asks for may need one more step to show, as with
// a room change.
void tap(World& world, Vec2 at) {
  world.input().press(at);
  world.step(kFrame);
  world.input().release(at);
  world.step(kFrame);
}

// played() keeps growing with each sound started, whether or not it still sounds, so this counts
// starts since the world was made.
std::size_t playedCount(const World& world, const std::string& clipName) {
  std::size_t n = 0;
  for (const auto& p : world.system<AudioSystem>()->played()) n += p.name == clipName ? 1 : 0;
  return n;
}

// ---- Splash ---------------------------------------------------------------------------------

TEST(Splash, FillsTheBarForFourSecondsThenOpensTheMainMenu) {
  World world;
  ASSERT_TRUE(world.rooms().openNow(0));
  SceneObject* fill = world.findPath("Canvas/BarFill");
  ASSERT_NE(fill, nullptr);
  // Half of the four seconds should give half the bar. The tolerance of 0.02 is 0.08 s of filling,
  // about five frames.
  world.runFor(2.0);
  EXPECT_NEAR(fill->transform.localScale.x, 0.5f, 0.02f) << "linear over four seconds";
  EXPECT_FLOAT_EQ(fill->transform.localScale.y, 1.0f);
  EXPECT_EQ(world.rooms().activeIndex(), 0);
  // Brings the total to 4.05 s, which leaves about three frames for the room to open once the bar
  // is full.
  world.runFor(2.05);
  EXPECT_EQ(world.rooms().activeName(), "1-MainMenu");
}

// ---- Loading screen -------------------------------------------------------------------------

// The loading room of the game, on its way back to the main menu.
class LoadingScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(world.rooms().openNow(9));
    world.step(kPoll);  // the screen starts and asks for its room
    screen = world.findObjectOfType<game::LoadingHandeler_Kelpa>();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(screen->slider && screen->sliderText && screen->loadingButton);
  }
  float fill() const { return screen->slider->fill(); }
  bool ready() const { return screen->loadingButton->interactable; }
  // A failed ASSERT leaves only this helper: the failure is recorded, but the calling test goes on
  // with a bar that is not full.
  void fillBar() {
    ASSERT_TRUE(stepUntil(
        world, [&] { return fill() >= 1.0f; }, 10.0, kPoll));
  }

  static constexpr float kPoll = 0.022f;  // one frame per poll of the bar
  World world;
  // Owned by the world's loading room. The tests stop reading it once they expect another room to
  // be open.
  game::LoadingHandeler_Kelpa* screen = nullptr;
};

TEST_F(LoadingScreen, BarAccumulatesAtMostOneHundredthAStepAndShowsTruncatedPercent) {
  EXPECT_FLOAT_EQ(fill(), 0.0f) << "the load reports 0 at first: the bar stays still";
  int steps = 0;
  float before = fill();
  // The cap ends the loop if the bar sticks: 500 polls are 11 s, five times the shortest fill.
  while (fill() < 1.0f && steps < 500) {
    world.step(kPoll);
    ++steps;
    const float added = fill() - before;
    before = fill();
    EXPECT_LE(added, 0.01f + 1e-6f) << "step " << steps;
    // The expected text comes from the same float product as the bar holds, so a sum that lands
    // just under a whole percent is cut down on both sides alike.
    EXPECT_EQ(screen->sliderText->text, std::to_string(static_cast<int>(fill() * 100.0f)) + "%");
  }
  EXPECT_GE(steps, 100) << "even an instant load fills for about 2.2 seconds";
  EXPECT_EQ(screen->sliderText->text, "100%");
  EXPECT_NEAR(screen->progress, 0.01f, 1e-6f) << "load progress 0.9 / 90";
}

TEST_F(LoadingScreen, PercentageIsTruncated) {
  // Waits until the load reports its full share of 0.01 a poll, so that the size of the next
  // addition is known.
  ASSERT_TRUE(stepUntil(
      world, [&] { return screen->progress >= 0.01f - 1e-6f; }, 2.0, kPoll));
  // One poll later the bar stands at 0.989 + 0.01 = 0.999. That is 99.9 percent, which rounding
  // would show as 100% and truncation shows as 99%.
  screen->slider->setFill(0.989f);
  world.step(kPoll);
  EXPECT_NEAR(fill(), 0.999f, 1e-5f);
  EXPECT_EQ(screen->sliderText->text, "99%");
}

TEST_F(LoadingScreen, TapDoesNothingUntilTheBarIsFullAndSettled) {
  SceneObject* sign = world.findPath("Canvas/LoadingScreen/LoadingSign");
  SceneObject* tapSign = world.findPath("Canvas/LoadingScreen/TapToContinue");
  EXPECT_FALSE(ready());
  // One tap on the empty bar and one on the full bar that has not settled. Neither may be stored
  // up: the room must still be 9 after the button becomes ready.
  tap(world, kScreenCentre);
  fillBar();
  tap(world, kScreenCentre);
  // With the two frames of the tap this is about 2.53 s after the bar filled, short of the three
  // seconds; the 0.6 s further down takes it to about 3.13 s, past them.
  world.runFor(2.5);
  EXPECT_FALSE(ready()) << "three seconds of settling after the bar is full";
  EXPECT_TRUE(sign->activeSelf());
  EXPECT_EQ(world.rooms().activeIndex(), 9);
  world.runFor(0.6);
  EXPECT_TRUE(ready());
  EXPECT_FALSE(sign->activeSelf());
  EXPECT_TRUE(tapSign->activeSelf());
  EXPECT_EQ(world.rooms().activeIndex(), 9);
}

// One world at a time: the scripts' class-wide instances belong to the world that made them.
TEST(LoadingScreenContinue, TapWhenReadyOrTenSecondsLaterActivatesTheRoom) {
  constexpr float kPoll = 0.022f;
  for (bool tapped : {true, false}) {
    SCOPED_TRACE(tapped ? "tap" : "automatic continue");
    World w;
    ASSERT_TRUE(w.rooms().openNow(9));
    w.step(kPoll);
    auto* s = w.findObjectOfType<game::LoadingHandeler_Kelpa>();
    ASSERT_TRUE(stepUntil(
        w, [&] { return s->loadingButton->interactable; }, 10.0));
    if (tapped) {
      tap(w, kScreenCentre);
      // The tap only lets the waiting room open; this further step gives the change time to
      // happen.
      w.step(kFrame);
      EXPECT_EQ(w.rooms().activeName(), "1-MainMenu") << "at once";
    } else {
      // 9.9 s and then 0.2 s more put the ten-second limit between the two checks, with a tenth of
      // a second to spare on either side.
      w.runFor(9.9);
      EXPECT_EQ(w.rooms().activeIndex(), 9);
      w.runFor(0.2);
      EXPECT_EQ(w.rooms().activeName(), "1-MainMenu");
    }
  }
}

TEST_F(LoadingScreen, BarAndSettlingRunOnRealTimeTheAutomaticContinueOnGameTime) {
  world.time().timeScale = 0.0f;
  // The first argument is game time, the second real time. 480 frames make 8 real seconds, enough
  // for a fill of at least 2.2 s and the three seconds of settling.
  for (int i = 0; i < 60 * 8; ++i) world.step(0.0f, kFrame);
  EXPECT_TRUE(ready()) << "filled and settled with the game's time stopped";
  // Twelve more real seconds, longer than the automatic wait, which must not move while game time
  // stands still.
  for (int i = 0; i < 60 * 12; ++i) world.step(0.0f, kFrame);
  EXPECT_EQ(world.rooms().activeIndex(), 9) << "the ten seconds follow game time";
  world.time().timeScale = 1.0f;
  // The whole ten seconds are still to run from here, because nothing of the wait passed during
  // the frozen frames.
  world.runFor(10.1);
  EXPECT_EQ(world.rooms().activeName(), "1-MainMenu");
}

TEST_F(LoadingScreen, HideBannerModeDoesNotKeepThePlayerHere) {
  ASSERT_TRUE(game::AssignAdIds_Kelpa::instance);
  // Changed while the screen is already loading, so the setting is in force when the bar fills and
  // when the tap comes.
  game::AssignAdIds_Kelpa::instance->showBanner = game::ShowBannerEnum::hideBanner;
  ASSERT_TRUE(stepUntil(
      world, [&] { return ready(); }, 10.0));
  tap(world, kScreenCentre);
  world.step(kFrame);
  EXPECT_EQ(world.rooms().activeName(), "1-MainMenu");
}

TEST(LoadingScreenFailure, ARoomThatCannotBeLoadedLeadsBackToTheMenu) {
  // Declared before the world so that it is destroyed after it: the world reads its rooms from
  // these files.
  test::TempContent content;
  // The leading number of the file name is the room's index: with only three rooms present,
  // openNow(9) still finds 9-Loading.
  content.write("rooms/1-MainMenu.json", R"({"objects": [{"name": "Menu"}]})");
  // The extra "colour" entry is what makes this room fail to load; apart from it and the name, the
  // object is the same as the menu's.
  content.write("rooms/3-Broken.json", R"({"objects": [{"name": "Oops", "colour": 1}]})");
  content.write("rooms/9-Loading.json", R"({"objects": [
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Bar", "components": [{"type": "Image"}]},
      {"name": "Screen", "components": [{"type": "Button"},
        {"type": "LoadingHandeler_Kelpa", "sceneUnloking": "FromSceneString",
         "sceneName": "3-Broken", "slider": "Canvas/Bar"}]}]}]})");
  World world(content.options());
  ASSERT_TRUE(world.rooms().openNow(9));
  world.runFor(1.0);
  EXPECT_EQ(world.rooms().activeName(), "1-MainMenu");
  EXPECT_TRUE(world.log().contains("'3-Broken' could not be loaded; opening 1-MainMenu"));
}

// ---- Overlays and objects kept across rooms -------------------------------------------------

TEST(Overlays, FirstChildShowsFromRoomTwoAndTheAchievementButtonFromRoomOne) {
  World world;
  struct Case {
    int room;
    float childScale;
    bool achievementShown;
  };
  // All cases share one world, so the order matters: room 1 comes back after room 9 to show that
  // the child shrinks from 0.6 to 0 again and does not just start hidden.
  for (const Case& c :
       {Case{0, 0.0f, false}, Case{1, 0.0f, true}, Case{9, 0.6f, true}, Case{1, 0.0f, true}}) {
    SCOPED_TRACE("room " + std::to_string(c.room));
    ASSERT_TRUE(world.rooms().openNow(c.room));
    world.stepFrames(2);
    auto* overlay = world.findObjectOfType<game::Dont_Destroy>();
    ASSERT_NE(overlay, nullptr);
    const Vec3 s = overlay->object().child(0)->transform.localScale;
    EXPECT_EQ(s, (Vec3{c.childScale, c.childScale, 0.0f}));
    // The overlay outlives the room whose camera it held, so it has to pick up the new room's
    // camera after each change.
    EXPECT_EQ(overlay->cam.get(), world.findWithTag("MainCamera")->getComponent<Camera>());
    EXPECT_EQ(world.findPath("Dont_Destroy1/AB")->activeSelf(), c.achievementShown);
  }
}

TEST(Overlays, KeptObjectsStaySingleAndTheMusicNeverRestarts) {
  World world;
  // Rooms 0 and 1 are entered twice, so a kept object that a room brings again would show up as a
  // second one of the same name.
  for (int room : {0, 1, 9, 1, 0}) {
    ASSERT_TRUE(world.rooms().openNow(room));
    world.stepFrames(2);
  }
  for (const char* name : {"Dont_Destroy", "Dont_Destroy1", "BgMusic", "AdsManager"}) {
    EXPECT_EQ(countNamed(world, name), 1) << name;
    EXPECT_TRUE(world.isKeptAcrossRooms(*world.find(name))) << name;
  }
  // Counted from the start of the world: five rooms opened, one start of the music.
  EXPECT_EQ(playedCount(world, "music_loop"), 1u);
  EXPECT_TRUE(world.find("BgMusic")->getComponent<AudioSource>()->isPlaying());
}

TEST(Overlays, PlayLogsAndPlaysTheParticles) {
  World world;
  ASSERT_TRUE(world.rooms().openNow(9));
  world.step(kFrame);
  auto* overlay = world.findObjectOfType<game::Dont_Destroy>();
  overlay->play();
  EXPECT_TRUE(world.log().contains("plays_call"));
  EXPECT_TRUE(overlay->particles->getComponent<ParticleSystem>()->isPlaying());
}

// ---- Room-change controls -------------------------------------------------------------------

TEST(RoomChange, ControlsOpenTheirRooms) {
  World world;
  ASSERT_TRUE(world.rooms().openNow(1));
  world.step(kFrame);
  // Read again after two room changes, so the pointer relies on ad_sequence living on across
  // rooms.
  auto* counter = world.find("ad_sequence")->getComponent<game::ads_sequence>();

  auto& door = world.createObject("Door").addComponent<game::LoadScene>();
  door.SceneName = "9-Loading";
  // Counting happens inside this call, while the room itself changes only in the step that
  // follows; the check between the two pins that order.
  door.LoadNewScene();
  EXPECT_EQ(counter->ads_counter, 1) << "counted before the room opens";
  world.step(kFrame);
  EXPECT_EQ(world.rooms().activeIndex(), 9);

  world.createObject("Tap").addComponent<game::taptochangescene>().Ontaptochangescene(1);
  world.step(kFrame);
  EXPECT_EQ(world.rooms().activeIndex(), 1);
  EXPECT_EQ(counter->ads_counter, 1) << "only LoadScene counts";

  // A fresh copy of the room: the exit panel shown a moment ago is hidden again.
  world.findPath("KitPanels/ExitPanel")->setActive(true);
  world.createObject("Reload").addComponent<game::reloadscene>().reload();
  world.step(kFrame);
  EXPECT_EQ(world.rooms().activeIndex(), 1);
  EXPECT_FALSE(world.findPath("KitPanels/ExitPanel")->activeSelf());

  auto& back = world.createObject("Back").addComponent<game::LoadScene>();
  // Given a size first, since a button already at zero would hide whether loadmainmenu shrinks it.
  world.find("AB")->transform.localScale = {0.7f, 0.7f, 0.0f};
  back.loadmainmenu();
  EXPECT_EQ(world.find("AB")->transform.localScale, (Vec3{0, 0, 0}));
  world.step(kFrame);
  EXPECT_EQ(world.rooms().activeIndex(), 1) << "loadmainmenu opens no room";
}

// ---- Sound manager --------------------------------------------------------------------------

class Sounds : public ::testing::Test {
 protected:
  void SetUp() override {
    // No room is opened, so the prefab's manager is the only one and no room's music gets into the
    // list of played sounds.
    ASSERT_NE(world.rooms().instantiatePrefab("shell/sound_manager.json"), nullptr);
    world.step(kFrame);
    manager = game::SoundManager::Instance.get();
    ASSERT_NE(manager, nullptr);
    // The single source through which the manager plays its sounds; the tests read from its clip
    // which sound came last.
    source = manager->Controller.get();
    ASSERT_NE(source, nullptr);
  }
  World world;
  game::SoundManager* manager = nullptr;
  AudioSource* source = nullptr;
};

TEST_F(Sounds, ObjectSoundsFollowTheirNumbers) {
  // The position in the list is the sound's number: 0 is "click", 3 is "printer" and 25 is
  // "tv_clicked". Reordering it would change what the callers' numbers mean.
  const char* byNumber[26] = {
      "click",          "telephone",    "lamp",           "printer",          "flight_schedule",
      "coffee_pour",    "walk_through", "bag_error",      "photo_click",      "flush",
      "cabin",          "oxygen_click", "candy_machine",  "curtain",          "eat",
      "drink",          "door",         "plane_starting", "fasten_your_belt", "take_your_ticket",
      "vacuum_cleaner", "token",        "select_item",    "painting",         "tissue_out",
      "tv_clicked"};
  for (int n = 0; n < 26; ++n) {
    manager->PlayObjectsSounds(n);
    // The clip shows what was chosen and the played list shows that it was really started; either
    // could be right without the other.
    EXPECT_EQ(source->clip.name(), byNumber[n]) << n;
    EXPECT_EQ(world.system<AudioSystem>()->played().back().name, byNumber[n]) << n;
  }
}

TEST_F(Sounds, OneSourceCutsTheSoundBeforeAndOddNumbersAreIgnored) {
  manager->PlayObjectsSounds(20);
  manager->PlayObjectsSounds(1);
  EXPECT_EQ(source->clip.name(), "telephone") << "the second replaces the first";
  EXPECT_TRUE(source->isPlaying());
  // Remembered so that an ignored number is also caught if it merely starts the telephone again,
  // which would leave the clip's name unchanged.
  const std::size_t played = world.system<AudioSystem>()->played().size();
  // The nearest numbers outside the valid range of 0 to 25, one on each side.
  for (int odd : {26, -1}) {
    manager->PlayObjectsSounds(odd);
    EXPECT_EQ(source->clip.name(), "telephone") << odd;
    EXPECT_TRUE(source->isPlaying()) << odd;
  }
  EXPECT_EQ(world.system<AudioSystem>()->played().size(), played);

  manager->StopSound();
  EXPECT_FALSE(source->isPlaying());
  EXPECT_TRUE(source->clip.empty());
  // StopSound also took the clip away, so this shows that the next sound sets a new one and plays.
  manager->PlayObjectsSounds(3);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_EQ(world.system<AudioSystem>()->played().back().name, "printer");
}

TEST_F(Sounds, ClicksAreChosenAmongTheVariants) {
  std::set<std::string> heard;
  // The choice is random. If the four are equally likely, 40 plays miss one of them only about 4
  // times in 100,000 runs.
  for (int i = 0; i < 40; ++i) {
    manager->playClick();
    heard.insert(source->clip.name());
  }
  EXPECT_EQ(heard, (std::set<std::string>{"drop_click_1", "drop_click_2", "drop_click_3",
                                          "drop_click_4"}));
  // With one variant left the choice must follow the list's present size; an index still drawn
  // from four would run past its end.
  manager->clickSound.resize(1);
  for (int i = 0; i < 5; ++i) {
    manager->playClick();
    EXPECT_EQ(source->clip.name(), "drop_click_1");
  }
}

TEST(SoundManagerRegistration, TheFirstLiveManagerStaysAndTheNextRoomsTakesOver) {
  World world;
  ASSERT_TRUE(world.rooms().openNow(1));
  auto* first = game::SoundManager::Instance.get();
  ASSERT_NE(first, nullptr);
  world.rooms().instantiatePrefab("shell/sound_manager.json");
  EXPECT_EQ(game::SoundManager::Instance.get(), first) << "a second one does not take over";
  ASSERT_TRUE(world.rooms().openNow(9));
  ASSERT_TRUE(game::SoundManager::Instance);
  // Compared with the object found in the new room and not with `first`, whose room has been
  // closed.
  EXPECT_EQ(&game::SoundManager::Instance->object(), world.find("SoundManager"));
}

// ---- Main menu ------------------------------------------------------------------------------

class Menu : public ::testing::Test {
 protected:
  // No step is taken here, so the menu has not started yet and each test decides when its clock
  // begins.
  void SetUp() override {
    ASSERT_TRUE(world.rooms().openNow(1));
    menu = world.findObjectOfType<game::MainMenu>();
    ASSERT_NE(menu, nullptr);
  }
  // Leaves hang as children under the emission points. They are gathered afresh on each call
  // because fallen ones are removed, which makes an older list unusable after stepping.
  std::vector<SceneObject*> leaves() const {
    std::vector<SceneObject*> out;
    for (const auto& point : menu->Leave_Emitted_Point)
      for (const auto& c : point->children()) out.push_back(c.get());
    return out;
  }
  World world;
  game::MainMenu* menu = nullptr;
};

TEST_F(Menu, LeavesComeThreeAtATimeEveryFiveSecondsAndLeaveTheScreen) {
  world.step(kFrame);  // the menu starts
  // Two halves of the 0.1 s delay: nothing may fall after the first, and the batch is due with the
  // second.
  world.step(0.05f);
  EXPECT_TRUE(leaves().empty());
  world.step(0.05f);
  ASSERT_EQ(leaves().size(), 3u) << "first batch after 0.1 s";
  // These three fields hold the copies made last, here the first batch.
  const std::vector<SceneObject*> copies = {menu->TempLeave1.get(), menu->TempLeave2.get(),
                                            menu->TempLeave3.get()};
  for (int i = 0; i < 3; ++i) {
    ASSERT_NE(copies[i], nullptr);
    EXPECT_EQ(copies[i]->name, "Leaf" + std::to_string(i + 1) + "(Clone)");
    EXPECT_EQ(copies[i]->transform.localPosition, (Vec3{0, 0, 0}));
  }
  // Reaches about 5.05 s, just before the second batch; the next 0.1 s crosses 5.1 s.
  world.runFor(4.95);
  EXPECT_EQ(leaves().size(), 3u);
  world.runFor(0.1);
  EXPECT_EQ(leaves().size(), 6u) << "second batch at 5.1 s";

  // Over a minute twelve batches fall; only the last few are still on screen.
  world.runFor(55.0);
  // Twelve leaves are four batches of three. Without removal more than thirty would hang here by
  // now.
  EXPECT_LE(leaves().size(), 12u);
  EXPECT_GE(leaves().size(), 3u);
  for (SceneObject* leaf : leaves()) {
    const Vec2 p = world.mainCamera()->worldToScreen(leaf->position());
    // Screen y grows downwards, so this allows a leaf at most 200 units below the lower edge
    // before it has to be gone.
    EXPECT_LT(p.y, kReferenceHeight + 200.0f) << leaf->path();
  }
}

TEST_F(Menu, TyresSpinFiveDegreesAFrame) {
  world.stepFrames(10);
  // Ten frames of five degrees, turning to the negative side. The angle is kept as -50 and not
  // wrapped to 310.
  EXPECT_NEAR(menu->Tyre1->transform.localEulerAngles.z, -50.0f, 1e-3f);
  EXPECT_NEAR(menu->Tyre2->transform.localEulerAngles.z, -50.0f, 1e-3f);
}

// The back key's panels are MainMenuButtons_Kelpa's (kit_panels_test.cpp); these are the exit
// panel's own buttons.
TEST_F(Menu, ExitPanelsButtonsQuitOrClose) {
  world.step(kFrame);
  SceneObject* exitPanel = world.findPath("KitPanels/ExitPanel");
  ASSERT_NE(exitPanel, nullptr);
  exitPanel->setActive(true);
  world.findPath("KitPanels/ExitPanel/No")->getComponent<Button>()->click();
  // "No" is tried first because it must leave the quit request unset, which could no longer be
  // seen after "Yes".
  EXPECT_FALSE(exitPanel->activeSelf());
  EXPECT_FALSE(world.quitRequested());
  exitPanel->setActive(true);
  world.findPath("KitPanels/ExitPanel/Yes")->getComponent<Button>()->click();
  EXPECT_TRUE(world.quitRequested());
}

TEST_F(Menu, PlayButtonOpensTheReception) {
  world.step(kFrame);
  std::vector<std::string> targets;
  for (const auto& b : world.findPath("Canvas/PlayButton")->getComponent<Button>()->onClick)
    targets.push_back(b.component + "." + b.op);
  // The whole list is compared, so a second action bound to the button fails the test too.
  EXPECT_EQ(targets, (std::vector<std::string>{"MainMenu.LoadNextScene"}));
  // The tap is tried only where the content has the reception; otherwise the binding alone is
  // checked.
  if (world.rooms().find("2-Reception")) {
    // A real press at the place of the play button, so it also needs the button to lie there with
    // nothing catching the press above it.
    tap(world, {1520.0f, 790.0f});
    world.step(kFrame);
    EXPECT_EQ(world.rooms().activeName(), "2-Reception");
  }
}

// The menu builds the reception and has its pictures made while it shows: the tap on play then
// draws the reception's first frame from them, made ahead at the sizes drawn. Not all: the
// pictures scripts choose as the room starts (the arrows' rooms, the people's looks) and the star
// bar and map button of the overlay that the menu keeps hidden are made as they are drawn.
TEST_F(Menu, TheReceptionsPicturesAreMadeWhileTheMenuShows) {
  auto* drawing = world.system<RenderSystem>();
  drawing->open(1280, 720, false);
  drawing->setDrawEveryFrame(true);
  // Limited by real time, since the pictures take real time to make however much game time the
  // steps add up to.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // One step comes before the first check, because both counters may read zero until the menu has
  // asked for anything.
  do {
    world.step(kFrame);
  } while ((world.rooms().preparing() > 0 || drawing->picturesPreparing() > 0) &&
           std::chrono::steady_clock::now() < until);
  ASSERT_EQ(drawing->picturesPreparing(), 0);
  // The counts run on from the start, so only the differences from here on belong to the
  // reception.
  const auto before = drawing->pictureCounts();
  world.findPath("Canvas/PlayButton")->getComponent<Button>()->click();
  ASSERT_TRUE(stepUntil(
      world, [&] { return world.rooms().activeName() == "2-Reception"; }, 2.0));
  world.step(kFrame);
  const auto after = drawing->pictureCounts();
  const int made = after.rasterised + after.fromDisk - before.rasterised - before.fromDisk;
  // Keeps the share below from passing on a handful of pictures, or on none at all.
  EXPECT_GT(made, 20);
  // At least three quarters made ahead, in whole numbers to avoid division: of 40 pictures made,
  // 30 must have been ready.
  EXPECT_GE((after.madeAhead - before.madeAhead) * 4, made * 3);
}

// ---- Character picker -----------------------------------------------------------------------

class Picker : public Menu {
 protected:
  void SetUp() override {
    Menu::SetUp();
    // Lets the menu's scripts start, so that the picker has set its buttons and panels before a
    // test reads them.
    world.step(kFrame);
    picker = world.findObjectOfType<game::ChacterPopupController>();
    ASSERT_NE(picker, nullptr);
    icon = &picker->Icon->object();
  }
  Image& iconImage() const { return *icon->getComponent<Image>(); }
  Button& iconButton() const { return *icon->getComponent<Button>(); }
  std::vector<bool> panelsShown() const {
    return {picker->ChildPanel->activeSelf(), picker->AdultPanel->activeSelf(),
            picker->ParentsPanel->activeSelf()};
  }
  // An empty list gives false for either value, so a picker without buttons fails the checks
  // instead of passing them unseen.
  bool charButtons(bool on) const {
    for (const auto& b : picker->CharButtons)
      if (b->interactable != on) return false;
    return !picker->CharButtons.empty();
  }
  game::ChacterPopupController* picker = nullptr;
  SceneObject* icon = nullptr;
};

TEST_F(Picker, OpensAndClosesWithTheIconLockedInBetween) {
  // Both pictures are copied before the first opening, because opening swaps them between the icon
  // and its third child.
  const Sprite first = iconImage().sprite;
  const Sprite second = icon->child(2)->getComponent<Image>()->sprite;
  EXPECT_EQ(panelsShown(), (std::vector<bool>{false, false, false}));
  EXPECT_TRUE(charButtons(false));

  picker->OpenSelectingOfCheracters();
  EXPECT_EQ(iconImage().sprite, second);
  EXPECT_EQ(icon->child(2)->getComponent<Image>()->sprite, first);
  EXPECT_TRUE(picker->Icon->getBool("Open"));
  // Isopen reads false while the tray is out and true once it is closing, so go by these values
  // and not by the name.
  EXPECT_FALSE(picker->Isopen);
  EXPECT_TRUE(charButtons(true));
  EXPECT_EQ(panelsShown(), (std::vector<bool>{false, false, false})) << "no panel by itself";
  EXPECT_FALSE(iconButton().interactable);
  // 0.85 s is just short of the lock and the next 0.1 s takes it to 0.95 s, just past it. The
  // "Open" flag must have dropped by then too.
  world.runFor(0.85);
  EXPECT_FALSE(iconButton().interactable) << "locked for 0.9 s";
  world.runFor(0.1);
  EXPECT_TRUE(iconButton().interactable);
  EXPECT_FALSE(picker->Icon->getBool("Open"));
  EXPECT_NEAR(icon->findChild("Tray")->transform.localScale.x, 1.0f, 1e-3f) << "tray slid out";

  picker->AdultPanelActivate();
  EXPECT_EQ(panelsShown(), (std::vector<bool>{false, true, false}));
  // Called with the adult panel still showing: choosing one panel has to hide the others.
  picker->ChildPanelActivate();
  EXPECT_EQ(panelsShown(), (std::vector<bool>{true, false, false}));

  picker->OpenSelectingOfCheracters();
  EXPECT_EQ(iconImage().sprite, first) << "the picture alternates";
  EXPECT_TRUE(picker->Icon->getBool("Close"));
  EXPECT_TRUE(picker->Isopen);
  EXPECT_TRUE(charButtons(false));
  // The panels and buttons go at once, without waiting for the tray to slide in.
  EXPECT_EQ(panelsShown(), (std::vector<bool>{false, false, false}));
  world.runFor(1.0);
  EXPECT_FALSE(picker->Icon->getBool("Close"));
  EXPECT_NEAR(icon->findChild("Tray")->transform.localScale.x, 0.0f, 1e-3f);
}

TEST_F(Picker, IconTapsAreIgnoredWhileLocked) {
  const Vec2 at = screenRectOf(*icon).center();
  tap(world, at);
  EXPECT_FALSE(picker->Isopen);
  // A tap that got through would close the tray and turn Isopen true, so false here means it was
  // ignored.
  tap(world, at);
  EXPECT_FALSE(picker->Isopen) << "the icon is not pressable during the animation";
  // Longer than the 0.9 s lock, so the third tap counts and closes the tray.
  world.runFor(1.0);
  tap(world, at);
  EXPECT_TRUE(picker->Isopen);
}

}  // namespace
