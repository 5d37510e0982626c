/*
 * Turns queued pointer and key events into one frame's state. The feeding calls only append to the
 * queue; beginFrame first resets what lasts a single frame, then applies events in order until it
 * meets a second press or release of the same touch. Touch 0 also drives the primary pointer's
 * position and flags.
 */
#include "engine/core/input.h"

#include <algorithm>

namespace engine {

bool Input::keyPressed(const std::string& key) const {
  return std::find(keys_.begin(), keys_.end(), key) != keys_.end();
}

void Input::press(Vec2 p, int touchId) {
  queue_.push_back({Event::Kind::Press, touchId, p, {}});
}
void Input::move(Vec2 p, int touchId) {
  queue_.push_back({Event::Kind::Move, touchId, p, {}});
}
void Input::release(Vec2 p, int touchId) {
  queue_.push_back({Event::Kind::Release, touchId, p, {}});
}
void Input::pressKey(const std::string& key) {
  queue_.push_back({Event::Kind::Key, 0, {}, key});
}

void Input::beginFrame() {
  down_ = up_ = back_ = false;
  keys_.clear();
  // Touches that ended last frame are gone; the rest are stationary until they move.
  std::erase_if(touches_, [](const Touch& t) {
    return t.phase == Touch::Phase::Ended || t.phase == Touch::Phase::Canceled;
  });
  for (auto& t : touches_) t.phase = Touch::Phase::Stationary;

  auto findTouch = [this](int id) {
    return std::find_if(touches_.begin(), touches_.end(),
                        [id](const Touch& t) { return t.id == id; });
  };
  std::vector<int> changed;  // touches that already began or ended this frame
  // Read from the front; what is read goes in one erase at the end (the queue keeps its room, so a
  // moving finger allocates nothing).
  std::size_t next = 0;
  while (next < queue_.size()) {
    const Event& e = queue_[next];
    const bool primary = e.id == 0;
    if (e.kind == Event::Kind::Key) {
      keys_.push_back(e.key);
      if (e.key == "back" || e.key == "escape") back_ = true;
      ++next;
      continue;
    }
    if (!multiTouchEnabled && !primary) {
      ++next;
      continue;
    }
    const bool transition = e.kind != Event::Kind::Move;
    // The event stays unread with all those behind it, so their order is kept for the next frame.
    // A press and release of touch 0 queued together give held and down in this frame, then up in
    // the next, when changed starts empty.
    if (transition && std::find(changed.begin(), changed.end(), e.id) != changed.end()) break;
    ++next;
    auto it = findTouch(e.id);
    switch (e.kind) {
      case Event::Kind::Press:
        if (it == touches_.end()) {
          touches_.push_back({e.id, e.position, Touch::Phase::Began});
        } else {
          // A press for a touch already listed restarts it, so an id never gets two entries.
          it->position = e.position;
          it->phase = Touch::Phase::Began;
        }
        if (primary) {
          held_ = down_ = true;
          position_ = e.position;
        }
        changed.push_back(e.id);
        break;
      case Event::Kind::Move:
        if (it != touches_.end()) {
          it->position = e.position;
          // A touch that began this frame stays Began even if it also moved, so scripts still see
          // its start.
          if (it->phase == Touch::Phase::Stationary) it->phase = Touch::Phase::Moved;
        }
        if (primary) position_ = e.position;
        break;
      case Event::Kind::Release:
        if (it != touches_.end()) {
          it->position = e.position;
          it->phase = Touch::Phase::Ended;
        }
        if (primary) {
          // A release with no press before it does not report pointerUp.
          if (held_) up_ = true;
          held_ = false;
          position_ = e.position;
        }
        changed.push_back(e.id);
        break;
      case Event::Kind::Key:
        break;
    }
  }
  // Events are read by reference into the queue, so nothing is erased until the loop is done.
  queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(next));
}

}  // namespace engine
