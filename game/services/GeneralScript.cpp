#include "game/services/GeneralScript.h"

#include <ctime>
#include <system_error>

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "game/common/script_helpers.h"
#include "game/services/kit_links.h"

namespace game {

void GeneralScript::awake() {
  if (_instance && _instance.get() != this) return;  // a later one leaves the first in place
  _instance = ref<GeneralScript>();
}

void GeneralScript::start() {
  shareSheet = std::make_unique<engine::ShareRequest>();
  isExceptionHandlingSetup = false;
  // The engine's log has no receivers to add: the reporter would do nothing with its lines
  // anyway, so being set up is all there is.
  if (!isExceptionHandlingSetup) isExceptionHandlingSetup = true;
}

std::string GeneralScript::stamp(std::chrono::system_clock::time_point when) {
  const std::time_t t = std::chrono::system_clock::to_time_t(when);
  std::tm local{};
  localtime_r(&t, &local);
  return std::to_string(local.tm_year + 1900) + std::to_string(local.tm_mon + 1) +
         std::to_string(local.tm_mday) + "_" + std::to_string(local.tm_hour) +
         std::to_string(local.tm_min) + std::to_string(local.tm_sec);
}

void GeneralScript::TakeScreenShot(engine::Ref<engine::SceneObject> objectToTempHide,
                                   engine::Ref<engine::SceneObject> objectToShowOnScreenShot) {
  std::vector<engine::Ref<engine::SceneObject>> hide;
  if (objectToTempHide) hide.push_back(std::move(objectToTempHide));
  TakeScreenShot(std::move(hide), std::move(objectToShowOnScreenShot));
}

void GeneralScript::TakeScreenShot(std::vector<engine::Ref<engine::SceneObject>> objectsToTempHide,
                                   engine::Ref<engine::SceneObject> objectToShowOnScreenShot) {
  guard(*this, "TakeScreenShot", [&] {
    // A second press while a picture is being taken would hide what the first one is about to
    // show again, and leave it hidden.
    if (*shooting_) return;
    currentDateTime = std::chrono::system_clock::now();
    fileNameByDate = stamp(currentDateTime);
    startSequence(ScreenShot(std::move(objectsToTempHide), std::move(objectToShowOnScreenShot)));
  });
}

namespace {

// Puts both objects back as they were when the picture is taken, and also when the sequence is
// stopped half-way (its object went): the buttons never stay hidden.
class TempVisibility {
 public:
  TempVisibility(std::vector<engine::Ref<engine::SceneObject>> hide,
                 engine::Ref<engine::SceneObject> show, std::shared_ptr<bool> busy)
      : show_(std::move(show)), busy_(std::move(busy)) {
    for (auto& o : hide) {
      if (!o) continue;
      hidden_.emplace_back(o, o->activeSelf());
      o->setActive(false);
    }
    showWasActive_ = show_ && show_->activeSelf();
    if (show_) show_->setActive(true);
    *busy_ = true;
  }
  TempVisibility(const TempVisibility&) = delete;
  TempVisibility& operator=(const TempVisibility&) = delete;
  ~TempVisibility() { restore(); }
  void restore() {
    if (!*busy_) return;
    for (auto& [o, wasActive] : hidden_)
      if (o) o->setActive(wasActive);
    if (show_) show_->setActive(showWasActive_);
    *busy_ = false;
  }

 private:
  std::vector<std::pair<engine::Ref<engine::SceneObject>, bool>> hidden_;
  engine::Ref<engine::SceneObject> show_;
  std::shared_ptr<bool> busy_;  // shared: the script may be gone first
  bool showWasActive_ = false;
};

}  // namespace

engine::Sequence GeneralScript::ScreenShot(
    std::vector<engine::Ref<engine::SceneObject>> objectsToTempHide,
    engine::Ref<engine::SceneObject> objectToShowOnScreenShot) {
  TempVisibility visibility(std::move(objectsToTempHide), std::move(objectToShowOnScreenShot),
                            shooting_);
  co_await engine::endOfFrame();
  if (auto* render = world().system<engine::RenderSystem>()) textureToSave = render->capture();
  co_await engine::endOfFrame();
  visibility.restore();
  guard(*this, "ScreenShot",
        [&] { SaveImageForSharing(textureToSave, "Quillmoor", "TempImages" + fileNameByDate); });
}

void GeneralScript::SaveImageForSharing(const engine::ScreenPixels& texture,
                                        const std::string& directoryName,
                                        const std::string& pictureName) {
  const std::filesystem::path data = world().options().dataDir;
  if (data.empty()) {
    world().log().error("GeneralScript: no data folder, so the picture is not saved");
    return;
  }
  const std::filesystem::path folder = data / directoryName;
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    world().log().error("GeneralScript: cannot make " + folder.string() + ": " + ec.message());
    return;
  }
  // Two pictures within one second have the same stamp: the later one gets a number of its own
  // instead of replacing the first.
  const std::filesystem::path file = engine::freeFileName(folder, pictureName, ".png");
  std::string why;
  if (!engine::writePng(texture, file, why)) {
    world().log().error("GeneralScript: cannot write " + file.string() + ": " + why);
    return;
  }
  imageFinalPath = file.string();
  ShareImage();
}

void GeneralScript::ShareImage() {
  guard(*this, "ShareImage", [&] {
    if (!shareSheet) shareSheet = std::make_unique<engine::ShareRequest>();
    // One picture a share: the request does not gather the earlier ones.
    shareSheet->clear();
    shareSheet->setText(kit::textToShare(world()));
    shareSheet->addFile(imageFinalPath);
    shareSheet->show(world());
  });
}

void GeneralScript::SendExceptionEmail(const std::exception& /*exception*/,
                                       const std::string& /*function*/) {}

void GeneralScript::HandleException(const std::string& /*condition*/,
                                    const std::string& /*stackTrace*/, int /*type*/) {}

void GeneralScript::SendEmail(const std::exception& /*Exception*/) {}

SUNNY_REGISTER(GeneralScript) {
  using G = GeneralScript;
  engine::describe<G>("GeneralScript")
      .field("previewImageSize", &G::previewImageSize)
      .field("fileNameByDate", &G::fileNameByDate)
      .field("fileName", &G::fileName)
      .field("imageFinalPath", &G::imageFinalPath)
      .field("isExceptionHandlingSetup", &G::isExceptionHandlingSetup)
      .op("ShareImage", &G::ShareImage);
}

}  // namespace game
