/*
 * Plays a GIF by counting game time against the current frame's delay and pointing the object's
 * Image at the frame that is due. Loading swaps in the decoded animation and restarts the count;
 * each update then moves the frame index on and refreshes the sprite if it changed.
 */
#include "engine/render/animated_image.h"

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/render/graphics.h"
#include "engine/render/sprite_cache.h"

namespace engine {

bool AnimatedImage::Load(std::string path) {
  std::string error;
  auto loaded = loadGifFile(path, error);
  // Nothing has been changed yet, so a failed load leaves the earlier animation and its playback
  // as they were.
  if (!loaded) {
    world().log().error("AnimatedImage on '" + object().path() + "': " + error);
    return false;
  }
  file = std::move(path);
  animation_ = std::move(loaded);
  frame_ = 0;
  shownFor_ = 0.0;
  playing = autoPlay;
  show();
  return true;
}

void AnimatedImage::Stop() {
  playing = false;
}

void AnimatedImage::start() {
  if (!animation_ && !file.empty()) Load(file);
}

void AnimatedImage::update() {
  if (!playing || !animation_ || animation_->frames.size() < 2) return;
  shownFor_ += world().time().deltaTime;
  // A long frame (a slow machine) skips frames rather than drawing each late.
  const int before = frame_;
  // Time left over carries into the next frame: with delays of 100 ms, 0.25 s moves on two frames
  // and keeps 0.05 s. The guard allows at most one full round per update.
  for (int guard = 0; guard < frameCount(); ++guard) {
    const double delay = animation_->frames[static_cast<std::size_t>(frame_)].delayMs / 1000.0;
    if (shownFor_ < delay) break;
    shownFor_ -= delay;
    frame_ = (frame_ + 1) % frameCount();
  }
  if (frame_ != before) show();
}

void AnimatedImage::show() {
  if (auto* image = object().getComponent<Image>()) image->sprite = {gifFrameSource(file, frame_)};
}

SUNNY_REGISTER(AnimatedImage) {
  describe<AnimatedImage>("AnimatedImage")
      .field("file", &AnimatedImage::file)
      .field("autoPlay", &AnimatedImage::autoPlay)
      .field("playing", &AnimatedImage::playing)
      .op("Load", &AnimatedImage::Load)
      .op("Stop", &AnimatedImage::Stop);
}

}  // namespace engine
