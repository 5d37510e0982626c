#include "engine/services/share_sheet.h"

#include <cstdlib>
#include <fstream>
#include <system_error>

#include "engine/core/world.h"
#include "engine/services/url_opener.h"
#include "engine/ui/toast.h"

namespace engine {

void ShareRequest::addFile(std::filesystem::path file, std::string /*mimeType*/) {
  files_.push_back(std::move(file));
}

void ShareRequest::clear() {
  text_.clear();
  subject_.clear();
  files_.clear();
}

bool ShareRequest::show(World& world) {
  shared_.clear();
  const std::filesystem::path folder = world.options().picturesDir;
  if (folder.empty()) {
    // No pictures folder (a run with an in-memory game): the files stay where they were written.
    for (const auto& f : files_) {
      std::error_code ec;
      if (std::filesystem::is_regular_file(f, ec)) shared_.push_back(f);
    }
  } else {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
      world.log().error("share: cannot make the pictures folder " + folder.string() + ": " +
                        ec.message());
      return false;
    }
    for (const auto& f : files_) {
      const std::filesystem::path copy =
          freeFileName(folder, f.stem().string(), f.extension().string());
      std::filesystem::copy_file(f, copy, ec);
      if (ec) {
        world.log().error("share: cannot copy " + f.string() + " to " + folder.string() + ": " +
                          ec.message());
        continue;
      }
      shared_.push_back(copy);
      if (text_.empty() && subject_.empty()) continue;
      // The text a phone would send along, beside the picture it belongs to.
      std::filesystem::path note = copy;
      note.replace_extension(".txt");
      std::ofstream out(note);
      if (!subject_.empty()) out << subject_ << "\n\n";
      out << text_ << "\n";
      if (!out) world.log().error("share: cannot write " + note.string());
    }
  }
  if (shared_.empty()) {
    world.log().error("share: nothing to share");
    return false;
  }
  const std::filesystem::path where = shared_.front().parent_path();
  world.log().info("share: " + shared_.front().string());
  if (auto* toasts = world.system<Toasts>())
    toasts->show("Picture saved in " + readablePath(where), Toasts::kLong);
  // The folder opens in the file manager only for a grown-up.
  if (auto* opener = world.system<UrlOpener>()) opener->openFolderAfterGate(where, "share folder");
  return true;
}

std::filesystem::path freeFileName(const std::filesystem::path& dir, const std::string& stem,
                                   const std::string& extension) {
  std::filesystem::path candidate = dir / (stem + extension);
  std::error_code ec;
  for (int n = 2;
       std::filesystem::exists(candidate, ec) || std::filesystem::is_symlink(candidate, ec); ++n)
    candidate = dir / (stem + "-" + std::to_string(n) + extension);
  return candidate;
}

std::string readablePath(const std::filesystem::path& path) {
  const std::string text = path.string();
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') return text;
  const std::string h = std::filesystem::path(home).lexically_normal().string();
  if (text == h) return "~";
  if (text.size() > h.size() && text.compare(0, h.size(), h) == 0 && text[h.size()] == '/')
    return "~" + text.substr(h.size());
  return text;
}

}  // namespace engine
