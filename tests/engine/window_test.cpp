// A real (if invisible) window: SDL's dummy video driver, a window of 640x360, then full screen on
// its 1024x768 display. A click at a button's centre on the screen must press that button before
// and after the change of mode.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/world.h"
#include "engine/render/graphics.h"
#include "engine/render/render_system.h"
#include "engine/render/window_events.h"
#include "engine/ui/ui.h"

using namespace engine;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

class DummyWindow : public ::testing::Test {
 protected:
  // The driver must be chosen before open() starts SDL's video. A skip returns from here at once,
  // yet TearDown still runs, so it has to cope with members that were never filled.
  void SetUp() override {
    // Copied into a string, because setenv may invalidate the pointer getenv returned.
    if (const char* old = std::getenv("SDL_VIDEODRIVER")) old_ = old;
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    WorldOptions options;
    options.headless = false;
    options.mute = true;
    world_.emplace(options);
    render_ = world_->system<RenderSystem>();
    if (!render_->open(640, 360, false)) GTEST_SKIP() << "no dummy video driver in this SDL";
    events_.emplace(*world_, *render_);
    // SDL numbers windows from 1, so the first one is looked up by that id.
    window_ = SDL_GetWindowFromID(1);
    if (!window_) GTEST_SKIP() << "the dummy window has another id";

    SceneObject& canvas = world_->createObject("Canvas");
    canvas.addComponent<Canvas>();
    // A button off the middle, so that a wrong scale or offset misses it.
    SceneObject& button = world_->createObject("Button", &canvas);
    // Measured from the canvas centre with y upwards. On the 1920x1080 reference picture, counted
    // from the top left, the centre is (1520, 790) and the button spans 1420 to 1620 across.
    button.transform.localPosition = {560.0f, -250.0f, 0.0f};
    button.rect.size = {200.0f, 200.0f};
    button.addComponent<Image>();
    button.addComponent<Button>().addListener([this] { ++clicks_; });
    world_->step(kFrame);
  }
  void TearDown() override {
    // Reverse order of construction: the events were built from the world and its render system.
    events_.reset();
    world_.reset();
    if (old_.empty())
      unsetenv("SDL_VIDEODRIVER");
    else
      setenv("SDL_VIDEODRIVER", old_.c_str(), 1);
  }

  // The screen pixel of a reference pixel, from the window's size as SDL reports it now.
  void windowPixel(float rx, float ry, int& x, int& y) const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    // The smaller ratio fits the whole reference picture, and the rest is split into equal bars.
    // At 640x360 the scale is 1/3 and (1520, 790) lands on (506, 263). At 1024x768 it is 0.533
    // with bars of 96 pixels above and below, giving (810, 517).
    const float s = std::min(w / 1920.0f, h / 1080.0f);
    x = static_cast<int>((w - 1920.0f * s) / 2.0f + rx * s);
    y = static_cast<int>((h - 1080.0f * s) / 2.0f + ry * s);
  }
  void click(float rx, float ry) {
    int x = 0, y = 0;
    windowPixel(rx, ry, x, y);
    // Press and release each get their own poll and step, so the button meets them in separate
    // frames.
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
      SDL_Event e{};
      e.type = type;
      e.button.windowID = SDL_GetWindowID(window_);
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = x;
      e.button.y = y;
      SDL_PushEvent(&e);
      events_->poll();
      world_->step(kFrame);
    }
  }
  void key(SDL_Keycode code) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = SDL_GetWindowID(window_);
    e.key.keysym.sym = code;
    SDL_PushEvent(&e);
    for (int i = 0; i < 3; ++i) {  // the mode change's own events follow
      events_->poll();
      world_->step(kFrame);
    }
  }

  std::string old_;
  std::optional<World> world_;
  RenderSystem* render_ = nullptr;
  std::optional<WindowEvents> events_;
  SDL_Window* window_ = nullptr;
  int clicks_ = 0;
};

