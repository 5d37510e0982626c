#include "engine/core/lazy_library.h"

#include <dlfcn.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/world.h"
#include "engine/net/web.h"
#include "engine/render/render_system.h"

namespace engine {
namespace {

using ::testing::HasSubstr;

TEST(LazyLibrary, FindsAFunctionOfALibraryAndNamesWhatIsMissing) {
  LazyLibrary maths("libm.so.6");
  const auto cosine = maths.function<double (*)(double)>("cos");
  ASSERT_NE(cosine, nullptr) << maths.error();
  EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
  EXPECT_EQ(maths.error(), "");
  EXPECT_EQ(maths.symbol("no_such_function_here"), nullptr);
  EXPECT_THAT(maths.error(), HasSubstr("no_such_function_here"));

  LazyLibrary missing("libno-such-library.so.7");
  EXPECT_EQ(missing.symbol("cos"), nullptr);
  EXPECT_FALSE(missing.loaded());
  EXPECT_THAT(missing.error(), HasSubstr("cannot load libno-such-library.so.7"));
}

bool inProcess(const char* soname) {
  void* handle = dlopen(soname, RTLD_NOW | RTLD_NOLOAD);
  if (handle) dlclose(handle);
  return handle != nullptr;
}

// In a process of its own (nothing else of the test run loaded anything yet): a world that opens
// the first room, whose scripts ask for their remote settings at once, has loaded neither
// library; the request begins with the first frame drawn and loads curl then. The exit code has
// a bit for each thing that went wrong.
TEST(LazyLibraryDeathTest, OpeningTheFirstRoomLoadsNeitherTheNetworkNorTheMixerLibrary) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        int code = 0;
        {
          World world;
          auto* render = world.system<RenderSystem>();
          if (!render || !render->open(640, 360, false) || !world.rooms().openNow(0)) std::_Exit(9);
          render->setDrawEveryFrame(true);
          if (world.web().inFlight() == 0) code |= 1;  // the room's request was not asked
          if (inProcess("libcurl.so.4")) code |= 2;
          world.step(1.0f / 60.0f);
          if (!inProcess("libcurl.so.4")) code |= 4;
          if (inProcess("libSDL2_mixer-2.0.so.0")) code |= 8;
        }
        std::_Exit(code);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace engine
