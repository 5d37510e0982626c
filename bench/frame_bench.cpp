// One full headless frame (World::step, drawn every frame) at 1280x720: a room background, a
// number of vector props in the world, some of them turned, and a canvas with a strip of images
// and a caption on top; a hundred of the props are falling bodies. The scene is built in code by
// FrameScene, so other parts (bodies and colliders on the props) can be added in `addProp` without
// touching the benchmark itself.
#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/render/graphics.h"
#include "engine/render/render_system.h"

using namespace engine;

namespace {

constexpr std::array<const char*, 8> kProps = {
    "svg:reception/chair.svg", "svg:ui/star.svg",         "svg:reception/apple.svg",
    "svg:reception/book.svg",  "svg:reception/plant.svg", "svg:reception/juice_box.svg",
    "svg:reception/lamp.svg",  "svg:reception/coin.svg",
};

constexpr int kBodies = 100;

class FrameScene {
 public:
  explicit FrameScene(int props) {
    auto& cam = world_.createObject("Main Camera");
    cam.tag = "MainCamera";
    cam.addComponent<Camera>();
    drawing_ = world_.system<RenderSystem>();
    drawing_->open(1280, 720, false);
    drawing_->setDrawEveryFrame(true);

    auto& background = world_.createObject("Background");
    auto& bg = background.addComponent<SpriteRenderer>();
    bg.sprite.source = "svg:reception/background.svg";
    bg.sortingOrder = -100;
    auto& floor = world_.createObject("Floor");
    floor.transform.localPosition = {0, -5.2f};
    floor.addComponent<BoxCollider2D>().size = {20, 0.5f};
    for (int i = 0; i < props; ++i) addProp(i);

    auto& canvas = world_.createObject("Canvas");
    canvas.addComponent<Canvas>();
    for (int i = 0; i < 12; ++i) {
      auto& slot = world_.createObject("Slot" + std::to_string(i), &canvas);
      slot.transform.localPosition = {-880.0f + 160.0f * static_cast<float>(i), -460.0f};
      slot.rect.size = {140, 140};
      slot.addComponent<Image>().sprite.source = "svg:ui/panel.svg";
    }
    auto& caption = world_.createObject("Caption", &canvas);
    caption.transform.localPosition = {0, 460};
    caption.rect.size = {1200, 100};
    caption.addComponent<Text>().text = "Good morning!";
  }

  // One prop in the world: a sprite at half its own size, every third one turned.
  SceneObject& addProp(int i) {
    auto& o = world_.createObject("Prop" + std::to_string(i));
    const float x = -8.0f + static_cast<float>(i % 20) * 0.85f;
    const float y = -4.0f + static_cast<float>(i / 20 % 15) * 0.6f;
    o.transform.localPosition = {x, y};
    if (i % 3 == 0) o.transform.localEulerAngles = {0, 0, static_cast<float>(i * 7 % 360)};
    o.transform.localScale = {0.5f, 0.5f, 1.0f};
    auto& sr = o.addComponent<SpriteRenderer>();
    sr.sprite.source = kProps[static_cast<std::size_t>(i) % kProps.size()];
    sr.sortingOrder = i % 4;
    // A third of them are bodies that fall and pile up on the floor, as loose toys do.
    if (i < kBodies) {
      o.addComponent<Rigidbody2D>();
      o.addComponent<BoxCollider2D>().size = {1.0f, 1.0f};
    }
    return o;
  }

  World& world() { return world_; }
  RenderSystem& drawing() { return *drawing_; }

 private:
  World world_;
  RenderSystem* drawing_ = nullptr;
};

void FullFrame(benchmark::State& state) {
  FrameScene scene(static_cast<int>(state.range(0)));
  scene.world().stepFrames(3);  // textures built before timing
  const int textures = scene.drawing().textureCount();
  for (auto _ : state) scene.world().step(1.0f / 60.0f);
  state.counters["sprites"] = static_cast<double>(state.range(0));
  state.counters["bodies"] = kBodies;
  state.counters["textures"] = textures;
  state.counters["new textures"] = scene.drawing().textureCount() - textures;
}
BENCHMARK(FullFrame)->Arg(0)->Arg(300)->Unit(benchmark::kMillisecond);

// The first frame of a room: every vector sprite rasterised once at its drawn size.
void FirstFrame(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto scene = std::make_unique<FrameScene>(static_cast<int>(state.range(0)));
    state.ResumeTiming();
    scene->world().step(1.0f / 60.0f);
    state.PauseTiming();
    scene.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(FirstFrame)->Arg(300)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
