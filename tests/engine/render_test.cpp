#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/render/graphics.h"
#include "engine/render/render_system.h"
#include "engine/render/sprite_cache.h"
#include "engine/ui/ui.h"
#include "test_support.h"

using namespace engine;

namespace {

// Stands in for a physics collider: the inspector reads colliders by type name and "size" only.
class ProbeBoxCollider2D : public Component {
 public:
  Vec2 size;
};

SUNNY_REGISTER(ProbeBoxCollider2D) {
  describe<ProbeBoxCollider2D>("ProbeBoxCollider2D").field("size", &ProbeBoxCollider2D::size);
}

const Color kSky{0.2f, 0.6f, 0.9f, 1.0f};
const Color kRed{1.0f, 0.0f, 0.0f, 1.0f};
const Color kBlue{0.0f, 0.0f, 1.0f, 1.0f};
const Color kYellow{1.0f, 0.831f, 0.361f, 1.0f};  // the star's fill, #ffd45c
const Color kBlack{0.0f, 0.0f, 0.0f, 1.0f};

::testing::AssertionResult near(Color got, Color want, float tolerance = 0.04f) {
  const float d =
      std::max({std::fabs(got.r - want.r), std::fabs(got.g - want.g), std::fabs(got.b - want.b)});
  if (d <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "got (" << got.r << ", " << got.g << ", " << got.b << "), want (" << want.r << ", "
         << want.g << ", " << want.b << ")";
}

// A headless world with a main camera and a canvas, drawn off-screen at 320x180.
class Drawing : public ::testing::Test {
 protected:
  explicit Drawing(WorldOptions options = {}) : world(std::move(options)) {
    auto& cam = world.createObject("Main Camera");
    cam.tag = "MainCamera";
    cam.addComponent<Camera>().backgroundColor = kSky;
    canvas = &world.createObject("Canvas");
    canvas->addComponent<Canvas>();
    drawing = world.system<RenderSystem>();
    drawing->open(320, 180, false);
  }

  // A UI image at a canvas position (canvas units from the middle, y up).
  Image& image(Vec2 at, Vec2 size, Color color, SceneObject* parent = nullptr) {
    auto& o = world.createObject("Image", parent ? parent : canvas);
    o.transform.localPosition = at;
    o.rect.size = size;
    auto& img = o.addComponent<Image>();
    img.color = color;
    return img;
  }
  Color at(float x, float y) { return drawing->pixelAt({x, y}); }

  World world;
  SceneObject* canvas = nullptr;
  RenderSystem* drawing = nullptr;
};

TEST_F(Drawing, DrawsWorldSpritesThenCanvasesWithImagesFillsRotationAndText) {
  // Reference pixel = canvas (x + 960, 540 - y).
  image({-500, 200}, {600, 300}, kRed);
  auto& filled = image({400, 200}, {400, 200}, kBlue);
  filled.type = Image::Type::Filled;
  filled.setFill(0.5f);
  image({-500, -300}, {400, 60}, kBlue).object().transform.localEulerAngles = {0, 0, 90};

  // Sorting order beats hierarchy order among world sprites; the colour tints per pixel.
  auto& star = world.createObject("Star");
  star.transform.localPosition = {0.0f, -2.5f};
  auto& sr = star.addComponent<SpriteRenderer>();
  sr.sprite.source = "svg:ui/star.svg";
  sr.size = {3.0f, 3.0f};
  sr.color = kBlue;
  sr.sortingOrder = 1;
  auto& under = world.createObject("Under");
  under.transform.localPosition = star.transform.localPosition;
  auto& usr = under.addComponent<SpriteRenderer>();
  usr.sprite = sr.sprite;
  usr.size = sr.size;
  // Any canvas covers the world sprites.
  image({0, -310}, {40, 40}, kRed);

  auto& label = world.createObject("Label", canvas);
  label.transform.localPosition = {500, -300};
  label.rect.size = {600, 200};
  auto& text = label.addComponent<Text>();
  text.text = "Hello";
  text.fontSize = 120;
  text.color = kBlack;

  drawing->drawNow();
  EXPECT_TRUE(near(at(20, 20), kSky));
  EXPECT_TRUE(near(at(460, 340), kRed));
  EXPECT_TRUE(near(at(200, 220), kRed));
  EXPECT_TRUE(near(at(1200, 340), kBlue));  // the filled left half
  EXPECT_TRUE(near(at(1500, 340), kSky));   // the empty right half
  // Turned a quarter: 60 wide, 400 tall around (460, 840).
  EXPECT_TRUE(near(at(460, 700), kBlue));
  EXPECT_TRUE(near(at(600, 840), kSky));
  EXPECT_TRUE(near(at(960, 784), {0.0f, 0.0f, kYellow.b, 1.0f}));
  EXPECT_TRUE(near(at(960, 850), kRed));

  int inked = 0;
  for (float x = 1160; x < 1760; x += 6)
    for (float y = 790; y < 890; y += 6) inked += near(at(x, y), kBlack, 0.3f) ? 1 : 0;
  EXPECT_GT(inked, 5) << "the text left no dark pixels in its box";
  EXPECT_FALSE(world.log().contains("sprite"));

  const auto file = std::filesystem::path(::testing::TempDir()) / "room.png";
  ASSERT_TRUE(drawing->screenshot(file));
  std::ifstream png(file, std::ios::binary);
  char magic[4] = {};
  png.read(magic, 4);
  EXPECT_EQ(std::string(magic + 1, 3), "PNG");
  EXPECT_FALSE(std::filesystem::exists(file.string() + ".tmp"));
}

TEST_F(Drawing, RectMaskClipsDescendants) {
  auto& mask = world.createObject("Viewport", canvas);
  mask.rect.size = {200, 200};
  mask.addComponent<RectMask>();
  image({150, 0}, {800, 800}, kRed, &mask);
  drawing->drawNow();
  EXPECT_TRUE(near(at(1040, 540), kRed));
  EXPECT_TRUE(near(at(1100, 540), kSky));  // inside the image, outside the mask
  EXPECT_TRUE(near(at(960, 300), kSky));
}

TEST_F(Drawing, AButtonTintsTheImageOnItsObject) {
  auto& img = image({0, 0}, {400, 400}, kRed);
  auto& button = img.object().addComponent<Button>();
  button.interactable = false;  // greyed and half see-through
  drawing->drawNow();
  const Color grey = button.disabledColor;
  EXPECT_TRUE(near(at(960, 540), {grey.r * 0.5f + kSky.r * 0.5f, kSky.g * 0.5f, kSky.b * 0.5f}));
}

TEST_F(Drawing, FillIsClampedAndAnEmptyFillDrawsNothing) {
  auto& img = image({0, 0}, {400, 400}, kRed);
  img.type = Image::Type::Filled;
  for (auto [set, want] : std::vector<std::pair<float, float>>{{-1, 0}, {2, 1}, {0.25f, 0.25f}}) {
    img.setFill(set);
    EXPECT_FLOAT_EQ(img.fill(), want);
  }
  img.fillAmount = 3.0f;  // set from a file, out of range
  EXPECT_FLOAT_EQ(img.fill(), 1.0f);
  drawing->drawNow();
  EXPECT_TRUE(near(at(1100, 540), kRed));
  img.fillAmount = -0.5f;
  drawing->drawNow();
  EXPECT_TRUE(near(at(900, 540), kSky));
}

// What is drawn is listed again only when the tree changes: each change below shows by the frame
// after it (a destroyed object goes at the end of its frame), after frames drawn with the list as
// it was.
TEST_F(Drawing, ChangesToTheTreeShowOnTheNextFrame) {
  drawing->setDrawEveryFrame(true);
  Image& red = image({0, 0}, {200, 200}, kRed);
  Image* blue = nullptr;
  auto& top = world.createObject("Top");
  auto& topCanvas = top.addComponent<Canvas>();
  topCanvas.sortingOrder = 1;
  auto& window = world.createObject("Window", canvas);  // masks its child to its left half
  window.transform.localPosition = {-500, 0};
  window.rect.size = {200, 200};
  window.addComponent<RectMask>();
  image({250, 0}, {700, 200}, kBlack, &window);
  struct Step {
    const char* change;
    std::function<void()> make;
    Vec2 probe;
    Color want;
  };
  const std::vector<Step> steps = {
      {"as made", [] {}, {960, 540}, kRed},
      {"image disabled", [&] { red.setEnabled(false); }, {960, 540}, kSky},
      {"image enabled", [&] { red.setEnabled(true); }, {960, 540}, kRed},
      {"object hidden", [&] { red.object().setActive(false); }, {960, 540}, kSky},
      {"object shown", [&] { red.object().setActive(true); }, {960, 540}, kRed},
      {"an image added over it",
       [&] {
         blue = &image({0, 0}, {100, 100}, kBlue);
       },
       {960, 540},
       kBlue},
      {"moved under it", [&] { blue->object().setSiblingIndex(0); }, {960, 540}, kRed},
      {"the one over it destroyed", [&] { world.destroy(red.object()); }, {960, 540}, kBlue},
      {"a canvas drawn later",
       [&] {
         image({0, 0}, {60, 60}, kYellow, &top);
       },
       {960, 540},
       kYellow},
      {"its order lowered", [&] { topCanvas.sortingOrder = -1; }, {960, 540}, kBlue},
      {"within a mask", [] {}, {440, 540}, kBlack},
      {"outside the mask", [] {}, {700, 540}, kSky},
      {"the mask moved",
       [&] {
         window.transform.localPosition = {-300, 0};
       },
       {700, 540},
       kBlack},
      {"the mask switched off",
       [&] { window.getComponent<RectMask>()->setEnabled(false); },
       {960 + 150, 540},
       kBlack},
  };
  for (const auto& step : steps) {
    world.stepFrames(2);  // drawn with the list as it stands
    step.make();
    world.stepFrames(2);
    EXPECT_TRUE(near(at(step.probe.x, step.probe.y), step.want)) << step.change;
  }
}

// Rects of absurd size (broken data) draw the part that shows, without the renderer scaling a
// texture to billions of pixels (it asked for about 1 TB for the first of these).
TEST_F(Drawing, AbsurdlyLargeRectsDrawWhatShowsOfThem) {
  struct Case {
    Vec2 size;
    float degrees;
    const char* sprite;
    bool flipped;
  };
  const std::vector<Case> cases = {
      {{880, 2147483649.0f}, 0, nullptr, false},   {{144, 1e7f}, 0, nullptr, false},
      {{880, 2147483649.0f}, 30, nullptr, false},  {{1e9f, 1e9f}, 0, "svg:ui/star.svg", false},
      {{1e9f, 1e9f}, 45, "svg:ui/star.svg", true}, {{3e38f, 3e38f}, 10, "svg:ui/star.svg", false},
  };
  for (const auto& c : cases) {
    Image& img = image({0, 0}, c.size, c.sprite ? Color{1, 1, 1, 1} : kRed);
    img.object().transform.localEulerAngles = {0, 0, c.degrees};
    if (c.flipped) img.object().transform.localScale = {-1, 1, 1};
    if (c.sprite) img.sprite.source = c.sprite;
    drawing->drawNow();
    // The middle of the picture shows the middle of the rect: red, or the star's yellow.
    EXPECT_TRUE(near(at(960, 540), c.sprite ? kYellow : kRed, 0.1f))
        << c.size.x << " " << c.degrees;
    if (!c.sprite && c.size.x < 1000 && c.degrees == 0) {
      EXPECT_TRUE(near(at(960, 20), kRed)) << "it reaches the top of the picture";
      EXPECT_TRUE(near(at(100, 540), kSky)) << "and no wider than it is";
    }
    world.destroy(img.object());
    world.step(1.0f / 60.0f);
  }
  EXPECT_FALSE(world.log().contains("sprite")) << world.log().lastError();
}

TEST_F(Drawing, TexturesAreBuiltOncePerSpriteAndSize) {
  auto& img = image({0, 0}, {100, 100}, {1, 1, 1, 1});
  img.sprite.source = "svg:ui/star.svg";
  img.setNativeSize();
  EXPECT_EQ(img.object().rect.size, (Vec2{100, 100}));
  drawing->setDrawEveryFrame(true);
  world.stepFrames(2);
  const int first = drawing->textureCount();
  EXPECT_GE(first, 1);
  world.stepFrames(30);
  EXPECT_EQ(drawing->textureCount(), first);
  // Growing through a tween builds a few sizes, each once; going back reuses them.
  for (int i = 0; i <= 20; ++i) {
    img.object().transform.localScale = {1.0f + i * 0.05f, 1.0f + i * 0.05f, 1.0f};
    world.step(1.0f / 60.0f);
  }
  const int grown = drawing->textureCount();
  EXPECT_LE(grown, first + 5);
  for (int i = 20; i >= 0; --i) {
    img.object().transform.localScale = {1.0f + i * 0.05f, 1.0f + i * 0.05f, 1.0f};
    world.step(1.0f / 60.0f);
  }
  EXPECT_EQ(drawing->textureCount(), grown);
  world.stepFrames(5);
  drawing->unloadUnusedAssets();
  EXPECT_EQ(drawing->textureCount(), first);
}

// Drawn in software, a picture stretched out of its own proportions or tinted is drawn from its
// second frame on through a copy made at that size with the tint in its pixels: it must show what
// drawing the picture itself showed (the stretched one exactly, the tinted one within the
// rounding of the renderer's two ways of blending).
TEST_F(Drawing, AStretchedOrTintedPictureLooksTheSameFromItsSecondFrameOn) {
  drawing->open(640, 360, false);
  image({-500, 200}, {700, 160}, {1, 1, 1, 1}).sprite.source = "svg:ui/star.svg";  // squashed
  image({300, 150}, {450, 450}, {1.0f, 0.5f, 0.5f, 0.55f}).sprite.source =
      "svg:reception/apple.svg";
  image({-300, -250}, {300, 520}, {0.4f, 1.0f, 1.0f, 0.7f}).sprite.source =
      "svg:reception/coin.svg";
  drawing->drawNow();
  const ScreenPixels first = drawing->capture();
  for (int i = 0; i < 3; ++i) {
    world.step(1.0f / 60.0f);
    drawing->drawNow();
  }
  const ScreenPixels later = drawing->capture();
  ASSERT_FALSE(first.empty());
  ASSERT_EQ(first.rgb.size(), later.rgb.size());
  int worst = 0, stretchedOff = 0;
  for (std::size_t i = 0; i < first.rgb.size(); ++i) {
    const int d = std::abs(int{first.rgb[i]} - int{later.rgb[i]});
    worst = std::max(worst, d);
    const auto x = static_cast<int>(i / 3 % static_cast<std::size_t>(first.width));
    const auto y = static_cast<int>(i / 3 / static_cast<std::size_t>(first.width));
    if (d != 0 && x < 200 && y < 120) ++stretchedOff;  // the squashed star's corner
  }
  EXPECT_LE(worst, 2);
  EXPECT_EQ(stretchedOff, 0);
  EXPECT_FALSE(world.log().contains("sprite")) << world.log().lastError();
}

TEST_F(Drawing, AnOpaquePictureHidesTheBackgroundYetFadesOverItWhenSeeThrough) {
  auto& wall = image({0, 0}, {1920, 1080}, {1, 1, 1, 1});
  wall.sprite.source = "svg:reception/background.svg";  // opaque all over
  for (Vec2 size : {Vec2{320, 180}, Vec2{320, 320}}) {  // filling the picture, and letterboxed
    drawing->open(static_cast<int>(size.x), static_cast<int>(size.y), false);
    wall.color.a = 1.0f;
    drawing->drawNow();
    const Color full = at(400, 300);
    EXPECT_FALSE(near(full, kSky, 0.1f)) << "no sky through the wall, " << size.y;
    EXPECT_TRUE(near(at(960, -100), kBlack)) << "the bars stay black, " << size.y;
    wall.color.a = 0.5f;
    drawing->drawNow();
    const Color half{(full.r + kSky.r) / 2, (full.g + kSky.g) / 2, (full.b + kSky.b) / 2, 1.0f};
    EXPECT_TRUE(near(at(400, 300), half)) << "half strength blends with the sky, " << size.y;
  }
}

TEST_F(Drawing, LetterboxMapsASquareWindow) {
  drawing->open(1000, 1000, false);
  // 1000 wide: 1920 reference pixels scale by 0.5208; the picture is 562.5 tall, centred.
  const float s = 1000.0f / 1920.0f, top = std::floor((1000.0f - 1080.0f * s) / 2.0f);
  struct Case {
    Vec2 window, reference;
  };
  for (const Case& c : std::vector<Case>{{{500, top + 540 * s}, {960, 540}},
                                         {{0, top}, {0, 0}},
                                         {{1000, top + 1080 * s}, {1920, 1080}},
                                         {{250, 20}, {480, (20 - top) / s}}}) {
    const Vec2 r = drawing->windowToReference(c.window);
    EXPECT_NEAR(r.x, c.reference.x, 0.01f);
    EXPECT_NEAR(r.y, c.reference.y, 0.01f);
  }
  image({0, 0}, {1920, 1080}, kRed);
  drawing->drawNow();
  EXPECT_TRUE(near(at(960, -100), kBlack));  // the bar above the picture
  EXPECT_TRUE(near(at(960, 1200), kBlack));
  EXPECT_TRUE(near(at(960, 20), kRed));
}

TEST_F(Drawing, InspectorOutlinesCollidersByTheirDeclaredSize) {
  auto& box = world.createObject("Box");
  box.addComponent<ProbeBoxCollider2D>().size = {4.0f, 2.0f};  // world units: 432 x 216 pixels
  drawing->drawNow();
  const Color green{0.1f, 0.95f, 0.3f, 1.0f};
  EXPECT_FALSE(near(at(960, 540 - 108), green, 0.15f));
  drawing->setInspector(true);
  drawing->drawNow();
  EXPECT_TRUE(near(at(960, 540 - 108), green, 0.15f));
  EXPECT_TRUE(near(at(960, 540), kSky));
}

// A picture red on its left half and blue on its right, in a content folder made before the world.
struct HalvesContent {
  HalvesContent() {
    content_.write("sprites/halves.svg",
                   R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100">)"
                   R"(<rect width="50" height="100" fill="#ff0000"/>)"
                   R"(<rect x="50" width="50" height="100" fill="#0000ff"/></svg>)");
  }
  test::TempContent content_;
};

class TurnedPictures : public HalvesContent, public Drawing {
 protected:
  TurnedPictures() : Drawing(content_.options()) {}
};

// Turned and mirrored pictures are drawn through copies turned once: each lands the right way
// round, its halves where the turn puts them and clear around its corners.
TEST_F(TurnedPictures, LandTheRightWayRound) {
  struct Case {
    float degrees;  // counterclockwise, as the scene turns
    bool mirrored;
    Vec2 redAt, blueAt;  // reference pixels from the middle, y down
  };
  const std::vector<Case> cases = {
      {0, false, {-50, 0}, {50, 0}},    {90, false, {0, 50}, {0, -50}},
      {90, true, {0, -50}, {0, 50}},    {180, false, {50, 0}, {-50, 0}},
      {-90, false, {0, -50}, {0, 50}},  {45, false, {-40, 40}, {40, -40}},
      {30, true, {40, -25}, {-40, 25}}, {200, false, {45, 15}, {-45, -15}},
  };
  for (const auto& c : cases) {
    Image& img = image({0, 0}, {200, 200}, {1, 1, 1, 1});
    img.sprite.source = "svg:halves.svg";
    img.object().transform.localEulerAngles = {0, 0, c.degrees};
    if (c.mirrored) img.object().transform.localScale = {-1, 1, 1};
    drawing->drawNow();
    const auto middle = [&](Vec2 d) { return at(960 + d.x, 540 + d.y); };
    EXPECT_TRUE(near(middle(c.redAt), kRed, 0.1f)) << c.degrees << (c.mirrored ? " mirrored" : "");
    EXPECT_TRUE(near(middle(c.blueAt), kBlue, 0.1f))
        << c.degrees << (c.mirrored ? " mirrored" : "");
    if (c.degrees == 45) {  // the box's corners turned away: clear there
      EXPECT_TRUE(near(middle({-95, -95}), kSky, 0.1f));
      EXPECT_TRUE(near(middle({95, 95}), kSky, 0.1f));
    }
    world.destroy(img.object());
    world.step(1.0f / 60.0f);
  }
  EXPECT_FALSE(world.log().contains("sprite")) << world.log().lastError();
}

// A content folder with bad pictures, made before the world that reads it.
struct BadContent {
  BadContent() {
    content_.write("sprites/broken.svg", "this is not a picture");
    content_.write("sprites/fake.png", "neither is this");
    content_.write("sprites/drawing.png", R"(<svg width="10" height="10"></svg>)");
    content_.write("sprites/empty.svg", R"(<svg width="0" height="0"></svg>)");
    // Found by the picture fuzzer: the rasteriser reads up to the first NUL, where the <svg> tag
    // is not yet closed, and leaked.
    content_.write(
        "sprites/nul.svg",
        std::string("<svg width=\"140\" height=\"76\" viewBox=\"0 0 140 76\0\0\">\n</svg>", 59));
    for (const auto& bad : test::badPngs()) content_.write("sprites/" + bad.name, bad.bytes);
    content_.write("notes.txt", "plain text");
  }
  test::TempContent content_;
};

class BrokenSprites : public BadContent, public Drawing {
 protected:
  BrokenSprites() : Drawing(content_.options()) {}
};

TEST_F(BrokenSprites, ABadSourceLogsOneErrorNamingItAndDrawsNothing) {
  std::vector<std::pair<std::string, std::string>> cases = {
      {"svg:broken.svg", "not a readable SVG"},
      {"svg:missing.svg", "cannot read"},
      {"png:missing.png", "cannot read"},
      {"png:fake.png", "is not a PNG file"},
      {"png:drawing.png", "is not a PNG file"},  // the decoder would have drawn it as an SVG
      {"jpg:drawing.png", "is not a JPEG file"},
      {"svg:empty.svg", "declares no usable size"},  // the rasteriser leaked on it
      {"svg:nul.svg", "a NUL byte at 48"},
      {"svg:../notes.txt", "'..'"},
      {"png:/etc/hostname", "relative"},
      {"file:notes.txt", "absolute"},
      {"file:" + (content_.dir() / "notes.txt").string(), "neither PNG nor JPEG"},
  };
  for (const auto& bad : test::badPngs()) cases.emplace_back("png:" + bad.name, bad.refusal);
  std::vector<Image*> images;
  for (const auto& c : cases) {
    images.push_back(&image({0, 0}, {300, 300}, kRed));
    images.back()->sprite.source = c.first;
  }
  drawing->setDrawEveryFrame(true);
  world.stepFrames(5);
  for (const auto& [source, what] : cases) {
    EXPECT_EQ(world.log().count("sprite '" + source + "'"), 1u) << source;
    bool named = false;
    for (const auto& line : world.log().lines())
      named =
          named || (line.text.find(source) != std::string::npos &&
                    line.text.find(what) != std::string::npos && line.level == Log::Level::Error);
    EXPECT_TRUE(named) << source << " should log an error with: " << what;
  }
  EXPECT_TRUE(near(at(960, 540), kSky));
  EXPECT_EQ(drawing->spriteSize(images[0]->sprite), (Vec2{}));
}

// Pictures rasterised in one run and read back in the next, through a cache folder.
class DiskCache : public ::testing::Test {
 protected:
  void SetUp() override { paint("#ff0000"); }
  void paint(const std::string& fill) {
    content.write("sprites/square.svg",
                  R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100">)"
                  R"(<rect width="100" height="100" fill=")" +
                      fill + R"("/></svg>)");
  }
  // One run: a world drawing the square over the middle of the picture once.
  struct Run {
    RenderSystem::PictureCounts counts;
    Color middle;
  };
  Run run() {
    World world(content.options());
    auto& cam = world.createObject("Main Camera");
    cam.tag = "MainCamera";
    cam.addComponent<Camera>().backgroundColor = kSky;
    auto& canvas = world.createObject("Canvas");
    canvas.addComponent<Canvas>();
    auto& square = world.createObject("Square", &canvas);
    square.rect.size = {300, 300};
    square.addComponent<Image>().sprite.source = "svg:square.svg";
    auto* drawing = world.system<RenderSystem>();
    drawing->setPictureCache(content.dir() / "cache/pictures");
    drawing->open(320, 180, false);
    drawing->drawNow();
    return {drawing->pictureCounts(), drawing->pixelAt({960, 540})};
  }
  std::vector<std::filesystem::path> files() const {
    std::vector<std::filesystem::path> out;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(content.dir() / "cache/pictures", ec))
      out.push_back(e.path());
    return out;
  }
  test::TempContent content;
};

TEST_F(DiskCache, TheNextRunReadsThePictureBack) {
  const Run first = run();
  EXPECT_EQ(first.counts.rasterised, 1);
  EXPECT_EQ(first.counts.fromDisk, 0);
  ASSERT_EQ(files().size(), 1u) << "one picture, no temporary left behind";
  const Run second = run();
  EXPECT_EQ(second.counts.rasterised, 0);
  EXPECT_EQ(second.counts.fromDisk, 1);
  EXPECT_TRUE(near(second.middle, kRed));
}

TEST_F(DiskCache, AChangedPictureIsRasterisedAfresh) {
  run();
  paint("#0000ff");
  const Run changed = run();
  EXPECT_EQ(changed.counts.rasterised, 1);
  EXPECT_TRUE(near(changed.middle, kBlue));
}

TEST_F(DiskCache, ABrokenCacheFileIsIgnoredAndMadeWholeAgain) {
  run();
  ASSERT_EQ(files().size(), 1u);
  const auto file = files().front();
  const auto size = std::filesystem::file_size(file);
  for (const std::string& broken : {std::string("junk"), std::string(size + 5, 'x')}) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << broken;
    const Run after = run();
    EXPECT_EQ(after.counts.rasterised, 1) << broken.size();
    EXPECT_TRUE(near(after.middle, kRed));
    EXPECT_EQ(std::filesystem::file_size(file), size);
  }
  std::filesystem::resize_file(file, size - 1);  // cut short
  EXPECT_EQ(run().counts.rasterised, 1);
  EXPECT_EQ(run().counts.fromDisk, 1);
}

