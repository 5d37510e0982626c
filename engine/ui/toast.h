#pragma once

#include <string>

#include "engine/core/ref.h"
#include "engine/core/world.h"

namespace engine {

// A short message over the game for a few seconds ("Saved in Pictures/Sunny Hospital"), for the
// grown-up beside the child. It takes no input, so play carries on under it, and it stays through
// a room change. A new message replaces the one showing.
//
//   if (auto* toasts = world().system<Toasts>()) toasts->show("Sorry, no video now",
//   Toasts::kLong);
//
// The panel is content/prefabs/<kPrefab>: a root object with a Canvas and a child "Text". It
// fades in and out, counted in real time, so a paused game still sees it go.
class Toasts : public System {
 public:
  static constexpr const char* kPrefab = "shell/toast.json";
  static constexpr float kShort = 2.0f;  // seconds
  static constexpr float kLong = 3.5f;
  static constexpr float kFade = 0.25f;

  explicit Toasts(World& world) : System(world) {}

  // False, with the message logged as an error, when the panel cannot be built.
  bool show(std::string text, float seconds = kShort);
  void hide();
  bool isShowing() const { return static_cast<bool>(panel_); }
  const std::string& text() const { return text_; }
  float remaining() const { return remaining_; }

  void lateFrame(float dt) override;
  void dump(Json& out) const override;

 private:
  void applyAlpha(float alpha);

  Ref<SceneObject> panel_;
  std::string text_;
  float shownFor_ = 0.0f;
  float remaining_ = 0.0f;
  float seconds_ = 0.0f;
};

}  // namespace engine
