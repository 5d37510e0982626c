/*
 * Screens a PNG or JPEG by its own bytes before SDL_image decodes it. decodeCheckedRaster runs the
 * steps in order, and the first failure ends it: declared size, size limit, chunk walk for a PNG,
 * then the load. The steps share the stream's position, so both scans seek back to where they
 * began and the decoder starts at the picture.
 */
#include "engine/render/picture_check.h"

#include <SDL2/SDL_image.h>

#include <cstring>

namespace engine {

std::optional<PixelSize> rasterDeclaredSize(SDL_RWops* rw) {
  const Sint64 start = SDL_RWtell(rw);
  // Offsets count from where the picture starts in the stream. A failed seek or read gives -1,
  // which no real byte (0..255) can be.
  const auto byteAt = [&](Sint64 at) -> int {
    unsigned char b = 0;
    if (SDL_RWseek(rw, start + at, RW_SEEK_SET) < 0 || SDL_RWread(rw, &b, 1, 1) != 1) return -1;
    return b;
  };
  const auto be16 = [&](Sint64 at) -> long {
    const int hi = byteAt(at), lo = byteAt(at + 1);
    return hi < 0 || lo < 0 ? -1 : hi * 256L + lo;
  };
  std::optional<PixelSize> out;
  if (byteAt(0) == 0x89 && byteAt(1) == 'P') {
    // Signature (8), chunk length (4), "IHDR" (4), width (4), height (4), both big-endian.
    const long w = be16(16) * 65536L + be16(18), h = be16(20) * 65536L + be16(22);
    // An unreadable half is -1 and would blend into w or h unnoticed, so each half is tested
    // before the size is given out.
    if (be16(16) >= 0 && be16(18) >= 0 && be16(20) >= 0 && be16(22) >= 0) out = PixelSize{w, h};
  } else if (byteAt(0) == 0xFF && byteAt(1) == 0xD8) {
    // Markers up to the frame header (SOF0..SOF15 but DHT, JPG and DAC), which holds the size.
    Sint64 at = 2;
    for (int markers = 0; markers < 1000; ++markers) {
      if (byteAt(at) != 0xFF) break;
      const int marker = byteAt(at + 1);
      if (marker == 0xFF) {  // fill byte
        ++at;
        continue;
      }
      const long length = be16(at + 2);
      // The length counts its own two bytes, so less than 2 is malformed; this also catches the -1
      // of a failed read.
      if (marker < 0 || length < 2) break;
      if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
        const long h = be16(at + 5), w = be16(at + 7);
        if (h >= 0 && w >= 0) out = PixelSize{w, h};
        break;
      }
      // Skips the two marker bytes and the segment: from 2 with a length of 16, the next marker is
      // at 20.
      at += 2 + length;
    }
  }
  SDL_RWseek(rw, start, RW_SEEK_SET);
  return out;
}

// The decoder must never read past the end: the reader SDL_image gives it ignores the end of the
// data, and a chunk length read from stale bytes can then keep it reading for ever.
std::optional<Sint64> pngBrokenAt(SDL_RWops* rw) {
  const Sint64 start = SDL_RWtell(rw), size = SDL_RWsize(rw);
  std::optional<Sint64> out;
  for (Sint64 at = start + 8;;) {
    unsigned char head[8];
    if (SDL_RWseek(rw, at, RW_SEEK_SET) < 0 || SDL_RWread(rw, head, 8, 1) != 1) {
      out = at - start;
      break;
    }
    const Sint64 length = (Sint64{head[0]} << 24) | (head[1] << 16) | (head[2] << 8) | head[3];
    // The 12 is the length, type and CRC fields, 4 bytes each. In a 100-byte file, a chunk at 33
    // claiming 60 bytes would end at 105, so 33 is reported.
    if (length > 0x7fffffff || at + 12 + length > size) {
      out = at - start;
      break;
    }
    // Tested after the fit, so IEND's own CRC must be within the file too; what follows it is not
    // looked at.
    if (std::memcmp(head + 4, "IEND", 4) == 0) break;
    at += 12 + length;
  }
  SDL_RWseek(rw, start, RW_SEEK_SET);
  return out;
}

sdl::SurfacePtr decodeCheckedRaster(SDL_RWops* rw, ImageFormat format, int maxSide,
                                    std::string& error) {
  const bool png = format == ImageFormat::Png;
  if (!png && format != ImageFormat::Jpeg) {
    error = "neither PNG nor JPEG";
    return nullptr;
  }
  const auto declared = rasterDeclaredSize(rw);
  if (!declared) {
    error = "no picture size in its header";
    return nullptr;
  }
  if (declared->x <= 0 || declared->y <= 0 || declared->x > maxSide || declared->y > maxSide) {
    error = "a size of " + std::to_string(declared->x) + "x" + std::to_string(declared->y) +
            " (at most " + std::to_string(maxSide) + " a side)";
    return nullptr;
  }
  if (const auto broken = png ? pngBrokenAt(rw) : std::nullopt) {
    error = "its chunks do not fit the file (from byte " + std::to_string(*broken) + ")";
    return nullptr;
  }
  // The 0 keeps SDL_image from closing the stream, which stays the caller's to close.
  sdl::SurfacePtr surface(IMG_LoadTyped_RW(rw, 0, png ? "PNG" : "JPG"));
  if (!surface) {
    const char* e = SDL_GetError();
    error = e && *e ? e : "unknown error";
  }
  return surface;
}

}  // namespace engine
