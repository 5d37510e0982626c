/*
 * Shows short messages in a world running the game's own content and follows them from appearance
 * to removal. The fixture opens a room first, then each test asks for a toast, steps the world and
 * looks the toast's objects up by path. The tests check that it takes no presses, outlives a room
 * change, runs on real time and gives way to a newer message.
 */
#include "engine/ui/toast.h"

#include <gtest/gtest.h>

#include "engine/render/graphics.h"
#include "engine/ui/ui.h"

namespace engine {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

class ToastTest : public ::testing::Test {
 public:
  ToastTest() { EXPECT_TRUE(world.rooms().openNow(0)); }
  SceneObject* box() const { return world.findPath("Toast/Box"); }
  // Looks the object up on each call instead of keeping a pointer, because toasts come and go
  // during a test; null means that no toast text exists.
  const Text* text() const {
    SceneObject* o = world.findPath("Toast/Text");
    return o ? o->getComponent<Text>() : nullptr;
  }

  World world;  // the game's own content: the toast is a prefab
  // Refers to a system that the world owns, so it has to be declared after world.
  Toasts& toasts = *world.system<Toasts>();
};

TEST_F(ToastTest, ShowsItsTextOverTheGameWithoutTakingThePress) {
  ASSERT_TRUE(toasts.show("Saved in Pictures"));
  world.step(kFrame);
  ASSERT_NE(text(), nullptr);
  EXPECT_EQ(text()->text, "Saved in Pictures");
  ASSERT_NE(box(), nullptr);
  // Nothing of it is a target: a press on it goes to whatever lies below.
  EXPECT_EQ(world.system<UiSystem>()->hitTest(screenRectOf(*box()).center()), nullptr);
  EXPECT_TRUE(world.log().contains("toast: Saved in Pictures"));
}

TEST_F(ToastTest, FadesInStaysThroughARoomChangeAndGoesAfterItsTimeInRealTime) {
  ASSERT_TRUE(toasts.show("Hello", Toasts::kShort));
  world.step(kFrame);
  EXPECT_LT(text()->color.a, 1.0f);
  world.rooms().open(0);
  world.runFor(0.5);
  ASSERT_TRUE(toasts.isShowing());
  EXPECT_FLOAT_EQ(text()->color.a, 1.0f);
  // A paused game: game time stands still, the toast still goes.
  world.time().timeScale = 0.0f;
  // With the first frame and the half second already run, this passes kShort by 0.05 s and a
  // frame, all of the remainder with game time frozen.
  world.runFor(Toasts::kShort - 0.5 + 0.05);
  EXPECT_FALSE(toasts.isShowing());
  world.step(kFrame);
  EXPECT_EQ(world.find("Toast"), nullptr);
}

TEST_F(ToastTest, ANewMessageReplacesTheOneShowingAndStartsItsOwnTime) {
  ASSERT_TRUE(toasts.show("first", Toasts::kShort));
  world.runFor(1.5);
  ASSERT_TRUE(toasts.show("second", Toasts::kLong));
  // Counted from the first message this would be kLong + 1.3 s, so a toast still showing here
  // proves that the time began anew.
  world.runFor(Toasts::kLong - 0.2);
  ASSERT_TRUE(toasts.isShowing());
  EXPECT_EQ(text()->text, "second");
  int panels = 0;
  // Counts by name over all objects, since a lookup by path would not reveal a second panel left
  // behind.
  world.forEachObject([&](SceneObject& o) { panels += o.name == "Toast"; });
  EXPECT_EQ(panels, 1);
  world.runFor(0.3);
  EXPECT_FALSE(toasts.isShowing());
}

}  // namespace
}  // namespace engine
