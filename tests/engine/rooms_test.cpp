/*
 * Exercises room and prefab loading from end to end: each fixture test writes JSON files into
 * temporary content, builds a World over them, and checks the objects, log lines and active room
 * that result. The order matters, because the World lists its rooms from the files present when it
 * is built, so extra files are written first. Two components registered here, Props and Checked,
 * give the loader fields, references, operations and rules to work on. Rooms change in three ways:
 * at once with openNow, at the end of a frame with open, or over several frames with loadAsync and
 * prepare. The last test checks field declarations directly, without a World.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/render/graphics.h"
#include "test_support.h"

using namespace engine;

namespace {

// The numbers must agree with those given to describeEnum below, since room files write the name
// and the field holds the value.
enum class Mood { Calm = 0, Happy = 1 };

// Used as a list element, so a reference nested inside a struct inside a list has to be resolved
// too.
struct Slot {
  std::string label;
  Ref<SceneObject> where;
};

// A component with one field of each kind a room file can set.
class Props : public Component {
 public:
  bool flag = false;
  int count = 0;
  float speed = 0.0f;
  std::string text;
  Vec3 point;
  Color tint;
  Mood mood = Mood::Calm;
  Sprite picture;
  AudioClip sound;
  // References are written in files as object paths. This one yields the object itself, while peer
  // yields the Props component on the object its path names.
  Ref<SceneObject> target;
  Ref<Props> peer;
  std::vector<Ref<SceneObject>> points;
  std::vector<Slot> slots;
  // Counts start() calls, so a test can tell a component that has not started (0) from one started
  // once (1) or again (2).
  int started = 0;
  void start() override { ++started; }
  // Bound below as the operation "Grow"; the button tests name it in their onClick bindings.
  void grow(int by) { count += by; }
};

// The strings are the names that room files, overrides and error messages use, so renaming one
// here breaks the JSON in the tests below. The enum and the struct are described as well, because
// Props has fields of those types.
SUNNY_REGISTER(Props) {
  describeEnum<Mood>("Mood", {{"Calm", 0}, {"Happy", 1}});
  describeStruct<Slot>("Slot").field("label", &Slot::label).field("where", &Slot::where);
  describe<Props>("Props")
      .field("flag", &Props::flag)
      .field("count", &Props::count)
      .field("speed", &Props::speed)
      .field("text", &Props::text)
      .field("point", &Props::point)
      .field("tint", &Props::tint)
      .field("mood", &Props::mood)
      .field("picture", &Props::picture)
      .field("sound", &Props::sound)
      .field("target", &Props::target)
      .field("peer", &Props::peer)
      .field("points", &Props::points)
      .field("slots", &Props::slots)
      .op("Grow", &Props::grow);
}

// Canvas refers to its own descendants, to the separate root Keeper, and to Panel, which is
// inactive. Keeper carries a Props of its own so that the room change test can watch its start
// count.
constexpr const char* kStartRoom = R"({"objects": [
  {"name": "Keeper", "components": [{"type": "Props", "text": "kept"}]},
  {"name": "Canvas", "children": [
    {"name": "Desk", "position": [10, 20], "size": [300, 120], "children": [{"name": "Lamp", "tag": "Light"}]},
    {"name": "Panel", "active": false, "components": [{"type": "Props"}]}
  ], "components": [{"type": "Props", "flag": true, "count": 3, "speed": 1.5, "text": "hi",
     "point": [1, 2, 3], "tint": "#ff000080", "mood": "Happy", "picture": "svg:ui/star.svg",
     "sound": "sounds/lamp.wav", "target": "Canvas/Desk/Lamp", "peer": "Canvas/Panel",
     "points": ["Canvas/Desk", "Canvas"], "slots": [{"label": "a", "where": "Keeper"}]}]}
]})";

// GoogleTest builds a fresh fixture object for each test, so every test begins with its own
// content member holding just the files from SetUp.
class RoomFiles : public ::testing::Test {
 protected:
  // Room files are named index, dash, name. The prefab uses local references: "./Face" is the
  // child of the instance, and "." is the object that carries the component.
  void SetUp() override {
    content.write("rooms/0-Start.json", kStartRoom);
    content.write("rooms/1-Next.json", R"({"objects": [{"name": "NextThing"}]})");
    content.write("prefabs/toy.json", R"({"name": "Toy", "components": [{"type": "Props",
        "target": "./Face", "peer": "."}], "children": [{"name": "Face", "tag": "Face"}]})");
  }
  test::TempContent content;
};

TEST_F(RoomFiles, CatalogueAndFieldsOfEveryKind) {
  World world(content.options());
  // The prefab file is not counted: two files under rooms give two entries.
  ASSERT_EQ(world.rooms().catalogue().size(), 2u);
  EXPECT_EQ(world.rooms().find(1)->name, "1-Next");
  // The lookup also takes the name without its index, so "Next" finds "1-Next".
  EXPECT_EQ(world.rooms().find("Next")->index, 1);
  ASSERT_TRUE(world.rooms().openNow(0));
  EXPECT_EQ(world.rooms().activeIndex(), 0);
  EXPECT_EQ(world.rooms().activeName(), "0-Start");

  auto* canvas = world.findPath("Canvas");
  auto* p = canvas->getComponent<Props>();
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->flag);
  EXPECT_EQ(p->count, 3);
  EXPECT_FLOAT_EQ(p->speed, 1.5f);
  EXPECT_EQ(p->text, "hi");
  EXPECT_EQ(p->point, (Vec3{1, 2, 3}));
  // The last two digits of "#ff000080" are the alpha: 0x80 is 128, and 128 / 255 is about 0.502,
  // hence the tolerance.
  EXPECT_NEAR(p->tint.a, 0.5f, 0.01f);
  EXPECT_EQ(p->mood, Mood::Happy);
  EXPECT_EQ(p->picture.source, "svg:ui/star.svg");
  // The clip's name drops the folder and the extension: "sounds/lamp.wav" becomes "lamp".
  EXPECT_EQ(p->sound.name(), "lamp");
  EXPECT_EQ(p->target.get(), world.findPath("Canvas/Desk/Lamp"));
  EXPECT_EQ(p->peer.get(), world.findPath("Canvas/Panel")->getComponent<Props>())
      << "a component reference may point into an inactive object";
  ASSERT_EQ(p->points.size(), 2u);
  EXPECT_EQ(p->points[1].get(), canvas);
  ASSERT_EQ(p->slots.size(), 1u);
  EXPECT_EQ(p->slots[0].where.get(), world.findPath("Keeper"));
  auto* desk = world.findPath("Canvas/Desk");
  // The file gives two numbers, 10 and 20; z stays 0.
  EXPECT_EQ(desk->transform.localPosition, (Vec3{10, 20, 0}));
  EXPECT_EQ(desk->rect.size, (Vec2{300, 120}));
  // find() passes over the inactive Panel, although findPath() reached it above.
  EXPECT_EQ(world.find("Panel"), nullptr);

  // Canvas has one component, so index 0 is its Props.
  const Json dumped = world.dumpObject(*canvas)["components"][0]["fields"];
  EXPECT_EQ(dumped["target"], "Canvas/Desk/Lamp") << "references dump as paths";
  EXPECT_EQ(dumped["mood"], "Happy");
}

TEST_F(RoomFiles, ReplacingTheRoomKeepsOnlyKeptObjects) {
  World world(content.options());
  ASSERT_TRUE(world.rooms().openNow(0));
  auto* keeper = world.findPath("Keeper");
  // The raw keeper pointer is used after the room change below, which is valid only because the
  // object is kept.
  world.keepAcrossRooms(*keeper);
  // A Ref does not keep its object alive: it turns false once the object is destroyed, which is
  // how the test sees the old room go.
  Ref<SceneObject> lamp(world.findPath("Canvas/Desk/Lamp")->shared_from_this());
  world.step(0.02f);
  EXPECT_EQ(keeper->getComponent<Props>()->started, 1);

  // A true result means the request was accepted; the room itself changes during the next step.
  ASSERT_TRUE(world.rooms().open("1-Next"));
  EXPECT_EQ(world.rooms().activeIndex(), 0) << "the change waits for the end of the frame";
  world.step(0.02f);
  EXPECT_EQ(world.rooms().activeName(), "1-Next");
  EXPECT_FALSE(lamp) << "the old room is gone";
  EXPECT_NE(world.find("NextThing"), nullptr);
  EXPECT_EQ(world.find("Keeper"), keeper);
  // One more frame gives a wrongly repeated start() the chance to show up in the count.
  world.step(0.02f);
  EXPECT_EQ(keeper->getComponent<Props>()->started, 1) << "a kept object does not start again";

  world.rooms().reload();
  world.step(0.02f);
  // The three changes are openNow(0), the open of "1-Next", and the reload, which counts even
  // though the room stays the same.
  EXPECT_EQ(world.rooms().changes(), 3);
  EXPECT_FALSE(world.rooms().open("9-Nowhere"));
  EXPECT_TRUE(world.log().contains("no room named '9-Nowhere'"));
}

TEST_F(RoomFiles, BackgroundLoadHoldsAtNinetyPercentUntilAllowed) {
  World world(content.options());
  ASSERT_TRUE(world.rooms().openNow(0));
  auto load = world.rooms().loadAsync(1);
  // Must be cleared before the first step, otherwise the load could activate the room as soon as
  // it is built.
  load->allowActivation = false;
  EXPECT_FLOAT_EQ(load->progress(), 0.0f);
  float last = 0.0f;
  // Ten frames are more than this small room needs, so the loop covers both the climb and the wait
  // at 0.9. Progress may stand still but must not fall.
  for (int i = 0; i < 10; ++i) {
    world.step(0.02f);
    EXPECT_GE(load->progress(), last);
    last = load->progress();
  }
  EXPECT_FLOAT_EQ(load->progress(), 0.9f);
  EXPECT_FALSE(load->isDone());
  EXPECT_EQ(world.rooms().activeIndex(), 0);
  EXPECT_EQ(world.find("NextThing"), nullptr) << "built but not active";
  // Activation needs a frame of its own: the flag alone changes nothing until the next step.
  load->allowActivation = true;
  world.step(0.02f);
  EXPECT_TRUE(load->isDone());
  EXPECT_FLOAT_EQ(load->progress(), 1.0f);
  EXPECT_EQ(world.rooms().activeIndex(), 1);
}

TEST_F(RoomFiles, APreparedRoomWaitsUnstartedAndOpensAsItsFileNowStands) {
  content.write("rooms/2-Toys.json", R"({"objects": [{"name": "Shelf",
      "components": [{"type": "Props", "text": "first"}]}]})");
  World world(content.options());
  ASSERT_TRUE(world.rooms().openNow(0));
  // An unknown name is refused immediately and logged, and adds nothing to the queue counted
  // below.
  EXPECT_FALSE(world.rooms().prepare("Nowhere"));
  EXPECT_NE(world.log().lastError().find("no room named 'Nowhere'"), std::string::npos);
  for (const char* room : {"Next", "Toys"}) ASSERT_TRUE(world.rooms().prepare(room));
  EXPECT_EQ(world.rooms().preparing(), 2);
  world.stepFrames(2);  // one room a frame
  EXPECT_EQ(world.rooms().preparing(), 0);
  EXPECT_EQ(world.find("Shelf"), nullptr) << "built, not in the world";
  // Written after it was built: its opening reads the file again.
  const auto next = content.dir() / "rooms/1-Next.json";
  content.write("rooms/1-Next.json", R"({"objects": [{"name": "NewThing"}]})");
  // Both writes may fall within the same tick of the file system's clock. Moving the time on by
  // one second makes sure the file's timestamp differs from the one it had when the room was
  // built.
  std::filesystem::last_write_time(
      next, std::filesystem::last_write_time(next) + std::chrono::seconds(1));

  // Toys was not touched after it was prepared, so this opens the case where the file is
  // unchanged; Next, opened afterwards, is the changed one.
  ASSERT_TRUE(world.rooms().openNow(2));
  world.step(0.02f);
  auto* shelf = world.find("Shelf")->getComponent<Props>();
  EXPECT_EQ(shelf->text, "first");
  EXPECT_EQ(shelf->started, 1) << "started once, as it joined the world";
  ASSERT_TRUE(world.rooms().openNow(1));
  EXPECT_NE(world.find("NewThing"), nullptr);
  EXPECT_EQ(world.find("NextThing"), nullptr);
}

TEST_F(RoomFiles, PrefabsWithOverridesAndLocalReferences) {
  // An override key is object path, colon, then what to set. ":Props.count" has an empty path and
  // so means the instance's root, while "Face:active" sets the active state of the child Face. The
  // placement's name "Ball" replaces the prefab's "Toy".
  content.write("rooms/2-Toys.json", R"({"objects": [{"name": "Shelf", "children": [
      {"prefab": "toy.json", "name": "Ball", "position": [5, 0],
       "set": {":Props.count": 7, "Face:active": false}}]}]})");
  World world(content.options());
  ASSERT_TRUE(world.rooms().openNow(2)) << world.log().lines().back().text;
  auto* ball = world.findPath("Shelf/Ball");
  ASSERT_NE(ball, nullptr);
  auto* p = ball->getComponent<Props>();
  EXPECT_EQ(p->count, 7);
  // "./Face" leads to this instance's own child, not to a path from the top of the room.
  EXPECT_EQ(p->target.get(), ball->child(0));
  EXPECT_EQ(p->peer.get(), p);
  EXPECT_FALSE(ball->child(0)->activeSelf());
  EXPECT_EQ(ball->transform.localPosition.x, 5);

  // Placing a prefab from code must resolve its local references just as loading a room does.
  auto* copy = world.rooms().instantiatePrefab("toy.json");
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->getComponent<Props>()->target.get(), copy->child(0));
}

// A `set` that replaces a prefab's list of references, shorter or longer than the prefab's own:
// the prefab's resolutions must not write into the list's old storage (a leak or worse).
TEST_F(RoomFiles, AListOfReferencesReplacedByASetHoldsOnlyTheNewOnes) {
  content.write("prefabs/spots.json", R"({"name": "Spots", "components": [{"type": "Props",
      "points": ["./A", "./B", "./C"]}], "children": [{"name": "A"}, {"name": "B"}, {"name": "C"}]})");
  // The prefab's list has three entries. "Two" shrinks it to two in another order, and "Five"
  // grows it to five with repeats, which must be kept as separate entries.
  content.write("rooms/2-Spots.json", R"({"objects": [
      {"prefab": "spots.json", "name": "Two", "set": {":Props.points": ["./C", "./A"]}},
      {"prefab": "spots.json", "name": "Five",
       "set": {":Props.points": ["./A", "./B", "./C", "./B", "./A"]}}]})");
  World world(content.options());
  ASSERT_TRUE(world.rooms().openNow(2)) << world.log().lines().back().text;
  const struct {
    const char* object;
    std::vector<std::string> points;
  } cases[] = {{"Two", {"C", "A"}}, {"Five", {"A", "B", "C", "B", "A"}}};
  for (const auto& c : cases) {
    auto* o = world.findPath(c.object);
    ASSERT_NE(o, nullptr) << c.object;
    const auto& points = o->getComponent<Props>()->points;
    ASSERT_EQ(points.size(), c.points.size()) << c.object;
    for (std::size_t i = 0; i < points.size(); ++i) {
      // Stops the test on an empty reference, since the next line dereferences it.
      ASSERT_TRUE(points[i]) << c.object << " [" << i << "]";
      EXPECT_EQ(points[i]->name, c.points[i]) << c.object << " [" << i << "]";
    }
  }
}

// Image is not described in this file, so this shows that the engine's own components are filled
// by the same route, enum names included.
TEST_F(RoomFiles, EngineComponentsTakeTheirFieldsFromFiles) {
  content.write("rooms/3-Bar.json", R"({"objects": [{"name": "Bar", "components": [
      {"type": "Image", "imageType": "Filled", "fillAmount": 0.25, "color": "#00ff00"}]}]})");
  World world(content.options());
  ASSERT_TRUE(world.rooms().openNow(3)) << world.log().lines().back().text;
  auto* image = world.findPath("Bar")->getComponent<Image>();
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->type, Image::Type::Filled);
  EXPECT_FLOAT_EQ(image->fill(), 0.25f);
}

// One refused room: the whole file's text, and a fragment that its error line must contain.
struct BadRoom {
  const char* text;
  const char* expected;  // a part of the error line
};

TEST_F(RoomFiles, MalformedRoomFilesNameFilePathAndProblem) {
  // Places in the messages are slash-separated paths with indices from 0, so
  // "/objects/0/components/0/cont" is the key cont in the first component of the first object.
  const BadRoom cases[] = {
      {R"({"objects": [ {"name": )", "not valid JSON"},
      {R"({"things": []})", "\"objects\" array"},
      {R"({"objects": [{"name": "A", "colour": 1}]})", "/objects/0/colour: unknown key 'colour'"},
      {R"({"objects": [{"components": [{"type": "Nope"}]}]})",
       "/objects/0/components/0/type: unknown component type 'Nope'"},
      {R"({"objects": [{"components": [{"type": "Props", "cont": 1}]}]})",
       "/objects/0/components/0/cont: unknown field 'cont' of Props"},
      {R"({"objects": [{"components": [{"type": "Props", "count": "three"}]}]})",
       "/objects/0/components/0/count: expected an integer"},
      {R"({"objects": [{"components": [{"type": "Props", "target": "Missing/Thing"}]}]})",
       "reference 'Missing/Thing' leads nowhere"},
      {R"({"objects": [{"components": [{"type": "Props", "mood": "Grumpy"}]}]})",
       "not a member of Mood"},
      {R"({"objects": [{"children": [{"position": [1]}]}]})", "/objects/0/children/0/position"},
      {R"({"objects": [{"prefab": "../secrets.json"}]})", "must stay inside content/prefabs"},
      {R"({"objects": [{"prefab": "missing.json"}]})", "missing.json: /: cannot be read"},
      {R"({"objects": [{"components": [{"type": "Props", "picture": "http://x"}]}]})",
       "sprite source must start with"},
  };
  for (const auto& c : cases) {
    content.write("rooms/5-Bad.json", c.text);
    // A new World per case starts with an empty log and lists the rewritten file. Room 0 is opened
    // first so that there is an active room to fall back on.
    World world(content.options());
    ASSERT_TRUE(world.rooms().openNow(0));
    EXPECT_FALSE(world.rooms().openNow(5)) << c.text;
    ASSERT_FALSE(world.log().lines().empty());
    const std::string line = world.log().lines().back().text;
    EXPECT_NE(line.find("5-Bad.json"), std::string::npos) << line;
    EXPECT_NE(line.find(c.expected), std::string::npos) << line;
    EXPECT_EQ(world.rooms().activeIndex(), 0) << "the game stays in the room it had";
    EXPECT_NE(world.findPath("Keeper"), nullptr);
  }
}

// Files made to break the reader: each is refused with its file, place and reason, and the game
// stays in the room it had.
TEST_F(RoomFiles, HostileRoomFilesAreRefusedAndTheGameCarriesOn) {
  // Writes all the openings and then all the closings: a depth of 2 with "[" and "]" gives "[[]]".
  const auto nested = [](int depth, const std::string& open, const std::string& close) {
    std::string out;
    for (int i = 0; i < depth; ++i) out += open;
    for (int i = 0; i < depth; ++i) out += close;
    return out;
  };
  // Wraps the text of one or more comma-separated bindings in a room. The button is the second
  // object, so its errors are placed under /objects/1.
  const auto button = [](const std::string& binding) {
    return R"({"objects": [{"name": "Keeper", "components": [{"type": "Props"}]},
        {"name": "B", "components": [{"type": "Button", "onClick": [)" +
           binding + "]}]}]}";
  };
  // Strings rather than the char pointers of BadRoom, because one case holds a NUL byte, at offset
  // 15 just after the 15 characters of {"objects": []}. The number cases fail at different stages:
  // 1e400 is too large for a double and is refused as JSON, while 1e39 parses but exceeds a
  // float's maximum of about 3.4e38, so the field check refuses it with its path.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({"objects": [{"position": [1e400, 0]}]})", "/: not valid JSON"},
      {std::string(R"({"objects": []})") + '\0' + R"(, "objects": [{"name": 5}]})",
       "/: not valid JSON: a NUL byte at offset 15"},
      {R"({"objects": [{"position": [1e39, 0]}]})",
       "/objects/0/position/0: expected a finite number, found 1e+39"},
      {R"({"objects": [{"rotation": -1e300}]})", "/objects/0/rotation: expected a finite number"},
      {"{\"objects\": [" + nested(10000, R"({"children": [)", "]}") + "]}",
       "/: nested deeper than 64 levels"},
      {"{\"objects\": [{\"comment\": " + nested(100000, "[", "]") + "}]}",
       "nested deeper than 64 levels"},
      {R"({"objects": [{"components": [{"type": "Props", "count": 1e20}]}]})",
       "/objects/0/components/0/count: expected an integer from -2147483648 to 2147483647, found "
       "1e+20"},
      {R"({"objects": [{"components": [{"type": "Props", "count": 99999999999}]}]})",
       "found 99999999999"},
      {R"({"objects": [{"components": [{"type": "Props", "count": 2.5}]}]})", "found 2.5"},
      {R"({"objects": [{"components": [{"type": "Props", "speed": 1e39}]}]})",
       "/objects/0/components/0/speed: expected a finite number"},
      {R"({"objects": [{"components": [{"type": "Props", "point": [0, 1e39]}]}]})",
       "/objects/0/components/0/point: expected a finite number"},
      {R"({"objects": [{"components": [{"type": "Props", "tint": "#ff00zz"}]}]})",
       "expected #rrggbb or #rrggbbaa"},
      {R"({"objects": [{"components": [{"type": "Props", "mood": 7}]}]})", "not a member of Mood"},
      // A button's bindings are checked once the room is built, not at the first tap.
      {button(R"({"target": "Keeper", "component": "Ghost", "op": "Grow"})"),
       "/objects/1/components/0/onClick: Button.onClick[0] names the unknown component 'Ghost'"},
      {button(R"({"target": "Keeper", "component": "Props", "op": "Shrink"})"),
       "Button.onClick[0] Props has no operation 'Shrink'"},
      {button(R"({"target": "Keeper", "op": "Shrink"})"),
       "Button.onClick[0] no component of 'Keeper' has the operation 'Shrink'"},
      {button(R"({"target": "Keeper", "component": "Button", "op": "click"})"),
       "Button.onClick[0] 'Keeper' has no Button"},
      {button(R"({"target": "Keeper", "component": "Props", "op": "Grow", "arg": "lots"})"),
       "Button.onClick[0] argument \"lots\" does not fit"},
      // Overrides name the object from the instance: the objects above it have no names yet.
      {R"({"objects": [{"name": "Shelf", "children": [{"prefab": "toy.json",
          "set": {"Face:Props.count": 1}}]}]})",
       "/objects/0/children/0/set/Face:Props.count: 'Toy/Face' has no Props"},
  };
  for (const auto& [text, expected] : cases) {
    content.write("rooms/5-Bad.json", text);
    World world(content.options());
    ASSERT_TRUE(world.rooms().openNow(0));
    // Shortened because the nested cases run to hundreds of thousands of characters.
    EXPECT_FALSE(world.rooms().openNow(5)) << text.substr(0, 200);
    const std::string line = world.log().lastError();
    EXPECT_NE(line.find("5-Bad.json"), std::string::npos) << line;
    EXPECT_NE(line.find(expected), std::string::npos) << line;
    EXPECT_EQ(world.rooms().activeIndex(), 0);
  }
  // And the same bindings, written right, pass.
  content.write("rooms/6-Good.json",
                button(R"({"target": "Keeper", "component": "Props", "op": "Grow", "arg": 2},
                          {"target": "Keeper", "op": "Grow", "arg": 1.5})"));
  World world(content.options());
  // The second binding leaves out the component, so "Grow" is looked for among Keeper's
  // components. Its argument 1.5 is accepted at load even though grow() takes an int.
  EXPECT_TRUE(world.rooms().openNow(6)) << world.log().lastError();
}

TEST_F(RoomFiles, RoomIndicesThatDoNotFitOrRepeatAreRefused) {
  // 99999999999 is above 2147483647, the largest 32-bit int.
  content.write("rooms/99999999999-Big.json", R"({"objects": []})");
  content.write("rooms/1-Again.json", R"({"objects": [{"name": "Again"}]})");
  content.write("rooms/007-Agent.json", R"({"objects": []})");
  World world(content.options());
  EXPECT_EQ(world.rooms().find("Big"), nullptr);
  EXPECT_TRUE(world.log().contains("99999999999-Big.json not used: its index does not fit"));
  // Two rooms 1: the first by name is kept, the other refused with both files named.
  EXPECT_EQ(world.rooms().find(1)->name, "1-Again");
  // The refused file cannot be found by its name either, not just by its index.
  EXPECT_EQ(world.rooms().find("Next"), nullptr);
  EXPECT_TRUE(world.log().contains("1-Next.json not used: room 1 is "));
  // Leading zeros do not count in the index: 007 is room 7, and the name keeps them.
  EXPECT_EQ(world.rooms().find(7)->name, "007-Agent");
  EXPECT_TRUE(world.rooms().openNow(0));
}

TEST_F(RoomFiles, ABrokenBackgroundLoadFailsWithoutChangingTheRoom) {
  content.write("rooms/5-Bad.json", R"({"objects": [{"components": [{"type": "Nope"}]}]})");
  World world(content.options());
  ASSERT_TRUE(world.rooms().openNow(0));
  auto load = world.rooms().loadAsync(5);
  // Failure arrives while frames are stepped, not from loadAsync itself, which still returns a
  // load to ask.
  world.stepFrames(5);
  EXPECT_TRUE(load->failed());
  // A failed load does not become done, so code that waits for isDone() must check failed() as
  // well.
  EXPECT_FALSE(load->isDone());
  EXPECT_EQ(world.rooms().activeIndex(), 0);
  EXPECT_TRUE(world.log().contains("unknown component type 'Nope'"));
}

}  // namespace

// A script that cannot work without its lamp, and whose brightness has a range.
class Checked : public Component {
 public:
  Ref<SceneObject> lamp;
  std::vector<Sprite> pictures;
  // The default lies inside the declared range of 0 to 1, so files that leave brightness out pass
  // the check.
  float brightness = 0.5f;
  // The counterpart of lamp: the same type without required(), so it may stay empty.
  Ref<SceneObject> spare;
};
// required() and range() apply to the field declared just before them, so their place in the chain
// matters.
SUNNY_REGISTER(Checked) {
  describe<Checked>("Checked")
      .field("lamp", &Checked::lamp)
      .required()
      .field("pictures", &Checked::pictures)
      .required()
      .field("brightness", &Checked::brightness)
      .range(0, 1)
      .field("spare", &Checked::spare);
}

TEST_F(RoomFiles, RequiredFieldsAndRangesAreCheckedWhenTheRoomLoads) {
  // The prefab fills pictures but not lamp, so it can be placed only where a `set` supplies the
  // lamp.
  content.write("prefabs/lamp.json", R"({"name": "LampStand", "children": [{"name": "Bulb"}],
      "components": [{"type": "Checked", "pictures": ["svg:ui/star.svg"]}]})");
  // Each case breaks a single rule and satisfies the others, so the expected message cannot come
  // from a different check. An object may refer to itself, as "L" does.
  const BadRoom cases[] = {
      {R"({"objects": [{"components": [{"type": "Checked", "pictures": ["svg:a.svg"]}]}]})",
       "5-Bad.json: /objects/0/components/0/lamp: Checked.lamp is required, and left empty"},
      {R"({"objects": [{"name": "L", "components": [{"type": "Checked", "lamp": "L"}]}]})",
       "/objects/0/components/0/pictures: Checked.pictures is required, and left empty"},
      {R"({"objects": [{"name": "L", "components": [{"type": "Checked", "lamp": "L",
          "pictures": ["svg:a.svg"], "brightness": 1.5}]}]})",
       "/objects/0/components/0/brightness: Checked.brightness is 1.5 is outside 0.0 to 1.0"},
      // Left empty in the prefab and not set where it is placed: both places are named.
      {R"({"objects": [{"name": "Shelf", "children": [{"prefab": "lamp.json"}]}]})",
       "lamp.json: /components/0/lamp: Checked.lamp is required, and left empty (the prefab is "
       "placed at "},
  };
  for (const auto& c : cases) {
    content.write("rooms/5-Bad.json", c.text);
    World world(content.options());
    EXPECT_FALSE(world.rooms().openNow(5)) << c.text;
    const std::string line = world.log().lastError();
    EXPECT_NE(line.find(c.expected), std::string::npos) << line;
  }

  // Set where the prefab is placed, the room opens; an optional reference may stay empty.
  content.write("rooms/6-Good.json", R"({"objects": [{"name": "Shelf", "children": [
      {"prefab": "lamp.json", "set": {":Checked.lamp": "./Bulb"}}]}]})");
  World world(content.options());
  ASSERT_TRUE(world.rooms().openNow(6)) << world.log().lastError();
  // The placement gives no name, so the instance keeps the prefab's own, LampStand.
  auto* checked = world.findPath("Shelf/LampStand")->getComponent<Checked>();
  EXPECT_EQ(checked->lamp.get(), world.findPath("Shelf/LampStand/Bulb"));
  EXPECT_FALSE(checked->spare);
}

TEST(Declarations, OnlyFieldsThatCanBeEmptyAreRequiredAndOnlyNumbersRanged) {
  struct Odd : Component {
    int count = 0;
    std::string label;
  };
  // Filled in by hand rather than through the registry, so that a declaration that throws can be
  // tested on its own.
  TypeInfo info;
  info.name = "Odd";
  Describer<Odd> d(info);
  EXPECT_THROW(d.required(), std::logic_error) << "no field yet";
  d.field("count", &Odd::count);
  // An int has no empty state, since 0 is a value like any other, so requiring it is a mistake in
  // the declaration.
  EXPECT_THROW(d.required(), std::logic_error);
  EXPECT_NO_THROW(d.range(0, 3));
  // From here on, required() and range() refer to label. A string can be empty but has no numeric
  // range, the reverse of count.
  d.field("label", &Odd::label);
  EXPECT_NO_THROW(d.required());
  EXPECT_THROW(d.range(0, 1), std::logic_error);
  // The refused calls left count's range in place, and the schema publishes its upper bound 3 as
  // "maximum".
  EXPECT_EQ(info.schema()["properties"]["count"]["maximum"], 3);
}
