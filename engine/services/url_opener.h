#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/world.h"

namespace engine {

// The one way out of the game to the desktop: a web page (a store listing, the maker's page) or a
// local folder opens in the program the desktop chose for it. The address goes to `xdg-open` as
// its one argument through posix_spawn, never through a shell, so nothing in it is ever read as
// a command, and only an https address with a host or a folder that exists is handed over at all.
// Callers on a child's path go through openAfterGate / openFolderAfterGate: the parental gate is
// asked first and nothing leaves the game until a grown-up has answered it.
//
//   world.system<UrlOpener>()->openAfterGate("https://example.org/app?id=x", "store link");
//
// Headless runs (tests, scripted play) log what they would open and spawn nothing, unless a
// program was set with setProgram. Started programs are reaped at the end of each frame.
class UrlOpener : public System {
 public:
  static constexpr const char* kProgram = "xdg-open";
  static constexpr std::size_t kMaxLength = 2048;

  explicit UrlOpener(World& world);
  ~UrlOpener() override;

  // Why `url` may not be opened; empty when it may: "https://", a host, and nothing but printable
  // ASCII (no spaces, no control characters), at most kMaxLength characters.
  static std::string refusal(std::string_view url);
  // The file:// address of `dir`, percent-encoded, or why it is refused: the path must be
  // absolute, without "." or ".." parts, and name a folder that exists.
  static std::string folderAddress(const std::filesystem::path& dir, std::string& error);

  // Open at once, without the gate: for a caller that has just passed it. False, with a log line,
  // when the address is refused or the program cannot be started.
  bool open(std::string_view url);
  bool openFolder(const std::filesystem::path& dir);
  // The gate first; the address is checked before it is shown, so a refused one never asks.
  bool openAfterGate(std::string url, std::string purpose);
  bool openFolderAfterGate(const std::filesystem::path& dir, std::string purpose);

  // The program spawned with the address (looked up on PATH when it has no slash). Setting one
  // also makes a headless world spawn it: tests put a recorder in xdg-open's place.
  void setProgram(std::string program);
  const std::string& program() const { return program_; }
  // Every address handed over this run (or that a headless run would have handed over).
  const std::vector<std::string>& opened() const { return opened_; }

  void endFrame() override;
  void dump(Json& out) const override;

 private:
  bool spawn(const std::string& address);
  void reap();

  std::string program_ = kProgram;
  bool spawnWhenHeadless_ = false;
  std::vector<std::string> opened_;
  std::vector<pid_t> children_;
};

}  // namespace engine
