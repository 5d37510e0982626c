#pragma once

// Fitting the 1920x1080 picture into the output, and boxes in it: what drawing, the inspector and
// the window's events share.

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/core/camera.h"
#include "engine/core/math.h"
#include "engine/core/scene_object.h"

namespace engine {

inline Uint8 channel(float v) {
  return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

inline Color multiply(Color a, Color b) {
  return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// Where the 1920x1080 picture sits in the output: uniformly scaled, centred, black bars around.
struct Letterbox {
  float scale = 1.0f;
  float ox = 0.0f;
  float oy = 0.0f;

  static Letterbox fit(int width, int height) {
    Letterbox b;
    b.scale = std::min(static_cast<float>(width) / kReferenceWidth,
                       static_cast<float>(height) / kReferenceHeight);
    b.ox = std::floor((static_cast<float>(width) - kReferenceWidth * b.scale) / 2.0f);
    b.oy = std::floor((static_cast<float>(height) - kReferenceHeight * b.scale) / 2.0f);
    return b;
  }
  Vec2 toOutput(Vec2 reference) const {
    return {ox + reference.x * scale, oy + reference.y * scale};
  }
  Vec2 toReference(Vec2 output) const { return {(output.x - ox) / scale, (output.y - oy) / scale}; }
  SDL_Rect content() const {
    return {static_cast<int>(ox), static_cast<int>(oy),
            static_cast<int>(std::lround(kReferenceWidth * scale)),
            static_cast<int>(std::lround(kReferenceHeight * scale))};
  }
};

// World units to output pixels through one camera.
struct View {
  const Camera* camera = nullptr;
  Letterbox box;

  Vec2 toOutput(Vec2 world) const {
    if (camera) return box.toOutput(camera->worldToScreen(world));
    return box.toOutput({kReferenceWidth / 2.0f + world.x * kCanvasUnitsPerWorldUnit,
                         kReferenceHeight / 2.0f - world.y * kCanvasUnitsPerWorldUnit});
  }
  float pixelsPerUnit() const {
    return (camera ? camera->pixelsPerUnit() : kCanvasUnitsPerWorldUnit) * box.scale;
  }
};

// A box in an object's local units (y up).
struct LocalBox {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  float width() const { return x1 - x0; }
  float height() const { return y1 - y0; }
};

inline LocalBox rectBox(const SceneObject& o) {
  const Vec2 size = o.rect.size;
  const float x0 = -o.rect.pivot.x * size.x, y0 = -o.rect.pivot.y * size.y;
  return {x0, y0, x0 + size.x, y0 + size.y};
}

// A box shrunk to the picture's aspect ratio, centred in it.
inline LocalBox fitAspect(LocalBox b, Vec2 picture) {
  if (picture.x <= 0.0f || picture.y <= 0.0f || b.width() <= 0.0f || b.height() <= 0.0f) return b;
  const float want = picture.x / picture.y;
  const float cx = (b.x0 + b.x1) / 2.0f, cy = (b.y0 + b.y1) / 2.0f;
  float w = b.width(), h = b.height();
  if (w / h > want)
    w = h * want;
  else
    h = w / want;
  return {cx - w / 2.0f, cy - h / 2.0f, cx + w / 2.0f, cy + h / 2.0f};
}

struct Quad {
  Vec2 corners[4];  // output pixels
};

inline bool inside(const Quad& q, Vec2 p) {
  bool pos = false, neg = false;
  for (int i = 0; i < 4; ++i) {
    const Vec2 a = q.corners[i], b = q.corners[(i + 1) % 4];
    const float cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
    pos = pos || cross > 0.0f;
    neg = neg || cross < 0.0f;
  }
  return !(pos && neg);
}

inline Quad project(const Affine2D& m, const LocalBox& b, const View& view) {
  const Vec2 local[4] = {{b.x0, b.y0}, {b.x1, b.y0}, {b.x1, b.y1}, {b.x0, b.y1}};
  Quad q;
  for (int i = 0; i < 4; ++i) q.corners[i] = view.toOutput(m.apply(local[i]));
  return q;
}

}  // namespace engine
