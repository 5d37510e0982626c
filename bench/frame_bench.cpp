// The frame of the real game: the reception room file with its scripts, drawn every frame at
// 1280x720 in software, a boy from the strip held by the pointer and moved on every frame. Beside
// it, in the same run, the bare program: SDL and Box2D alone drawing the same pictures at the same
// sizes and stepping the same bodies with one of them dragged, so that the ratio of the two comes
// from one run on one machine. Also the same frame with extra pickable items in the room, and the
// heap allocations of a frame.
//
//   build/frame_bench                       every figure, then the ratio to the bare program
//   build/frame_bench --benchmark_filter=Reception/0
//   build/frame_bench --benchmark_filter='/1000/'   1,000 extra items, game and bare
//   build/frame_bench --benchmark_filter=ReceptionWhole   every frame drawn whole
//   SUNNY_BENCH_SHOTS=/tmp build/frame_bench ...    also a picture of each room as timed
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "counting_new.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/render/graphics.h"
#include "engine/render/render_system.h"
#include "engine/render/screen_fit.h"
#include "engine/ui/ui.h"

using namespace engine;
using Clock = std::chrono::steady_clock;

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kWidth = 1280, kHeight = 720;
constexpr int kReception = 2;

std::map<std::string, double> gMedians;  // by benchmark name, for the closing ratio

// Per-frame times of one run: median and 99th percentile, in milliseconds.
class FrameTimes {
 public:
  void add(Clock::duration d) {
    ms_.push_back(std::chrono::duration<double, std::milli>(d).count());
  }
  // The frame's phases as the world timed them: what the items cost apart from their drawing;
  // and what its drawing did.
  void add(const FrameTimings& t, const RenderSystem::DrawStats& s) {
    physics_.push_back(t.fixedTicks);
    logic_.push_back(t.input + t.updates + t.sequences + t.tweens + t.loads);
    draw_.push_back(t.draw);
    stats_.push_back(s);
  }
  void report(benchmark::State& state, const std::string& name) {
    if (ms_.empty()) return;
    std::vector<double> sorted = ms_;
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted[sorted.size() / 2];
    const double p99 = sorted[std::min(sorted.size() - 1, sorted.size() * 99 / 100)];
    state.counters["median_ms"] = median;
    state.counters["p99_ms"] = p99;
    gMedians[name] = median;
    if (physics_.size() != ms_.size()) return;
    // The slow frames (over 1.5x the median) apart: drawn whole, making copies, or neither.
    int slow = 0, whole = 0, copying = 0;
    double pixels = 0.0;
    for (std::size_t i = 0; i < ms_.size(); ++i) {
      pixels += static_cast<double>(stats_[i].pixelsDrawn);
      if (ms_[i] <= 1.5 * median) continue;
      ++slow;
      whole += stats_[i].whole ? 1 : 0;
      copying += stats_[i].copiesMade > 0 ? 1 : 0;
      if (std::getenv("SUNNY_BENCH_SLOW"))
        std::fprintf(stderr,
                     "%s frame %zu: %.3f ms (draw %.3f, physics %.3f, logic %.3f), %d draws, "
                     "%lld pixels drawn%s, %d copies made\n",
                     name.c_str(), i, ms_[i], draw_[i], physics_[i], logic_[i], stats_[i].draws,
                     static_cast<long long>(stats_[i].pixelsDrawn),
                     stats_[i].whole ? " (whole)" : "", stats_[i].copiesMade);
    }
    state.counters["physics_ms"] = medianOf(physics_);
    state.counters["logic_ms"] = medianOf(logic_);
    state.counters["draw_ms"] = medianOf(draw_);
    state.counters["px_drawn"] = pixels / static_cast<double>(ms_.size());
    state.counters["slow_frames"] = slow;
    state.counters["slow_whole"] = whole;
    state.counters["slow_copying"] = copying;
  }

 private:
  static double medianOf(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  }
  std::vector<double> ms_, physics_, logic_, draw_;
  std::vector<RenderSystem::DrawStats> stats_;
};

