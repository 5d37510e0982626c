/*
 * Replaces the text once, in awake; with no upload system, no configured endpoint or no Text
 * component it changes nothing.
 */
#include "game/services/DiaryUploadText.h"

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/render/graphics.h"
#include "engine/services/analytics_upload.h"

namespace game {

void DiaryUploadText::awake() {
  auto* upload = world().system<engine::AnalyticsUpload>();
  auto* text = object().getComponent<engine::Text>();
  if (!upload || !upload->configured() || !text) return;
  std::string words = whenUploading;
  constexpr std::string_view kHost = "{host}";
  // Only the first "{host}" is replaced; words without it are shown as they stand.
  if (const auto at = words.find(kHost); at != std::string::npos)
    words.replace(at, kHost.size(), upload->host());
  text->text = words;
}

SUNNY_REGISTER(DiaryUploadText) {
  engine::describe<DiaryUploadText>("DiaryUploadText")
      .field("whenUploading", &DiaryUploadText::whenUploading);
}

}  // namespace game
