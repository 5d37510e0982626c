#pragma once

#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/render/gif_image.h"

namespace engine {

// Plays an animated GIF file on the Image of its own object, each frame for its own delay (game
// time). A file that cannot be read leaves the Image as it was, with one log line.
class AnimatedImage : public Component {
 public:
  std::string file;  // absolute path
  bool autoPlay = true;
  bool playing = false;

  // Loads `path` and, with autoPlay, starts it from the first frame. False with a logged error.
  bool Load(std::string path);
  void Stop();

  int frame() const { return frame_; }
  int frameCount() const { return animation_ ? static_cast<int>(animation_->frames.size()) : 0; }

  void start() override;
  void update() override;

 private:
  void show();

  std::shared_ptr<const GifAnimation> animation_;
  int frame_ = 0;
  double shownFor_ = 0.0;  // seconds of the current frame already shown
};

}  // namespace engine
