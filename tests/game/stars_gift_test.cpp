/*
 * Plays the star and gift loop in a small room written as JSON, then checks in the shipped rooms
 * that each gift has its place. The fixture writes two identical rooms, starts a World on them and
 * plays by calling click() on buttons and moving simulated time on; results are read back from the
 * scene, the store, the sound list and the tweens. The star count and the waiting box are static
 * members, so they outlive a World: launch() has to reset them, while open() leaves them alone,
 * which is how the room change tests carry stars over.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/world.h"
#include "engine/store/store.h"
#include "engine/ui/ui.h"
#include "game/rewards/flying_star.h"
#include "game/rewards/gift_Script.h"
#include "game/rewards/itemchk.h"
#include "game/rewards/star_gotopos.h"
#include "test_support.h"

using namespace engine;
using game::gift_Script;
using game::star_gotopos;

namespace {

// One room with the whole reward loop: a bar of six slots (written out of their screen order),
// two resting stars on two spots each, the flying star with its four paths, the sounds, and a
// gift box of three items, each with a copy placed in the room behind a wrapped stand-in.
std::string slot(int i, int x) {
  return R"({"name": "Slot)" + std::to_string(i) + R"(", "tag": "chk_pos", "position": [)" +
         std::to_string(x) + R"(, 0], "scale": [0, 0, 0], "size": [80, 80]})";
}
std::string sound(const std::string& name) {
  return R"({"name": ")" + name +
         R"(", "components": [{"type": "AudioSource", "clip": "sounds/star.wav"}]})";
}
std::string restingStar(const std::string& name) {
  // The button target and the pos path name the star where it stands in this text, straight under
  // Canvas. Once the room runs it hangs under one of its spots, so tests reach it through the
  // fixture's restingStar().
  return R"({"name": ")" + name + R"(", "tag": "star", "scale": [1.4, 1.4, 0], "size": [100, 100],
    "components": [{"type": "Image"},
      {"type": "Button", "onClick": [{"target": "Canvas/)" +
         name + R"(", "component": "star_gotopos", "op": "star_press"}]},
      {"type": "star_gotopos", "pos": "Canvas/)" +
         name + R"(/Pos", "prefab": "Canvas/Copy"}],
    "children": [{"name": "Pos"}]})";
}
std::string path(int n, float y) {
  // room() passes the path's own number as its height, so a flyer's y tells which path it is on: y
  // near 3 means star_path3.
  const std::string ys = std::to_string(y);
  return R"({"name": "P)" + std::to_string(n) +
         R"(", "components": [{"type": "TweenPath", "pathName": "star_path)" + std::to_string(n) +
         R"(", "points": [[-15, )" + ys + "], [0, " + ys + "], [11, " + ys + "]]}]}";
}
std::string item(int i) {
  const std::string n = std::to_string(i);
  // The button starts disabled and is enabled when the gift comes out. The savestring, gift_0 for
  // item 0, is the store key that out() reads and that the copy from roomItem() shares.
  return R"({"name": "Item)" + n + R"(", "size": [80, 80], "components": [{"type": "Image"},
      {"type": "Button", "enabled": false, "onClick": [{"target": "Canvas/GiftBox",
        "component": "gift_Script", "op": "reset_box"}]},
      {"type": "itemchk", "savestring": "gift_)" +
         n + R"("}]})";
}
std::string roomItem(int i) {
  const std::string n = std::to_string(i);
  return R"({"name": "Wrapped)" + n + R"("}, {"name": "RoomItem)" + n +
         R"(", "components": [{"type": "itemchk", "savestring": "gift_)" + n +
         R"(", "gb": "Canvas/Wrapped)" + n + R"("}]})";
}

std::string room() {
  // The slots are listed 3, 0, 5, 1, 4, 2. Lighting them in child order would light the one at x =
  // 30 first, and bar() would read "...*.." instead of "*.....".
  return R"({"objects": [
  {"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera"}]},
  {"name": "Overlay", "components": [{"type": "Canvas"}], "children": [
    {"name": "star_bar", "position": [0, 400], "components": [{"type": "Button"}], "children": [)" +
         slot(3, 30) + "," + slot(0, -270) + "," + slot(5, 330) + "," + slot(1, -170) + "," +
         slot(4, 130) + "," + slot(2, -70) + R"(]},)" + sound("star_press") + "," +
         sound("star_submit") + "," + sound("gift_pop") + "," + sound("gift_press") + R"(]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "ItemParent"},
    {"name": "Copy", "active": false, "size": [100, 100],
     "components": [{"type": "Image"}, {"type": "ParticleSystem"}]},
    {"name": "SpotsA", "children": [{"name": "A0", "position": [-400, 0]},
                                    {"name": "A1", "position": [-300, -100]}]},
    {"name": "SpotsB", "children": [{"name": "B0", "position": [300, 0]},
                                    {"name": "B1", "position": [400, -100]}]},)" +
         restingStar("Star1") + "," + restingStar("Star2") + R"(,
    {"name": "flying_star", "tag": "flying_star", "position": [-1624, 200], "scale": [1.6, 1.6, 0],
     "size": [100, 100],
     "components": [{"type": "Image"},
       {"type": "Button", "onClick": [{"target": "Canvas/flying_star", "component": "star_gotopos",
                                        "op": "flyingstar_press"}]},
       {"type": "star_gotopos", "pos": "Canvas/flying_star/Pos", "prefab": "Canvas/Copy"},
       {"type": "flying_star"}],
     "children": [{"name": "Pos"}]},
    {"name": "Spawn", "components": [{"type": "star_random_spawn",
       "poses1": ["Canvas/SpotsA/A0", "Canvas/SpotsA/A1"],
       "poses2": ["Canvas/SpotsB/B0", "Canvas/SpotsB/B1"],
       "stars": ["Canvas/Star1", "Canvas/Star2"]}]},
    {"name": "GiftBox", "tag": "gift_box", "position": [0, -100], "scale": [0, 0, 0],
     "size": [200, 200],
     "components": [{"type": "Image"},
       {"type": "Button", "onClick": [{"target": "Canvas/GiftBox", "component": "gift_Script",
                                        "op": "gift_box"}]},
       {"type": "gift_Script", "lid": "Canvas/GiftBox/Lid", "giftbox": "Canvas/GiftBox",
        "col": "Canvas/GiftBox/Sparkle",
        "items": ["Canvas/GiftBox/Item0", "Canvas/GiftBox/Item1", "Canvas/GiftBox/Item2"]}],
     "children": [)" +
         item(0) + "," + item(1) + "," + item(2) + R"(,
       {"name": "Lid"}, {"name": "Sparkle", "active": false}]},)" +
         roomItem(0) + "," + roomItem(1) + "," + roomItem(2) + R"(]},
  {"name": "Paths", "children": [)" +
         path(1, 1) + "," + path(2, 2) + "," + path(3, 3) + "," + path(4, 4) + R"(]},
  {"name": "DragAndDrop", "components": [{"type": "DragAndDropOberin",
                                          "ItemParent": "Canvas/ItemParent"}]}
]})";
}

class StarsAndGifts : public ::testing::Test {
 protected:
  void SetUp() override {
    content.write("rooms/0-Stars.json", room());
    content.write("rooms/1-Other.json", room());
    content.linkRepo("sounds");
    launch(1);
  }

  // A new run of the game: the count and a waiting box start over, as in a new process; the
  // store is kept or made afresh.
  void launch(std::uint64_t seed, bool keepStore = false) {
    // -1 stands for no stars, and n stars give n - 1 until the sixth brings it back to -1. Both
    // statics are cleared before the new World opens its room, or the last test's values would
    // carry into it.
    star_gotopos::counter = -1;
    gift_Script::boxWaiting = false;
    // The old World goes first, so it is no longer using the data directory when that is deleted.
    // With keepStore the gift_ keys stay there for the next run.
    world.reset();
    if (!keepStore) std::filesystem::remove_all(content.dir() / "data");
    WorldOptions options = content.options();
    options.dataDir = content.dir() / "data";
    options.seed = seed;
    world = std::make_unique<World>(options);
    open(0);
  }
  void open(int index) {
    ASSERT_TRUE(world->rooms().openNow(index));
    world->stepFrames(2);
  }

  SceneObject& at(const std::string& p) {
    SceneObject* o = world->findPath(p);
    EXPECT_NE(o, nullptr) << p;
    return *o;
  }
  void click(const std::string& p) { at(p).getComponent<Button>()->click(); }
  gift_Script& gift() { return *at("Canvas/GiftBox").getComponent<gift_Script>(); }
  float scaleOf(const std::string& p) { return at(p).transform.localScale.x; }
  // The lit slots, left to right on the screen.
  std::string bar() {
    // Goes through the six known x positions in screen order, so the order in the file has no
    // effect. A position without a slot adds no character, which leaves the string shorter than
    // six and fails the comparison.
    std::string lit;
    for (int x : {-270, -170, -70, 30, 130, 330})
      for (const auto& s : at("Overlay/star_bar").children())
        if (static_cast<int>(s->transform.localPosition.x) == x)
          lit += s->transform.localScale.x == 1.0f ? '*' : '.';
    return lit;
  }
  int heard(const std::string& source) {
    int n = 0;
    for (const auto& p : world->system<AudioSystem>()->played()) n += p.source == source;
    return n;
  }
  void run(double seconds) { world->runFor(seconds); }
  // Takes a star and lets its copy land.
  void take(const std::string& star) {
    click(star);
    run(0.7);
  }
  SceneObject* restingStar(const std::string& name) {
    // The seed decides the spot, so the star's path is not known beforehand and all four are
    // tried. Null means that it is under none of them.
    for (const char* spot :
         {"Canvas/SpotsA/A0", "Canvas/SpotsA/A1", "Canvas/SpotsB/B0", "Canvas/SpotsB/B1"})
      if (SceneObject* s = world->findPath(std::string(spot) + "/" + name)) return s;
    return nullptr;
  }
  void takeResting(const std::string& name) {
    SceneObject* s = restingStar(name);
    ASSERT_NE(s, nullptr) << name;
    s->getComponent<Button>()->click();
    run(0.7);
  }
  // Six stars: the two resting ones and the flying star four times.
  void takeSix() {
    // A resting star counts once until it comes back, so the other four come from the flying star.
    // The 0.7 s wait in take() matters: two taps on it in the same instant count as one.
    takeResting("Star1");
    takeResting("Star2");
    take("Canvas/flying_star");
    take("Canvas/flying_star");
    take("Canvas/flying_star");
    take("Canvas/flying_star");
  }
  // Reads the store and not the scene, so gifts from earlier rooms are included, and from earlier
  // runs if the store was kept.
  std::set<int> out() {
    std::set<int> unlocked;
    for (int i = 0; i < 3; ++i)
      if (world->store().getInt("gift_" + std::to_string(i)) == 1) unlocked.insert(i);
    return unlocked;
  }
  void openGift() {
    click("Canvas/GiftBox");
    run(0.1);
  }

  // Declared ahead of world so that it is destroyed after it: members go in reverse order, and the
  // World's rooms and data lie in this directory.
  test::TempContent content;
  std::unique_ptr<World> world;
};

TEST_F(StarsAndGifts, RestingStarsSitOnOneOfTheirSpots) {
  std::set<std::string> seen;
  for (std::uint64_t seed = 1; seed <= 12; ++seed) {
    launch(seed);
    for (const char* name : {"Star1", "Star2"}) {
      SceneObject* s = restingStar(name);
      ASSERT_NE(s, nullptr) << name << " seed " << seed;
      // Zero offset means that the star took over the spot's position when it was moved there,
      // rather than keeping the one it had under Canvas.
      const Vec3 d = s->position() - s->parent()->position();
      EXPECT_NEAR(d.x, 0.0f, 1e-4f);
      EXPECT_NEAR(d.y, 0.0f, 1e-4f);
      seen.insert(s->parent()->name);
    }
    EXPECT_EQ(restingStar("Star1")->parent()->parent()->name, "SpotsA");
  }
  EXPECT_EQ(seen, (std::set<std::string>{"A0", "A1", "B0", "B1"})) << "every spot is drawn";
}

TEST_F(StarsAndGifts, SixStarsLightTheBarLeftToRightAndBringTheBox) {
  run(0.6);  // the stars have shown: the room start's reset is behind
  std::string seen;
  takeResting("Star1");
  seen += bar() + " ";
  takeResting("Star2");
  seen += bar() + " ";
  for (int i = 0; i < 3; ++i) {
    take("Canvas/flying_star");
    seen += bar() + " ";
  }
  EXPECT_EQ(seen, "*..... **.... ***... ****.. *****. ");
  EXPECT_EQ(scaleOf("Canvas/GiftBox"), 0.0f) << "no box before the sixth star";
  take("Canvas/flying_star");
  EXPECT_EQ(bar(), "******");
  // The count is back at -1 once the sixth star lands, though the bar still shows six: from here
  // on the full bar stands for the waiting box, and the tap on the box clears it.
  EXPECT_EQ(star_gotopos::counter, -1);
  EXPECT_EQ(heard("Overlay/star_submit"), 1);
  EXPECT_EQ(heard("Overlay/star_press"), 6);
  run(1.0);
  EXPECT_NEAR(scaleOf("Canvas/GiftBox"), 2.0f, 1e-3f);
  EXPECT_TRUE(at("Canvas/GiftBox/Sparkle").activeSelf());
  EXPECT_EQ(heard("Overlay/gift_pop"), 1);
  EXPECT_EQ(bar(), "******") << "the bar stays full until the box is tapped";

  openGift();
  EXPECT_EQ(bar(), "......");
  EXPECT_EQ(heard("Overlay/gift_press"), 1);
  EXPECT_TRUE(gift().flag);
  EXPECT_FALSE(at("Canvas/GiftBox").getComponent<Button>()->enabled());
  run(1.0);
  EXPECT_NEAR(at("Canvas/GiftBox/Lid").transform.localEulerAngles.z, 150.0f, 1e-3f);
  EXPECT_EQ(restingStar("Star1")->transform.localScale.x, 0.0f) << "stars come back after 5 s";
  // 0.1 s in openGift() plus 1.0 and 4.1 make 5.2 s since the tap, just past the 5 s after which
  // the stars return.
  run(4.1);
  EXPECT_NEAR(restingStar("Star1")->transform.localScale.x, 1.4f, 1e-4f);
  EXPECT_TRUE(restingStar("Star1")->getComponent<Button>()->enabled());
}

TEST_F(StarsAndGifts, AStarTakenTwiceCountsOnce) {
  SceneObject* s = restingStar("Star1");
  s->getComponent<Button>()->click();
  // No frame runs between the two clicks, so the star has to refuse the second one at once. Four
  // clicks on two stars give a counter of -1 + 2 = 1.
  s->getComponent<Button>()->click();
  click("Canvas/flying_star");
  click("Canvas/flying_star");
  run(0.7);
  EXPECT_EQ(star_gotopos::counter, 1);
  EXPECT_EQ(bar(), "**....");
  EXPECT_EQ(heard("Overlay/star_press"), 2);
  run(2.0);
  EXPECT_EQ(at("Canvas/ItemParent").childCount(), 0u) << "the flying copies are gone";
}

TEST_F(StarsAndGifts, WhileTheBoxWaitsAStarPointsAtItInstead) {
  takeSix();
  run(1.0);
  take("Canvas/flying_star");
  // -1 here means that the tap added nothing; a counted star would have made it 0.
  EXPECT_EQ(star_gotopos::counter, -1) << "no star is lost into a bar that is full";
  EXPECT_EQ(bar(), "******");
  openGift();
  EXPECT_EQ(out().size(), 1u);
}

TEST_F(StarsAndGifts, TheFlyingStarHidesOnATapAndFliesAgainLater) {
  SceneObject& flyer = at("Canvas/flying_star");
  run(9.1);
  ASSERT_GT(world->tweens().count(flyer), 0) << "the first flight starts 9 s after the room";
  const float y = flyer.position().y;
  EXPECT_NEAR(y, std::round(y), 1e-3f) << "on one of the four paths";
  EXPECT_GE(y, 1.0f);
  EXPECT_LE(y, 4.0f);
  EXPECT_GT(flyer.position().x, -15.0f);
  click("Canvas/flying_star");
  EXPECT_EQ(flyer.transform.localScale.x, 0.0f);
  world->stepFrames(2);
  EXPECT_NEAR(flyer.transform.localPosition.x, star_gotopos::kFlyingStarRestX, 1e-3f);
  run(0.5);
  EXPECT_NEAR(flyer.transform.localScale.x, 1.6f, 1e-4f);
  EXPECT_NEAR(flyer.transform.localPosition.x, star_gotopos::kFlyingStarRestX, 1e-3f);
  // The tap adds a cycle that starts 3 s after the tap and flies 9 s later (21.1 s), beside the
  // first cycle, whose next flight (26 s) lets the one under way finish.
  run(11.3);  // 21.0 s
  EXPECT_EQ(world->tweens().count(flyer), 0);
  run(0.3);
  EXPECT_EQ(world->tweens().count(flyer), 1);
  run(5.0);  // 26.3 s
  // Both cycles have come due by now, yet one tween is counted: a second one would pull the star
  // along two paths at a time.
  EXPECT_EQ(world->tweens().count(flyer), 1);
  EXPECT_EQ(world->log().count("no tween path"), 0u);
}

TEST_F(StarsAndGifts, TheRewardGivesAStarEvenWhenTheFlyingStarIsHidden) {
  // The tap leaves the flying star at scale 0, and the star given right after it still counts: two
  // stars, counter 1. In a World without a flying star the call returns false.
  click("Canvas/flying_star");
  EXPECT_TRUE(star_gotopos::giveFlyingStar(*world));
  run(0.7);
  EXPECT_EQ(star_gotopos::counter, 1);
  test::TempContent empty;
  empty.write("rooms/0-Empty.json", R"({"objects": [{"name": "Nothing"}]})");
  World bare(empty.options());
  ASSERT_TRUE(bare.rooms().openNow(0));
  EXPECT_FALSE(star_gotopos::giveFlyingStar(bare));
}

TEST_F(StarsAndGifts, TheBarShowsWhatItCountsAfterARoomChange) {
  takeResting("Star1");
  takeResting("Star2");
  take("Canvas/flying_star");
  open(1);
  EXPECT_EQ(bar(), "***...");
  run(0.6);
  takeResting("Star1");
  takeResting("Star2");
  EXPECT_EQ(scaleOf("Canvas/GiftBox"), 0.0f);
  // Three stars from the first room and three here make six; a count restarted by the room change
  // would stop at three and bring no box.
  take("Canvas/flying_star");
  run(1.0);
  EXPECT_NEAR(scaleOf("Canvas/GiftBox"), 2.0f, 1e-3f) << "the third star there brings the box";
}

TEST_F(StarsAndGifts, AFullBarLeftBehindBringsTheBoxInTheNextRoom) {
  // The counter is already back at -1 after this, the same as for an empty bar, so the next room
  // can't learn of the full bar from it; boxWaiting is the static that carries it over.
  takeSix();
  open(1);
  run(1.0);
  EXPECT_EQ(bar(), "******");
  EXPECT_NEAR(scaleOf("Canvas/GiftBox"), 2.0f, 1e-3f);
  openGift();
  EXPECT_EQ(out().size(), 1u);
}

TEST_F(StarsAndGifts, EveryItemComesOutOnceThenAnyOfTheWholeSet) {
  std::set<int> first;
  // Each seed starts with an empty store, so each box is the first of its run and shows which item
  // can be drawn first.
  for (std::uint64_t seed = 1; seed <= 30; ++seed) {
    launch(seed);
    takeSix();
    run(1.0);
    openGift();
    ASSERT_EQ(out().size(), 1u);
    first.insert(*out().begin());
  }
  EXPECT_EQ(first, (std::set<int>{0, 1, 2})) << "the last item can come out first";

  // Three boxes give the three items, the last one marking the cycle complete.
  launch(7);
  // open(0) keeps the store, so the sizes 1, 2, 3 of out() show that no item came twice.
  // CycleComplete is read before each box and must still be 0 ahead of the third.
  for (int box = 1; box <= 3; ++box) {
    EXPECT_EQ(world->store().getInt("CycleComplete"), 0) << box;
    open(0);
    run(0.6);
    takeSix();
    run(1.0);
    openGift();
    EXPECT_EQ(out().size(), static_cast<std::size_t>(box));
    EXPECT_TRUE(gift().chk);
  }
  EXPECT_EQ(world->store().getInt("CycleComplete"), 1);

  // From then on any of them, the last one included.
  std::set<int> later;
  for (int box = 0; box < 12; ++box) {
    open(0);
    run(0.6);
    takeSix();
    run(1.0);
    openGift();
    // out() holds all three items by now and can't tell which one came, so randomno is read. A
    // list of 3 means that the draw is from the whole set again.
    later.insert(gift().randomno);
    EXPECT_EQ(gift().MyList.size(), 3u);
    EXPECT_TRUE(gift().flag);
  }
  EXPECT_EQ(later, (std::set<int>{0, 1, 2}));
}

TEST_F(StarsAndGifts, EveryItemOutButTheCycleUnmarkedStillGivesAGift) {
  // All items are marked as out while CycleComplete is still 0, so none is left that has not come
  // out. Opening the box has to give a gift all the same and set the mark.
  for (int i = 0; i < 3; ++i) world->store().setInt("gift_" + std::to_string(i), 1);
  takeSix();
  run(1.0);
  openGift();
  EXPECT_TRUE(gift().flag);
  EXPECT_EQ(world->store().getInt("CycleComplete"), 1);
  EXPECT_EQ(star_gotopos::counter, -1);
}

TEST_F(StarsAndGifts, ItemsShowInTheirRoomOnceTheBoxBringsThem) {
  EXPECT_FALSE(at("Canvas/RoomItem0").activeSelf());
  EXPECT_TRUE(at("Canvas/Wrapped0").activeSelf());
  takeSix();
  run(1.0);
  openGift();
  const int got = *out().begin();
  const std::string n = std::to_string(got);
  EXPECT_TRUE(at("Canvas/GiftBox/Item" + n).activeSelf());
  EXPECT_TRUE(at("Canvas/GiftBox/Item" + n).getComponent<Button>()->enabled());
  EXPECT_TRUE(at("Canvas/RoomItem" + n).activeSelf()) << "it shows in the room at once";
  EXPECT_FALSE(at("Canvas/Wrapped" + n).activeSelf());
  run(0.6);
  EXPECT_NEAR(at("Canvas/GiftBox/Item" + n).transform.localPosition.y, 100.0f, 1e-3f);

  // Tapping the gift closes the box, ready for the next full bar.
  click("Canvas/GiftBox/Item" + n);
  EXPECT_EQ(scaleOf("Canvas/GiftBox"), 0.0f);
  EXPECT_TRUE(at("Canvas/GiftBox").getComponent<Button>()->enabled());

  // A room opened later, and a new run on the same store, hold it unlocked and the others locked.
  for (int pass = 0; pass < 2; ++pass) {
    // The first pass changes the room inside the same World; the second destroys that World and
    // starts another on the same data directory, so it passes only if the gift was written to
    // disk.
    if (pass == 0)
      open(1);
    else
      launch(2, true);
    for (int i = 0; i < 3; ++i) {
      const std::string k = std::to_string(i);
      EXPECT_EQ(at("Canvas/RoomItem" + k).activeSelf(), i == got) << k;
      EXPECT_EQ(at("Canvas/Wrapped" + k).activeSelf(), i != got) << k;
      EXPECT_EQ(at("Canvas/GiftBox/Item" + k).activeSelf(), i == got) << k;
    }
  }
}

}  // namespace

namespace {

// The rooms as shipped: every gift in the box has one place in one room of the reward loop, and
// every room of the loop has its stars and its box.
TEST(StarsAndGiftsInTheRooms, EveryGiftOfTheBoxStandsInOneRoom) {
  const char* rooms[] = {"2-Reception", "3-Cafeteria",    "4-FlowerShop", "5-Garden",
                         "6-Gayni",     "7-HeartPatient", "8-PatientWard"};
  std::map<std::string, std::vector<std::string>> placed;  // key -> rooms
  std::set<std::string> inBox;
  for (const char* name : rooms) {
    World world;
    const auto* entry = world.rooms().find(name);
    ASSERT_TRUE(entry && world.rooms().openNow(entry->index)) << name;
    SceneObject* box = world.findPath("Rewards/GiftBox");
    ASSERT_NE(box, nullptr) << name;
    std::set<std::string> keys;
    for (const auto& item : box->getComponent<gift_Script>()->items) {
      ASSERT_TRUE(item) << name;
      keys.insert(item->getComponent<game::itemchk>()->savestring);
    }
    // A set drops repeats, so two items with the same key leave fewer keys than items.
    EXPECT_EQ(keys.size(), box->getComponent<gift_Script>()->items.size()) << "keys repeat";
    if (inBox.empty()) inBox = keys;
    EXPECT_EQ(keys, inBox) << name << ": every room's box holds the same gifts";
    EXPECT_EQ(world.findAllWithTag("star").size(), 2u) << name;
    EXPECT_NE(world.find("flying_star"), nullptr) << name;
    for (int n = 1; n <= 4; ++n)
      EXPECT_NE(world.tweens().namedPath("star_path" + std::to_string(n)), nullptr) << name;
    world.forEachObject([&](SceneObject& o) {
      // The box's items carry an itemchk as well, and counting them would list every gift in each
      // room, so only those outside the box are recorded. A key standing twice in one room is
      // listed twice and fails too.
      if (o.isDescendantOf(*box)) return;
      if (auto* lock = o.getComponent<game::itemchk>()) {
        placed[lock->savestring].push_back(name);
        EXPECT_TRUE(lock->gb) << o.path() << " stands for nothing while it is locked";
      }
    });
  }
  EXPECT_GE(inBox.size(), 8u);
  // placed[key] adds an empty list for a gift that stands nowhere, which gives size 0 and fails.
  // The loop after it goes the other way and catches a key placed in a room that no box contains.
  for (const auto& key : inBox)
    EXPECT_EQ(placed[key].size(), 1u) << key << " should stand in exactly one room";
  for (const auto& [key, where] : placed)
    EXPECT_TRUE(inBox.count(key)) << key << " never comes out";
}

}  // namespace
