/*
 * Drives the user interface with simulated pointer input and checks what is hit, clicked, called
 * and scrolled. The base fixture builds a camera and a canvas, places objects by screen
 * coordinates and plays gestures one frame at a time; a probe component on each button records the
 * calls that arrive. On top of it sit a table of click rules, tests of bindings and their error
 * messages, a room loaded from JSON, and a scroll view with its own fixture. Input takes effect in
 * the step that follows it, so each press, move and release is paired with a step. The expected
 * coordinates come from a screen of 1920 x 1080 whose centre is (960, 540).
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/render/graphics.h"
#include "engine/ui/object_actions.h"
#include "engine/ui/ui.h"
#include "test_support.h"

using namespace engine;

namespace {

// Counts the calls that buttons make on it.
class UiProbe : public Component {
 public:
  int hits = 0;
  int total = 0;
  std::string said;
  Ref<SceneObject> picked;
  void Hit() { ++hits; }
  void HitBy(int n) { total += n; }
  void Say(std::string s) { said = s; }
  void Pick(Ref<SceneObject> o) { picked = o; }
  // Stands for an operation that goes wrong while running, to check that the exception ends up in
  // the log and does not stop the bindings after it.
  void Fail() { throw std::runtime_error("probe failed on purpose"); }
};

// Bindings name their operation as text, so a probe method has to be listed here before a button
// can call it.
SUNNY_REGISTER(UiProbe) {
  describe<UiProbe>("UiProbe")
      .op("Hit", &UiProbe::Hit)
      .op("HitBy", &UiProbe::HitBy)
      .op("Say", &UiProbe::Say)
      .op("Pick", &UiProbe::Pick)
      .op("Fail", &UiProbe::Fail);
}

// The target must already belong to a shared pointer, as shared_from_this requires; objects made
// by the world do. A null argument stands for an operation that takes none.
Binding binding(SceneObject& target, std::string component, std::string op, Json arg = nullptr) {
  return {Ref<SceneObject>(target.shared_from_this()), std::move(component), std::move(op),
          std::move(arg)};
}

// A headless screen: a main camera and a canvas; objects are placed by their screen box.
class UiScene : public ::testing::Test {
 public:
  UiScene() {
    auto& cam = world.createObject("Main Camera");
    // place asks the world for its main camera to convert points, so the camera has to exist, with
    // this tag, before anything is placed.
    cam.tag = "MainCamera";
    cam.addComponent<Camera>();
    canvas = &world.createObject("Canvas");
    canvas->addComponent<Canvas>();
  }

  // An object whose rect covers `size` reference pixels around the screen point `centre`.
  SceneObject& place(const std::string& name, Vec2 centre, Vec2 size, SceneObject* parent = nullptr,
                     bool withImage = true) {
    SceneObject* under = parent ? parent : canvas;
    auto& o = world.createObject(name, under);
    o.rect.size = size;
    // Goes from screen to world through the camera, then into the parent's space through its
    // inverted matrix, so the centre lands on the wanted point even under a moved or scaled
    // parent. The size is not converted: it stays in the parent's units.
    Affine2D inverse;
    under->worldMatrix().inverse(inverse);
    const Vec3 worldPoint = world.mainCamera()->screenToWorld(centre);
    const Vec2 local = inverse.apply(worldPoint.xy());
    o.transform.localPosition = {local.x, local.y, 0.0f};
    // The image is what makes the object a target for presses; without one it only groups its
    // children.
    if (withImage) o.addComponent<Image>();
    return o;
  }

  // A button that counts its clicks on its own probe.
  Button& button(const std::string& name, Vec2 centre, Vec2 size = {200, 200}) {
    auto& o = place(name, centre, size);
    o.addComponent<UiProbe>();
    auto& b = o.addComponent<Button>();
    b.onClick.push_back(binding(o, "UiProbe", "Hit"));
    return b;
  }
  // The path must lead to an object with a probe, since neither lookup is checked for null.
  int hits(const std::string& path) { return world.findPath(path)->getComponent<UiProbe>()->hits; }

  // Presses at the first point, moves through the middle ones and releases at the last, a frame
  // each; `between` runs once the press has landed.
  void gesture(const std::vector<Vec2>& points, const std::function<void()>& between = {}) {
    // Needs at least one point. The step after the press lets the interface see it before
    // `between` changes anything.
    world.input().press(points.front());
    world.step(1.0f / 60.0f);
    if (between) between();
    // Leaves out the first and last points, which belong to the press and the release. With two
    // points there is no move at all, and the release itself brings the new position.
    for (std::size_t i = 1; i + 1 < points.size(); ++i) {
      world.input().move(points[i]);
      world.step(1.0f / 60.0f);
    }
    world.input().release(points.back());
    world.step(1.0f / 60.0f);
  }
  UiSystem& ui() { return *world.system<UiSystem>(); }

  World world;
  SceneObject* canvas = nullptr;
};

// ---- Hit testing and clicks ---------------------------------------------------------------------

TEST_F(UiScene, CanvasUnitsAreReferencePixelsFromTheScreenCentre) {
  auto& o = world.createObject("Box", canvas);
  o.rect.size = {100, 40};
  o.addComponent<Image>();
  const ScreenRect box = screenRectOf(o);
  // 960 - 50 = 910 across and 540 - 20 = 520 down: a box at the canvas origin is centred on the
  // screen, as the default pivot is its middle.
  EXPECT_FLOAT_EQ(box.left, 910.0f);
  EXPECT_FLOAT_EQ(box.top, 520.0f);
  EXPECT_FLOAT_EQ(box.width(), 100.0f);
  EXPECT_FLOAT_EQ(box.height(), 40.0f);
  o.rect.pivot = {0.0f, 1.0f};  // top-left corner at the centre
  // Canvas y points up while screen y points down, so the top-left corner is now at (960 - 100,
  // 540 - 50) = (860, 490). The three probes lie one pixel inside it, one to its left and one
  // above.
  o.transform.localPosition = {-100.0f, 50.0f, 0.0f};
  EXPECT_EQ(ui().hitTest({861, 491}), &o);
  EXPECT_EQ(ui().hitTest({859, 491}), nullptr);
  EXPECT_EQ(ui().hitTest({861, 489}), nullptr);
  // Rotation and scale through the parent chain.
  auto& turned = place("Turned", {1500, 300}, {0, 0}, nullptr, false);
  turned.transform.localEulerAngles.z = 90.0f;
  turned.transform.localScale = {2.0f, 2.0f, 1.0f};
  auto& bar = world.createObject("Bar", &turned);
  bar.rect.size = {100, 10};
  bar.addComponent<Image>();
  EXPECT_EQ(ui().hitTest({1500, 390}), &bar) << "turned upright and doubled: 20 x 200 pixels";
  // Without the rotation the bar would reach from x = 1400 to 1600 and this point would hit;
  // upright it covers only 1490 to 1510.
  EXPECT_EQ(ui().hitTest({1515, 300}), nullptr);
}

// One row of the click table. setup changes the scene before the press and midPress while it is
// held; either may be left empty.
struct ClickCase {
  const char* name;
  std::function<void(UiScene&, World&)> setup;
  std::vector<Vec2> path;  // press, moves, release
  int a, b;                // clicks expected on A and on B
  std::function<void(World&)> midPress = {};
};

class ClickRules : public UiScene, public ::testing::WithParamInterface<ClickCase> {};

// A at (500, 500); B overlaps its right half from (600, 500), drawn above it.
const Vec2 kOnA{420, 500}, kOnBoth{560, 500}, kAway{1500, 900};

TEST_P(ClickRules, Apply) {
  const ClickCase& c = GetParam();
  // A covers x from 400 to 600 and B from 550 to 750, so kOnA at 420 touches only A and kOnBoth at
  // 560 touches both. B is created second and so lies on top.
  button("A", {500, 500});
  button("B", {650, 500});
  if (c.setup) c.setup(*this, world);
  // The lambda refers to this test's case and world, which is fine because gesture calls it before
  // returning. An empty function is passed when the case has no midPress.
  gesture(c.path, c.midPress ? [&] { c.midPress(world); } : std::function<void()>{});
  EXPECT_EQ(hits("Canvas/A"), c.a);
  EXPECT_EQ(hits("Canvas/B"), c.b);
}

Button& buttonOf(World& w, const char* path) {
  return *w.findPath(path)->getComponent<Button>();
}

INSTANTIATE_TEST_SUITE_P(
    Ui, ClickRules,
    ::testing::Values(
        ClickCase{"PressAndReleaseOver", {}, {kOnA, kOnA}, 1, 0},
        ClickCase{"ReleaseOutside", {}, {kOnA, kAway}, 0, 0},
        ClickCase{"PressOutside", {}, {kAway, kOnA}, 0, 0},
        ClickCase{"LeavesAndComesBack", {}, {kOnA, kAway, kOnA}, 1, 0},
        ClickCase{"NotInteractable",
                  [](UiScene&, World& w) { buttonOf(w, "Canvas/A").interactable = false; },
                  {kOnA, kOnA},
                  0,
                  0},
        ClickCase{"DisabledButton",
                  [](UiScene&, World& w) { buttonOf(w, "Canvas/A").setEnabled(false); },
                  {kOnA, kOnA},
                  0,
                  0},
        ClickCase{"MadeNotInteractableMidPress",
                  {},
                  {kOnA, kOnA, kOnA},
                  0,
                  0,
                  [](World& w) { buttonOf(w, "Canvas/A").interactable = false; }},
        ClickCase{"DisabledMidPress",
                  {},
                  {kOnA, kOnA},
                  0,
                  0,
                  [](World& w) { buttonOf(w, "Canvas/A").setEnabled(false); }},
        ClickCase{"ReenabledMidPressStillCancelled",
                  {},
                  {kOnA, kOnA, kOnA},
                  0,
                  0,
                  [](World& w) {
                    buttonOf(w, "Canvas/A").setEnabled(false);
                    // The step lets a whole frame pass with the button disabled, so the press is
                    // dropped and enabling it again does not bring the click back.
                    w.step(1.0f / 60.0f);
                    buttonOf(w, "Canvas/A").setEnabled(true);
                  }},
        ClickCase{"TopmostOfTwoWins", {}, {kOnBoth, kOnBoth}, 0, 1},
        ClickCase{"LaterSiblingIsOnTopEvenWhenMovedFirst",
                  [](UiScene&, World& w) { w.findPath("Canvas/A")->setAsLastSibling(); },
                  {kOnBoth, kOnBoth},
                  1,
                  0},
        ClickCase{"HiddenImageIsNotHit",
                  [](UiScene&, World& w) { w.findPath("Canvas/B")->setActive(false); },
                  {kOnBoth, kOnBoth},
                  1,
                  0},
        ClickCase{"NonRaycastImageLetsThePressThrough",
                  [](UiScene&, World& w) {
                    w.findPath("Canvas/B")->getComponent<Image>()->raycastTarget = false;
                  },
                  {kOnBoth, kOnBoth},
                  1,
                  0},
        ClickCase{"DisabledImageLetsThePressThrough",
                  [](UiScene&, World& w) {
                    w.findPath("Canvas/B")->getComponent<Image>()->setEnabled(false);
                  },
                  {kOnBoth, kOnBoth},
                  1,
                  0},
        ClickCase{"ButtonImageOnAChild",
                  [](UiScene& s, World& w) {
                    w.findPath("Canvas/B")->getComponent<Image>()->raycastTarget = false;
                    // The label reaches from x = 760 to 840, wholly outside B's own rect, so a
                    // click there can count for B only because a child's image passes the press up
                    // to its button.
                    s.place("Label", {800, 500}, {80, 80}, w.findPath("Canvas/B"));
                  },
                  {{800, 500}, {800, 500}},
                  0,
                  1},
        ClickCase{"MaskedImageOnlyHitInsideTheMask",
                  [](UiScene& s, World& w) {
                    // B's label reaches out of B's masked rect over A.
                    SceneObject* b = w.findPath("Canvas/B");
                    b->addComponent<RectMask>();
                    b->getComponent<Image>()->raycastTarget = false;
                    // The label covers x from 410 to 710, but the mask on B cuts it at 550. The
                    // press at 480 is inside the label and outside the mask, so it falls through
                    // to A.
                    s.place("Label", {560, 500}, {300, 80}, b);
                  },
                  {{480, 500}, {480, 500}},
                  1,
                  0},
        ClickCase{"LaterCanvasOfTheSameOrderOnTop",
                  [](UiScene& s, World& w) {
                    auto& over = w.createObject("Overlay");
                    over.addComponent<Canvas>();
                    // Covers A but has no button. It takes the press all the same, so the case
                    // expects no click on either button.
                    s.place("Cover", {500, 500}, {300, 300}, &over);
                  },
                  {kOnA, kOnA},
                  0,
                  0},
        ClickCase{"LowerSortingOrderCanvasBelow",
                  [](UiScene& s, World& w) {
                    auto& under = w.createObject("Under");
                    // Created last, this canvas would otherwise lie on top as in the case before;
                    // the lower order puts it underneath, and A gets its click.
                    under.addComponent<Canvas>().sortingOrder = -1;
                    s.place("Cover", {500, 500}, {300, 300}, &under);
                  },
                  {kOnA, kOnA},
                  1,
                  0}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(UiScene, PressedTintAndPointerOverUi) {
  Button& a = button("A", {500, 500});
  world.input().press(kOnA);
  world.step(1.0f / 60.0f);
  EXPECT_TRUE(a.isPressed());
  EXPECT_TRUE(ui().pointerOverUi());
  EXPECT_EQ(a.currentTint(), a.pressedColor);
  world.input().move(kAway);
  world.step(1.0f / 60.0f);
  EXPECT_FALSE(a.isPressed()) << "pressed only while the pointer is over it";
  // Leaving the button restores its normal tint at once, although the press is still held and
  // could come back to it.
  EXPECT_EQ(a.currentTint(), a.normalColor);
  EXPECT_TRUE(ui().pointerOverUi()) << "the press began over UI";
  world.input().release(kAway);
  world.step(1.0f / 60.0f);
  EXPECT_TRUE(ui().pointerOverUi()) << "still so on the frame of the release";
  // One frame more is needed, because the frame of the release still counts as over UI; code that
  // reads the flag on release can therefore tell that the press belonged to the interface.
  world.step(1.0f / 60.0f);
  EXPECT_FALSE(ui().pointerOverUi());
  a.interactable = false;
  // Read without a step in between: the tint follows interactable directly and does not wait for
  // the next frame.
  EXPECT_EQ(a.currentTint(), a.disabledColor);
  world.input().press(kAway);
  world.step(1.0f / 60.0f);
  EXPECT_FALSE(ui().pointerOverUi());
}

// ---- Bindings -----------------------------------------------------------------------------------

TEST_F(UiScene, BindingArgumentsReachTheOperation) {
  auto& other = place("Other", {100, 100}, {10, 10});
  Button& b = button("A", {500, 500});
  SceneObject& a = b.object();
  // The numbers add up to 5 because 2.9 is cut to 2 for an int parameter. An empty component name
  // means any component on the target that has the operation, and text given for an object
  // parameter is taken as its path.
  b.onClick = {binding(a, "UiProbe", "HitBy", 3), binding(a, "UiProbe", "HitBy", 2.9),
               binding(a, "UiProbe", "Say", "hello"), binding(a, "", "Pick", "Canvas/Other"),
               binding(a, "", "Hit")};
  int listened = 0;
  b.addListener([&] { ++listened; });
  b.click();
  auto& probe = *a.getComponent<UiProbe>();
  EXPECT_EQ(probe.total, 5);
  EXPECT_EQ(probe.said, "hello");
  EXPECT_EQ(probe.picked.get(), &other);
  EXPECT_EQ(probe.hits, 1);
  EXPECT_EQ(listened, 1);
  EXPECT_TRUE(world.log().lines().empty());
}

TEST_F(UiScene, BadBindingsAreLoggedAndTheRestStillRun) {
  Button& b = button("A", {500, 500});
  SceneObject& a = b.object();
  struct Bad {
    Binding binding;
    // Only a part of the expected line, so a case need not repeat the whole message.
    const char* logged;
  };
  const std::vector<Bad> cases = {
      {binding(a, "UiProbe", "Nope"),
       "UiProbe.Nope on 'Canvas/A': UiProbe has no operation 'Nope'"},
      {binding(a, "Ghost", "Hit"), "Ghost.Hit on 'Canvas/A': no component Ghost"},
      {binding(a, "", "Nope"), "*.Nope on 'Canvas/A': no component with operation 'Nope'"},
      {Binding{{}, "UiProbe", "Hit", nullptr}, "UiProbe.Hit on (no object): the target object"},
      {binding(a, "UiProbe", "Pick", "Canvas/Missing"), "no object at 'Canvas/Missing'"},
      {binding(a, "UiProbe", "HitBy", "three"), "does not fit"},
      {binding(a, "UiProbe", "Fail"), "probe failed on purpose"},
  };
  for (const Bad& c : cases) {
    // Cleared for each case, so the single line expected below can only come from this click.
    world.log().clear();
    // A good binding follows the bad one, so the probe's count shows whether the failure stopped
    // the rest.
    b.onClick = {c.binding, binding(a, "UiProbe", "Hit")};
    const int before = a.getComponent<UiProbe>()->hits;
    b.click();
    // Has to be an ASSERT, since the next line reads element 0 and would run off an empty log.
    ASSERT_EQ(world.log().lines().size(), 1u) << c.logged;
    const std::string& line = world.log().lines()[0].text;
    EXPECT_NE(line.find("button 'Canvas/A'"), std::string::npos) << line;
    EXPECT_NE(line.find(c.logged), std::string::npos) << line;
    EXPECT_EQ(a.getComponent<UiProbe>()->hits, before + 1) << "the next binding still runs";
  }
}

TEST_F(UiScene, ClickSoundPlaysThroughTheButtonsAudioSource) {
  Button& b = button("A", {500, 500});
  b.clickSound = "sounds/click.wav";
  // Without an audio source the click only logs its complaint. The single sound expected at the
  // end shows that nothing was played for it.
  b.click();
  EXPECT_TRUE(world.log().contains("needs an AudioSource on the button"));
  b.object().addComponent<AudioSource>();
  gesture({kOnA, kOnA});
  const auto& played = world.system<AudioSystem>()->played();
  ASSERT_EQ(played.size(), 1u);
  // The sound is listed by its bare file name, without folder or extension, and its source by the
  // path of the button's object.
  EXPECT_EQ(played[0].name, "click");
  EXPECT_EQ(played[0].source, "Canvas/A");
}

TEST(UiRoomFile, ButtonsBoundToObjectActions) {
  // Declared before the world, so it is destroyed after it and the content is there for as long as
  // the world may read it.
  test::TempContent content;
  content.write("rooms/0-Menu.json", R"({"objects": [
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Panel", "active": false},
      {"name": "Close", "components": [{"type": "ObjectActions"}]},
      {"name": "Open", "components": [{"type": "ObjectActions"}, {"type": "Button",
        "onClick": [{"target": "Canvas/Open", "component": "ObjectActions", "op": "Show",
                     "arg": "Canvas/Panel"},
                    {"target": "Canvas/Close", "op": "SetActiveFalse"},
                    {"target": "Canvas/Open", "op": "OpenRoom", "arg": "Play"}]}]},
      {"name": "Quit", "components": [{"type": "ObjectActions"}, {"type": "Button",
        "onClick": [{"target": "Canvas/Quit", "op": "Toggle", "arg": "Canvas/Panel"},
                    {"target": "Canvas/Quit", "op": "Quit"}]}]}
    ]}]})");
  content.write("rooms/1-Play.json", R"({"objects": [{"name": "Board"}]})");
  World world(content.options());
  ASSERT_TRUE(world.rooms().openNow(0));
  // Runs the three bindings in their order: the panel is shown, Close hides itself and the room
  // Play is asked for. The menu stays in place until the step below, so Quit can still be clicked.
  world.findPath("Canvas/Open")->getComponent<Button>()->click();
  EXPECT_TRUE(world.findPath("Canvas/Panel")->activeSelf());
  EXPECT_FALSE(world.findPath("Canvas/Close")->activeSelf());
  // The panel is on by now, so Toggle turns it off; the bindings share their effect on the same
  // objects.
  world.findPath("Canvas/Quit")->getComponent<Button>()->click();
  EXPECT_FALSE(world.findPath("Canvas/Panel")->activeSelf());
  EXPECT_TRUE(world.quitRequested());
  // Informational lines are allowed, but a warning or an error would mean that a binding in the
  // file failed to resolve.
  for (const auto& line : world.log().lines()) EXPECT_EQ(line.level, Log::Level::Info) << line.text;
  world.step(1.0f / 60.0f);
  // The file asked for "Play", so a room can be named without the number in front, though the
  // active name includes it.
  EXPECT_EQ(world.rooms().activeName(), "1-Play") << "the room opens at the end of the frame";
}

// ---- Scroll views -------------------------------------------------------------------------------

// A masked viewport 800 x 200 at the screen centre; content 2000 wide, its left edge at the
// viewport's left edge (content x = -400).
class ScrollView : public UiScene {
 protected:
  ScrollView() {
    view = &place("Strip", {960, 540}, {800, 200});
    view->addComponent<RectMask>();
    scroll = &view->addComponent<ScrollRect>();
    content = &world.createObject("Content", view);
    // With the pivot on the left edge, the content's local x is the position of that edge, so the
    // limits can be written directly: -400 at the start and 400 - 2000 = -1600 at the far end.
    content->rect = {{2000, 200}, {0.0f, 0.5f}};
    content->transform.localPosition = {-400, 0, 0};
    scroll->content = Ref<SceneObject>(content->shared_from_this());
  }
  float x() const { return content->transform.localPosition.x; }
  // Presses at `from` and moves by `step` per frame for `frames` frames; stays held.
  void drag(Vec2 from, float step, int frames) {
    world.input().press(from);
    world.step(1.0f / 60.0f);
    for (int i = 1; i <= frames; ++i) {
      // Worked out from the starting point each time, so rounding does not add up over a long
      // drag.
      world.input().move({from.x + step * i, from.y});
      world.step(1.0f / 60.0f);
    }
  }
  void release() {
    // Lets go exactly where the pointer is, so the release adds no movement of its own.
    world.input().release(world.input().pointerPosition());
    world.step(1.0f / 60.0f);
  }

  SceneObject* view = nullptr;
  ScrollRect* scroll = nullptr;
  SceneObject* content = nullptr;
};

TEST_F(ScrollView, DragMovesTheContentThenItCoastsToAStop) {
  drag({960, 540}, -10.0f, 30);
  EXPECT_TRUE(scroll->isDragging());
  EXPECT_FLOAT_EQ(x(), -700.0f) << "follows the pointer, threshold included";
  release();
  const float atRelease = x();
  // Ten pixels a frame at 60 frames a second make 600; the looser bound leaves room for the way
  // the velocity is smoothed or measured.
  EXPECT_LT(scroll->velocity(), -300.0f) << "about 600 pixels a second to the left";
  EXPECT_FALSE(scroll->isDragging());
  world.runFor(0.5);
  const float coasted = atRelease - x();
  EXPECT_GT(coasted, 50.0f);
  world.runFor(5.0);
  EXPECT_EQ(scroll->velocity(), 0.0f) << "inertia dies out";
  // A speed v that falls to 0.135 of itself each second covers v / ln(1 / 0.135) in all, here 600
  // / 2.0 or about 300 pixels, with one pixel added for rounding.
  EXPECT_LT(atRelease - x(), 600.0f * 1.0f / std::log(1.0f / 0.135f) + 1.0f)
      << "no farther than v / ln(1 / inertia)";
}

TEST_F(ScrollView, HorizontalOffFreezesTheContent) {
  scroll->horizontal = false;
  drag({960, 540}, -10.0f, 20);
  EXPECT_FLOAT_EQ(x(), -400.0f);
  scroll->horizontal = true;  // switched back on while still held: no jump
  // The pointer is already at 760 after twenty moves of 10 pixels, so nothing may change. The next
  // move to 700 shifts the content by just those 60 pixels, and the 200 moved while scrolling was
  // off are not made up.
  world.input().move({760, 540});
  world.step(1.0f / 60.0f);
  EXPECT_FLOAT_EQ(x(), -400.0f);
  world.input().move({700, 540});
  world.step(1.0f / 60.0f);
  EXPECT_FLOAT_EQ(x(), -460.0f);
  release();
  ASSERT_NE(scroll->velocity(), 0.0f);
  scroll->horizontal = false;
  // The switch is noticed in the next step, which clears the velocity; x is read after it as the
  // place where the content must stay.
  world.step(1.0f / 60.0f);
  const float stopped = x();
  EXPECT_EQ(scroll->velocity(), 0.0f);
  world.runFor(1.0);
  EXPECT_FLOAT_EQ(x(), stopped);
}

TEST_F(ScrollView, ContentCannotLeaveTheViewport) {
  drag({960, 540}, 20.0f, 15);  // to the right: the left edge stays put
  EXPECT_FLOAT_EQ(x(), -400.0f);
  release();
  world.runFor(1.0);
  EXPECT_FLOAT_EQ(x(), -400.0f);
  // Asks for 2000 pixels where only 1200 are available, so the content stops at -1600 with its
  // right edge on that of the viewport.
  drag({960, 540}, -40.0f, 50);  // far to the left: the right edges meet
  EXPECT_FLOAT_EQ(x(), 400.0f - 2000.0f);
  release();
  world.runFor(1.0);
  EXPECT_FLOAT_EQ(x(), 400.0f - 2000.0f);
  EXPECT_EQ(scroll->velocity(), 0.0f);

  content->rect.size.x = 500;  // narrower than the viewport: pinned to the left
  // Content of 500 in a viewport of 800 has nowhere to scroll. It still stands at -1600 from
  // before, and the drag is expected to bring it back to the left edge, not follow the pointer.
  drag({960, 540}, -20.0f, 10);
  EXPECT_FLOAT_EQ(x(), -400.0f);
}

TEST_F(ScrollView, ScaledViewMovesContentInItsOwnUnits) {
  view->transform.localScale = {2.0f, 2.0f, 1.0f};  // 1600 pixels wide now
  drag({960, 540}, -10.0f, 10);
  // The pointer moves 100 screen pixels, which are 50 units inside a view scaled by 2, so x goes
  // from -400 to -450 and the content stays under the pointer.
  EXPECT_FLOAT_EQ(x(), -450.0f);
}

TEST_F(ScrollView, ViewWithoutAnImageStillTakesTheDrag) {
  view->getComponent<Image>()->setEnabled(false);
  drag({960, 540}, -10.0f, 10);
  EXPECT_FLOAT_EQ(x(), -500.0f);
  // Scrolling goes by the viewport's rect, while the pointer counts as over UI only when an image
  // takes the press, so a drag can be under way with this flag false.
  EXPECT_FALSE(ui().pointerOverUi());
}

TEST_F(ScrollView, PressOutsideTheViewportDoesNotScroll) {
  // Lies below the viewport, from y = 850 to 950, and gives the press something to hit, so the
  // drag starts on UI but not on the scroll view.
  place("Elsewhere", {960, 900}, {2000, 100});
  drag({960, 900}, -10.0f, 10);
  EXPECT_FLOAT_EQ(x(), -400.0f);
}

TEST_F(ScrollView, ADragCancelsTheClickOfAButtonInside) {
  auto& item = place("Item", {760, 540}, {150, 150}, content);
  item.addComponent<UiProbe>();
  item.addComponent<Button>().onClick.push_back(binding(item, "UiProbe", "Hit"));
  // Ends 15 pixels across and 5 down from the press, too little to start a drag, so the content
  // has not moved and the click still counts.
  gesture({{760, 540}, {750, 540}, {745, 545}});  // within the threshold: a click
  EXPECT_EQ(item.getComponent<UiProbe>()->hits, 1);
  EXPECT_FLOAT_EQ(x(), -400.0f);
  // Goes 60 pixels away and returns to the starting point before the release. Ending over the
  // button is not enough: once the press has become a drag, its click is gone.
  gesture({{760, 540}, {740, 540}, {720, 540}, {700, 540}, {760, 540}});
  EXPECT_EQ(item.getComponent<UiProbe>()->hits, 1) << "became a drag";
}

}  // namespace
