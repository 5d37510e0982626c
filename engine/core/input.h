#pragma once

#include <string>
#include <vector>

#include "engine/core/math.h"

namespace engine {

// Pointer and keys as the game sees them in one frame. Positions are reference pixels: (0, 0) is
// the top-left corner of the 1920x1080 picture, y grows downwards. The mouse is touch 0.
class Input {
 public:
  struct Touch {
    enum class Phase { Began, Moved, Stationary, Ended, Canceled };
    int id = 0;
    Vec2 position;
    Phase phase = Phase::Began;
  };

  // The primary pointer: the left mouse button or the first finger.
  bool pointerHeld() const { return held_; }
  bool pointerDown() const { return down_; }  // pressed this frame
  bool pointerUp() const { return up_; }      // released this frame
  Vec2 pointerPosition() const { return position_; }
  const std::vector<Touch>& touches() const { return touches_; }
  int touchCount() const { return static_cast<int>(touches_.size()); }
  bool backPressed() const { return back_; }      // this frame
  bool keyPressed(const std::string& key) const;  // this frame, by name ("f1", "f11", "escape")

  bool multiTouchEnabled = true;
  // The mouse pointer is drawn over the window (a script may hide it while it bites or drags).
  bool cursorVisible = true;

  // Feeding: from window events or from tests. Events queue up and are applied at the start of the
  // next frame; a press and a release never land in the same frame, so a quick click is a frame of
  // "held" that every script can see.
  void press(Vec2 p, int touchId = 0);
  void move(Vec2 p, int touchId = 0);
  void release(Vec2 p, int touchId = 0);
  void pressBack() { pressKey("back"); }
  void pressKey(const std::string& key);

  void beginFrame();

 private:
  struct Event {
    enum class Kind { Press, Move, Release, Key } kind;
    int id = 0;
    Vec2 position;
    std::string key;
  };
  std::vector<Event> queue_;
  std::vector<Touch> touches_;
  std::vector<std::string> keys_;
  Vec2 position_;
  bool held_ = false;
  bool down_ = false;
  bool up_ = false;
  bool back_ = false;
};

}  // namespace engine