// A file an earlier rasteriser wrote, whole and of the right size, is not served: its pixels may
// differ from what this one makes.
TEST_F(DiskCache, AFileOfAnotherRasteriserIsNotRead) {
  run();
  ASSERT_EQ(files().size(), 1u);
  const auto file = files().front();
  std::string bytes;
  {
    std::ifstream in(file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  ASSERT_GT(bytes.size(), 8u);
  bytes[4] = 1;  // the header's version, as the files were before
  for (int i = 5; i < 8; ++i) bytes[static_cast<std::size_t>(i)] = 0;
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
  EXPECT_EQ(run().counts.rasterised, 1);
  EXPECT_EQ(run().counts.fromDisk, 1) << "made again and kept in its place";
}

TEST(SpriteSources, SvgSizesComeFromTheRootElement) {
  struct Case {
    const char* document;
    std::optional<Vec2> size;
  };
  for (const Case& c : std::vector<Case>{
           {R"(<svg xmlns="x" width="220" height="280" viewBox="0 0 1 1">)", Vec2{220, 280}},
           {R"(<?xml?><svg width='12.5px' height='8px'><g stroke-width="7">)", Vec2{12.5f, 8}},
           {R"(<svg viewBox="0,0,300,150"><rect width="5" height="5"/>)", Vec2{300, 150}},
           {R"(<svg><rect width="5" height="5"/></svg>)", std::nullopt},
           {R"(<svg width="10mm" height="5mm">)", Vec2{10 * (96.0f / 25.4f), 5 * (96.0f / 25.4f)}},
           {R"(<svg width="100%" height="100%" viewBox="0 0 64 32">)", Vec2{64, 32}},
           {R"(<svg stroke-width="3" height="3">)", std::nullopt},
           {"plain text", std::nullopt},
           // Sizes no picture has are refused here, before the rasteriser allocates for them.
           {R"(<svg width="0" height="0">)", std::nullopt},
           {R"(<svg width="-5" height="5" viewBox="0 0 0 0">)", std::nullopt},
           {R"(<svg width="1e39" height="5">)", std::nullopt},
           {R"(<svg width="3e38" height="3e38">)", std::nullopt},
           {R"(<svg width="nan" height="inf" viewBox="0 0 1e400 1">)", std::nullopt},
           {R"(<svg width="20000" height="5">)", std::nullopt},
           // Read as the rasteriser reads them (found by the picture fuzzer: where it finds no
           // size, it leaks), so that a size is given here only where it finds one too.
           {R"(<svg xmlns="x" vaewBox=""x" viewBox="0 0 30 160">)", std::nullopt},
           {R"(<svg width="-5" height="5" viewBox="0 0 10 10">)", std::nullopt},
           {R"(<svg viewBox="0 0 64 32" width="-5%">)", std::nullopt},
           {R"(<svg viewBox="0 0 30" width="10" height="10">)", std::nullopt},
           {R"(<svg width="5" height="5"><svg width="0" height="0"></svg></svg>)", std::nullopt},
           {R"(<svgx width="5" height="5">)", std::nullopt},
           {R"(<!-- <svg width="5" height="5"> --><svg viewBox="0 0 8 4">)", Vec2{8, 4}},
           {R"(<svg width="700" height=" 30">)", std::nullopt},  // it reads no number: 0
           {R"(<svg viewBox=" 0 0 8 4">)", std::nullopt},
           {R"(<svg viewBox="+-1 0 8 4">)", std::nullopt},
           {R"(<svg width="+7" height="5">)", Vec2{7, 5}},
       }) {
    EXPECT_EQ(svgDeclaredSize(c.document), c.size) << c.document;
  }
  // An attribute of 100,000 characters is read in one pass (it once overflowed the stack).
  const std::string longValue = "<svg width=\"" + std::string(100000, '1') + "\" height=\"5\">";
  EXPECT_EQ(svgDeclaredSize(longValue), std::nullopt);
  EXPECT_EQ(svgDeclaredSize("<svg width=\"7\" height=\"5" + std::string(100000, ' ') + "\">"),
            (Vec2{7, 5}));
}

TEST(SpriteSources, RasterSizesAreTheDrawnSizeInWholePixels) {
  const Vec2 native{100, 50};
  struct Case {
    Vec2 wanted, raster;
  } cases[] = {
      {{100, 50}, {100, 50}},
      {{66.7f, 33.3f}, {67, 33}},  // a 1280x720 window: copied one to one
      {{103, 50}, {103, 52}},      // not in proportion: covers the drawn box
      {{10, 40}, {80, 40}},
      {{0.1f, 0.1f}, {1, 1}},        // never below a pixel
      {{1e6f, 1e6f}, {4096, 2048}},  // nor beyond the largest texture
      {{0, 0}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(rasterSize(native, c.wanted), c.raster) << c.wanted.x;
  EXPECT_EQ(rasterSize({}, {10, 10}), (Vec2{}));
}

TEST(Particles, PlayEmitsWithinTheCapStopEndsAndTheyDieOut) {
  World world;
  auto& o = world.createObject("Sparkles");
  auto& ps = o.addComponent<ParticleSystem>();
  ps.rate = 10000.0f;
  ps.lifetime = 0.5f;
  ps.duration = 1.0f;
  EXPECT_FALSE(ps.isPlaying());
  ps.play();
  world.stepFrames(6);
  EXPECT_TRUE(ps.isPlaying());
  EXPECT_EQ(ps.aliveCount(), 200);
  for (const auto& p : ps.particles()) {
    // Upwards within the spread of 60 degrees either side.
    EXPECT_GE(p.velocity.y, ps.speed * 0.5f - 0.01f);
  }
  ps.stop();
  EXPECT_FALSE(ps.isPlaying());
  world.runFor(0.6);
  EXPECT_EQ(ps.aliveCount(), 0);

  // A play that runs out by itself still plays until its last particle is gone.
  ps.rate = 20.0f;
  ps.play();
  world.runFor(1.1);
  EXPECT_TRUE(ps.isPlaying());
  EXPECT_GT(ps.aliveCount(), 0);
  world.runFor(0.5);
  EXPECT_FALSE(ps.isPlaying());
  EXPECT_EQ(ps.aliveCount(), 0);
}

// Only what changed since the frame before is drawn again: after every frame of random changes to
// the reception (a person dragged about, pictures moved, turned, mirrored, stretched, tinted,
// hidden, swapped, reordered and tweened, particles, the strip scrolled, a part-filled bar held
// still under things passing over it), the picture is byte for byte the same state drawn whole by
// a second drawing system (its own pictures made as the first makes them: each draws every frame).
TEST(DamageDrawing, EveryFrameDrawnInPartIsTheSameAsDrawnWhole) {
  World world;
  auto* drawing = world.system<RenderSystem>();
  ASSERT_TRUE(drawing->open(640, 360, false));
  drawing->setDrawEveryFrame(true);
  RenderSystem whole(world);
  ASSERT_TRUE(whole.open(640, 360, false));
  ASSERT_TRUE(world.rooms().openNow(2));
  const auto step = [&] {
    world.step(1.0f / 60.0f);
    whole.invalidate();
    whole.drawNow();
  };
  for (int i = 0; i < 30; ++i) step();
  SceneObject* room = world.findPath("Canvas/Room");
  SceneObject* rows = world.findPath("Canvas/CharacterStrip/Rows");
  ASSERT_NE(room, nullptr);
  ASSERT_NE(rows, nullptr);
  // A bar drawn from part of its picture (stretched, never through a copy), a spray of
  // particles, and a mirrored, turned picture in the world.
  auto& bar = world.createObject("Bar", room);
  bar.transform.localPosition = {-300.0f, 100.0f, 0.0f};
  bar.rect.size = {500.0f, 90.0f};
  auto& barImage = bar.addComponent<Image>();
  barImage.sprite.source = "svg:reception/coin.svg";
  barImage.type = Image::Type::Filled;
  barImage.setFill(0.55f);
  auto& spray = world.createObject("Spray", room).addComponent<ParticleSystem>();
  spray.loop = true;
  spray.rate = 30.0f;
  auto& star = world.createObject("Star");
  star.transform.localEulerAngles.z = 20.0f;
  auto& starSprite = star.addComponent<SpriteRenderer>();
  starSprite.sprite.source = "svg:ui/star.svg";
  starSprite.flipX = true;
  std::vector<Image*> images;
  for (Image* image : world.findObjectsOfType<Image>())
    if (image->isActiveAndEnabled() && image != &barImage) images.push_back(image);
  ASSERT_GT(images.size(), 10u);

  std::mt19937 random(20261224);
  const auto pick = [&random](float from, float to) {
    return std::uniform_real_distribution<float>(from, to)(random);
  };
  const auto any = [&]() -> Image& {
    return *images[std::uniform_int_distribution<std::size_t>(0, images.size() - 1)(random)];
  };
  Vec2 finger{};
  bool held = false;
  for (int frame = 0; frame < 400; ++frame) {
    const int changes = std::uniform_int_distribution<int>(0, 3)(random);
    for (int i = 0; i < changes; ++i) {
      SceneObject& o = any().object();
      switch (std::uniform_int_distribution<int>(0, 12)(random)) {
        case 0:
          o.transform.localPosition.x += pick(-80.0f, 80.0f);
          o.transform.localPosition.y += pick(-80.0f, 80.0f);
          break;
        case 1:
          o.transform.localEulerAngles.z = pick(-40.0f, 40.0f);
          break;
        case 2:
          o.transform.localScale = {pick(0.6f, 1.4f), pick(0.6f, 1.4f), 1.0f};
          break;
        case 3:
          o.getComponent<Image>()->color = {pick(0, 1), pick(0, 1), 1.0f, pick(0.3f, 1)};
          break;
        case 4:
          o.setActive(!o.activeSelf());
          break;
        case 5:
          world.tweens().moveLocalTo(o, o.transform.localPosition + Vec3{120, -60, 0}, 0.4f);
          break;
        case 6:
          world.tweens().scaleTo(o, {1.3f, 0.8f, 1.0f}, 0.3f);
          break;
        case 7:
          o.getComponent<Image>()->sprite = any().sprite;
          break;
        case 8:
          if (o.parent())
            o.setSiblingIndex(std::uniform_int_distribution<std::size_t>(
                0, o.parent()->children().size() - 1)(random));
          break;
        case 9:
          rows->transform.localPosition.x += pick(-150.0f, 150.0f);
          break;
        case 10:
          spray.object().transform.localPosition = {pick(-900, 900), pick(-500, 500), 0.0f};
          spray.play();
          break;
        case 11:
          star.transform.localPosition = {pick(-8, 8), pick(-4, 4), 0.0f};
          starSprite.sortingOrder = std::uniform_int_distribution<int>(-1, 1)(random);
          break;
        default:
          barImage.setFill(pick(0.2f, 1.0f));
          break;
      }
    }
    // A person taken from the strip and dragged about, let go now and then.
    if (!held && frame % 40 == 0) {
      if (SceneObject* boy = world.find(frame % 80 ? "Boy1" : "Girl1")) {
        finger = screenRectOf(*boy).center();
        world.input().press(finger);
        held = true;
      }
    } else if (held && frame % 40 == 35) {
      world.input().release(finger);
      held = false;
    } else if (held) {
      finger = finger + Vec2{pick(-60, 60), pick(-40, 40)};
      finger = {std::clamp(finger.x, 50.0f, 1870.0f), std::clamp(finger.y, 300.0f, 1000.0f)};
      world.input().move(finger);
    }
    step();
    const ScreenPixels part = drawing->capture(), all = whole.capture();
    ASSERT_FALSE(part.empty());
    ASSERT_EQ(part.rgb.size(), all.rgb.size());
    if (part.rgb != all.rgb) {
      std::size_t first = 0, off = 0;
      for (std::size_t i = 0; i < part.rgb.size(); ++i)
        if (part.rgb[i] != all.rgb[i] && off++ == 0) first = i / 3;
      FAIL() << "frame " << frame << ": " << off << " bytes differ, the first at ("
             << first % static_cast<std::size_t>(part.width) << ", "
             << first / static_cast<std::size_t>(part.width) << ")";
    }
  }
  EXPECT_FALSE(world.log().contains("sprite")) << world.log().lastError();
}

}  // namespace

// A room prepared while another shows: its pictures are made on the worker at the sizes its
// first frame draws them at, through the camera, the canvas and every scale between.
class PreparedRoom : public ::testing::Test {
 protected:
  void SetUp() override {
    content.write("rooms/0-Here.json", R"({"objects": [{"name": "Camera", "tag": "MainCamera",
        "components": [{"type": "Camera", "orthographicSize": 4}]}]})");
    content.write("rooms/1-Next.json", R"({"objects": [
      {"name": "Camera", "tag": "MainCamera", "position": [1, 0, -10],
       "components": [{"type": "Camera", "orthographicSize": 4}]},
      {"name": "Ball", "position": [-2, 1], "scale": [1.5, 0.5],
       "components": [{"type": "SpriteRenderer", "sprite": "svg:square.svg"}]},
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Board", "position": [300, 100], "scale": [0.5, 2], "size": [400, 100],
         "components": [{"type": "Image", "sprite": "svg:wide.svg"}], "children": [
          {"name": "Badge", "size": [300, 300], "rotation": [0, 0, 30],
           "components": [{"type": "Image", "sprite": "svg:wide.svg", "preserveAspect": true}]}]},
        {"name": "Shut", "active": false, "size": [500, 500],
         "components": [{"type": "Image", "sprite": "svg:square.svg"}]}]}]})");
    content.write("sprites/square.svg",
                  R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100">)"
                  R"(<circle cx="50" cy="50" r="40" fill="#ff0000"/></svg>)");
    content.write("sprites/wide.svg",
                  R"(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="50">)"
                  R"(<rect x="10" y="5" width="180" height="40" fill="#0000ff"/></svg>)");
  }
  // The next room's first frame, from a world that prepared it or not.
  struct Frame {
    ScreenPixels pixels;
    RenderSystem::PictureCounts made;  // while opening it
  };
  Frame open(bool prepared) {
    World world(content.options());
    auto* drawing = world.system<RenderSystem>();
    drawing->open(640, 360, false);
    drawing->setDrawEveryFrame(true);
    EXPECT_TRUE(world.rooms().openNow(0));
    world.step(1.0f / 60.0f);
    if (prepared) {
      EXPECT_TRUE(world.rooms().prepare("Next"));
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      do {
        world.step(1.0f / 60.0f);
      } while ((world.rooms().preparing() > 0 || drawing->picturesPreparing() > 0) &&
               std::chrono::steady_clock::now() < until);
      EXPECT_EQ(drawing->picturesPreparing(), 0);
    }
    const auto before = drawing->pictureCounts();
    EXPECT_TRUE(world.rooms().openNow(1));
    world.step(1.0f / 60.0f);
    const auto after = drawing->pictureCounts();
    return {drawing->capture(),
            {after.rasterised - before.rasterised, after.fromDisk - before.fromDisk,
             after.madeAhead - before.madeAhead}};
  }
  test::TempContent content;
};

