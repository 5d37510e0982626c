#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/assets.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"
#include "game/services/AppItem.h"

namespace game::Mervane::MoreAppsPage {

// The more-apps page's scrolling list: one entry per app, left to right, each a copy of
// `entryTemplate` (children "Icon" with an Image, "Name" with a Text, "Store" with a Button) in
// `content` (the ScrollRect's content, pivot at its left edge), which grows to hold them all and
// is never narrower than the view: entries that fit in the view stand in its middle.
class MoreAppsScrollController : public engine::Component {
 public:
  engine::Ref<engine::SceneObject> content;
  engine::Ref<engine::SceneObject> entryTemplate;
  float spacing = 380.0f;      // canvas units from one entry's centre to the next
  engine::Sprite missingIcon;  // shown until an app's icon is there

  void Clear();
  // One entry: the icon from `cachedIcon` when that file is there (played when it is a GIF), else
  // the content picture the app's IconUrl names (a hand-listed app), else `missingIcon`.
  void AddApp(const SelfCrossPromo::AppItem& app, const std::filesystem::path& cachedIcon,
              std::function<void()> onStore);
  int Count() const { return static_cast<int>(entries_.size()); }
  // The entries as shown, for tests and the scenario driver.
  const std::vector<engine::Ref<engine::SceneObject>>& entries() const { return entries_; }

 private:
  void layOut();
  std::vector<engine::Ref<engine::SceneObject>> entries_;
};

}  // namespace game::Mervane::MoreAppsPage