TEST_F(DummyWindow, AButtonsCentreStillPressesItAfterFullScreenAndBack) {
  const float bx = 960.0f + 560.0f, by = 540.0f + 250.0f;  // the button's centre
  click(bx, by);
  EXPECT_EQ(clicks_, 1) << "in the window";

  key(SDLK_F11);
  ASSERT_TRUE(render_->fullscreen());
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  EXPECT_GT(w, 640) << "the window took the display's size";
  // The window's middle is the reference centre at any scale; the tolerance allows for rounding.
  EXPECT_NEAR(render_->windowToReference({w / 2.0f, h / 2.0f}).x, 960.0f, 2.0f);
  click(bx, by);
  EXPECT_EQ(clicks_, 2) << "in full screen";
  // The button reaches 100 to each side, so this click falls 130 reference pixels beyond its left
  // edge.
  click(bx - 230.0f, by);  // beside it
  EXPECT_EQ(clicks_, 2);
  int ww = 0, wh = 0;
  // The windowed size has to survive full screen, since the second F11 returns to it.
  render_->windowedSize(ww, wh);
  EXPECT_EQ(ww, 640);
  EXPECT_EQ(wh, 360);

  key(SDLK_F11);
  EXPECT_FALSE(render_->fullscreen());
  SDL_GetWindowSize(window_, &w, &h);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 360);
  click(bx, by);
  EXPECT_EQ(clicks_, 3) << "back in the window";
}

TEST_F(DummyWindow, AStillPictureIsNotDrawnAgainUntilItChangesOrTheWindowAsks) {
  const auto drawn = [&] { return render_->framesDrawn(); };
  const auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) {
      events_->poll();
      world_->step(kFrame);
    }
  };
  // The first frames may still draw, so the count is taken after them and later checks compare
  // against it.
  frames(3);
  const auto still = drawn();
  frames(10);
  EXPECT_EQ(drawn(), still) << "nothing moved";
  world_->findPath("Canvas/Button")->transform.localPosition.x += 50.0f;
  frames(3);
  EXPECT_EQ(drawn(), still + 1) << "one move, one new picture";
  world_->findPath("Canvas/Button")->getComponent<Image>()->color.a = 0.5f;
  frames(1);
  EXPECT_EQ(drawn(), still + 2) << "a colour change counts too";
  // Nothing in the world changes here, so a new picture can only come from this event.
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_EXPOSED;
  e.window.windowID = SDL_GetWindowID(window_);
  SDL_PushEvent(&e);
  frames(2);
  EXPECT_EQ(drawn(), still + 3) << "an uncovered window is drawn again";
}

// A window draws only what changed into a picture it keeps, and shows that picture whole: what it
// presents after each change is the frame drawn whole.
TEST_F(DummyWindow, WhatTheWindowShowsIsTheFrameDrawnWhole) {
  SceneObject& button = *world_->findPath("Canvas/Button");
  for (int i = 0; i < 10; ++i) {
    // Each move is shorter than the button's width of 200, so old and new places overlap by 90.
    // The uncovered strip must be cleared as well as the new place drawn.
    button.transform.localPosition.x -= 110.0f;
    button.getComponent<Image>()->color.g = i % 2 ? 1.0f : 0.3f;
    events_->poll();
    world_->step(kFrame);
    SDL_Surface* shown = SDL_GetWindowSurface(window_);
    ASSERT_NE(shown, nullptr);
    // The conversion makes a copy, so the drawing below cannot alter what was shown.
    std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> rgb(
        SDL_ConvertSurfaceFormat(shown, SDL_PIXELFORMAT_RGB24, 0), SDL_FreeSurface);
    ASSERT_NE(rgb, nullptr);
    // Marks the kept picture as stale before the capture, so the comparison is with a full redraw.
    render_->invalidate();
    const ScreenPixels whole = render_->capture();
    ASSERT_EQ(whole.width, rgb->w);
    ASSERT_EQ(whole.height, rgb->h);
    int off = 0;
    for (int y = 0; y < rgb->h; ++y)
      for (int x = 0; x < rgb->w * 3; ++x)
        off += static_cast<const std::uint8_t*>(rgb->pixels)[y * rgb->pitch + x] !=
               whole.rgb[static_cast<std::size_t>(y * whole.width * 3 + x)];
    EXPECT_EQ(off, 0) << "after move " << i;
  }
}

}  // namespace
