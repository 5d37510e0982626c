/*
 * Builds a row of app entries by copying a template object, and keeps that row centred or
 * scrollable. AddApp makes the copy, records it in entries_, has layOut place the row, then fills
 * in picture, title and store button. Clear destroys the copies and lays out the empty row.
 * Positions come from an entry's index in entries_, so a reference that has gone null is skipped
 * but still takes up its slot.
 */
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
  // rfind with start position 0 can match only at the beginning, so this is a prefix test:
  // "svg:star" passes, "a/svg:star" does not.
  return source.rfind("svg:", 0) == 0 || source.rfind("png:", 0) == 0 ||
         source.rfind("jpg:", 0) == 0 || source.rfind("emoji:", 0) == 0;
}

}  // namespace

void MoreAppsScrollController::Clear() {
  for (auto& entry : entries_)
    if (engine::SceneObject* o = entry.get()) world().destroy(*o);
  // Emptied before layOut, so the width is worked out for no entries and the content shrinks back
  // to the view.
  entries_.clear();
  layOut();
}

void MoreAppsScrollController::layOut() {
  engine::SceneObject* parent = content.get();
  if (!parent) return;
  // The content is at least as wide as the view, so a scroll view keeps it where it is; entries
  // that fit stand in the middle of it, more than fit start at its left edge.
  float view = 0.0f;
  if (const engine::SceneObject* list = parent->parent()) {
    const auto* scroll = list->getComponent<engine::ScrollRect>();
    // Without a scroll view or viewport the parent's own rect counts as the view; without a
    // parent, view stays 0 and the content is just as wide as its entries.
    const engine::SceneObject* viewport =
        scroll && scroll->viewport ? scroll->viewport.get() : list;
    view = viewport->rect.size.x;
  }
  // With spacing 380 and a view of 1000, two entries give width 760, left 120 and centres at 310
  // and 690. Three give width 1140, left 0 and centres at 190, 570 and 950.
  const float width = spacing * static_cast<float>(entries_.size());
  parent->rect.size.x = std::max(width, view);
  const float left = (parent->rect.size.x - width) / 2.0f;
  for (std::size_t i = 0; i < entries_.size(); ++i)
    if (engine::SceneObject* entry = entries_[i].get())
      entry->transform.localPosition = {left + spacing * (static_cast<float>(i) + 0.5f), 0.0f,
                                        0.0f};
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
  // Numbered before the entry is added, so the first is App0, and numbering starts again after
  // Clear.
  entry.name = "App" + std::to_string(entries_.size());
  entry.setActive(true);
  entries_.push_back(entry.shared_from_this());
  layOut();

  if (engine::SceneObject* icon = entry.findChild("Icon"))
    if (auto* image = icon->getComponent<engine::Image>()) {
      // A cached file that cannot be shown falls through to the same choice as no file at all.
      if (cachedIcon.empty() || !SelfCrossPromo::showCachedPicture(*image, cachedIcon))
        image->sprite = isContentPicture(app.IconUrl) ? engine::Sprite{app.IconUrl} : missingIcon;
    }
  if (engine::SceneObject* name = entry.findChild("Name"))
    if (auto* text = name->getComponent<engine::Text>()) text->text = app.AppTitle;
  if (engine::SceneObject* store = entry.findChild("Store"))
    if (auto* button = store->getComponent<engine::Button>()) {
      // Listeners copied along with the template would otherwise run beside onStore.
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
