#include "engine/render/picture_prep.h"

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>

#include "engine/render/svg_raster.h"

namespace engine {

std::uint64_t fnv1a(std::string_view bytes, std::uint64_t h) {
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 0x100000001B3ull;
  }
  return h;
}

namespace {

// The disk cache's files: a header, then the ARGB8888 pixels row by row.
constexpr std::uint32_t kDiskVersion = 2;  // 2: rasterised in bands by our copy of the rasteriser
struct DiskHeader {
  char magic[4] = {'S', 'H', 'P', 'X'};
  std::uint32_t version = kDiskVersion;
  std::uint32_t width = 0;  // the size asked for
  std::uint32_t height = 0;
  std::uint64_t documentHash = 0;
  std::uint32_t pictureWidth = 0;  // the size the rasteriser made (it may round by a pixel)
  std::uint32_t pictureHeight = 0;
};

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// The picture in `file` if it is whole and of this size and document; null otherwise (a missing,
// short, foreign or stale file is simply not used).
sdl::SurfacePtr readCached(const std::filesystem::path& file, int width, int height,
                           std::uint64_t documentHash) {
  FilePtr f(std::fopen(file.c_str(), "rb"));
  if (!f) return nullptr;
  DiskHeader want, got;
  want.width = static_cast<std::uint32_t>(width);
  want.height = static_cast<std::uint32_t>(height);
  want.documentHash = documentHash;
  if (std::fread(&got, sizeof got, 1, f.get()) != 1) return nullptr;
  want.pictureWidth = got.pictureWidth;
  want.pictureHeight = got.pictureHeight;
  // A picture within a pixel or two of the size asked for, as the rasteriser makes them.
  if (std::memcmp(&got, &want, sizeof got) != 0 || got.pictureWidth > got.width + 2 ||
      got.pictureHeight > got.height + 2 || got.pictureWidth == 0 || got.pictureHeight == 0)
    return nullptr;
  const int w = static_cast<int>(got.pictureWidth), h = static_cast<int>(got.pictureHeight);
  sdl::SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
  if (!surface) return nullptr;
  const auto row = static_cast<std::size_t>(w) * 4;
  for (int y = 0; y < h; ++y) {
    auto* at =
        static_cast<Uint8*>(surface->pixels) + static_cast<std::ptrdiff_t>(y) * surface->pitch;
    if (std::fread(at, 1, row, f.get()) != row) return nullptr;
  }
  if (std::fgetc(f.get()) != EOF) return nullptr;  // longer than it should be: not ours
  // Marked used, for pruning the least recently used: its access time, not its change time.
  const timespec used[2] = {{0, UTIME_NOW}, {0, UTIME_OMIT}};
  ::futimens(::fileno(f.get()), used);
  return surface;
}

// Written under a temporary name and renamed, so that a reader never sees half a file. The name
// holds the thread too: the worker and the drawing thread may write the same picture at once.
bool writeCached(const std::filesystem::path& file, int width, int height,
                 const SDL_Surface& surface, std::uint64_t documentHash) {
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  const std::filesystem::path temp =
      file.string() + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(SDL_ThreadID());
  bool ok = false;
  {
    FilePtr f(std::fopen(temp.c_str(), "wb"));
    if (f) {
      DiskHeader h;
      h.width = static_cast<std::uint32_t>(width);
      h.height = static_cast<std::uint32_t>(height);
      h.documentHash = documentHash;
      h.pictureWidth = static_cast<std::uint32_t>(surface.w);
      h.pictureHeight = static_cast<std::uint32_t>(surface.h);
      ok = std::fwrite(&h, sizeof h, 1, f.get()) == 1;
      const auto row = static_cast<std::size_t>(surface.w) * 4;
      for (int y = 0; ok && y < surface.h; ++y)
        ok = std::fwrite(static_cast<const Uint8*>(surface.pixels) +
                             static_cast<std::ptrdiff_t>(y) * surface.pitch,
                         1, row, f.get()) == row;
      ok = std::fclose(f.release()) == 0 && ok;
    }
  }
  if (ok) {
    std::filesystem::rename(temp, file, ec);
    ok = !ec;
  }
  if (!ok) std::filesystem::remove(temp, ec);
  return ok;
}

}  // namespace