TEST_F(PreparedRoom, ItsFirstFrameDrawsOnlyPicturesMadeAheadAndLooksTheSame) {
  const Frame plain = open(false);
  const Frame prepared = open(true);
  // Unprepared, the room's pictures are asked of the workers as it opens and made by whichever
  // thread gets to each first.
  EXPECT_EQ(plain.made.rasterised, 3) << "the ball, the board and the badge; the shut panel not";
  EXPECT_EQ(prepared.made.rasterised, 3);
  EXPECT_EQ(prepared.made.madeAhead, 3) << "each made ahead at the size it is drawn";
  ASSERT_FALSE(plain.pixels.empty());
  EXPECT_TRUE(plain.pixels.rgb == prepared.pixels.rgb);
}

TEST_F(PreparedRoom, ARoomOpenedBeforeItsPicturesAreMadeStillShowsThemAll) {
  World world(content.options());
  auto* drawing = world.system<RenderSystem>();
  drawing->open(640, 360, false);
  drawing->setDrawEveryFrame(true);
  ASSERT_TRUE(world.rooms().openNow(0));
  world.step(1.0f / 60.0f);
  ASSERT_TRUE(world.rooms().prepare("Next"));
  world.step(1.0f / 60.0f);  // built and its pictures asked for; opened at once
  ASSERT_TRUE(world.rooms().open(1));
  world.step(1.0f / 60.0f);
  world.step(1.0f / 60.0f);
  EXPECT_EQ(world.rooms().activeName(), "1-Next");
  EXPECT_EQ(drawing->pictureCounts().rasterised, 3);
  EXPECT_EQ(drawing->picturesPreparing(), 0) << "what was still queued was made at once";
  EXPECT_TRUE(open(false).pixels.rgb == drawing->capture().rgb);
}

