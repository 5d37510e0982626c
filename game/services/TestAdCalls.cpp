/*
 * Drives the ad calls, the score and the screen share of the debug panel. The ad buttons go
 * through the AssignAdIds_Kelpa instance and start no ad when there is none. The score lives in
 * the store under "Score", and the label is only a copy that showScore refreshes.
 */
#include "game/services/TestAdCalls.h"

#include <filesystem>
#include <system_error>

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/render/render_system.h"
#include "engine/services/share_sheet.h"
#include "engine/store/store.h"
#include "engine/ui/toast.h"
#include "game/common/script_helpers.h"
#include "game/services/AssignAdIds_Kelpa.h"

namespace game {

namespace {

// The app's temporary cache folder: the system's, under the game's own name.
std::filesystem::path cacheFolder() {
  std::error_code ec;
  std::filesystem::path dir = std::filesystem::temp_directory_path(ec) / "sunny-hospital-cache";
  std::filesystem::create_directories(dir, ec);
  // An empty path stands for a folder that could not be made, and the caller tests for it. A
  // folder that already exists is not an error for create_directories.
  return ec ? std::filesystem::path() : dir;
}

}  // namespace

void TestAdCalls::start() {
  showScore();
}

void TestAdCalls::showScore() {
  // The label is optional; without it the stored score still changes.
  if (RewardedText) RewardedText->text = std::to_string(world().store().getInt("Score"));
}

void TestAdCalls::ShowBanner() {
  world().log().info("Calling Banner");
  if (AssignAdIds_Kelpa* holder = AssignAdIds_Kelpa::instance.get()) {
    holder->ShowBanner();
    // The toast appears only when a holder took the call, while the log line above is written
    // either way.
    if (auto* toasts = world().system<engine::Toasts>())
      toasts->show("Calling banner ", engine::Toasts::kLong);
  }
}

void TestAdCalls::InterStitial() {
  if (AssignAdIds_Kelpa* holder = AssignAdIds_Kelpa::instance.get())
    holder->CallInterstitialAd(Adspref::GameEnd, false);
}

void TestAdCalls::VideoAd() {
  // Unlike InterStitial, this goes straight to the holder's adCaller, so that pointer needs its
  // own check.
  if (AssignAdIds_Kelpa* holder = AssignAdIds_Kelpa::instance.get(); holder && holder->adCaller)
    holder->adCaller->CallingAdsThroughAssignIds(Adspref::GamePause, false);
}

void TestAdCalls::AddReward() {
  engine::Store& store = world().store();
  // The sum is stored before the label is redrawn, because showScore reads it back from the store:
  // 200 becomes 500 in both.
  store.setInt("Score", store.getInt("Score") + 300);
  showScore();
}

engine::Sequence TestAdCalls::TakeScreenShotAndShare() {
  // Waits for the end of the frame so that the capture holds a fully drawn picture.
  co_await engine::endOfFrame();
  guard(*this, "TakeScreenShotAndShare", [&] {
    auto* render = world().system<engine::RenderSystem>();
    const std::filesystem::path folder = cacheFolder();
    // This leaves only the guarded block; the sequence then ends by itself.
    if (!render || folder.empty()) return;
    // The name is fixed, so each share writes to the same file instead of adding another.
    const std::filesystem::path file = folder / "shared img.png";
    std::string why;
    if (!engine::writePng(render->capture(), file, why)) {
      world().log().error("TestAdCalls: cannot write " + file.string() + ": " + why);
      return;
    }
    engine::ShareRequest share;
    share.setSubject("Subject goes here");
    share.setText("Check My Progress");
    share.addFile(file);
    share.show(world());
  });
}

SUNNY_REGISTER(TestAdCalls) {
  using T = TestAdCalls;
  engine::describe<T>("TestAdCalls")
      .field("RewardedText", &T::RewardedText)
      .field("testInt", &T::testInt)
      .op("ShowBanner", &T::ShowBanner)
      .op("InterStitial", &T::InterStitial)
      .op("VideoAd", &T::VideoAd)
      .op("AddReward", &T::AddReward)
      .op("TakeScreenShotAndShare", &T::TakeScreenShotAndShare);
}

}  // namespace game
