/*
 * Checks the way between the hospital's rooms, first as plain data and then by walking it. The
 * file tests write small ring files and ask HospitalRing which rooms it accepts, what it logs and
 * who is next to whom. The HospitalWay tests copy the game's content, replace the ring by one of
 * two rooms, and tap arrows, map and home button through real input. A trip goes from the tap to
 * the loading screen, which takes the target's name from a static field, and on into the room
 * after a second tap.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "engine/audio/audio.h"
#include "engine/core/world.h"
#include "engine/ui/ui.h"
#include "game/characters/DragAndDropOberin.h"
#include "game/shell/HospitalMap.h"
#include "game/shell/HospitalRing.h"
#include "game/shell/LoadingHandeler_Kelpa.h"
#include "game/shell/RingArrow.h"
#include "test_support.h"

using namespace engine;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Press and release each get a frame of their own, so the button sees a finger go down and come
// up. The press lands on the centre of the object's rectangle, so anything in front of it would
// take the tap.
void tap(World& world, const SceneObject& o) {
  const Vec2 at = screenRectOf(o).center();
  world.input().press(at);
  world.step(kFrame);
  world.input().release(at);
  world.step(kFrame);
}

// Asks before the first step, so a condition that already holds costs no frame. The limit is
// counted in the world's time, not the machine's, and can be overrun by about one frame.
bool stepUntil(World& world, const std::function<bool()>& done, double seconds) {
  const double end = world.time().time + seconds;
  while (!done()) {
    if (world.time().time > end) return false;
    world.step(kFrame);
  }
  return true;
}

// Counts exact clip names in the audio system's record of what was played, so a sound that played
// twice shows up as 2.
std::size_t playedCount(const World& world, const std::string& clipName) {
  std::size_t n = 0;
  for (const auto& p : world.system<AudioSystem>()->played()) n += p.name == clipName ? 1 : 0;
  return n;
}

// ---- The ring as data ------------------------------------------------------------------------

TEST(HospitalRingFile, KeepsGoodEntriesInOrderAndNamesEveryBadOne) {
  test::TempContent content;
  // Files exist for three rooms; an entry that names another one must be refused.
  for (const char* room : {"2-Reception", "3-Cafe", "5-Garden"})
    content.write(std::string("rooms/") + room + ".json", R"({"objects": []})");
  // Three of the eight entries are good. The one at index 4 names 3-Cafe with a bad picture and is
  // refused, which must not use up the name: the last entry names 3-Cafe again and is accepted.
  content.write("hospital_ring.json", R"({"rooms": [
      {"room": "5-Garden", "picture": "svg:map/garden.svg"},
      {"room": "4-Shop", "picture": "svg:map/shop.svg"},
      {"room": "2-Reception", "picture": "svg:map/reception.svg"},
      {"room": "Cafe", "picture": "svg:map/cafe.svg"},
      {"room": "3-Cafe", "picture": "map/cafe.svg"},
      {"room": "2-Reception", "picture": "svg:map/again.svg"},
      {"picture": "svg:map/nameless.svg"},
      {"room": "3-Cafe"}
    ]})");
  World world(content.options());
  const auto ring = game::HospitalRing::rooms(world);
  ASSERT_EQ(ring.size(), 3u);
  EXPECT_EQ(ring[0].name, "5-Garden");
  EXPECT_EQ(ring[0].index, 5);
  EXPECT_EQ(ring[0].picture.source, "svg:map/garden.svg");
  EXPECT_EQ(ring[1].name, "2-Reception");
  EXPECT_EQ(ring[2].name, "3-Cafe") << "an entry without a picture still counts";
  EXPECT_TRUE(ring[2].picture.empty());

  // The number in each path is the entry's place in the file, counted from 0 and including refused
  // entries, so a reader of the log can find it.
  const struct {
    const char* entry;
    const char* what;
  } bad[] = {{"/rooms/1", "no room file is named '4-Shop'"},
             {"/rooms/3", "no room file is named 'Cafe'"},
             {"/rooms/4", "sprite source must start with"},
             {"/rooms/5", "'2-Reception' is listed twice"},
             {"/rooms/6", "expected {\"room\""}};
  for (const auto& b : bad) {
    SCOPED_TRACE(b.entry);
    EXPECT_TRUE(
        world.log().contains(std::string("hospital_ring.json: ") + b.entry + ": " + b.what));
  }
}

TEST(HospitalRingFile, AMissingOrBrokenFileMakesNoRingAndSaysWhere) {
  for (const char* text : {"", "{\"rooms\": [", "{\"rooms\": 3}", "[1, 2]"}) {
    SCOPED_TRACE(text);
    test::TempContent content;
    // The empty text stands for a missing file, as nothing is written for it. The others are cut
    // off, hold a number in place of the list, or have a list at the top.
    if (*text) content.write("hospital_ring.json", text);
    World world(content.options());
    EXPECT_TRUE(game::HospitalRing::rooms(world).empty());
    EXPECT_TRUE(world.log().contains("hospital_ring.json"));
  }
}

TEST(HospitalRingFile, NeighboursWrapBothWays) {
  // The room numbers run 2, 6, 5 on purpose: neighbours follow the order of the list, not the
  // number.
  std::vector<game::RingRoom> ring{{"2-Reception", 2, {}}, {"6-Gayni", 6, {}}, {"5-Garden", 5, {}}};
  using game::HospitalRing;
  EXPECT_EQ(HospitalRing::neighbour(ring, "2-Reception", 1)->name, "6-Gayni");
  EXPECT_EQ(HospitalRing::neighbour(ring, "2-Reception", -1)->name, "5-Garden");
  EXPECT_EQ(HospitalRing::neighbour(ring, "5-Garden", 1)->name, "2-Reception");
  EXPECT_EQ(HospitalRing::neighbour(ring, "1-MainMenu", 1), nullptr) << "not in the ring";
  ring.resize(1);
  EXPECT_EQ(HospitalRing::neighbour(ring, "2-Reception", 1), nullptr) << "alone: no neighbour";
}

// ---- Arrows and map in the real rooms ----------------------------------------------------------

// The game's own content with a ring of two rooms, so that both ways out can be walked.
class HospitalWay : public ::testing::Test {
 protected:
  // The tests overwrite some of these files, so they work on a copy of the content and leave the
  // source folder alone.
  void SetUp() override {
    std::filesystem::copy(std::filesystem::path(SUNNY_SOURCE_DIR) / "content", content.dir(),
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing);
    // A second room, furnished with no more than the way through the hospital needs.
    content.write("rooms/50-Corridor.json", R"({"objects": [
        {"prefab": "shell/main_camera.json"}, {"prefab": "shell/overlay.json"},
        {"prefab": "shell/overlay_buttons.json"},
        {"name": "Canvas", "components": [{"type": "Canvas"}],
         "children": [{"prefab": "shell/ring_arrows.json"}]}]})");
    content.write("hospital_ring.json", R"({"rooms": [
        {"room": "2-Reception", "picture": "svg:map/reception.svg"},
        {"room": "50-Corridor", "picture": "svg:map/garden.svg"}]})");
    // Ads off, as a parent can set them: an interstitial on the map's second opening comes or
    // not as fast as the machine loads it, and would stand in front of the map's buttons.
    content.write("config/parents.json", R"({"adsOff": true})");
    // The settings written above take effect only if the world looks for its configuration inside
    // the copy.
    auto options = content.options();
    options.configDir = content.dir() / "config";
    world = std::make_unique<World>(options);
    // The number is the one in front of the room's file name, so this opens 2-Reception.
    ASSERT_TRUE(world->rooms().openNow(2));
    world->step(kFrame);
  }
  // The name is static and outlives the world, so a trip left half done in one test would
  // otherwise lead the next one.
  void TearDown() override { game::LoadingHandeler_Kelpa::nextSceneName.clear(); }

  // Through the loading screen: it must open, load `room`, and let a tap carry on into it.
  void expectArrivalThroughLoading(const std::string& room) {
    ASSERT_TRUE(stepUntil(
        *world, [&] { return world->rooms().activeName() == "9-Loading"; }, 1.0));
    auto* found = world->findObjectOfType<game::LoadingHandeler_Kelpa>();
    ASSERT_NE(found, nullptr);
    // The screen goes away with its room. A Ref turns empty then, where the plain pointer would be
    // left dangling inside the wait below.
    const auto screen = found->ref<game::LoadingHandeler_Kelpa>();
    world->step(kFrame);
    EXPECT_EQ(screen->sceneName, room);
    EXPECT_TRUE(game::LoadingHandeler_Kelpa::nextSceneName.empty()) << "taken once";
    // The wait ends when the button is ready or when the screen is gone, and the line after it
    // tells the two apart.
    ASSERT_TRUE(stepUntil(
        *world, [&] { return !screen || screen->loadingButton->interactable; }, 10.0));
    ASSERT_TRUE(screen) << "the loading screen went before it was ready";
    tap(*world, screen->object());
    world->step(kFrame);
    EXPECT_EQ(world->rooms().activeName(), room);
  }

  // Declared before the world and so destroyed after it: the folder is still there while the world
  // closes.
  test::TempContent content;
  std::unique_ptr<World> world;
};

TEST_F(HospitalWay, ArrowsShowTheirNeighbourAndLeadThereThroughTheLoadingScreen) {
  for (const char* path : {"Canvas/RingArrows/ArrowLeft", "Canvas/RingArrows/ArrowRight"}) {
    SceneObject* arrow = world->findPath(path);
    ASSERT_NE(arrow, nullptr) << path;
    auto* script = arrow->getComponent<game::RingArrow>();
    EXPECT_TRUE(arrow->activeInHierarchy());
    EXPECT_EQ(script->target, "50-Corridor") << "two rooms: both ways lead to the other";
    EXPECT_EQ(script->picture->sprite.source, "svg:map/garden.svg");
  }
  SceneObject* right = world->findPath("Canvas/RingArrows/ArrowRight");
  // The tap takes two frames, and the room must still be the old one after them, with the button
  // already locked against a second trip.
  tap(*world, *right);
  EXPECT_EQ(playedCount(*world, "walk_through"), 1u);
  EXPECT_FALSE(right->getComponent<Button>()->interactable) << "one tap, one trip";
  EXPECT_EQ(world->rooms().activeName(), "2-Reception") << "the tap shows before the room goes";
  expectArrivalThroughLoading("50-Corridor");
}

TEST_F(HospitalWay, ArrowsHideInARoomThatIsAloneInTheRing) {
  // The ring changes while the room is open, so the room is loaded again to make the arrows look
  // at it afresh.
  content.write("hospital_ring.json",
                R"({"rooms": [{"room": "2-Reception", "picture": "svg:map/reception.svg"}]})");
  world->rooms().reload();
  world->step(kFrame);
  world->step(kFrame);
  EXPECT_FALSE(world->findPath("Canvas/RingArrows/ArrowLeft")->activeSelf());
  EXPECT_FALSE(world->findPath("Canvas/RingArrows/ArrowRight")->activeSelf());
}

TEST_F(HospitalWay, MapShowsOnePictureButtonPerRoomAndMarksWhereTheChildIs) {
  SceneObject* mapButton = world->find("MapButton");
  ASSERT_NE(mapButton, nullptr);
  // The map and its button are used again after the trip to the other room, so the overlay that
  // holds them has to survive a change of room.
  auto* map = world->findObjectOfType<game::HospitalMap>();
  tap(*world, *mapButton);
  ASSERT_TRUE(map->panel->activeSelf());
  SceneObject* here = map->buttonParent->findChild("Map_2-Reception");
  SceneObject* demo = map->buttonParent->findChild("Map_50-Corridor");
  ASSERT_TRUE(here && demo);
  EXPECT_TRUE(here->findChild("Here")->activeSelf());
  EXPECT_FALSE(demo->findChild("Here")->activeSelf());
  EXPECT_EQ(demo->findChild("Picture")->getComponent<Image>()->sprite.source, "svg:map/garden.svg");
  EXPECT_FALSE(game::DragAndDropOberin::Instance()->picking()) << "the map is in front of play";
  EXPECT_FALSE(mapButton->activeSelf()) << "steps aside while a panel is open";

  // Opening it again builds the buttons afresh, never twice over.
  map->CloseMap();
  EXPECT_TRUE(game::DragAndDropOberin::Instance()->picking());
  map->OpenMap();
  // The frame lets the buttons of the first opening go before the children are counted.
  world->step(kFrame);
  EXPECT_EQ(map->buttonParent->childCount(), 3u) << "the template and two rooms";

  tap(*world, *world->find("Map_2-Reception"));
  EXPECT_FALSE(map->panel->activeSelf()) << "the room the child is in: the map just closes";
  EXPECT_EQ(world->rooms().activeName(), "2-Reception");
  EXPECT_TRUE(mapButton->activeSelf());

  tap(*world, *mapButton);
  tap(*world, *world->find("Map_50-Corridor"));
  expectArrivalThroughLoading("50-Corridor");
  // A failed ASSERT inside the helper returns from the helper alone, so the test has to stop
  // itself before it looks at a room that was not reached.
  if (HasFatalFailure()) return;
  EXPECT_FALSE(map->panel->activeSelf()) << "closed in the new room";
  EXPECT_TRUE(mapButton->activeSelf());
  SceneObject* back = world->findPath("Canvas/RingArrows/ArrowLeft");
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->getComponent<game::RingArrow>()->target, "2-Reception") << "and the way back";
}

TEST_F(HospitalWay, MapButtonOnlyInRoomsOfTheRingAndTheHomeButtonStillGoesHome) {
  EXPECT_TRUE(world->find("MapButton")->activeSelf());
  tap(*world, *world->find("HomeButton"));
  ASSERT_TRUE(stepUntil(
      *world, [&] { return world->rooms().activeName() == "9-Loading"; }, 1.0));
  // One frame for the loading screen to take the name over from the static field.
  world->step(kFrame);
  EXPECT_EQ(world->findObjectOfType<game::LoadingHandeler_Kelpa>()->sceneName, "1-MainMenu");
  EXPECT_EQ(world->find("MapButton"), nullptr) << "hidden on the loading screen";
}

}  // namespace
