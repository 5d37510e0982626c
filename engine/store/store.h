#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

// A store file that cannot be opened or read, named in the message with what is wrong with it.
class StoreError : public std::runtime_error {
 public:
  using runtime_error::runtime_error;
};

// Typed key-value store (int, float, string) on one SQLite file.
//
// Reads come from an in-memory copy loaded at open. Writes land in that copy at once and are
// queued; flush(), which the game loop calls at the end of every frame, commits the queue in one
// transaction, so a frame's writes reach the file all together or not at all, and a crash loses at
// most the frame in progress.
//
// A key has one type: setting it with another type replaces it, and reading it as another type
// gives the default.
class Store {
 public:
  using ErrorSink = std::function<void(const std::string&)>;

  // Opens or creates the file (and its folder). Throws StoreError naming the file and the problem,
  // and leaves a file that is not a store database untouched. Diagnostics found while loading (a
  // value of a type the store does not hold) go to `sink`; without one they go to stderr.
  explicit Store(const std::filesystem::path& file, ErrorSink sink = {});
  ~Store();  // flushes
  Store(Store&& other) noexcept;
  Store& operator=(Store&& other) noexcept;  // flushes this store's queue before taking the other's
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  // A store that keeps everything in memory only: for tests, and for running on when the file
  // cannot be opened.
  static Store inMemory();

  int getInt(std::string_view key, int defaultValue = 0) const;
  float getFloat(std::string_view key, float defaultValue = 0.0f) const;
  std::string getString(std::string_view key, std::string_view defaultValue = {}) const;

  void setInt(std::string_view key, int value);
  void setFloat(std::string_view key,
                float value);  // NaN cannot be stored: it is refused and logged
  void setString(std::string_view key, std::string_view value);

  bool hasKey(std::string_view key) const;
  void deleteKey(std::string_view key);
  void deleteAll();

  // Commits the queued writes in one transaction; does nothing when none are queued. On a write
  // error it logs through the error sink (once until the fault changes or clears) and keeps the
  // queue, to try again at the next flush.
  void flush();
  bool hasPendingWrites() const;

  // {"key": value, ...} with typed JSON values, sorted by key, for dumps.
  nlohmann::json toJson() const;

  void setErrorSink(ErrorSink sink);
  const std::filesystem::path& file() const;  // empty for an in-memory store

 private:
  struct Impl;
  explicit Store(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
