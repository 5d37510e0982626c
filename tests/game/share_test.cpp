/*
 * Checks the path of a shared picture from the button press to the saved files, with real files
 * under a temporary folder. A press hides the buttons at once, the picture is taken at the end of
 * the first frame, and the second frame saves it, copies it with a text for the grown-ups and
 * brings the buttons back. Tests therefore have to step frames between a press and its result. The
 * time stamp and the choice of a free file name are also tested on their own, without a picture.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/camera.h"
#include "engine/core/world.h"
#include "engine/render/graphics.h"
#include "engine/render/render_system.h"
#include "engine/services/share_sheet.h"
#include "engine/ui/parental_gate.h"
#include "engine/ui/toast.h"
#include "game/services/CaptureScrn.h"
#include "game/services/GeneralScript.h"
#include "game/services/ShareScreenScript_Kelpa.h"
#include "test_support.h"

using namespace engine;
using game::GeneralScript;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Builds the moment from local clock fields, so the expected stamps hold in whatever time zone the
// tests run. The C structure counts years from 1900 and months from 0: March 2024 becomes year 124
// and month 2.
std::chrono::system_clock::time_point localTime(int year, int month, int day, int hour, int minute,
                                                int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  // A negative value lets the library work out whether daylight saving applies; a fixed 0 or 1
  // could shift the hour for part of the year.
  t.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&t));
}

TEST(ShareStamp, NoLeadingZerosAnywhere) {
  struct Case {
    int y, mo, d, h, mi, s;
    const char* stamp;
  };
  // Since no field is padded, 3 March 2024 at 9:05:07 gives "202433" and "957". Such stamps can be
  // ambiguous, as the last two cases show, so a stamp alone does not identify a moment.
  for (const Case& c :
       {Case{2024, 3, 3, 9, 5, 7, "202433_957"}, Case{2024, 12, 31, 23, 59, 58, "20241231_235958"},
        Case{2025, 1, 1, 0, 0, 0, "202511_000"},
        // 1 November and 11 January share their date part.
        Case{2024, 11, 1, 10, 0, 0, "2024111_1000"}, Case{2024, 1, 11, 10, 0, 0, "2024111_1000"}}) {
    EXPECT_EQ(GeneralScript::stamp(localTime(c.y, c.mo, c.d, c.h, c.mi, c.s)), c.stamp);
  }
}

// The 8-bit colour type and size of a PNG, from its header.
struct PngHeader {
  bool ok = false;
  std::uint32_t width = 0, height = 0;
  // The colour type starts at -1, which no PNG uses, so an unread header cannot pass for a
  // greyscale picture, whose type is 0.
  int bitDepth = 0, colourType = -1;
};

// Reads 26 bytes: the 8 byte signature, the chunk length and name, width at 16, height at 20, bit
// depth at 24 and colour type at 25. A missing or shorter file fails the read and comes back with
// ok false.
PngHeader readPngHeader(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  unsigned char b[26] = {};
  in.read(reinterpret_cast<char*>(b), sizeof b);
  PngHeader h;
  if (!in || b[1] != 'P' || b[2] != 'N' || b[3] != 'G' || std::string(b + 12, b + 16) != "IHDR")
    return h;
  // PNG stores its numbers with the highest byte first, so the bytes 0, 0, 4, 0 mean 1024 on every
  // machine.
  auto be = [&](int at) {
    return (std::uint32_t(b[at]) << 24) | (std::uint32_t(b[at + 1]) << 16) |
           (std::uint32_t(b[at + 2]) << 8) | b[at + 3];
  };
  h = {true, be(16), be(20), b[24], b[25]};
  return h;
}

// A room with a red share button in the middle of the screen and the service object.
class Share : public ::testing::Test {
 public:
  Share() {
    auto& cam = world.createObject("Main Camera");
    cam.tag = "MainCamera";
    cam.addComponent<Camera>();
    auto& canvas = world.createObject("Canvas");
    canvas.addComponent<Canvas>();
    button = &world.createObject("ShareButton", &canvas);
    button->tag = "HideOnPicture";
    // Large and pure red in the middle, so a single pixel at the centre of the picture tells
    // whether the button was left out.
    button->rect.size = {400, 400};
    button->addComponent<Image>().color = {1, 0, 0, 1};
    share = &button->addComponent<game::ShareScreenScript_Kelpa>();
    general = &world.createObject("GeneralScript").addComponent<GeneralScript>();
    // The frame runs after both the button and the service exist, so neither script starts in a
    // half-built room.
    world.step(kFrame);
  }
  ~Share() override {
    // The error code form does not throw for file system errors, which matters in a destructor and
    // also covers a test that wrote nothing.
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  static WorldOptions options(const std::filesystem::path& root) {
    WorldOptions o;
    o.dataDir = root / "data";
    o.picturesDir = root / "Pictures" / "Sunny Hospital";
    return o;
  }
  // Sorted, because a directory is listed in no fixed order and the tests use positions. A folder
  // that does not exist gives an empty list instead of an exception.
  std::vector<std::filesystem::path> filesIn(const std::filesystem::path& dir) const {
    std::vector<std::filesystem::path> out;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
  }
  // The centre of the screen in the last picture taken.
  std::array<int, 3> centreOfPicture() const {
    const ScreenPixels& p = general->textureToSave;
    // Three bytes per pixel, row by row: in a picture 4 wide and 2 high the centre is pixel 1 * 4
    // + 2 = 6, at byte 18. A picture must have been taken before this is called.
    const std::size_t at = (static_cast<std::size_t>(p.height / 2) * p.width + p.width / 2) * 3;
    return {p.rgb[at], p.rgb[at + 1], p.rgb[at + 2]};
  }

  // The process number keeps test runs side by side out of each other's files. This member must
  // stay above world, because members are initialised in order of declaration and the world's
  // options are built from it.
  std::filesystem::path root =
      std::filesystem::path(::testing::TempDir()) / ("sunny-share-" + std::to_string(::getpid()));
  World world{options(root)};
  SceneObject* button = nullptr;
  game::ShareScreenScript_Kelpa* share = nullptr;
  GeneralScript* general = nullptr;
};

TEST_F(Share, ThePictureLeavesTheButtonsOutAndIsAnRgbPngOfTheWholeScreen) {
  share->ShareScreenShot();
  EXPECT_FALSE(button->activeSelf()) << "hidden for the picture";
  world.step(kFrame);  // the first frame end: the picture
  world.step(kFrame);  // the second: saved and shared
  EXPECT_TRUE(button->activeSelf()) << "back after it";

  const auto pixel = centreOfPicture();
  // Low red together with high blue means the background was drawn where the button had been, so a
  // plain black picture would fail as well.
  EXPECT_LT(pixel[0], 200) << "the red button is not in the picture";
  EXPECT_GT(pixel[2], 200) << "the sky behind it is not";

  const auto saved = filesIn(root / "data" / "Quillmoor");
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].filename().string(), "TempImages" + general->fileNameByDate + ".png");
  EXPECT_EQ(general->imageFinalPath, saved[0].string());
  const PngHeader png = readPngHeader(saved[0]);
  ASSERT_TRUE(png.ok);
  EXPECT_EQ(png.bitDepth, 8);
  EXPECT_EQ(png.colourType, 2) << "RGB without alpha";
  EXPECT_EQ(static_cast<int>(png.width), general->textureToSave.width);
  EXPECT_EQ(static_cast<int>(png.height), general->textureToSave.height);
  EXPECT_GT(png.width, 0u);
}

TEST_F(Share, TheGrownUpFindsItInPicturesWithTheTextAndIsAskedBeforeTheFolderOpens) {
  share->ShareScreenShot();
  // Two frames do the work, and the third leaves some room after it.
  world.stepFrames(3);
  const auto copies = filesIn(root / "Pictures" / "Sunny Hospital");
  // Both files share a stem, so sorting puts ".png" ahead of ".txt".
  ASSERT_EQ(copies.size(), 2u);  // the picture and its text
  EXPECT_EQ(copies[0].extension(), ".png");
  EXPECT_EQ(copies[1].extension(), ".txt");
  std::ifstream note(copies[1]);
  std::string text((std::istreambuf_iterator<char>(note)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("Sunny Hospital"), std::string::npos) << text;

  auto* toasts = world.system<Toasts>();
  ASSERT_TRUE(toasts->isShowing());
  EXPECT_NE(toasts->text().find("Pictures/Sunny Hospital"), std::string::npos) << toasts->text();
  auto* gate = world.system<ParentalGate>();
  ASSERT_TRUE(gate->isOpen());
  EXPECT_EQ(gate->purpose(), "share folder");
}

TEST_F(Share, TwoPicturesInOneSecondAreTwoFilesAndAPressMidwayIsIgnored) {
  share->ShareScreenShot();
  // After one frame the picture is taken but not yet saved, so the next press falls in the middle
  // of the work and must not add a file.
  world.step(kFrame);
  share->ShareScreenShot();  // while the first is being taken
  world.stepFrames(3);
  EXPECT_TRUE(button->activeSelf());
  share->ShareScreenShot();
  world.stepFrames(3);
  const auto saved = filesIn(root / "data" / "Quillmoor");
  ASSERT_EQ(saved.size(), 2u);
  // Both within one second: the later one has a number of its own ("-2" sorts first). Across a
  // second boundary the stamps differ instead.
  const std::string a = saved[0].stem().string(), b = saved[1].stem().string();
  // The hyphen comes before the dot in character order, so "x-2.png" is listed ahead of "x.png",
  // and the first entry is the later picture.
  if (a.find('-') != std::string::npos) {
    EXPECT_EQ(a, b + "-2");
  }
  // Two pictures, each with its text.
  EXPECT_EQ(filesIn(root / "Pictures" / "Sunny Hospital").size(), 4u);
}

TEST_F(Share, AButtonAlreadyHiddenStaysHiddenAndAStoppedPictureGivesTheButtonsBack) {
  // The service has to remember the state it found: a button that was off before the picture must
  // not be switched on by the restore.
  button->setActive(false);
  general->TakeScreenShot(button->shared_from_this());
  world.stepFrames(3);
  EXPECT_FALSE(button->activeSelf());

  button->setActive(true);
  general->TakeScreenShot(button->shared_from_this());
  ASSERT_FALSE(button->activeSelf());
  // Stopped before any frame has run. The button returns immediately, without a step, and the
  // service is ready for another picture.
  general->stopAllSequences();
  EXPECT_TRUE(button->activeSelf());
  general->TakeScreenShot(button->shared_from_this());
  EXPECT_FALSE(button->activeSelf()) << "a stopped picture does not block the next one";
}

TEST_F(Share, CaptureButtonHidesTheButtonsForThePictureOnly) {
  auto& buttons = world.createObject("buttons");
  auto& capture = world.createObject("Capture").addComponent<game::CaptureScrn>();
  // The component has found the object named "buttons" by the end of this frame, so that object
  // has to exist by then.
  world.step(kFrame);
  ASSERT_EQ(capture.BtnHome.get(), &buttons);
  EXPECT_EQ(game::CaptureScrn::Instance(world), &capture);
  capture.CaptureButtonUp();
  EXPECT_FALSE(buttons.activeSelf());
  EXPECT_TRUE(world.log().contains("Inside the capture screen"));
  EXPECT_TRUE(world.log().contains("Application Data-->" + (root / "data").string()));
  world.stepFrames(3);
  EXPECT_TRUE(buttons.activeSelf());
  EXPECT_EQ(filesIn(root / "data" / "Quillmoor").size(), 1u);
}

// The copy for the grown-ups and its text take a name that neither an older picture nor a file
// of the grown-up's own holds, nor a link (which would lead the write elsewhere).
TEST(ShareNames, APictureAndItsTextTakeANameFreeForBoth) {
  const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) /
                                    ("sunny-share-names-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "a.png") << "older picture";
  std::ofstream(dir / "b.txt") << "the grown-up's own notes";
  // The link's target is never created, so a check that follows links would take the name for
  // free.
  std::filesystem::create_symlink(dir / "elsewhere.txt", dir / "c.txt");
  struct Case {
    const char* stem;
    std::vector<std::string> alsoFree;
    const char* expected;
  };
  // The extra extensions decide the result for "b": its picture name is free, so without them
  // "b.png" is taken, but with ".txt" the existing notes push both files to "b-2".
  for (const Case& c : {Case{"a", {}, "a-2.png"}, Case{"a", {".txt"}, "a-2.png"},
                        Case{"b", {}, "b.png"}, Case{"b", {".txt"}, "b-2.png"},
                        Case{"c", {".txt"}, "c-2.png"}, Case{"d", {".txt"}, "d.png"}})
    EXPECT_EQ(engine::freeFileName(dir, c.stem, ".png", c.alsoFree), dir / c.expected) << c.stem;
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

// The world has no picture service here, so a press must neither hide the button for good nor
// announce a picture that was never made.
TEST(ShareWithoutService, NothingHappens) {
  World world;
  auto& o = world.createObject("ShareButton");
  auto& share = o.addComponent<game::ShareScreenScript_Kelpa>();
  world.step(kFrame);
  share.ShareScreenShot();
  world.stepFrames(3);
  EXPECT_TRUE(o.activeSelf());
  EXPECT_FALSE(world.system<Toasts>()->isShowing());
}

}  // namespace
