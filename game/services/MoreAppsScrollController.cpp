#include "game/services/MoreAppsScrollController.h"

#include <algorithm>

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/render/graphics.h"
#include "engine/ui/ui.h"
#include "game/services/promo_feed_handler.h"

namespace game::Mervane::MoreAppsPage {

namespace {

// Pictures a hand-listed app may name: the game's own content, never a file elsewhere.
bool isContentPicture(const std::string& source) {
  return source.rfind("svg:", 0) == 0 || source.rfind("png:", 0) == 0 ||
         source.rfind("jpg:", 0) == 0 || source.rfind("emoji:", 0) == 0;
}

}  // namespace

void MoreAppsScrollController::Clear() {
  for (auto& entry : entries_)
    if (engine::SceneObject* o = entry.get()) world().destroy(*o);
  entries_.clear();
  if (engine::SceneObject* c = content.get()) c->rect.size.x = 0.0f;  // grows with the entries
}

void MoreAppsScrollController::AddApp(const SelfCrossPromo::AppItem& app,
                                      const std::filesystem::path& cachedIcon,
                                      std::function<void()> onStore) {
  engine::SceneObject* parent = content.get();
  const engine::SceneObject* original = entryTemplate.get();
  if (!parent || !original) {
    world().log().error("MoreAppsPage: the list has no content or entry template");
    return;
  }
  engine::SceneObject& entry = world().instantiate(*original, parent);
  entry.name = "App" + std::to_string(entries_.size());
  entry.transform.localPosition = {spacing * (static_cast<float>(entries_.size()) + 0.5f), 0.0f,
                                   0.0f};
  entry.setActive(true);
  entries_.push_back(entry.shared_from_this());
  parent->rect.size.x =
      std::max(parent->rect.size.x, spacing * static_cast<float>(entries_.size()));

  if (engine::SceneObject* icon = entry.findChild("Icon"))
    if (auto* image = icon->getComponent<engine::Image>()) {
      if (cachedIcon.empty() || !SelfCrossPromo::showCachedPicture(*image, cachedIcon))
        image->sprite = isContentPicture(app.IconUrl) ? engine::Sprite{app.IconUrl} : missingIcon;
    }
  if (engine::SceneObject* name = entry.findChild("Name"))
    if (auto* text = name->getComponent<engine::Text>()) text->text = app.AppTitle;
  if (engine::SceneObject* store = entry.findChild("Store"))
    if (auto* button = store->getComponent<engine::Button>()) {
      button->removeAllListeners();
      button->addListener(std::move(onStore));
    }
}

SUNNY_REGISTER(MoreAppsScrollController) {
  engine::describe<MoreAppsScrollController>("MoreAppsScrollController")
      .field("content", &MoreAppsScrollController::content)
      .field("entryTemplate", &MoreAppsScrollController::entryTemplate)
      .field("spacing", &MoreAppsScrollController::spacing)
      .field("missingIcon", &MoreAppsScrollController::missingIcon)
      .op("Clear", &MoreAppsScrollController::Clear);
}

}  // namespace game::Mervane::MoreAppsPage
