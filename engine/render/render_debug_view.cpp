// Drawing: the inspector overlay (F1): outlines of colliders, frame time, what is under the
// pointer.
#include "engine/render/render_impl.h"

#include <algorithm>
#include <cstdio>
#include "engine/core/registry.h"

namespace engine {

// Works in output pixels. Index 4 wraps to corner 0, so the five points close the loop, and the
// second pass, one pixel right and down, thickens the line.
void RenderSystem::Impl::outline(const Quad& q, Color c) {
  SDL_SetRenderDrawColor(renderer.get(), channel(c.r), channel(c.g), channel(c.b), channel(c.a));
  for (float d : {0.0f, 1.0f}) {
    SDL_FPoint pts[5];
    for (int i = 0; i < 5; ++i) pts[i] = {q.corners[i % 4].x + d, q.corners[i % 4].y + d};
    SDL_RenderDrawLinesF(renderer.get(), pts, 5);
  }
}

// Runs from replay() after the frame's draws, clipped to the letterbox content. While the
// inspector is on, planDamage() asks for a whole redraw, which paints over the previous frame's
// outlines and label.
void RenderSystem::Impl::drawInspector(const View& view) {
  const Color green{0.1f, 0.95f, 0.3f, 1.0f};
  std::vector<std::pair<const SceneObject*, Quad>> colliders;
  DumpContext ctx;
  world.forEachActive([&](SceneObject& o) {
    for (const auto& c : o.components()) {
      if (c->isDestroyed() || !c->isActiveAndEnabled()) continue;
      const std::string_view type = c->typeName();
      constexpr std::string_view suffix = "Collider2D";
      const TypeInfo* info = c->typeInfo();
      if (!info || type.size() < suffix.size() || !type.ends_with(suffix)) continue;
      // Colliders are read through their declared fields: drawing does not know physics.
      const Json fields = info->dump(*c, ctx);
      // Defaults for a collider that declares no usable size or offset: the object's own rect,
      // centred on its origin.
      Vec2 size = o.rect.size, offset;
      // Leaves `out` as it was when the field is missing, malformed or [0, 0]; one non-zero number
      // is enough for both to be taken.
      const auto read = [&](const char* name, Vec2& out) {
        if (!fields.contains(name)) return;
        const Json& v = fields[name];
        if (v.is_array() && v.size() >= 2 && v[0].is_number() && v[1].is_number() &&
            (v[0].get<float>() != 0.0f || v[1].get<float>() != 0.0f))
          out = {v[0].get<float>(), v[1].get<float>()};
      };
      read("size", size);
      read("offset", offset);
      // A radius wins over any size and is shown as its bounding square: 0.5 gives a 1 x 1 box.
      if (fields.contains("radius") && fields["radius"].is_number()) {
        const float rr = fields["radius"].get<float>();
        size = {2.0f * rr, 2.0f * rr};
      }
      // Offset is the box's centre: size {2, 4} at offset {1, 0} spans 0 to 2 across and -2 to 2
      // up.
      const LocalBox b{offset.x - size.x / 2.0f, offset.y - size.y / 2.0f, offset.x + size.x / 2.0f,
                       offset.y + size.y / 2.0f};
      colliders.emplace_back(&o, project(o.worldMatrix(), b, view));
    }
    return true;
  });
  for (const auto& [o, q] : colliders) outline(q, green);

  const Vec2 pointer = view.box.toOutput(world.input().pointerPosition());
  const SceneObject* hit = nullptr;
  // Backwards, since what is drawn last lies on top. drawBox() fills `drawn` only with draws that
  // have an owner, so particles are never hit; colliders count only where no picture is.
  for (auto it = drawn.rbegin(); it != drawn.rend() && !hit; ++it)
    if (inside(it->second, pointer)) hit = it->first;
  for (auto it = colliders.rbegin(); it != colliders.rend() && !hit; ++it)
    if (inside(it->second, pointer)) hit = it->first;

  // Frame to frame, then where the world's step spends it (smoothed, so that it can be read).
  const FrameTimings& t = world.averageTimings();
  char ms[160];
  std::snprintf(ms, sizeof ms,
                "%.1f ms   step %.1f: input %.1f ticks %.1f update %.1f seq %.1f tween %.1f "
                "draw %.1f load %.1f",
                static_cast<double>(frameMs), t.frame, t.input, t.fixedTicks, t.updates,
                t.sequences, t.tweens, t.draw, t.loads);
  const std::string label = std::string(ms) + "   " + (hit ? hit->path() : std::string("-"));
  // At scale 0.3 the 30 would shrink to 9, so 12 is used.
  const int pixels = std::max(12, static_cast<int>(std::lround(30.0f * view.box.scale)));
  const auto text = texts.render(label, pixels, false, 0, Text::Align::Left);
  if (!text.texture) return;
  const float x = view.box.ox + 8.0f, y = view.box.oy + 8.0f;
  const SDL_FRect back{x - 4.0f, y - 2.0f, static_cast<float>(text.width) + 8.0f,
                       static_cast<float>(text.height) + 4.0f};
  // The alpha of 170 needs the blending draw mode, which replayIn() and execute() put back after
  // their opaque fills.
  SDL_SetRenderDrawColor(renderer.get(), 0, 0, 0, 170);
  SDL_RenderFillRectF(renderer.get(), &back);
  tint(text.texture, {1.0f, 1.0f, 0.6f, 1.0f});
  const SDL_FRect dst{x, y, static_cast<float>(text.width), static_cast<float>(text.height)};
  SDL_RenderCopyF(renderer.get(), text.texture, nullptr, &dst);
}

}  // namespace engine