namespace {

// "<16 hex digits>.px", or one of its temporaries ("….px.tmp<pid>-<thread>").
enum class CacheName { Other, Picture, Temporary };
CacheName cacheName(std::string_view name) {
  constexpr std::size_t kHex = 16;
  if (name.size() < kHex + 3 || name.substr(kHex, 3) != ".px") return CacheName::Other;
  for (std::size_t i = 0; i < kHex; ++i)
    if (!std::isxdigit(static_cast<unsigned char>(name[i]))) return CacheName::Other;
  const std::string_view rest = name.substr(kHex + 3);
  if (rest.empty()) return CacheName::Picture;
  if (!rest.starts_with(".tmp") || rest.size() == 4) return CacheName::Other;
  for (const char c : rest.substr(4))
    if (!std::isdigit(static_cast<unsigned char>(c)) && c != '-') return CacheName::Other;
  return CacheName::Temporary;
}

// A picture file this build reads: its header's format and version, and as long as its pixels.
bool readableCacheFile(int dirFd, const char* name, const struct stat& st) {
  // O_NOATIME: looking at the header is not a use of the picture.
  int fd = ::openat(dirFd, name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NOATIME);
  if (fd < 0 && errno == EPERM) fd = ::openat(dirFd, name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return true;  // cannot tell: left alone
  DiskHeader h;
  const bool whole = ::read(fd, &h, sizeof h) == static_cast<ssize_t>(sizeof h);
  ::close(fd);
  const DiskHeader ours;
  return whole && std::memcmp(h.magic, ours.magic, sizeof h.magic) == 0 &&
         h.version == kDiskVersion &&
         static_cast<std::uintmax_t>(st.st_size) ==
             sizeof h + std::uintmax_t{h.pictureWidth} * h.pictureHeight * 4;
}

}  // namespace

CachePruned prunePictureCache(const std::filesystem::path& dir, std::uintmax_t budget,
                              std::int64_t keepSince, const std::atomic<bool>& stop) {
  // A temporary this old belongs to no write still going on.
  constexpr std::int64_t kStaleTemporary = 60 * 60;
  CachePruned out;
  // Opened once, not followed if it is a link; every name below is taken within it, so that
  // nothing outside can be reached through a name swapped meanwhile.
  const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dirFd < 0) return out;
  DIR* listing = ::fdopendir(dirFd);
  if (!listing) {
    ::close(dirFd);
    return out;
  }
  struct Kept {
    std::string name;
    std::int64_t used = 0;
    std::uintmax_t bytes = 0;
  };
  std::vector<Kept> kept;
  const std::int64_t now = static_cast<std::int64_t>(::time(nullptr));
  const auto remove = [&](const char* name, std::uintmax_t bytes) {
    if (::unlinkat(dirFd, name, 0) != 0) return false;
    ++out.removed;
    out.bytesRemoved += bytes;
    return true;
  };
  while (const dirent* e = ::readdir(listing)) {
    if (stop) break;
    const CacheName kind = cacheName(e->d_name);
    if (kind == CacheName::Other) continue;
    struct stat st {};
    if (::fstatat(dirFd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
      continue;
    const auto bytes = static_cast<std::uintmax_t>(st.st_size);
    const std::int64_t used = std::max<std::int64_t>(st.st_atim.tv_sec, st.st_mtim.tv_sec);
    if (kind == CacheName::Temporary) {
      if (st.st_mtim.tv_sec + kStaleTemporary < now) remove(e->d_name, bytes);
      continue;
    }
    if (!readableCacheFile(dirFd, e->d_name, st) && remove(e->d_name, bytes)) continue;
    kept.push_back({e->d_name, used, bytes});
    out.bytesKept += bytes;
  }
  std::sort(kept.begin(), kept.end(), [](const Kept& a, const Kept& b) { return a.used < b.used; });
  for (const Kept& k : kept) {
    if (out.bytesKept <= budget || stop || k.used >= keepSince) break;
    if (remove(k.name.c_str(), k.bytes)) out.bytesKept -= k.bytes;
  }
  ::closedir(listing);  // closes dirFd too
  return out;
}

bool opaqueSurface(const SDL_Surface& surface) {
  if (surface.format->format != SDL_PIXELFORMAT_ARGB8888) return false;
  for (int y = 0; y < surface.h; ++y) {
    const auto* row = reinterpret_cast<const Uint32*>(
        static_cast<const Uint8*>(surface.pixels) + static_cast<std::ptrdiff_t>(y) * surface.pitch);
    for (int x = 0; x < surface.w; ++x)
      if ((row[x] >> 24) != 0xFF) return false;
  }
  return true;
}

namespace {

// Read back from the disk cache, else rasterised, in bands that `helpers`' workers join in on
// (null: all on this thread); not written to the cache.
PicturePixels readOrRasterise(const PictureJob& job, PicturePreparer* helpers) {
  PicturePixels out;
  if (!job.diskFile.empty()) {
    out.surface = readCached(job.diskFile, job.width, job.height, job.documentHash);
    out.fromDisk = out.surface != nullptr;
    if (out.surface) {
      out.opaque = opaqueSurface(*out.surface);
      return out;
    }
  }
  std::shared_ptr<SvgRaster> raster = SvgRaster::parse(job.document, job.width, job.height);
  if (!raster) return out;
  if (helpers)
    helpers->rasterise(raster);
  else
    raster->rasteriseAll();
  out.surface = raster->takeSurface();
  out.opaque = out.surface && raster->opaque();
  return out;
}

bool toWrite(const PictureJob& job, const PicturePixels& made) {
  return made.surface && !made.fromDisk && job.writeDisk && !job.diskFile.empty();
}

bool writeCached(const PictureJob& job, const SDL_Surface& surface) {
  return writeCached(job.diskFile, job.width, job.height, surface, job.documentHash);
}

}  // namespace

PicturePixels makePicturePixels(const PictureJob& job, PicturePreparer* helpers) {
  PicturePixels out = readOrRasterise(job, helpers);
  if (toWrite(job, out)) out.writeFailed = !writeCached(job, *out.surface);
  return out;
}

namespace {

// The processors this process may run on (what taskset or a container allows), not all the
// machine has.
int processorsToUse() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

std::size_t area(const PictureJob& job) {
  return static_cast<std::size_t>(job.width) * static_cast<std::size_t>(job.height);
}

}  // namespace

PicturePreparer::PicturePreparer(std::size_t maxBytes, int workers) : maxBytes_(maxBytes) {
  // A few are plenty: a room's first frame waits for its largest picture, not for the count.
  constexpr int kMostWorkers = 6;
  const int count = workers > 0 ? workers : std::clamp(processorsToUse() - 1, 1, kMostWorkers);
  workers_.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) workers_.emplace_back([this] { run(); });
}

PicturePreparer::~PicturePreparer() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
    queue_.clear();
  }
  wake_.notify_all();
  for (auto& w : workers_) w.join();
  // What the next run would otherwise rasterise again.
  for (const Write& w : writes_) writeCached(w.job, *w.pixels);
}

