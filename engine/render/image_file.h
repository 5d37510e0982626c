#pragma once

// Pictures that come from outside (downloaded icons): what they are, whether they are whole, and
// their re-encoding. Scripts use these instead of the picture libraries.

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

enum class ImageFormat { Unknown, Png, Jpeg, Gif };

// By the first bytes, not by a name or a server's word for it.
ImageFormat sniffImage(std::string_view bytes);
const char* imageFormatName(ImageFormat format);

struct ImageCheck {
  ImageFormat format = ImageFormat::Unknown;
  int width = 0;
  int height = 0;
  int frames = 0;
  std::string error;  // empty when the picture is whole and within its limits
};
// Decodes the picture to be sure of it: PNG, JPEG or GIF, not truncated, at most 2048 pixels on a
// side.
ImageCheck checkImage(std::string_view bytes);

// Decodes `bytes` (the first frame of a GIF) and writes it as a JPEG under a temporary name that
// is renamed over `file`. Transparent parts turn white. False with `error`.
bool writeAsJpeg(std::string_view bytes, const std::filesystem::path& file, std::string& error);

}  // namespace engine
