/*
 * Turns GIF data into full-canvas RGBA frames with delays, and shares decoded files among their
 * holders. A file is checked for size and looked up in a cache before its bytes go to the decoder,
 * which feeds them to giflib through a read callback. Frames are drawn in file order onto one
 * running canvas, because each may build on what the last one left. A failure at any stage gives
 * null and an error text, not a partial animation.
 */
#include "engine/render/gif_image.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <system_error>

namespace engine {

namespace {

constexpr std::uintmax_t kMaxFileBytes = 16u << 20;

// A read position over bytes owned by the caller, which must outlive the decoding.
struct Reader {
  std::string_view bytes;
  std::size_t at = 0;
};

// giflib's read callback. Near the end it hands over what is left and returns that shorter count,
// which giflib takes as a failed read. The position never passes the size, so the subtraction
// cannot wrap.
int readBytes(GifFileType* gif, GifByteType* out, int wanted) {
  auto* r = static_cast<Reader*>(gif->UserData);
  const std::size_t n =
      std::min<std::size_t>(static_cast<std::size_t>(std::max(wanted, 0)), r->bytes.size() - r->at);
  std::memcpy(out, r->bytes.data() + r->at, n);
  r->at += n;
  return static_cast<int>(n);
}

// Lets the unique_ptr close the decoder on every early return; an error from closing is dropped.
struct GifClose {
  void operator()(GifFileType* gif) const {
    int error = 0;
    DGifCloseFile(gif, &error);
  }
};

// GifErrorString gives null for a code it does not know, and a std::string must not be built from
// null.
std::string gifError(int code) {
  const char* text = GifErrorString(code);
  return text ? text : "unknown GIF error";
}

}  // namespace

// Taking a substring of a shorter input just yields fewer characters, so empty or tiny data
// compares unequal.
bool looksLikeGif(std::string_view bytes) {
  return bytes.substr(0, 6) == "GIF87a" || bytes.substr(0, 6) == "GIF89a";
}

std::shared_ptr<const GifAnimation> decodeGif(std::string_view bytes, std::string& error,
                                              const GifLimits& limits) {
  if (!looksLikeGif(bytes)) {
    error = "not a GIF picture";
    return nullptr;
  }
  Reader reader{bytes};
  int code = 0;
  std::unique_ptr<GifFileType, GifClose> gif(DGifOpen(&reader, readBytes, &code));
  if (!gif) {
    error = "not a readable GIF: " + gifError(code);
    return nullptr;
  }
  const int width = gif->SWidth, height = gif->SHeight;
  // Checked before the canvas is allocated, since the header alone decides how large it will be.
  if (width <= 0 || height <= 0 || width > limits.maxSide || height > limits.maxSide) {
    error = "a GIF of " + std::to_string(width) + " x " + std::to_string(height) +
            " pixels (at most " + std::to_string(limits.maxSide) + " on a side)";
    return nullptr;
  }
  auto out = std::make_shared<GifAnimation>();
  out->width = width;
  out->height = height;
  const std::size_t canvasBytes = static_cast<std::size_t>(width) * height * 4;
  // Starts fully transparent and lives across frames. The second buffer stays empty until a frame
  // asks to be undone after showing.
  std::vector<std::uint8_t> canvas(canvasBytes, 0), previous;
  GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
  std::vector<GifPixelType> line;

  for (;;) {
    GifRecordType record = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif.get(), &record) == GIF_ERROR) {
      error = "truncated or broken GIF after " + std::to_string(out->frames.size()) +
              " frames: " + gifError(gif->Error);
      return nullptr;
    }
    if (record == TERMINATE_RECORD_TYPE) break;
    if (record == EXTENSION_RECORD_TYPE) {
      int extCode = 0;
      GifByteType* ext = nullptr;
      if (DGifGetExtension(gif.get(), &extCode, &ext) == GIF_ERROR) {
        error = "truncated GIF extension: " + gifError(gif->Error);
        return nullptr;
      }
      // In giflib's extension block the first byte is the length and the data follows it; a
      // graphics control block needs four bytes of data.
      if (extCode == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4)
        DGifExtensionToGCB(ext[0], ext + 1, &control);
      // The remaining sub-blocks must be read to the end, or the next record would be looked for
      // in the middle of this extension.
      while (ext) {
        if (DGifGetExtensionNext(gif.get(), &ext) == GIF_ERROR) {
          error = "truncated GIF extension: " + gifError(gif->Error);
          return nullptr;
        }
      }
      continue;
    }
    if (record != IMAGE_DESC_RECORD_TYPE) continue;

