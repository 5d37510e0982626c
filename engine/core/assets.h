#pragma once

#include <string>

namespace engine {

// A picture by source: "svg:<path>", "png:<path>", "jpg:<path>", "emoji:<glyph>", "file:<path>".
// Paths of the first three are relative to content/sprites/. Drawing resolves and caches textures.
struct Sprite {
  std::string source;
  bool empty() const { return source.empty(); }
  explicit operator bool() const { return !source.empty(); }
  friend bool operator==(const Sprite&, const Sprite&) = default;
};

// A sound clip by path relative to content/ (e.g. "sounds/lamp.wav"); its name is the file stem.
struct AudioClip {
  std::string path;
  bool empty() const { return path.empty(); }
  explicit operator bool() const { return !path.empty(); }
  std::string name() const {
    const auto slash = path.find_last_of('/');
    std::string stem = slash == std::string::npos ? path : path.substr(slash + 1);
    const auto dot = stem.find_last_of('.');
    return dot == std::string::npos ? stem : stem.substr(0, dot);
  }
  friend bool operator==(const AudioClip&, const AudioClip&) = default;
};

}  // namespace engine
