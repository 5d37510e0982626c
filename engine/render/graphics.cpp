/*
 * Sizes images from their sprites, runs the particle simulation, and registers the drawing
 * components with their fields and operations. Playing a particle system only resets its clock and
 * emission count; the simulation step then moves, retires and emits particles, and ends a finished
 * run itself.
 */
#include "engine/render/graphics.h"

#include <algorithm>
#include <cmath>

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/render/render_system.h"

namespace engine {

namespace {
constexpr int kMaxParticles = 200;
constexpr float kDegToRad = 3.14159265358979f / 180.0f;
}  // namespace

// The rect keeps its size when there is no world, sprite or render system, or when the sprite's
// size is not positive both ways.
void Image::setNativeSize() {
  World* w = object().world();
  if (!w || sprite.empty()) return;
  auto* drawing = w->system<RenderSystem>();
  if (!drawing) return;
  const Vec2 size = drawing->spriteSize(sprite);
  if (size.x > 0.0f && size.y > 0.0f) object().rect.size = size;
}

void ParticleSystem::awake() {
  if (playOnAwake) play();
}

// Restarts the clock and drops any part-emitted particle; those already in the air stay.
void ParticleSystem::play() {
  playing_ = true;
  playTime_ = 0.0f;
  emitted_ = 0.0f;
}

void ParticleSystem::stop() {
  // Emission ends now; the particles in the air fade out on their own.
  playing_ = false;
}

int ParticleSystem::aliveCount() const {
  return static_cast<int>(particles_.size());
}

// Existing particles move and expire before new ones are made, so a new one is at the origin with
// age 0 until the next step.
void ParticleSystem::simulate(float dt) {
  if (dt <= 0.0f) return;
  for (auto& p : particles_) {
    p.age += dt;
    // Velocity changes before position, so this step's gravity already counts in this step's move.
    p.velocity.y -= gravity * dt;
    p.position = p.position + p.velocity * dt;
  }
  std::erase_if(particles_, [&](const Particle& p) { return p.age >= lifetime; });
  if (!playing_) return;

  const bool emitting = loop || playTime_ < duration;
  if (emitting) {
    // Emission stops at the end of the play time, not a frame later.
    const float span = loop ? dt : std::min(dt, duration - playTime_);
    // The fraction carries over between steps: a rate of 10 with steps of 0.016 s adds 0.16 each
    // time, so the first particle comes on the seventh.
    emitted_ += rate * span;
    Random* random = object().world() ? &object().world()->random() : nullptr;
    while (emitted_ >= 1.0f) {
      emitted_ -= 1.0f;
      // A particle due at the cap is dropped rather than owed, so no burst follows when room
      // appears.
      if (static_cast<int>(particles_.size()) >= kMaxParticles || !random) continue;
      const float angle = random->range(-spread, spread) * kDegToRad;
      // Angle 0 goes straight up, and a positive angle leans towards negative x.
      particles_.push_back({{}, {-std::sin(angle) * speed, std::cos(angle) * speed}, 0.0f});
    }
  }
  playTime_ += dt;
  // A run that does not loop counts as playing until its last particle has gone.
  if (!loop && playTime_ >= duration && particles_.empty()) playing_ = false;
}

SUNNY_REGISTER(Graphics) {
  describeEnum<Image::Type>("Image.Type", {{"Simple", 0}, {"Filled", 1}});
  describeEnum<Text::Align>("Text.Align", {{"Left", 0}, {"Center", 1}, {"Right", 2}});
  describe<Image>("Image")
      .field("sprite", &Image::sprite)
      .field("color", &Image::color)
      .field("raycastTarget", &Image::raycastTarget)
      // "type" names the component itself in room files.
      .field("imageType", &Image::type)
      .field("fillAmount", &Image::fillAmount)
      .field("preserveAspect", &Image::preserveAspect)
      .op("setNativeSize", &Image::setNativeSize)
      .op("setFill", &Image::setFill);
  describe<Text>("Text")
      .field("text", &Text::text)
      .field("fontSize", &Text::fontSize)
      .field("color", &Text::color)
      .field("align", &Text::align)
      .field("bold", &Text::bold);
  describe<SpriteRenderer>("SpriteRenderer")
      .field("sprite", &SpriteRenderer::sprite)
      .field("color", &SpriteRenderer::color)
      .field("sortingOrder", &SpriteRenderer::sortingOrder)
      .field("flipX", &SpriteRenderer::flipX)
      .field("size", &SpriteRenderer::size);
  describe<RectMask>("RectMask");
  describe<ParticleSystem>("ParticleSystem")
      .field("sprite", &ParticleSystem::sprite)
      .field("color", &ParticleSystem::color)
      .field("rate", &ParticleSystem::rate)
      .field("lifetime", &ParticleSystem::lifetime)
      .field("speed", &ParticleSystem::speed)
      .field("spread", &ParticleSystem::spread)
      .field("size", &ParticleSystem::size)
      .field("gravity", &ParticleSystem::gravity)
      .field("duration", &ParticleSystem::duration)
      .field("loop", &ParticleSystem::loop)
      .field("playOnAwake", &ParticleSystem::playOnAwake)
      .op("play", &ParticleSystem::play)
      .op("stop", &ParticleSystem::stop);
}

}  // namespace engine