void PicturePreparer::queueWrite(const PictureJob& job, const SDL_Surface& pixels) {
  Write w;
  w.job.diskFile = job.diskFile;
  w.job.width = job.width;
  w.job.height = job.height;
  w.job.documentHash = job.documentHash;
  w.pixels.reset(SDL_ConvertSurface(const_cast<SDL_Surface*>(&pixels), pixels.format, 0));
  if (!w.pixels) {  // no memory for a copy: written at once
    if (!writeCached(job, pixels)) writeFailed_ = true;
    return;
  }
  {
    std::lock_guard lock(mutex_);
    writes_.push_back(std::move(w));
  }
  wake_.notify_one();
}

bool PicturePreparer::inHand(const std::string& key) const {
  return std::find(inHand_.begin(), inHand_.end(), key) != inHand_.end();
}

void PicturePreparer::add(std::string key, PictureJob job, bool behind) {
  {
    std::lock_guard lock(mutex_);
    if (inHand(key) ||
        std::any_of(made_.begin(), made_.end(), [&](const Made& m) { return m.key == key; }))
      return;
    if (const auto q =
            std::find_if(queue_.begin(), queue_.end(), [&](const Job& j) { return j.key == key; });
        q != queue_.end()) {
      if (behind || !q->behind) return;
      queue_.erase(q);  // wanted now: in its place by size
    }
    const auto at =
        behind ? queue_.end() : std::find_if(queue_.begin(), queue_.end(), [&](const Job& j) {
          return j.behind || area(j.job) < area(job);
        });
    queue_.insert(at, {std::move(key), std::move(job), behind});
  }
  wake_.notify_one();
}