// The reception as the game plays it, drawn every frame, with `extra` juice boxes from the
// fridge's templates standing about the room as a child would leave them: in rows on the floor,
// each row on the one below, none inside another or inside the furniture, then settled. A room
// holds about 150 boxes of their own size, so the extra ones are made small enough
// (`kExtraScale`) for 1,000 to stand on the floor below the strip; they are the same pickable
// items with the same scripts, physics and picture.
class Reception {
 public:
  static constexpr float kExtraScale = 0.3f;

  explicit Reception(int extra) {
    drawing_ = world_.system<RenderSystem>();
    drawing_->open(kWidth, kHeight, false);
    drawing_->setDrawEveryFrame(true);
    if (!world_.rooms().openNow(kReception)) return;
    world_.step(kFrame);
    if (extra > 0 && !placeItems(extra)) return;
    // Settled: what was placed rests and sleeps, textures made.
    for (int i = 0; i < 600 && (i < 60 || asleep() < extra); i += 10) world_.stepFrames(10);
    // A boy taken from the strip and held in the room.
    if (SceneObject* boy = world_.find("Boy1")) {
      const Vec2 at = screenRectOf(*boy).center();
      world_.input().press(at);
      world_.step(kFrame);
      for (int i = 1; i <= 20; ++i) {
        world_.input().move(at + (Vec2{1000.0f, 600.0f} - at) * (static_cast<float>(i) / 20.0f));
        world_.step(kFrame);
      }
      holding_ = true;
    }
    if (const char* dir = std::getenv("SUNNY_BENCH_SHOTS"))
      drawing_->screenshot(std::filesystem::path(dir) /
                           ("reception-" + std::to_string(extra) + ".png"));
  }
  bool ready() const { return holding_; }
  // One frame with the held boy moved along a circle; `whole`: drawn whole, as though nothing
  // of the frame before were kept.
  void frame(bool whole = false) {
    ++n_;
    if (whole) drawing_->invalidate();
    const float a = static_cast<float>(n_) * 0.05f;
    world_.input().move({1000.0f + 200.0f * std::cos(a), 600.0f + 100.0f * std::sin(a)});
    world_.step(kFrame);
  }
  World& world() { return world_; }
  const RenderSystem& drawing() const { return *drawing_; }
  int asleep() const { return world_.dump()["physics"]["asleep"].get<int>(); }

 private:
  // Columns across the floor between the walls, each as high as the free space above the floor
  // there (up to the first collider a ray upwards meets: the desk, the fridge's top, the strip),
  // filled bottom row first. False when the room cannot hold `extra` items.
  bool placeItems(int extra) {
    SceneObject* juice = world_.findPath("Canvas/Room/Fridge/Templates/Juice");
    SceneObject* room = world_.findPath("Canvas/Room");
    SceneObject* floor = world_.findPath("Canvas/Room/Floor");
    SceneObject* left = world_.findPath("Canvas/Room/WallLeft");
    SceneObject* right = world_.findPath("Canvas/Room/WallRight");
    if (!juice || !room || !floor || !left || !right) return false;
    auto box = [](SceneObject& o) {
      const auto* c = o.getComponent<BoxCollider2D>();
      return c ? c->worldSize() : Vec2{};
    };
    const Vec2 item = box(*juice) * kExtraScale;
    const float floorTop = floor->position().y + box(*floor).y / 2.0f;
    const float from = left->position().x + box(*left).x / 2.0f;
    const float to = right->position().x - box(*right).x / 2.0f;
    const Vec2 pitch{item.x * 1.15f, item.y * 1.02f};  // a gap beside and above each
    PhysicsSystem& p = physics(world_);
    std::vector<Vec2> places;
    for (float x = from + pitch.x / 2.0f; x + item.x / 2.0f < to; x += pitch.x) {
      // The free height over the whole width of the column.
      float free = 20.0f;
      for (float edge : {x - item.x / 2.0f, x, x + item.x / 2.0f}) {
        const RaycastHit2D hit = p.raycast({edge, floorTop + 1e-3f}, {0.0f, 1.0f}, free);
        if (hit) free = std::min(free, hit.distance);
      }
      for (float y = floorTop + pitch.y - item.y / 2.0f; y + item.y / 2.0f < floorTop + free;
           y += pitch.y)
        places.push_back({x, y});
    }
    if (static_cast<int>(places.size()) < extra) {
      std::fprintf(stderr, "the room holds %zu extra items, not %d\n", places.size(), extra);
      return false;
    }
    // Bottom rows first, so that a smaller count lies on the floor.
    std::stable_sort(places.begin(), places.end(),
                     [](Vec2 a, Vec2 b) { return a.y < b.y - 1e-4f; });
    for (int i = 0; i < extra; ++i) {
      SceneObject& copy = world_.instantiate(*juice, room);
      copy.transform.localScale = {kExtraScale, kExtraScale, 1.0f};
      copy.setPosition({places[static_cast<std::size_t>(i)].x,
                        places[static_cast<std::size_t>(i)].y, copy.position().z});
      copy.setActive(true);
    }
    return true;
  }

