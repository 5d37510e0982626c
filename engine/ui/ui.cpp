#include "engine/ui/ui.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/camera.h"
#include "engine/render/graphics.h"

namespace engine {

namespace {

constexpr float kFar = std::numeric_limits<float>::max();
constexpr ScreenRect kEverywhere{-kFar, -kFar, kFar, kFar};

// The camera that shows a UI object: its outermost canvas's, else the main camera.
const Camera* cameraFor(const SceneObject& object) {
  const Canvas* canvas = nullptr;
  for (const SceneObject* o = &object; o; o = o->parent())
    if (auto* c = o->getComponent<Canvas>()) canvas = c;
  if (canvas) return canvas->boundCamera();
  return object.world() ? object.world()->mainCamera() : nullptr;
}

Vec2 toScreen(const Camera* camera, Vec2 world) {
  if (camera) return camera->worldToScreen(world);
  // No camera: the view a default camera at the origin would give.
  return {kReferenceWidth / 2.0f + world.x * kCanvasUnitsPerWorldUnit,
          kReferenceHeight / 2.0f - world.y * kCanvasUnitsPerWorldUnit};
}

ScreenRect boxOf(const Affine2D& world, const RectSize& rect, const Camera* camera) {
  const float x0 = -rect.pivot.x * rect.size.x;
  const float y0 = -rect.pivot.y * rect.size.y;
  const float x1 = x0 + rect.size.x;
  const float y1 = y0 + rect.size.y;
  ScreenRect box{kFar, kFar, -kFar, -kFar};
  for (Vec2 corner : {Vec2{x0, y0}, Vec2{x1, y0}, Vec2{x0, y1}, Vec2{x1, y1}}) {
    const Vec2 s = toScreen(camera, world.apply(corner));
    box.left = std::min(box.left, s.x);
    box.right = std::max(box.right, s.x);
    box.top = std::min(box.top, s.y);
    box.bottom = std::max(box.bottom, s.y);
  }
  return box;
}

Affine2D localMatrix(const SceneObject& o) {
  return Affine2D::trs(o.transform.localPosition.xy(), o.transform.localEulerAngles.z,
                       o.transform.localScale.xy());
}

using HitFn = std::function<bool(SceneObject&, const ScreenRect&, const ScreenRect&)>;

// Children before their parent and the last child first: that is top-down in the picture.
SceneObject* walkTopDown(SceneObject& o, const Affine2D& parentWorld, const Camera* camera,
                         Vec2 point, const ScreenRect& clip, const HitFn& hit) {
  if (!o.activeSelf() || o.isDestroyed()) return nullptr;
  const Affine2D world = parentWorld * localMatrix(o);
  const ScreenRect box = boxOf(world, o.rect, camera);
  ScreenRect childClip = clip;
  if (auto* mask = o.getComponent<RectMask>(); mask && mask->enabled())
    childClip = clip.intersect(box);
  if (childClip.contains(point)) {
    const auto& children = o.children();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
      if (SceneObject* found = walkTopDown(**it, world, camera, point, childClip, hit))
        return found;
  }
  return hit(o, box, clip) ? &o : nullptr;
}

bool takesRaycasts(const SceneObject& o) {
  for (const Image* image : o.getComponents<Image>())
    if (image->enabled() && image->raycastTarget) return true;
  return false;
}

const SceneObject& viewportOf(const ScrollRect& s) {
  return s.viewport ? *s.viewport : s.object();
}

// The nearest enabled button on the object or above it.
Button* buttonAt(SceneObject* o) {
  for (; o; o = o->parent())
    for (Button* b : o->getComponents<Button>())
      if (b->isActiveAndEnabled()) return b;
  return nullptr;
}

// An enabled scroll view on the object whose viewport holds the point.
ScrollRect* scrollOn(const SceneObject& o, Vec2 point) {
  for (ScrollRect* s : o.getComponents<ScrollRect>())
    if (s->isActiveAndEnabled() && screenRectOf(viewportOf(*s)).contains(point)) return s;
  return nullptr;
}

// The nearest such scroll view on the object or above it.
ScrollRect* scrollAt(SceneObject* o, Vec2 point) {
  for (; o; o = o->parent())
    if (ScrollRect* s = scrollOn(*o, point)) return s;
  return nullptr;
}

// Content units (its parent's local x) per reference pixel of horizontal pointer movement.
float contentUnitsPerPixel(const SceneObject& content) {
  const Camera* camera = cameraFor(content);
  const float ppu = camera ? camera->pixelsPerUnit() : kCanvasUnitsPerWorldUnit;
  const Affine2D parent = content.parent() ? content.parent()->worldMatrix() : Affine2D{};
  Affine2D inverse;
  if (!parent.inverse(inverse)) return 0.0f;
  return inverse.applyVector({1.0f / ppu, 0.0f}).x;
}

// Moves the content by `pixels` and keeps it over the viewport; true when it met an edge.
bool scrollBy(ScrollRect& scroll, float pixels) {
  SceneObject* content = scroll.content.get();
  if (!content) return false;
  const float unitsPerPixel = contentUnitsPerPixel(*content);
  if (unitsPerPixel == 0.0f) return false;
  content->transform.localPosition.x += pixels * unitsPerPixel;
  const ScreenRect view = screenRectOf(viewportOf(scroll));
  const ScreenRect box = screenRectOf(*content);
  float shift = 0.0f;
  if (box.width() > view.width()) {
    if (box.left > view.left)
      shift = view.left - box.left;
    else if (box.right < view.right)
      shift = view.right - box.right;
  } else {
    shift = view.left - box.left;  // narrower content stays at the left
  }
  if (std::fabs(shift) < 1e-3f) return false;
  content->transform.localPosition.x += shift * unitsPerPixel;
  return true;
}

}  // namespace

ScreenRect ScreenRect::intersect(const ScreenRect& o) const {
  return {std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
          std::min(bottom, o.bottom)};
}

ScreenRect screenRectOf(const SceneObject& object) {
  return boxOf(object.worldMatrix(), object.rect, cameraFor(object));
}

// ---- Hit testing
// ---------------------------------------------------------------------------------

SceneObject* UiSystem::topmost(Vec2 screen, const HitFn& hit) const {
  struct Layer {
    int order;
    std::size_t index;
    SceneObject* object;
    const Camera* camera;
  };
  std::vector<Layer> layers;
  world_.forEachActive([&](SceneObject& o) {
    const Canvas* canvas = o.getComponent<Canvas>();
    if (!canvas || !canvas->enabled()) return true;
    // A canvas inside another one is drawn as part of it.
    for (const SceneObject* a = o.parent(); a; a = a->parent())
      if (a->getComponent<Canvas>()) return true;
    layers.push_back({canvas->sortingOrder, layers.size(), &o, canvas->boundCamera()});
    return true;
  });
  std::sort(layers.begin(), layers.end(), [](const Layer& a, const Layer& b) {
    return a.order != b.order ? a.order > b.order : a.index > b.index;
  });
  for (const Layer& layer : layers) {
    const SceneObject* parent = layer.object->parent();
    const Affine2D parentWorld = parent ? parent->worldMatrix() : Affine2D{};
    if (SceneObject* found =
            walkTopDown(*layer.object, parentWorld, layer.camera, screen, kEverywhere, hit))
      return found;
  }
  return nullptr;
}

SceneObject* UiSystem::hitTest(Vec2 screen) const {
  return topmost(screen, [screen](SceneObject& o, const ScreenRect& box, const ScreenRect& clip) {
    return clip.contains(screen) && box.contains(screen) && takesRaycasts(o);
  });
}

// ---- Presses
// -------------------------------------------------------------------------------------

void UiSystem::beginPress(Vec2 screen) {
  endPress();
  SceneObject* hit = hitTest(screen);
  pressOverUi_ = hit != nullptr;
  pressStart_ = screen;
  pressMovedFar_ = false;
  if (Button* b = buttonAt(hit); b && b->interactable) {
    pressedButton_ = b->ref<Button>();
    b->pressed_ = true;
  }
  if (!hit) {
    // A scroll view without a raycast image of its own still takes a drag on its viewport.
    hit = topmost(screen, [screen](SceneObject& o, const ScreenRect&, const ScreenRect& clip) {
      return clip.contains(screen) && scrollOn(o, screen);
    });
  }
  if (ScrollRect* scroll = scrollAt(hit, screen)) {
    dragScroll_ = scroll->ref<ScrollRect>();
    scroll->velocity_ = 0.0f;  // a touch stops a coasting strip
    scroll->dragging_ = false;
  }
}

void UiSystem::trackPress(Vec2 screen) {
  if (!pressMovedFar_ && (screen - pressStart_).length() > kDragThreshold) {
    pressMovedFar_ = true;
    if (ScrollRect* scroll = dragScroll_.get()) {
      scroll->dragging_ = true;
      scroll->lastPointerX_ = pressStart_.x;  // the content catches up with the finger
      if (Button* b = pressedButton_.get()) b->pressed_ = false;
      pressedButton_.reset();
    }
  }
  Button* b = pressedButton_.get();
  if (!b) return;
  // Switched off mid-press: this press can no longer click it.
  if (!b->isActiveAndEnabled() || !b->interactable) {
    b->pressed_ = false;
    pressedButton_.reset();
    return;
  }
  b->pressed_ = buttonAt(hitTest(screen)) == b;
}

void UiSystem::endPress() {
  if (Button* b = pressedButton_.get()) b->pressed_ = false;
  pressedButton_.reset();
  if (ScrollRect* s = dragScroll_.get()) s->dragging_ = false;
  dragScroll_.reset();
}

void UiSystem::beginFrame() {
  const Input& input = world_.input();
  const Vec2 at = input.pointerPosition();
  if (input.pointerDown()) {
    beginPress(at);
  } else if (!input.pointerHeld() && !input.pointerUp()) {
    pressOverUi_ = false;
  }
  if (!input.pointerHeld() && !input.pointerUp()) return;
  trackPress(at);
  if (!input.pointerUp()) return;
  // Released: a click when it ends over the button it began on.
  std::shared_ptr<Button> clicked = pressedButton_.lock();
  const bool over = clicked && clicked->pressed_;
  if (clicked) clicked->pressed_ = false;
  pressedButton_.reset();
  if (over) clicked->click();
}

// ---- Scrolling
// -----------------------------------------------------------------------------------

void UiSystem::componentJoined(Component& c) {
  scrollRects_.take(c);
}

void UiSystem::lateFrame(float /*dt*/) {
  // Scroll views keep working while the game is paused.
  const float dt = world_.time().unscaledDeltaTime;
  const Input& input = world_.input();
  if (ScrollRect* s = dragScroll_.get()) {
    if (s->dragging_) {
      const float x = input.pointerPosition().x;
      const float dx = x - s->lastPointerX_;
      s->lastPointerX_ = x;
      if (s->horizontal && s->isActiveAndEnabled()) {
        scrollBy(*s, dx);
        // Smoothed, so the speed on release is that of the last few frames.
        if (dt > 0.0f) s->velocity_ += (dx / dt - s->velocity_) * std::min(1.0f, dt * 10.0f);
      } else {
        s->velocity_ = 0.0f;
      }
    }
    if (!input.pointerHeld()) {
      s->dragging_ = false;
      dragScroll_.reset();
    }
  }
  scrollRects_.forEach([dt](ScrollRect& s) {
    if (s.dragging_) return;
    if (!s.horizontal) {
      s.velocity_ = 0.0f;
      return;
    }
    if (s.velocity_ == 0.0f) return;
    if (scrollBy(s, s.velocity_ * dt)) {
      s.velocity_ = 0.0f;  // stopped by an edge
      return;
    }
    s.velocity_ *= std::pow(s.inertia, dt);
    if (std::fabs(s.velocity_) < 1.0f) s.velocity_ = 0.0f;
  });
}

SUNNY_SYSTEM(UiSystem, UiEvents);

}  // namespace engine
