#pragma once

#include <string>
#include <vector>

#include "engine/core/assets.h"
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

// A UI picture on a canvas, drawn in the object's rect.
class Image : public Component {
 public:
  enum class Type { Simple, Filled };  // Filled: horizontally, from the left, by fillAmount

  Sprite sprite;
  Color color;
  bool raycastTarget = true;
  Type type = Type::Simple;
  float fillAmount = 1.0f;  // read through fill(): kept within 0..1
  bool preserveAspect = false;

  float fill() const { return fillAmount < 0.0f ? 0.0f : (fillAmount > 1.0f ? 1.0f : fillAmount); }
  void setFill(float amount) {
    fillAmount = amount < 0.0f ? 0.0f : (amount > 1.0f ? 1.0f : amount);
  }
  // Sizes the rect to the sprite's own size in canvas units.
  void setNativeSize();
};

// A line or block of text on a canvas, in the object's rect.
class Text : public Component {
 public:
  enum class Align { Left, Center, Right };

  std::string text;
  float fontSize = 48.0f;  // canvas units
  Color color{0.25f, 0.18f, 0.15f, 1.0f};
  Align align = Align::Center;
  bool bold = true;
};

// A picture in the world (not on a canvas), drawn by sorting order.
class SpriteRenderer : public Component {
 public:
  Sprite sprite;
  Color color;
  int sortingOrder = 0;
  bool flipX = false;
  Vec2 size;  // world units; zero: the sprite's own size at 108 pixels per unit
};

// Clips the drawing of this object's descendants to its rect (a scroll view's viewport).
class RectMask : public Component {};

// A simple emitter of small pictures that rise, spread and fade.
class ParticleSystem : public Component {
 public:
  Sprite sprite;
  Color color;
  float rate = 20.0f;     // particles per second while playing
  float lifetime = 1.0f;  // seconds
  float speed = 200.0f;   // canvas units (or world units x 108) per second
  float spread = 60.0f;   // degrees either side of straight up
  float size = 40.0f;     // canvas units
  float gravity = 0.0f;   // downward pull, units per second squared
  float duration = 1.0f;  // seconds of emission per play; looping plays for ever
  bool loop = false;
  bool playOnAwake = false;

  // Starts emitting from the beginning. A play that ends by itself (not looping) counts as
  // playing until its last particle is gone.
  void play();
  // Ends emission at once; the particles already out fade away on their own.
  void stop();
  bool isPlaying() const { return playing_; }
  int aliveCount() const;

  void awake() override;
  // Advanced by the drawing system once a frame.
  void simulate(float dt);

  struct Particle {
    Vec2 position;  // local, in the object's units
    Vec2 velocity;
    float age = 0.0f;
  };
  const std::vector<Particle>& particles() const { return particles_; }

 private:
  std::vector<Particle> particles_;
  bool playing_ = false;
  float emitted_ = 0.0f;
  float playTime_ = 0.0f;
};

}  // namespace engine