  World world_;
  RenderSystem* drawing_ = nullptr;
  bool holding_ = false;
  int n_ = 0;
};

void timeReception(benchmark::State& state, bool whole) {
  Reception room(static_cast<int>(state.range(0)));
  if (!room.ready()) {
    state.SkipWithError("the reception did not open, or no boy to drag");
    return;
  }
  FrameTimes times;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    room.frame(whole);
    times.add(Clock::now() - t0);
    times.add(room.world().frameTimings(), room.drawing().drawStats());
  }
  times.report(state, (whole ? "ReceptionWhole/" : "Reception/") + std::to_string(state.range(0)));
  state.counters["items"] = static_cast<double>(state.range(0));
  // Bodies asleep at the end: a heap that stays awake costs Box2D's solving on every tick.
  const Json physics = room.world().dump()["physics"];
  state.counters["bodies"] = physics["bodies"].get<double>();
  state.counters["asleep"] = physics["asleep"].get<double>();
}
// The game redraws only what changed since the frame before (the held boy, what he passes over);
// drawn whole, it draws every picture, as the bare program does.
void ReceptionFrame(benchmark::State& state) {
  timeReception(state, false);
}
void ReceptionWholeFrame(benchmark::State& state) {
  timeReception(state, true);
}
BENCHMARK(ReceptionWholeFrame)
    ->Name("ReceptionWhole")
    ->Arg(0)
    ->Arg(1000)
    ->Iterations(600)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(ReceptionFrame)
    ->Name("Reception")
    ->Arg(0)
    ->Arg(100)
    ->Arg(250)
    ->Arg(500)
    ->Arg(1000)
    ->Iterations(600)
    ->Unit(benchmark::kMillisecond);

// Heap allocations in a frame of the reception with the drag going on.
void ReceptionAllocations(benchmark::State& state) {
  Reception room(0);
  if (!room.ready()) {
    state.SkipWithError("the reception did not open, or no boy to drag");
    return;
  }
  for (int i = 0; i < 60; ++i) room.frame();
  std::uint64_t allocations = 0, frames = 0;
  for (auto _ : state) {
    const std::uint64_t before = test::allocationCount();
    room.frame();
    allocations += test::allocationCount() - before;
    ++frames;
  }
  state.counters["allocs_per_frame"] =
      frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0;
}
BENCHMARK(ReceptionAllocations)->Iterations(300)->Unit(benchmark::kMillisecond);

// ---- The bare program ----

