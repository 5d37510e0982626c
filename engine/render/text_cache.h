#pragma once

// Renders text with the game's rounded font and keeps the recent results as textures.

#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <string_view>
#include <tuple>

#include "engine/core/log.h"
#include "engine/render/graphics.h"
#include "engine/render/sdl_handles.h"

namespace engine {

class TextCache {
 public:
  using Align = Text::Align;
  struct Rendered {
    SDL_Texture* texture = nullptr;  // white: tinted when drawn
    int width = 0;
    int height = 0;
  };

  explicit TextCache(Log& log);
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;
  ~TextCache();

  void setRenderer(SDL_Renderer* renderer);
  void setFrame(std::uint64_t frame) { frame_ = frame; }
  // `wrapWidth` in pixels (0: only at line breaks). Nothing when no font can be opened.
  Rendered render(const std::string& text, int pixelSize, bool bold, int wrapWidth, Align align);
  int count() const { return static_cast<int>(entries_.size()); }
  void dropUnused(std::uint64_t frames);

 private:
  struct Key {
    std::string text;
    int size = 0;
    bool bold = false;
    int wrap = 0;
    Align align = Align::Center;
    auto operator<=>(const Key&) const = default;
  };
  // A lookup compares without copying the text, so a steady frame allocates nothing.
  struct KeyView {
    std::string_view text;
    int size = 0;
    bool bold = false;
    int wrap = 0;
    Align align = Align::Center;
  };
  struct KeyLess {
    using is_transparent = void;
    static auto tie(const Key& k) {
      return std::tuple(std::string_view(k.text), k.size, k.bold, k.wrap, k.align);
    }
    static auto tie(const KeyView& k) {
      return std::tuple(k.text, k.size, k.bold, k.wrap, k.align);
    }
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
      return tie(a) < tie(b);
    }
  };
  struct Entry {
    Key key;
    sdl::TexturePtr texture;
    int width = 0;
    int height = 0;
    std::uint64_t lastUsed = 0;
  };
  TTF_Font* font(int size, bool bold);

  Log& log_;
  SDL_Renderer* renderer_ = nullptr;
  std::uint64_t frame_ = 0;
  std::map<std::pair<bool, int>, sdl::FontPtr> fonts_;
  std::string fontFiles_[2];  // regular, bold; empty when none was found
  bool fontsSearched_ = false;
  std::list<Entry> entries_;  // most recently used first
  std::map<Key, std::list<Entry>::iterator, KeyLess> index_;
};

}  // namespace engine