// Several workers at once: each picture reaches the key it was asked under, whole and at its
// size, whether a worker made it or the caller took it back while it was still queued.
TEST(PicturePreparer, SeveralWorkersHandEachPictureToItsOwnKey) {
  PicturePreparer preparer(std::size_t{64} << 20, 3);
  EXPECT_EQ(preparer.workers(), 3);
  PictureJob job;
  job.document = R"(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="100">)"
                 R"(<rect width="200" height="100" fill="#00ff00"/></svg>)";
  constexpr int kPictures = 24;
  for (int i = 1; i <= kPictures; ++i) {
    job.width = 8 * i;
    job.height = 4 * i;
    preparer.add("green " + std::to_string(i), job);
  }
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (preparer.ready() == 0 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  int madeAhead = 0;
  for (int i = kPictures; i >= 1; --i) {
    job.width = 8 * i;
    job.height = 4 * i;
    auto made = preparer.take("green " + std::to_string(i));
    if (made) ++madeAhead;
    const PicturePixels pixels = made ? std::move(*made) : makePicturePixels(job);
    ASSERT_TRUE(pixels.surface) << i;
    EXPECT_NEAR(pixels.surface->w, 8 * i, 1) << i;
    EXPECT_NEAR(pixels.surface->h, 4 * i, 1) << i;
    EXPECT_EQ(pixels.ahead, made.has_value());
  }
  EXPECT_GT(madeAhead, 0);
  EXPECT_EQ(preparer.pending(), 0);
  EXPECT_EQ(preparer.ready(), 0) << "each made picture was taken once";
}