struct SurfaceDeleter {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
struct TextureDeleter {
  void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
};
struct RendererDeleter {
  void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
};

// What the reception draws and simulates, read off the real room once, then done with SDL and
// Box2D alone. Drawn as a careful SDL program would draw the same pictures: in the game's order
// (root canvases by sorting order, each in hierarchy order, within the scroll views' masks), each
// rasterised once at its drawn size in the target's pixel layout with its colour and strength
// baked in, and copied one to one (the opaque background without blending). Each collider is a
// Box2D box, one body moved every frame. Not drawn: text and particles (the still reception shows
// none), turning.
class Bare {
 public:
  // With the same `extra` juice boxes as the game's frame, at the places where they came to rest.
  explicit Bare(int extra) : b2_(b2Vec2(0.0f, -9.81f)) {
    surface_.reset(
        SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888));
    renderer_.reset(SDL_CreateSoftwareRenderer(surface_.get()));
    // As the game's physics: bodies at rest sleep (Box2D's default).
    Reception room(extra);
    if (!room.ready()) return;
    World& w = room.world();
    std::vector<const Canvas*> canvases;
    for (const auto* roots : {&w.roomRoots(), &w.keptRoots()})
      for (const auto& root : *roots) findCanvases(*root, canvases);
    std::stable_sort(canvases.begin(), canvases.end(), [](const Canvas* a, const Canvas* b) {
      return a->sortingOrder < b->sortingOrder;
    });
    const SDL_Rect whole{0, 0, kWidth, kHeight};
    for (const Canvas* c : canvases) walk(c->object(), whole, w.options().contentDir / "sprites");
    for (auto* box : w.findObjectsOfType<BoxCollider2D>()) {
      if (!box->isActiveAndEnabled()) continue;
      const Vec3 p = box->object().position();
      const Vec2 s = box->worldSize();
      b2BodyDef def;
      const bool dynamic = box->attachedRigidbody() != nullptr;
      def.type = dynamic ? b2_dynamicBody : b2_staticBody;
      def.position.Set(p.x, p.y);
      b2Body* body = b2_.CreateBody(&def);
      b2PolygonShape shape;
      shape.SetAsBox(std::max(0.01f, std::fabs(s.x) / 2.0f),
                     std::max(0.01f, std::fabs(s.y) / 2.0f));
      body->CreateFixture(&shape, 1.0f)->SetSensor(box->isTrigger);
      if (dynamic && !dragged_) dragged_ = body;
    }
    colliders_ = static_cast<int>(b2_.GetBodyCount());
  }
  bool ready() const { return !pictures_.empty(); }
  int pictures() const { return static_cast<int>(pictures_.size()); }
  int colliders() const { return colliders_; }

  void frame() {
    ++n_;
    if (dragged_) {
      const float a = static_cast<float>(n_) * 0.05f;
      dragged_->SetTransform({2.0f + 2.0f * std::cos(a), 1.0f * std::sin(a)}, 0.0f);
    }
    for (accumulated_ += kFrame; accumulated_ >= 0.02f; accumulated_ -= 0.02f)
      b2_.Step(0.02f, 8, 3);
    const SDL_Rect* clip = nullptr;
    for (const auto& p : pictures_) {
      if (clip != p.clip) {
        clip = p.clip;
        SDL_RenderSetClipRect(renderer_.get(), clip);
      }
      SDL_RenderCopy(renderer_.get(), p.texture.get(), nullptr, &p.at);
    }
    SDL_RenderSetClipRect(renderer_.get(), nullptr);
    SDL_RenderFlush(renderer_.get());
  }

 private:
  static void findCanvases(const SceneObject& o, std::vector<const Canvas*>& out) {
    if (!o.activeSelf()) return;
    if (const auto* c = o.getComponent<Canvas>(); c && c->isActiveAndEnabled()) {
      out.push_back(c);
      return;
    }
    for (const auto& ch : o.children()) findCanvases(*ch, out);
  }

  void walk(const SceneObject& o, SDL_Rect clip, const std::filesystem::path& sprites) {
    if (!o.activeSelf()) return;
    const ScreenRect r = screenRectOf(o);
    const float scale = static_cast<float>(kWidth) / 1920.0f;
    const SDL_Rect at{static_cast<int>(std::lround(r.left * scale)),
                      static_cast<int>(std::lround(r.top * scale)),
                      static_cast<int>(std::lround(r.width() * scale)),
                      static_cast<int>(std::lround(r.height() * scale))};
    if (const auto* image = o.getComponent<Image>();
        image && image->isActiveAndEnabled() && !image->sprite.empty() && image->color.a > 0)
      add(*image, at, clip, sprites);
    if (const auto* mask = o.getComponent<RectMask>(); mask && mask->isActiveAndEnabled()) {
      SDL_Rect inside{};
      if (!SDL_IntersectRect(&clip, &at, &inside)) return;
      clip = inside;
    }
    for (const auto& ch : o.children()) walk(*ch, clip, sprites);
  }