std::optional<PicturePixels> PicturePreparer::take(const std::string& key) {
  std::unique_lock lock(mutex_);
  if (auto q =
          std::find_if(queue_.begin(), queue_.end(), [&](const Job& j) { return j.key == key; });
      q != queue_.end()) {
    queue_.erase(q);
    return std::nullopt;
  }
  // Waiting, the caller rasterises bands of whatever picture is being made in bands: most often
  // the very one it waits for, the largest.
  while (inHand(key))
    if (!rasteriseABand(lock)) done_.wait(lock);
  const auto m =
      std::find_if(made_.begin(), made_.end(), [&](const Made& x) { return x.key == key; });
  if (m == made_.end()) return std::nullopt;
  PicturePixels out = std::move(m->pixels);
  madeBytes_ -= m->bytes;
  made_.erase(m);
  return out;
}

void PicturePreparer::drop(const std::string& key) {
  std::lock_guard lock(mutex_);
  std::erase_if(queue_, [&](const Job& j) { return j.key == key; });
  std::erase_if(made_, [&](const Made& m) {
    if (m.key != key) return false;
    madeBytes_ -= m.bytes;
    return true;
  });
}

int PicturePreparer::pending() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(queue_.size() + inHand_.size());
}

int PicturePreparer::ready() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(made_.size());
}

bool PicturePreparer::rasteriseABand(std::unique_lock<std::mutex>& lock) {
  while (!bands_.empty()) {
    const std::shared_ptr<SvgRaster> raster = bands_.front();
    const auto band = raster->claim();
    if (!band || *band + 1 == raster->bands()) bands_.pop_front();
    if (!band) continue;
    lock.unlock();
    raster->rasterise(*band);
    lock.lock();
    if (raster->finished()) done_.notify_all();
    return true;
  }
  return false;
}

void PicturePreparer::rasterise(const std::shared_ptr<SvgRaster>& raster) {
  if (raster->bands() > 1) {
    {
      std::lock_guard lock(mutex_);
      bands_.push_back(raster);
    }
    wake_.notify_all();
    done_.notify_all();  // a caller of take() waiting may join in too
  }
  raster->rasteriseAll();
  std::unique_lock lock(mutex_);
  std::erase(bands_, raster);
  done_.wait(lock, [&] { return raster->finished(); });
}

PicturePixels PicturePreparer::make(const PictureJob& job) {
  PicturePixels out = readOrRasterise(job, this);
  if (toWrite(job, out)) queueWrite(job, *out.surface);
  return out;
}

void PicturePreparer::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock,
               [&] { return stop_ || !bands_.empty() || !queue_.empty() || !writes_.empty(); });
    if (stop_) return;
    if (rasteriseABand(lock)) continue;
    if (queue_.empty()) {
      if (writes_.empty()) continue;
      // Files are written once no picture waits to be made: a room tapped open early needs the
      // workers' time for its pictures, not for files a later run reads.
      Write w = std::move(writes_.front());
      writes_.pop_front();
      lock.unlock();
      if (!writeCached(w.job, *w.pixels)) writeFailed_ = true;
      w = {};
      lock.lock();
      continue;
    }
    Job job = std::move(queue_.front());
    queue_.pop_front();
    inHand_.push_back(job.key);
    lock.unlock();
    PicturePixels pixels = readOrRasterise(job.job, this);
    pixels.ahead = true;
    // The disk cache is written from a copy once the picture is handed over: a room's first
    // frame waits for its largest picture, not for that picture's file too.
    if (toWrite(job.job, pixels)) queueWrite(job.job, *pixels.surface);
    lock.lock();
    inHand_.erase(std::find(inHand_.begin(), inHand_.end(), job.key));
    if (pixels.surface) {
      const auto bytes = static_cast<std::size_t>(pixels.surface->h) *
                         static_cast<std::size_t>(pixels.surface->pitch);
      made_.push_back({std::move(job.key), std::move(pixels), bytes});
      madeBytes_ += bytes;
      while (madeBytes_ > maxBytes_ && made_.size() > 1) {
        madeBytes_ -= made_.front().bytes;
        made_.pop_front();
      }
    }
    done_.notify_all();
  }
}

}  // namespace engine
