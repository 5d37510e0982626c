#pragma once

// Animated GIF pictures (downloaded promo icons): every frame composed onto the picture's own
// canvas as a viewer shows it, with its delay.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct GifAnimation {
  struct Frame {
    std::vector<std::uint8_t> rgba;  // width * height * 4 bytes, R G B A
    int delayMs = 100;
  };
  int width = 0;
  int height = 0;
  std::vector<Frame> frames;
};

// What a GIF may cost before it is refused: a small file can ask for a huge picture.
struct GifLimits {
  int maxSide = 2048;
  int maxFrames = 500;
  std::size_t maxPixelBytes = 64u << 20;  // all frames together
};

bool looksLikeGif(std::string_view bytes);

// Decodes the whole animation; null with `error` naming the fault (not a GIF, truncated, too
// large). Frames without a delay, or with one under 20 ms, play at 100 ms, as viewers do.
std::shared_ptr<const GifAnimation> decodeGif(std::string_view bytes, std::string& error,
                                              const GifLimits& limits = {});
// The same from a file, decoded once while someone holds it (a view and the sprite cache share
// one copy; a file that changes on disk is decoded again).
std::shared_ptr<const GifAnimation> loadGifFile(const std::filesystem::path& file,
                                                std::string& error);

}  // namespace engine