  void add(const Image& image, const SDL_Rect& at, const SDL_Rect& clip,
           const std::filesystem::path& sprites) {
    const std::string& src = image.sprite.source;
    SDL_Rect shows{};
    if (at.w < 1 || at.h < 1 || src.rfind("svg:", 0) != 0 || !SDL_IntersectRect(&at, &clip, &shows))
      return;
    std::ifstream in(sprites / src.substr(4), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string doc = text.str();
    SDL_RWops* rw = SDL_RWFromConstMem(doc.data(), static_cast<int>(doc.size()));
    std::unique_ptr<SDL_Surface, SurfaceDeleter> raster(IMG_LoadSizedSVG_RW(rw, at.w, at.h));
    SDL_RWclose(rw);
    if (!raster) return;
    // In the target's layout at exactly the drawn size (the rasteriser keeps the proportions).
    std::unique_ptr<SDL_Surface, SurfaceDeleter> converted(
        SDL_ConvertSurfaceFormat(raster.get(), SDL_PIXELFORMAT_ARGB8888, 0));
    std::unique_ptr<SDL_Surface, SurfaceDeleter> pic(
        SDL_CreateRGBSurfaceWithFormat(0, at.w, at.h, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!converted || !pic) return;
    SDL_SetSurfaceBlendMode(converted.get(), SDL_BLENDMODE_NONE);
    if (SDL_SoftStretchLinear(converted.get(), nullptr, pic.get(), nullptr) != 0) return;
    Color tint = image.color;
    if (const auto* button = image.object().getComponent<Button>())
      tint = multiply(tint, button->currentTint());
    bool opaque = true;
    for (int y = 0; y < pic->h; ++y) {
      auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(pic->pixels) + y * pic->pitch);
      for (int x = 0; x < pic->w; ++x) {
        const Uint32 p = row[x];
        const auto ch = [&](int shift, float k) {
          return static_cast<Uint32>(std::lround(static_cast<float>((p >> shift) & 0xFF) * k))
                 << shift;
        };
        row[x] = ch(24, tint.a) | ch(16, tint.r) | ch(8, tint.g) | ch(0, tint.b);
        opaque = opaque && (row[x] >> 24) == 0xFF;
      }
    }
    std::unique_ptr<SDL_Texture, TextureDeleter> t(
        SDL_CreateTextureFromSurface(renderer_.get(), pic.get()));
    SDL_SetTextureBlendMode(t.get(), opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    const bool clipped = !SDL_RectEquals(&shows, &at);
    if (clipped) clips_.push_back(std::make_unique<SDL_Rect>(clip));
    pictures_.push_back({std::move(t), at, clipped ? clips_.back().get() : nullptr});
  }

  struct Picture {
    std::unique_ptr<SDL_Texture, TextureDeleter> texture;
    SDL_Rect at;
    const SDL_Rect* clip;  // within a mask; null: none
  };
  std::vector<std::unique_ptr<SDL_Rect>> clips_;
  std::unique_ptr<SDL_Surface, SurfaceDeleter> surface_;
  std::unique_ptr<SDL_Renderer, RendererDeleter> renderer_;
  std::vector<Picture> pictures_;
  b2World b2_;
  b2Body* dragged_ = nullptr;
  float accumulated_ = 0.0f;
  int colliders_ = 0;
  int n_ = 0;
};

void BareReception(benchmark::State& state) {
  Bare bare(static_cast<int>(state.range(0)));
  if (!bare.ready()) {
    state.SkipWithError("nothing to draw");
    return;
  }
  for (int i = 0; i < 60; ++i) bare.frame();
  FrameTimes times;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    bare.frame();
    times.add(Clock::now() - t0);
  }
  times.report(state, "Bare/" + std::to_string(state.range(0)));
  state.counters["pictures"] = bare.pictures();
  state.counters["bodies"] = bare.colliders();
}
BENCHMARK(BareReception)
    ->Name("Bare")
    ->Arg(0)
    ->Arg(1000)
    ->Iterations(600)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Each frame over the bare program with the same extra items, or else the one without.
  for (const auto& [name, median] : gMedians) {
    if (name.rfind("Bare", 0) == 0) continue;
    const std::string items = name.substr(name.find('/') + 1);
    auto bare = gMedians.find("Bare/" + items);
    if (bare == gMedians.end()) bare = gMedians.find("Bare/0");
    if (bare == gMedians.end() || !(bare->second > 0.0)) continue;
    std::printf("%-16s median %.3f ms = %.2fx the bare program %s (%.3f ms)\n", name.c_str(),
                median, median / bare->second, bare->first.c_str(), bare->second);
  }
  return 0;
}
