#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"

namespace engine {

// A button's call of an operation by name, with one fixed argument.
struct Binding {
  Ref<SceneObject> target;
  std::string component;  // type name; empty: every component of the target that has `op`
  std::string op;
  Json arg;  // null: no argument
};

// Clicked by a press and a release over it while interactable and enabled. Draws with the Image
// on its own object, tinted while pressed or not interactable.
class Button : public Component {
 public:
  bool interactable = true;
  Color normalColor{1, 1, 1, 1};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  std::vector<Binding> onClick;
  std::string clickSound;  // a sound path played on a click, optional

  // Calls every binding (and the listeners added by code).
  void click();
  void addListener(std::function<void()> fn);
  bool isPressed() const { return pressed_; }
  // The tint the button's image shows now.
  Color currentTint() const;

 private:
  friend class UiSystem;
  std::vector<std::function<void()>> listeners_;
  bool pressed_ = false;
};

// Scrolls its content horizontally (with a little inertia) while `horizontal` is on; the viewport
// (an object with a RectMask) clips the content.
class ScrollRect : public Component {
 public:
  Ref<SceneObject> content;
  Ref<SceneObject> viewport;  // empty: this object
  bool horizontal = true;
  float inertia = 0.135f;  // deceleration rate: fraction of the speed left after a second
  float velocity() const { return velocity_; }
  bool isDragging() const { return dragging_; }

 private:
  friend class UiSystem;
  float velocity_ = 0.0f;
  bool dragging_ = false;
  float lastPointerX_ = 0.0f;
};

// The UI event system: hit-tests raycast-target images from the top, presses and clicks buttons,
// drags scroll views. The topmost UI under the pointer takes the press.
class UiSystem : public System {
 public:
  explicit UiSystem(World& world) : System(world) {}

  // The topmost raycast-target image's object at a reference-pixel point, or null.
  SceneObject* hitTest(Vec2 screen) const;
  // True while the current press began over UI (so world scripts can ignore it if they wish).
  bool pointerOverUi() const { return pressOverUi_; }

  void beginFrame() override;
  void lateFrame(float dt) override;

 private:
  Ref<Button> pressedButton_;
  Ref<ScrollRect> dragScroll_;
  bool pressOverUi_ = false;
};

// Calls one binding: used by buttons and by anything else that binds operations in room files.
void callBinding(World& world, const Binding& binding);

}  // namespace engine
