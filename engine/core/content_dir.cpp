/*
 * Finds the content folder from the running program's own path, unless an override names it.
 */
#include "engine/core/content_dir.h"

#include <system_error>

namespace engine {

namespace {

bool holdsRooms(const std::filesystem::path& dir) {
  std::error_code ec;
  // An empty path is refused first, since joined with "rooms" it would look in the working
  // directory. With ec a failed check counts as false instead of throwing.
  return !dir.empty() && std::filesystem::is_directory(dir / "rooms", ec);
}

}  // namespace

std::filesystem::path findContentDir(const std::string& override,
                                     const std::filesystem::path& program,
                                     const std::filesystem::path& buildTreeFallback) {
  if (!override.empty()) return override;
  // <prefix>/bin/sunny-hospital -> <prefix>/share/sunny-hospital
  const std::filesystem::path installed =
      program.parent_path().parent_path() / "share" / kAppFolderName;
  if (holdsRooms(installed)) return installed;
  if (holdsRooms(buildTreeFallback)) return buildTreeFallback;
  return installed;
}

std::filesystem::path programFile(const char* argv0) {
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec && !self.empty()) return self;
  if (argv0 == nullptr || *argv0 == '\0') return {};
  // Resolves against the working directory, not PATH, and does not check that the file exists.
  return std::filesystem::absolute(argv0, ec);
}

}  // namespace engine
