#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/registry.h"
#include "engine/core/served_list.h"
#include "engine/core/world.h"

namespace engine {

// An axis-aligned box on the screen in reference pixels (y down); the right and bottom edges are
// outside, so two boxes that touch never both hold a point.
struct ScreenRect {
  float left = 0.0f;
  float top = 0.0f;
  float right = 0.0f;
  float bottom = 0.0f;

  bool contains(Vec2 p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
  float width() const { return right - left; }
  float height() const { return bottom - top; }
  Vec2 center() const { return {(left + right) * 0.5f, (top + bottom) * 0.5f}; }
  ScreenRect intersect(const ScreenRect& o) const;
};

// The screen box of a UI object's rect (size and pivot), through the parent chain and the camera of
// its canvas, so rotation and scale are respected (a rotated rect gives its bounding box).
ScreenRect screenRectOf(const SceneObject& object);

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
  std::string clickSound;  // a sound path, played on a click by the AudioSource on this object

  // Plays `clickSound`, then calls every binding (and the listeners added by code).
  void click();
  void addListener(std::function<void()> fn);
  void removeAllListeners() { listeners_.clear(); }
  bool isPressed() const { return pressed_; }
  // The tint the button's image shows now: the renderer multiplies the Image colour on this
  // object by it. Pressed, not interactable, or normal (also while the button is disabled).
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

  // The topmost raycast-target image's object at a reference-pixel point, or null. Canvases by
  // sorting order (equal orders: the later in the hierarchy is on top), then hierarchy order with
  // the last child on top; RectMasks clip what lies below them.
  SceneObject* hitTest(Vec2 screen) const;
  // True while the current press began over UI (so world scripts can ignore it if they wish).
  bool pointerOverUi() const { return pressOverUi_; }

  // A press that moves farther than this (reference pixels) is a drag: it scrolls and cancels the
  // click of a button inside the scroll view.
  static constexpr float kDragThreshold = 20.0f;

  void beginFrame() override;
  void lateFrame(float dt) override;
  void componentJoined(Component& c) override;

 private:
  using HitFn = std::function<bool(SceneObject&, const ScreenRect& box, const ScreenRect& clip)>;
  // Walks the UI from the top of the picture down; the first object `hit` accepts is returned.
  SceneObject* topmost(Vec2 screen, const HitFn& hit) const;
  void beginPress(Vec2 screen);
  void trackPress(Vec2 screen);
  void endPress();

  Ref<Button> pressedButton_;
  Ref<ScrollRect> dragScroll_;
  ServedList<ScrollRect> scrollRects_;
  bool pressOverUi_ = false;
  Vec2 pressStart_;
  bool pressMovedFar_ = false;
};

// Calls one binding: used by buttons and by anything else that binds operations in room files.
// Errors (no target, unknown component or operation, an argument that does not fit, a failure)
// are reported as Registry::call does, in the name of `caller`, and the game carries on.
void callBinding(World& world, const Binding& binding, std::string_view caller = "binding");
// What would make the binding fail at every call (no such component type or operation, a target
// without them, an argument that does not fit), checked when its room is built; empty when none.
std::string bindingProblem(const Binding& binding);
// The first problem of a list, as "<where>[i] <problem>"; empty when there is none.
std::string bindingsProblem(std::string_view where, const std::vector<Binding>& bindings);

}  // namespace engine
