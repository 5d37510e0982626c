#include "engine/store/data_dir.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "engine/core/content_dir.h"
#include "engine/store/store.h"

namespace engine {

namespace {

// The folder of shared pictures inside the user's pictures folder: named for people.
constexpr const char* kPicturesFolderName = "Sunny Hospital";

// An XDG variable counts only when it holds an absolute path; relative ones are to be ignored.
std::filesystem::path xdgBase(const char* variable) {
  const char* value = std::getenv(variable);
  if (value == nullptr || *value == '\0') return {};
  std::filesystem::path base(value);
  return base.is_absolute() ? base : std::filesystem::path();
}

std::filesystem::path homeDir() {
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
  // No HOME (a bare service environment): ask the password database.
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr && *found->pw_dir != '\0') {
    return found->pw_dir;
  }
  return {};
}

std::filesystem::path appDir(const char* variable, const char* homeFallback) {
  std::filesystem::path base = xdgBase(variable);
  if (base.empty()) {
    const std::filesystem::path home = homeDir();
    if (home.empty()) {
      throw StoreError(std::string("no folder for the game's files: ") + variable +
                       " is unset and there is no home folder");
    }
    base = home / homeFallback;
  }
  return base / kAppFolderName;
}

}  // namespace

std::filesystem::path defaultDataDir() {
  std::filesystem::path dir = appDir("XDG_DATA_HOME", ".local/share");
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) throw StoreError("cannot create the data folder " + dir.string() + ": " + ec.message());
  return dir;
}

std::filesystem::path defaultConfigDir() {
  return appDir("XDG_CONFIG_HOME", ".config");
}

std::filesystem::path defaultCacheDir() {
  try {
    return appDir("XDG_CACHE_HOME", ".cache");
  } catch (const StoreError&) {
    return {};
  }
}

namespace {

// The pictures folder of the desktop's user-dirs.dirs, a line such as
//   XDG_PICTURES_DIR="$HOME/Pictures"
// (only "$HOME/..." and absolute paths are allowed there); empty when the file does not say.
std::filesystem::path userDirsPictures(const std::filesystem::path& configHome,
                                       const std::filesystem::path& home) {
  std::ifstream in(configHome / "user-dirs.dirs");
  std::string line;
  const std::string key = "XDG_PICTURES_DIR=\"";
  while (std::getline(in, line)) {
    if (line.rfind(key, 0) != 0) continue;
    const auto end = line.find('"', key.size());
    if (end == std::string::npos) return {};
    std::string value = line.substr(key.size(), end - key.size());
    if (value.rfind("$HOME", 0) == 0) {
      if (home.empty()) return {};
      value = home.string() + value.substr(5);
    }
    std::filesystem::path p(value);
    // "$HOME/" alone means the home folder itself: pictures there would be strewn about it.
    if (!p.is_absolute() || p.lexically_normal() == home.lexically_normal()) return {};
    return p;
  }
  return {};
}

}  // namespace

std::filesystem::path defaultPicturesDir() {
  const std::filesystem::path home = homeDir();
  std::filesystem::path pictures = xdgBase("XDG_PICTURES_DIR");
  if (pictures.empty()) {
    std::filesystem::path config = xdgBase("XDG_CONFIG_HOME");
    if (config.empty() && !home.empty()) config = home / ".config";
    if (!config.empty()) pictures = userDirsPictures(config, home);
  }
  if (pictures.empty() && !home.empty()) pictures = home / "Pictures";
  return pictures.empty() ? pictures : pictures / kPicturesFolderName;
}

}  // namespace engine