    if (DGifGetImageDesc(gif.get()) == GIF_ERROR) {
      error = "broken GIF frame header: " + gifError(gif->Error);
      return nullptr;
    }
    const GifImageDesc& desc = gif->Image;
    // The row writes below rely on this: a frame that fits the picture cannot write outside the
    // canvas.
    if (desc.Width <= 0 || desc.Height <= 0 || desc.Left < 0 || desc.Top < 0 ||
        desc.Left + desc.Width > width || desc.Top + desc.Height > height) {
      error = "GIF frame " + std::to_string(out->frames.size()) + " lies outside the picture";
      return nullptr;
    }
    // Counts the coming frame before it is stored. With the default limits a 1024 x 1024 picture
    // takes 4 MiB a frame, so 16 frames fit and the 17th is refused.
    if (static_cast<int>(out->frames.size()) >= limits.maxFrames ||
        (out->frames.size() + 1) * canvasBytes > limits.maxPixelBytes) {
      error = "a GIF of more frames than the limit (" + std::to_string(limits.maxFrames) +
              " frames, " + std::to_string(limits.maxPixelBytes >> 20) + " MiB of pixels)";
      return nullptr;
    }
    // A frame's own colour table takes precedence over the one shared by the whole picture.
    const ColorMapObject* colors = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    if (!colors) {
      error = "GIF frame " + std::to_string(out->frames.size()) + " has no colour table";
      return nullptr;
    }
    // Saved before this frame is drawn, so that it can be taken off again afterwards.
    if (control.DisposalMode == DISPOSE_PREVIOUS) previous = canvas;

    // Rows arrive in four passes when interlaced.
    std::vector<int> rows;
    rows.reserve(static_cast<std::size_t>(desc.Height));
    if (desc.Interlace) {
      // For a height of 10 the rows come as 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9.
      for (const auto& [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
        for (int y = start; y < desc.Height; y += step) rows.push_back(y);
    } else {
      for (int y = 0; y < desc.Height; ++y) rows.push_back(y);
    }
    line.resize(static_cast<std::size_t>(desc.Width));
    for (const int y : rows) {
      if (DGifGetLine(gif.get(), line.data(), desc.Width) == GIF_ERROR) {
        error = "truncated GIF: frame " + std::to_string(out->frames.size()) + " ends early (" +
                gifError(gif->Error) + ")";
        return nullptr;
      }
      std::uint8_t* row =
          canvas.data() + (static_cast<std::size_t>(desc.Top + y) * width + desc.Left) * 4;
      for (int x = 0; x < desc.Width; ++x) {
        const int index = line[static_cast<std::size_t>(x)];
        // A skipped pixel keeps what earlier frames drew there. The second test also keeps the
        // lookup within the colour table.
        if (index == control.TransparentColor || index >= colors->ColorCount) continue;
        const GifColorType& c = colors->Colors[index];
        std::uint8_t* px = row + static_cast<std::size_t>(x) * 4;
        px[0] = c.Red;
        px[1] = c.Green;
        px[2] = c.Blue;
        px[3] = 255;
      }
    }
    // GIF delays count hundredths of a second: 2 gives 20 ms and is kept, while 1 gives 10 ms and
    // becomes 100.
    const int delay = control.DelayTime * 10;
    out->frames.push_back({canvas, delay < 20 ? 100 : delay});

    // What the next frame starts from.
    if (control.DisposalMode == DISPOSE_BACKGROUND) {
      // Clears only this frame's rectangle, and to transparent rather than to the file's
      // background colour.
      for (int y = desc.Top; y < desc.Top + desc.Height; ++y)
        std::fill_n(canvas.data() + (static_cast<std::size_t>(y) * width + desc.Left) * 4,
                    static_cast<std::size_t>(desc.Width) * 4, std::uint8_t{0});
    } else if (control.DisposalMode == DISPOSE_PREVIOUS && !previous.empty()) {
      canvas = previous;
    }
    // A control block applies to one frame, so the next starts from the defaults unless it brings
    // its own.
    control = {DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
  }
  if (out->frames.empty()) {
    error = "a GIF without a single frame";
    return nullptr;
  }
  return out;
}

std::shared_ptr<const GifAnimation> loadGifFile(const std::filesystem::path& file,
                                                std::string& error) {
  struct Cached {
    std::uintmax_t size = 0;
    std::filesystem::file_time_type written;
    std::weak_ptr<const GifAnimation> animation;
  };
  // Holds weak pointers, so the cache itself keeps no pixels in memory.
  static std::map<std::filesystem::path, Cached> cache;  // main thread only
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  if (ec || !std::filesystem::is_regular_file(file, ec)) {
    error = "cannot read " + file.string();
    return nullptr;
  }
  if (size > kMaxFileBytes) {
    error = file.string() + " is larger than 16 MiB";
    return nullptr;
  }
  const auto written = std::filesystem::last_write_time(file, ec);
  Cached& entry = cache[file];
  // A new entry has an empty pointer and fails the lock, so it falls through to decoding, as does
  // a file whose size or write time differs.
  if (auto kept = entry.animation.lock(); kept && entry.size == size && entry.written == written)
    return kept;
  std::ifstream in(file, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  auto decoded = decodeGif(bytes, error);
  if (!decoded) {
    error = file.string() + ": " + error;
    cache.erase(file);
    return nullptr;
  }
  entry = {size, written, decoded};
  // Entries nobody holds any more are swept out here; the new one stays, since the local pointer
  // still holds it.
  std::erase_if(cache, [](const auto& kv) { return kv.second.animation.expired(); });
  return decoded;
}

}  // namespace engine
