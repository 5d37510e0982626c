#pragma once

// Vector pictures made into pixels: read back from the disk cache or rasterised from their SVG,
// at once or ahead of need on a worker thread. The worker only makes pixel buffers (SDL
// surfaces); textures are made from them on the drawing thread, which owns the renderer.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/render/sdl_handles.h"

namespace engine {

std::uint64_t fnv1a(std::string_view bytes, std::uint64_t h = 0xCBF29CE484222325ull);

// One vector picture at one pixel size, with all it needs: nothing in it is shared.
struct PictureJob {
  std::string document;  // the SVG's text
  std::uint64_t documentHash = 0;
  int width = 0;
  int height = 0;
  std::filesystem::path diskFile;  // empty: no disk cache
  bool writeDisk = false;          // write what is rasterised into `diskFile`
};

struct PicturePixels {
  sdl::SurfacePtr surface;  // ARGB8888; null when the rasteriser failed
  bool opaque = false;      // no pixel lets anything behind it show
  bool fromDisk = false;
  bool writeFailed = false;  // rasterised, but the disk cache could not keep it
  bool ahead = false;        // made by the worker before it was asked for
};

class PicturePreparer;
class SvgRaster;

// What pruning the picture cache did.
struct CachePruned {
  int removed = 0;
  std::uintmax_t bytesRemoved = 0;
  std::uintmax_t bytesKept = 0;
};
// Bounds the picture cache in `dir`: removes the files this build cannot read (another version of
// their format, a broken one, a temporary a stopped run left), then the least recently used (by
// their last read or write) until the rest fit in `budget` bytes; files used since `keepSince`
// (seconds since 1970) stay, as the running game draws them. Only the folder's own files named as
// the cache names them are looked at: links, folders and anything else in it are left alone, and
// nothing is done if `dir` is itself a link. Errors (a folder gone or read-only) remove less;
// `stop` set ends it early.
CachePruned prunePictureCache(const std::filesystem::path& dir, std::uintmax_t budget,
                              std::int64_t keepSince, const std::atomic<bool>& stop);

// Safe on any thread: reads the disk cache, else rasterises (and writes the cache). A large
// picture is rasterised in bands, which the workers of `helpers` join in on, if given.
PicturePixels makePicturePixels(const PictureJob& job, PicturePreparer* helpers = nullptr);
// True when no pixel lets anything behind it show (an ARGB8888 surface).
bool opaqueSurface(const SDL_Surface& surface);

// Worker threads making pictures ahead, the largest of those asked for first (the largest takes
// longest, and a room's first frame waits for its last picture). A large picture is rasterised in
// bands (SvgRaster): the worker that takes it publishes its bands, and idle workers, and the
// drawing thread while it waits in take(), rasterise them beside it. What they have made waits
// here until taken, up to `maxBytes` of pixels (beyond that the oldest go). The disk cache's files
// of what is made here are written by the workers once no picture waits to be made.
class PicturePreparer {
 public:
  // `workers` 0: one fewer than the processors this process may run on (the drawing thread makes
  // pictures too while it waits for them), at least one.
  explicit PicturePreparer(std::size_t maxBytes, int workers = 0);
  PicturePreparer(const PicturePreparer&) = delete;
  PicturePreparer& operator=(const PicturePreparer&) = delete;
  // Stops once the pictures in hand are made; what is queued is dropped.
  ~PicturePreparer();

  // Queued under `key` unless a picture of that key is queued, in hand or made. `behind`: after
  // all that is queued, whatever its size (a picture that may never be drawn).
  void add(std::string key, PictureJob job, bool behind = false);
  // The picture of `key` made ahead; waited for while a worker has it in hand. A job still queued
  // is taken back (nullopt): the caller makes it at once rather than wait behind others.
  std::optional<PicturePixels> take(const std::string& key);
  // Forgets `key`: dropped from the queue, or from what is made and not taken (a picture in hand
  // is still made).
  void drop(const std::string& key);
  // Made now on the calling thread, the workers rasterising its bands beside it (for a picture
  // not asked for ahead); its file is left to the workers.
  PicturePixels make(const PictureJob& job);
  // Rasterises `raster` on the calling thread, idle workers joining in; returns once finished.
  void rasterise(const std::shared_ptr<SvgRaster>& raster);
  // Queued or in hand.
  int pending() const;
  // Made and not taken yet.
  int ready() const;
  int workers() const { return static_cast<int>(workers_.size()); }
  // A picture made here could not be written to the disk cache (after it was handed over).
  bool writeFailed() const { return writeFailed_; }

 private:
  struct Job {
    std::string key;
    PictureJob job;
    bool behind = false;
  };
  // A picture's file to write, from a copy of its pixels.
  struct Write {
    PictureJob job;  // without the document
    sdl::SurfacePtr pixels;
  };
  struct Made {
    std::string key;
    PicturePixels pixels;
    std::size_t bytes = 0;
  };
  void run();
  // Written by a worker once none has a picture to make.
  void queueWrite(const PictureJob& job, const SDL_Surface& pixels);
  bool inHand(const std::string& key) const;
  // Rasterises a band of a picture being made in bands, the lock released meanwhile; false when
  // none is left to begin.
  bool rasteriseABand(std::unique_lock<std::mutex>& lock);

  const std::size_t maxBytes_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;  // a job came, or the workers are to stop
  std::condition_variable done_;  // a picture in hand is made
  std::deque<Job> queue_;         // largest first, then those asked for behind
  std::vector<std::string> inHand_;
  std::deque<Made> made_;
  std::deque<Write> writes_;
  std::deque<std::shared_ptr<SvgRaster>> bands_;  // pictures with bands not yet begun
  std::size_t madeBytes_ = 0;
  bool stop_ = false;
  std::atomic<bool> writeFailed_ = false;
  std::vector<std::thread> workers_;  // last: started once the rest is made
};

}  // namespace engine
