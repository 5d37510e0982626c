/*
 * Drives the achievements overlay from end to end: tests credit points, let game time pass, and
 * then read the popups, the panel rows, the badge and the stored values. Credits reach the store
 * at once, while popups wait in a queue and appear only as frames advance, so popup checks depend
 * on the time passed to run(). Each test has its own temporary data folder, and launch() may be
 * called again to start a new world on the same progress. Objects found before a launch must not
 * be used after it.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/audio/audio.h"
#include "engine/core/world.h"
#include "engine/render/graphics.h"
#include "engine/store/store.h"
#include "engine/ui/ui.h"
#include "game/rewards/AchievementItem.h"
#include "game/rewards/AchievementManager.h"
#include "game/rewards/AchievementUpdater.h"
#include "game/rewards/AchivementButton.h"
#include "game/rewards/AchivementUnlockNotification.h"
#include "game/rewards/Tamsk_GameData.h"
#include "game/rewards/Tamsk_GlobalConstant.h"
#include "game/shell/chking.h"

using namespace engine;
using game::AchievementItem;
using game::AchievementManager;
using game::AchievementUpdater;
using game::Tamsk_GlobalConstant;

namespace {

namespace fs = std::filesystem;

constexpr const char* kRoot = "Dont_Destroy1/Achievements";

// The shared overlay with the trophy button and the achievements, on a data folder that outlives
// one run of the game, so a test can restart the program on the same progress.
class Achievements : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the folder's real name over the six X's, so the pattern has to be a writable
    // string and is copied to dir_ only afterwards.
    std::string pattern = (fs::path(::testing::TempDir()) / "achievements-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    launch();
  }
  void TearDown() override {
    world.reset();
    fs::remove_all(dir_);
  }

  // The old world is destroyed first; otherwise the new one would be built while two worlds shared
  // the folder. The static Instance is read afresh, because the former world's updater is gone.
  void launch() {
    world.reset();
    WorldOptions options;
    options.dataDir = dir_;
    world = std::make_unique<World>(options);
    ASSERT_NE(world->rooms().instantiatePrefab("shell/overlay_buttons.json"), nullptr);
    // Outside a room the shell hides the trophy button; these tests want it, as in every room.
    world->findPath("Dont_Destroy1")->getComponent<game::chking>()->achevmentbtn.reset();
    world->findPath("Dont_Destroy1/AB")->setActive(true);
    world->stepFrames(1);
    updater = AchievementUpdater::Instance.get();
    ASSERT_NE(updater, nullptr);
  }

  SceneObject& at(const std::string& path) {
    SceneObject* o = world->findPath(std::string(kRoot) + "/" + path);
    EXPECT_NE(o, nullptr) << path;
    return *o;
  }
  std::string text(const std::string& path) { return at(path).getComponent<Text>()->text; }
  // Asks for visibility through the parents as well, so a popup under a hidden parent counts as
  // not shown; the row and badge checks use activeSelf() instead.
  bool shown(const std::string& path) { return at(path).activeInHierarchy(); }
  Store& store() { return world->store(); }
  bool heard(const std::string& clip) {
    for (const auto& p : world->system<AudioSystem>()->played())
      if (p.clip == clip) return true;
    return false;
  }
  void run(double seconds) { world->runFor(seconds); }

  // Goes through the real button, so the first tap itself earns the "BronzeFree" achievement and
  // raises the notification count by one.
  void openPanel() {
    world->findPath("Dont_Destroy1/AB")->getComponent<Button>()->click();
    world->stepFrames(1);
  }
  void closePanel() {
    at("AchievementPanel").getComponent<AchievementManager>()->Close();
    world->stepFrames(1);
  }
  // Row 2 of the panel lists "fridge" (target 30, named "Snack Time").
  AchievementItem& fridgeRow() {
    // Looked up on each call, since reopening the panel or launching again builds the rows anew.
    return *at("AchievementPanel/Viewport/Content/Row2").getComponent<AchievementItem>();
  }
  // Three credits of 10 land exactly on the target of 30, so the third is the one that unlocks.
  void completeFridge() {
    for (int i = 0; i < 3; ++i) updater->Add("fridge", 10.0f);
  }

  fs::path dir_;
  std::unique_ptr<World> world;
  AchievementUpdater* updater = nullptr;
};

// The popup is up by 0.15 s and gone by 2.15 s, which brackets its pause and its time on screen.
// AlreadyPoints is the total before the credit, hence "0" while the store already holds 10.
TEST_F(Achievements, CreditBelowTheTargetIsStoredAndPopsUpItsPointsForTwoSeconds) {
  updater->Add("fridge", 10.0f);
  EXPECT_FLOAT_EQ(store().getFloat("fridge"), 10.0f);
  EXPECT_EQ(store().getInt("fridgeunlock"), 0);
  EXPECT_TRUE(world->log().contains("dictionaryToQue: 1"));
  EXPECT_FALSE(shown("UpdatePopup"));  // after a short pause
  run(0.15);
  ASSERT_TRUE(shown("UpdatePopup"));
  EXPECT_EQ(text("UpdatePopup/Description"), "Snack Time");
  EXPECT_EQ(text("UpdatePopup/AlreadyPoints"), "0");
  EXPECT_EQ(text("UpdatePopup/AddingPoints"), "+10");
  EXPECT_TRUE(heard("sounds/achievement.wav"));
  run(2.0);
  EXPECT_FALSE(shown("UpdatePopup"));
  EXPECT_FALSE(updater->playing);
  EXPECT_FALSE(shown("UnlockPopup"));
}

// Each popup takes about 2.1 s, pause included, so the sample times 0.15, 2.25 and 4.35 hit the
// same moment of three turns. The second juice popup says "10" and "+10" although the store
// already holds 20: a queued entry shows the total as it stood at its own credit.
TEST_F(Achievements, QuickCreditsShowOneAfterAnotherInTheOrderOfCrediting) {
  updater->Add("juice", 10.0f);
  updater->Add("juice", 10.0f);
  updater->Add("vaccum", 50.0f);
  const struct {
    double at;  // seconds after the credits
    const char* name;
    const char* before;
    const char* added;
  } cases[] = {{0.15, "Juice Maker", "0", "+10"},
               {2.25, "Juice Maker", "10", "+10"},
               {4.35, "Tidy Helper", "0", "+50"}};
  double now = 0.0;
  for (const auto& c : cases) {
    run(c.at - now);
    now = c.at;
    ASSERT_TRUE(shown("UpdatePopup")) << c.at;
    EXPECT_EQ(text("UpdatePopup/Description"), c.name) << c.at;
    EXPECT_EQ(text("UpdatePopup/AlreadyPoints"), c.before) << c.at;
    EXPECT_EQ(text("UpdatePopup/AddingPoints"), c.added) << c.at;
  }
  run(2.2);
  EXPECT_FALSE(shown("UpdatePopup"));
  EXPECT_TRUE(updater->dictionaryToQue.empty());
}

TEST_F(Achievements, ReachingTheTargetUnlocksOnceEverAlsoAfterARestart) {
  completeFridge();
  EXPECT_EQ(store().getInt("fridgeunlock"), 1);
  EXPECT_EQ(Tamsk_GlobalConstant::notificationCount, 1);
  // The two points popups first, then the unlock, never on top of each other.
  run(4.3);
  EXPECT_FALSE(shown("UpdatePopup"));
  ASSERT_TRUE(shown("UnlockPopup"));
  EXPECT_EQ(text("UnlockPopup/Description"), "Snack Time is Unlocked");
  run(2.1);
  EXPECT_FALSE(shown("UnlockPopup"));

  // The achievement is already unlocked, so this credit raises the stored total to 40 but queues
  // no popup, neither for points nor for a second unlock.
  updater->Add("fridge", 10.0f);
  EXPECT_TRUE(updater->dictionaryToQue.empty());
  EXPECT_FALSE(updater->playing);

  launch();
  EXPECT_FLOAT_EQ(store().getFloat("fridge"), 40.0f);
  EXPECT_EQ(Tamsk_GlobalConstant::notificationCount, 1);  // waiting claims are known at once
  updater->Add("fridge", 10.0f);
  run(2.5);
  EXPECT_FALSE(shown("UnlockPopup"));
  EXPECT_FALSE(shown("UpdatePopup"));
  EXPECT_FLOAT_EQ(store().getFloat("fridge"), 50.0f);
}

TEST_F(Achievements, AKeyNoPanelListsIsStoredAndShowsNothing) {
  updater->Add("kites", 5.0f);
  updater->Add("kites", 5.0f);
  run(0.5);
  EXPECT_FLOAT_EQ(store().getFloat("kites"), 10.0f);
  EXPECT_FALSE(shown("UpdatePopup"));
  EXPECT_TRUE(updater->dictionaryToQue.empty());
}

TEST_F(Achievements, ListedKeysPopUpBeforeThePanelWasEverOpened) {
  EXPECT_FALSE(at("AchievementPanel").getComponent<AchievementManager>()->getAllTargetProcess);
  updater->Add("beds", 25.0f);
  run(0.15);
  EXPECT_TRUE(shown("UpdatePopup"));
}

// The notification count runs through the whole test: 1 after the unlock, 2 after the trophy tap,
// 1 after the claim, and still 1 after a repeated claim. The claim has to survive both a reopened
// panel and a restart.
TEST_F(Achievements, ClaimingShowsTheMarkKeepsItAndEmptiesTheBadge) {
  SceneObject& badge = *world->findPath("Dont_Destroy1/AB/Badge");
  completeFridge();
  world->stepFrames(1);
  ASSERT_TRUE(badge.activeSelf());
  EXPECT_EQ(world->findPath("Dont_Destroy1/AB/Badge/Count")->getComponent<Text>()->text, "1");

  // Opening the panel twice counts the waiting reward once.
  openPanel();
  closePanel();
  openPanel();
  EXPECT_EQ(Tamsk_GlobalConstant::notificationCount, 2);  // the trophy tap earned "BronzeFree"
  AchievementItem& row = fridgeRow();
  ASSERT_TRUE(row.claimBtn->activeSelf());
  EXPECT_FALSE(row.claimedImage->activeSelf());
  EXPECT_EQ(row.curentProgress->text, "30");
  EXPECT_FLOAT_EQ(row.progressSlider->fill(), 1.0f);

  row.ClaimBtn();
  world->stepFrames(1);
  EXPECT_FALSE(row.claimBtn->activeSelf());
  EXPECT_TRUE(row.claimedImage->activeSelf());
  EXPECT_FALSE(row.fill->activeSelf());
  // The claim's key carries the shown name, while progress and unlock are stored under "fridge"
  // and "fridgeunlock".
  EXPECT_EQ(store().getInt("isSnack Time"), 1);
  EXPECT_EQ(Tamsk_GlobalConstant::notificationCount, 1);
  run(0.5);  // the icon has flown to its corner and grown
  EXPECT_NEAR(row.achevmenticon->transform.localPosition.x, 341.0f, 0.5f);
  EXPECT_NEAR(row.achevmenticon->transform.localScale.x, 1.4f, 0.01f);

  row.ClaimBtn();  // a second claim gives nothing more
  EXPECT_EQ(Tamsk_GlobalConstant::notificationCount, 1);

  closePanel();
  openPanel();
  EXPECT_TRUE(fridgeRow().claimedImage->activeSelf());
  EXPECT_FALSE(fridgeRow().claimBtn->activeSelf());
  EXPECT_TRUE(fridgeRow().fill->activeSelf());  // a fresh build shows the bar again

  launch();
  openPanel();
  EXPECT_TRUE(fridgeRow().claimedImage->activeSelf());
  EXPECT_FALSE(fridgeRow().claimBtn->activeSelf());
  EXPECT_EQ(fridgeRow().curentProgress->text, "30");
}

TEST_F(Achievements, IncompleteRowShowsItsProgressAndTheRewardToCome) {
  updater->Add("fridge", 10.0f);
  openPanel();
  AchievementItem& row = fridgeRow();
  EXPECT_EQ(row.name->text, "Snack Time");
  EXPECT_EQ(row.curentProgress->text, "10");
  EXPECT_EQ(row.target->text, "30");
  EXPECT_NEAR(row.progressSlider->fill(), 1.0f / 3.0f, 1e-4);
  EXPECT_TRUE(row.rewardImage->activeSelf());
  EXPECT_FALSE(row.claimBtn->activeSelf());
  EXPECT_EQ(row.image->sprite.source, "svg:achievements/fridge_off.svg");
}

// Left alone, the second popup would come only at about 2.25 s; here it is up by 0.3 s. "10" as
// the earlier total proves that it is the second credit and not the first shown again.
TEST_F(Achievements, APopupHiddenEarlyLetsTheNextOneShow) {
  updater->Add("juice", 10.0f);
  updater->Add("juice", 10.0f);
  run(0.15);
  at("UpdatePopup").setActive(false);
  run(0.15);
  ASSERT_TRUE(shown("UpdatePopup"));
  EXPECT_EQ(text("UpdatePopup/AlreadyPoints"), "10");
}

// The button is shrunk to zero scale, so its normal scale is copied before the first modal
// appears. A tagged object that is inactive does not count as open.
TEST_F(Achievements, TheTrophyButtonStepsAsideWhileAModalPanelIsOpen) {
  SceneObject& button = *world->findPath("Dont_Destroy1/AB");
  const Vec3 normal = button.transform.localScale;
  SceneObject& modal = world->createObject("ExitPanel");
  modal.tag = "ModalPanel";
  world->stepFrames(1);
  EXPECT_FLOAT_EQ(button.transform.localScale.x, 0.0f);
  modal.setActive(false);
  world->stepFrames(1);
  EXPECT_FLOAT_EQ(button.transform.localScale.x, normal.x);
  // The achievements panel is itself modal.
  openPanel();
  world->stepFrames(1);
  EXPECT_FLOAT_EQ(button.transform.localScale.x, 0.0f);
}

// The cases share one total and must stay in order: 10, then 10 + 2.5 = 12.5, which the four
// refused arguments leave as it is. "nan" is refused although it can be read as a float.
TEST_F(Achievements, AddByNameTakesAKeyAndAnAmount) {
  const struct {
    const char* arg;
    float stored;  // under "fridge"
    bool error;
  } cases[] = {{"fridge 10", 10.0f, false}, {"fridge 2.5", 12.5f, false},
               {"fridge", 12.5f, true},     {"fridge ten", 12.5f, true},
               {" 10", 12.5f, true},        {"fridge nan", 12.5f, true}};
  for (const auto& c : cases) {
    // Marks the end of the log before the call, so that errors from earlier cases are not counted
    // for this one.
    const std::size_t from = world->log().lines().size();
    updater->AddByName(c.arg);
    EXPECT_FLOAT_EQ(store().getFloat("fridge"), c.stored) << c.arg;
    bool error = false;
    for (std::size_t i = from; i < world->log().lines().size(); ++i)
      error = error || world->log().lines()[i].level == Log::Level::Error;
    EXPECT_EQ(error, c.error) << c.arg;
  }
}

TEST(AchievementNumbers, ShowWithoutTrailingZeros) {
  EXPECT_EQ(AchievementUpdater::formatNumber(10.0f), "10");
  EXPECT_EQ(AchievementUpdater::formatNumber(12.5f), "12.5");
  EXPECT_EQ(AchievementUpdater::formatNumber(0.0f), "0");
}

}  // namespace
