/*
 * Shows one message at a time on a panel kept across rooms. show() builds the panel or reuses the
 * one on screen, lateFrame() counts its time down and fades it, and hide() destroys it.
 */
#include "engine/ui/toast.h"

#include <algorithm>

#include "engine/render/graphics.h"

namespace engine {

bool Toasts::show(std::string text, float seconds) {
  if (!panel_) {
    SceneObject* panel = world_.rooms().instantiatePrefab(kPrefab);
    if (!panel) {
      world_.log().error("toast: cannot be shown: " + text);
      return false;
    }
    world_.keepAcrossRooms(*panel);
    panel_ = panel->shared_from_this();
    shownFor_ = 0.0f;  // a replaced message stays at full strength
  }
  text_ = std::move(text);
  // Leaves room for a full fade in and a full fade out; a shorter time would end the message
  // before it reached full strength.
  seconds_ = std::max(seconds, 2.0f * kFade);
  remaining_ = seconds_;
  for (auto& child : panel_->children())
    if (auto* t = child->getComponent<Text>()) t->text = text_;
  applyAlpha(shownFor_ < kFade ? shownFor_ / kFade : 1.0f);
  world_.log().info("toast: " + text_);
  return true;
}

void Toasts::hide() {
  if (SceneObject* panel = panel_.get()) world_.destroy(*panel);
  panel_.reset();
  remaining_ = 0.0f;
}

void Toasts::lateFrame(float /*dt*/) {
  if (!panel_) return;
  // Unscaled time is used in place of the parameter, so slowing the game does not prolong a
  // message.
  const float dt = world_.time().unscaledDeltaTime;
  shownFor_ += dt;
  remaining_ -= dt;
  if (remaining_ <= 0.0f) {
    hide();
    return;
  }
  // The smallest value wins: a quarter of kFade after the start, or before the end, gives 0.25,
  // and in between 1.
  applyAlpha(std::min({1.0f, shownFor_ / kFade, remaining_ / kFade}));
}

// Every picture and text of the panel (opaque in the prefab) at `alpha`.
void Toasts::applyAlpha(float alpha) {
  // A std::function, because the lambda has to call itself by name to reach the children.
  std::function<void(SceneObject&)> fade = [&](SceneObject& o) {
    if (auto* image = o.getComponent<Image>()) image->color.a = alpha;
    if (auto* t = o.getComponent<Text>()) t->color.a = alpha;
    for (auto& child : o.children()) fade(*child);
  };
  if (SceneObject* panel = panel_.get()) fade(*panel);
}

void Toasts::dump(Json& out) const {
  out["toast"] = {{"showing", isShowing()}, {"text", isShowing() ? text_ : std::string()}};
}

SUNNY_SYSTEM(Toasts, Toasts);

}  // namespace engine
