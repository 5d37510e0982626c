#pragma once

#include <chrono>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/sequence.h"
#include "engine/render/render_system.h"
#include "engine/services/share_sheet.h"

namespace game {

// The kit's general service object: a picture of the screen for sharing, and the exception
// reporter (which reports nothing). The first one is the instance; its object outlives rooms.
class GeneralScript : public engine::Component {
 public:
  static inline engine::Ref<GeneralScript> _instance;

  std::unique_ptr<engine::ShareRequest> shareSheet;
  engine::ScreenPixels textureToSave;
  engine::Vec2 previewImageSize;
  std::chrono::system_clock::time_point currentDateTime;
  std::string fileNameByDate;
  std::string fileName;
  std::string imageFinalPath;
  bool isExceptionHandlingSetup = false;

  void awake() override;
  void start() override;

  // Hides `objectToTempHide` and shows `objectToShowOnScreenShot` for the picture only (both
  // optional), then saves and shares it. Ignored while a picture is being taken.
  void TakeScreenShot(engine::Ref<engine::SceneObject> objectToTempHide = {},
                      engine::Ref<engine::SceneObject> objectToShowOnScreenShot = {});
  void TakeScreenShot(std::vector<engine::Ref<engine::SceneObject>> objectsToTempHide,
                      engine::Ref<engine::SceneObject> objectToShowOnScreenShot = {});
  engine::Sequence ScreenShot(std::vector<engine::Ref<engine::SceneObject>> objectsToTempHide,
                              engine::Ref<engine::SceneObject> objectToShowOnScreenShot);
  void SaveImageForSharing(const engine::ScreenPixels& texture, const std::string& directoryName,
                           const std::string& pictureName);
  void ShareImage();

  void SendExceptionEmail(const std::exception& exception,
                          const std::string& function = "function not set");
  void HandleException(const std::string& condition, const std::string& stackTrace, int type);
  void SendEmail(const std::exception& Exception);

  // "202433_957" for 3 March 2024 at 09:05:07 local time: no leading zeros anywhere.
  static std::string stamp(std::chrono::system_clock::time_point when);

 private:
  std::shared_ptr<bool> shooting_ = std::make_shared<bool>(false);  // a picture is being taken
};

}  // namespace game
