#pragma once

// The checks every PNG and JPEG passes before its decoder runs, whether it is one of the game's
// files or came over the network: the decoders believe the size a header declares and the length
// each chunk claims. Private to the engine.

#include <SDL2/SDL_rwops.h>

#include <optional>
#include <string>

#include "engine/render/image_file.h"
#include "engine/render/sdl_handles.h"

namespace engine {

struct PixelSize {
  long x = 0;
  long y = 0;
};

// The size a PNG or JPEG header declares, read before the decoder allocates for it; the stream is
// left where it was.
std::optional<PixelSize> rasterDeclaredSize(SDL_RWops* rw);

// Where a PNG's chunks stop fitting the file: the first chunk that runs past its end, or the end
// itself when no IEND chunk comes first. Nothing when they fit. The stream is left where it was.
std::optional<Sint64> pngBrokenAt(SDL_RWops* rw);

// Decodes the PNG or JPEG (as `format` says, whatever its first bytes say) that `rw` holds from
// where it stands, once its declared size is 1..`maxSide` pixels a side and, for a PNG, its
// chunks fit. Null with `error` saying what is wrong (without naming the picture: the caller
// does).
sdl::SurfacePtr decodeCheckedRaster(SDL_RWops* rw, ImageFormat format, int maxSide,
                                    std::string& error);

}  // namespace engine
