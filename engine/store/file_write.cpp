/*
 * Replaces a file by resolving links to the final target, letting the callback fill a temporary
 * beside it and renaming that into place. Special targets are refused or handed to the callback
 * directly. If the callback or the rename fails, an existing regular file keeps its old content.
 */
#include "engine/store/file_write.h"

#include <unistd.h>

#include <system_error>

namespace engine {

namespace {

// The file a chain of symbolic links ends at (which may not exist yet); the path itself when it
// is no link. Stops after as many links as the kernel follows.
std::filesystem::path followLinks(std::filesystem::path path, std::error_code& ec) {
  constexpr int kMaxLinks = 40;
  for (int i = 0; i < kMaxLinks; ++i) {
    const auto status = std::filesystem::symlink_status(path, ec);
    // A missing path may set ec too, but it is a valid end of the chain; ec is cleared since the
    // caller takes a set one as failure.
    if (ec && status.type() != std::filesystem::file_type::not_found) return {};
    ec.clear();
    if (!std::filesystem::is_symlink(status)) return path;
    const std::filesystem::path target = std::filesystem::read_symlink(path, ec);
    if (ec) return {};
    // A relative link counts from its own folder: /a/s.json pointing to ../b/t.json continues at
    // /a/../b/t.json.
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
  ec = std::make_error_code(std::errc::too_many_symbolic_link_levels);
  return {};
}

}  // namespace

bool writeFileWhole(const std::filesystem::path& file,
                    const std::function<bool(const std::filesystem::path&, std::string&)>& write,
                    std::string& why, SpecialTarget special) {
  std::error_code ec;
  const std::filesystem::path target = followLinks(file, ec);
  if (ec) {
    why = "cannot follow " + file.string() + ": " + ec.message();
    return false;
  }
  const auto status = std::filesystem::symlink_status(target, ec);
  if (std::filesystem::is_directory(status)) {
    why = file.string() + " is a folder";
    return false;
  }
  if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
    if (special == SpecialTarget::Refuse) {
      why = file.string() + " is not a regular file; it is left as it is";
      return false;
    }
    return write(target, why);
  }
  // Extending the resolved target keeps both names in one folder, as rename cannot cross
  // filesystems; in process 42, s.json is written as s.json.tmp42.
  std::filesystem::path temp = target;
  temp += ".tmp" + std::to_string(::getpid());
  if (!write(temp, why)) {
    std::filesystem::remove(temp, ec);
    return false;
  }
  std::filesystem::rename(temp, target, ec);
  if (ec) {
    why = "cannot rename " + temp.string() + " to " + target.string() + ": " + ec.message();
    std::filesystem::remove(temp, ec);
    return false;
  }
  return true;
}

}  // namespace engine
