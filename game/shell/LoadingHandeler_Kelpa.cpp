#include "game/shell/LoadingHandeler_Kelpa.h"

#include <utility>

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "game/services/AssignAdIds_Kelpa.h"

namespace engine {

// The pending load shows in dumps as its progress; it is made at run time, never read from files.
template <>
struct FieldTraits<std::shared_ptr<RoomLoad>> {
  static Json dump(const std::shared_ptr<RoomLoad>& v, const DumpContext&) {
    if (!v) return nullptr;
    return {{"room", v->roomIndex()},
            {"progress", v->progress()},
            {"allowActivation", v->allowActivation},
            {"isDone", v->isDone()},
            {"failed", v->failed()}};
  }
  static void load(std::shared_ptr<RoomLoad>& v, const Json& j, LoadContext&) {
    if (!j.is_null()) throw FieldError("a room load is made at run time; only null can be set");
    v.reset();
  }
  static void copy(std::shared_ptr<RoomLoad>& d, const std::shared_ptr<RoomLoad>&,
                   const CopyContext&) {
    d.reset();  // a copy of the screen loads for itself
  }
  static Json schema() { return {{"type", "null"}}; }
};

}  // namespace engine

namespace game {

namespace {
constexpr double kPollSeconds = 0.022;
constexpr double kSettleSeconds = 3.0;
constexpr double kAutoContinueSeconds = 10.0;
constexpr const char* kFallbackRoom = "1-MainMenu";
}  // namespace

void LoadingHandeler_Kelpa::onEnable() {
  AssignAdIds_Kelpa::hideBannerIfAny();
}

void LoadingHandeler_Kelpa::start() {
  AssignAdIds_Kelpa::hideBannerIfAny();
  if (!nextSceneName.empty()) {
    sceneUnloking = SceneUnlocking::FromSceneString;
    sceneName = std::exchange(nextSceneName, {});
  }
  if (slider) {
    // A room file cannot name an image's type (the key names the component), so the bar says it.
    slider->type = engine::Image::Type::Filled;
    slider->setFill(0.0f);
  } else {
    world().log().error("LoadingHandeler_Kelpa on '" + object().path() + "': no slider set");
  }
  progress = 0.0f;
  loadingButton = object().getRef<engine::Button>();
  if (loadingButton) loadingButton->interactable = false;
  startSequence(PreLoadScene());
}

// A load that cannot finish would hold the player here for ever: go back to the menu instead.
bool LoadingHandeler_Kelpa::loadFailed() {
  if (sceneToLoad && !sceneToLoad->failed()) return false;
  world().log().error(
      "loading screen: room '" +
      (sceneUnloking == SceneUnlocking::FromSceneIndex ? std::to_string(sceneIndex) : sceneName) +
      "' could not be loaded; opening " + kFallbackRoom);
  world().rooms().open(kFallbackRoom);
  return true;
}

engine::Sequence LoadingHandeler_Kelpa::PreLoadScene() {
  auto& rooms = world().rooms();
  sceneToLoad = sceneUnloking == SceneUnlocking::FromSceneIndex ? rooms.loadAsync(sceneIndex)
                                                                : rooms.loadAsync(sceneName);
  sceneToLoad->allowActivation = false;
  for (;;) {
    if (loadFailed()) co_return;
    if (!slider) {
      // Without a bar (an authoring fault, logged at start) the load itself decides.
      if (sceneToLoad->progress() >= 0.9f) break;
    } else {
      if (slider->fill() >= 1.0f) break;
      // The bar accumulates: at most 0.01 a step, so even an instant load fills visibly.
      progress = sceneToLoad->progress() / 90.0f;
      slider->setFill(progress + slider->fill());
      if (sliderText)
        sliderText->text = std::to_string(static_cast<int>(slider->fill() * 100.0f)) + "%";
    }
    co_await engine::waitRealtime(kPollSeconds);
  }
  co_await engine::waitRealtime(kSettleSeconds);
  if (loadingButton) loadingButton->interactable = true;
  if (loadingGameObject) loadingGameObject->setActive(false);
  if (TapToContinueGameObject) TapToContinueGameObject->setActive(true);
  co_await engine::wait(kAutoContinueSeconds);
  CallToNextScene();
}

void LoadingHandeler_Kelpa::LoadNextScene() {
  if (AssignAdIds_Kelpa::bannerMode() != ShowBannerEnum::showBanner) {
    // The banner mode has no say over leaving this screen; the player is never kept here.
    world().log().info("loading screen: banner mode is hideBanner; continuing");
  }
  startSequence(DeleteExtraAsset());
}

void LoadingHandeler_Kelpa::CallToNextScene() {
  LoadNextScene();
}

engine::Sequence LoadingHandeler_Kelpa::DeleteExtraAsset() {
  auto& rooms = world().rooms();
  // No unload request: a room is replaced whole, so the one addressed like the load is not open
  // yet, and this loading room goes by itself when the next one activates.
  // Garbage collection: everything is reference-counted, nothing waits to be collected.
  if (loadFailed()) co_return;
  sceneToLoad->allowActivation = true;
  auto unloading = rooms.unloadUnusedAssets();
  while (!unloading->isDone) co_await engine::nextFrame();
}

SUNNY_REGISTER(LoadingHandeler_Kelpa) {
  using L = LoadingHandeler_Kelpa;
  engine::describe<L>("LoadingHandeler_Kelpa")
      .field("sceneUnloking", &L::sceneUnloking)
      .field("sceneIndex", &L::sceneIndex)
      .field("sceneName", &L::sceneName)
      .field("slider", &L::slider)
      .field("sliderText", &L::sliderText)
      .field("loadingGameObject", &L::loadingGameObject)
      .field("TapToContinueGameObject", &L::TapToContinueGameObject)
      .field("loadingButton", &L::loadingButton)
      .field("sceneToLoad", &L::sceneToLoad)
      .field("progress", &L::progress)
      .op("PreLoadScene", &L::PreLoadScene)
      .op("LoadNextScene", &L::LoadNextScene)
      .op("CallToNextScene", &L::CallToNextScene)
      .op("DeleteExtraAsset", &L::DeleteExtraAsset);
}

}  // namespace game
