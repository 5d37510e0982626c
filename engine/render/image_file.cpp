/*
 * Tells what a picture in memory is from its first bytes, proves it by decoding it, and re-encodes
 * it as JPEG. checkImage and writeAsJpeg both sniff first and then branch: GIFs go to decodeGif,
 * PNG and JPEG through decodeRaster to decodeCheckedRaster. No state is kept between calls; a
 * failure comes back as text in an error string.
 */
#include "engine/render/image_file.h"

#include <SDL2/SDL_image.h>

#include <system_error>

#include "engine/render/gif_image.h"
#include "engine/render/picture_check.h"
#include "engine/render/sdl_handles.h"
#include "engine/store/file_write.h"

namespace engine {

namespace {

constexpr int kMaxSide = 2048;

std::string sdlError() {
  const char* e = SDL_GetError();
  return e && *e ? e : "unknown error";
}

// PNG and JPEG through SDL_image, at most kMaxSide pixels a side; null with `error`.
sdl::SurfacePtr decodeRaster(std::string_view bytes, ImageFormat format, std::string& error) {
  // The stream reads straight from `bytes` without copying them, so it must not outlive them; the
  // decoded surface has its own pixels and can be returned.
  sdl::RwPtr rw(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())));
  if (!rw) {
    error = sdlError();
    return nullptr;
  }
  std::string why;
  sdl::SurfacePtr surface = decodeCheckedRaster(rw.get(), format, kMaxSide, why);
  // The reason does not name the picture, so the format goes in front: "cannot decode the PNG: a
  // size of 4096x10 (at most 2048 a side)".
  if (!surface) error = "cannot decode the " + std::string(imageFormatName(format)) + ": " + why;
  return surface;
}

}  // namespace

ImageFormat sniffImage(std::string_view bytes) {
  // substr stops at the end of the input, so bytes shorter than a signature simply compare
  // unequal.
  if (bytes.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8)) return ImageFormat::Png;
  if (bytes.substr(0, 3) == "\xff\xd8\xff") return ImageFormat::Jpeg;
  if (looksLikeGif(bytes)) return ImageFormat::Gif;
  return ImageFormat::Unknown;
}

const char* imageFormatName(ImageFormat format) {
  switch (format) {
    case ImageFormat::Png:
      return "PNG";
    case ImageFormat::Jpeg:
      return "JPEG";
    case ImageFormat::Gif:
      return "GIF";
    case ImageFormat::Unknown:
      break;
  }
  return "unknown";
}

ImageCheck checkImage(std::string_view bytes) {
  ImageCheck check;
  check.format = sniffImage(bytes);
  switch (check.format) {
    case ImageFormat::Unknown:
      check.error = "not a PNG, JPEG or GIF picture";
      return check;
    case ImageFormat::Gif: {
      const auto gif = decodeGif(bytes, check.error);
      if (!gif) return check;
      check.width = gif->width;
      check.height = gif->height;
      check.frames = static_cast<int>(gif->frames.size());
      return check;
    }
    case ImageFormat::Png:
    case ImageFormat::Jpeg:
      break;
  }
  // A JPEG decoder fills a cut-off picture with grey and calls it good: look for its end marker.
  if (check.format == ImageFormat::Jpeg &&
      (bytes.size() < 4 || bytes.substr(bytes.size() - 2) != "\xff\xd9")) {
    check.error = "truncated JPEG (no end marker)";
    return check;
  }
  const sdl::SurfacePtr surface = decodeRaster(bytes, check.format, check.error);
  if (!surface) return check;
  check.width = surface->w;
  check.height = surface->h;
  check.frames = 1;
  return check;
}

bool writeAsJpeg(std::string_view bytes, const std::filesystem::path& file, std::string& error) {
  const ImageFormat format = sniffImage(bytes);
  sdl::SurfacePtr picture;
  if (format == ImageFormat::Gif) {
    const auto gif = decodeGif(bytes, error);
    if (!gif) return false;
    auto& first = gif->frames.front().rgba;
    sdl::SurfacePtr frame(SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint8_t*>(first.data()), gif->width, gif->height, 32, gif->width * 4,
        SDL_PIXELFORMAT_RGBA32));
    // `frame` only borrows the pixels of `gif`, which is gone after this block. Converting to the
    // same format still makes a new surface with its own pixels, which is what `picture` needs.
    if (frame) picture.reset(SDL_ConvertSurfaceFormat(frame.get(), SDL_PIXELFORMAT_RGBA32, 0));
  } else if (format == ImageFormat::Png || format == ImageFormat::Jpeg) {
    picture = decodeRaster(bytes, format, error);
    if (!picture) return false;
  } else {
    error = "not a PNG, JPEG or GIF picture";
    return false;
  }
  // Only the GIF branch can arrive here with null, when SDL could not make a surface; the
  // decoders' own failures have already returned.
  if (!picture) {
    error = sdlError();
    return false;
  }
  // JPEG has no transparency: what shows through becomes white.
  sdl::SurfacePtr flat(
      SDL_CreateRGBSurfaceWithFormat(0, picture->w, picture->h, 32, SDL_PIXELFORMAT_RGB888));
  if (!flat) {
    error = sdlError();
    return false;
  }
  // The white must be there before the blit, and blending must be on, or alpha would not mix the
  // two. Black at alpha 128 ends up a grey of about 127; alpha 0 leaves pure white.
  SDL_FillRect(flat.get(), nullptr, SDL_MapRGB(flat->format, 255, 255, 255));
  SDL_SetSurfaceBlendMode(picture.get(), SDL_BLENDMODE_BLEND);
  SDL_BlitSurface(picture.get(), nullptr, flat.get(), nullptr);

  return writeFileWhole(
      file,
      [&](const std::filesystem::path& temp, std::string& why) {
        if (IMG_SaveJPG(flat.get(), temp.string().c_str(), 90) == 0) return true;
        why = "cannot write " + temp.string() + ": " + sdlError();
        return false;
      },
      error);
}

}  // namespace engine
