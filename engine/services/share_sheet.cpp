/*
 * Copies the added files into the pictures folder, puts the text beside each copy, then says where
 * they went and asks for the folder to be opened behind the gate. show() rebuilds shared_ from
 * empty on each call, and whether it holds anything at the end decides success. The request itself
 * is left as it was, so a second show() makes new copies under new names until clear() is called.
 */
#include "engine/services/share_sheet.h"

#include <cstdlib>
#include <fstream>
#include <system_error>

#include "engine/core/world.h"
#include "engine/services/url_opener.h"
#include "engine/store/file_write.h"
#include "engine/ui/toast.h"

namespace engine {

void ShareRequest::addFile(std::filesystem::path file, std::string /*mimeType*/) {
  files_.push_back(std::move(file));
}

// shared_ is left alone, so the result of the last show() can still be read.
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
    // A folder that exists already is no error; only ec tells of a failure.
    std::filesystem::create_directories(folder, ec);
    if (ec) {
      world.log().error("share: cannot make the pictures folder " + folder.string() + ": " +
                        ec.message());
      return false;
    }
    const bool withNote = !text_.empty() || !subject_.empty();
    for (const auto& f : files_) {
      // The picture and its text share one name that neither an older picture nor a file of
      // the grown-up's own holds.
      const std::filesystem::path copy =
          freeFileName(folder, f.stem().string(), f.extension().string(),
                       withNote ? std::vector<std::string>{".txt"} : std::vector<std::string>{});
      // Without options copy_file fails when the target exists, so a file that appeared since the
      // name was chosen is not overwritten. A failure skips this file and the rest go on.
      std::filesystem::copy_file(f, copy, ec);
      if (ec) {
        world.log().error("share: cannot copy " + f.string() + " to " + folder.string() + ": " +
                          ec.message());
        continue;
      }
      shared_.push_back(copy);
      if (!withNote) continue;
      // The text a phone would send along, beside the picture it belongs to.
      std::filesystem::path note = copy;
      note.replace_extension(".txt");
      // Subject "Hi" and text "Look" give "Hi", an empty line, then "Look"; without a subject the
      // text comes first.
      const std::string words = (subject_.empty() ? "" : subject_ + "\n\n") + text_ + "\n";
      std::string why;
      const bool written = writeFileWhole(
          note,
          [&words](const std::filesystem::path& to, std::string& error) {
            std::ofstream out(to, std::ios::binary | std::ios::trunc);
            out << words;
            // Buffered output may fail only when it is flushed, so the stream is tested after
            // this.
            out.flush();
            if (!out) error = "cannot write " + to.string();
            return static_cast<bool>(out);
          },
          why);
      // A note that fails is only logged: its picture is already in shared_ and still counts.
      if (!written) world.log().error("share: " + why);
    }
  }
  if (shared_.empty()) {
    world.log().error("share: nothing to share");
    return false;
  }
  // Copies all lie in one folder. With no pictures folder the files may lie in several, and just
  // the first one's is named and opened.
  const std::filesystem::path where = shared_.front().parent_path();
  world.log().info("share: " + shared_.front().string());
  if (auto* toasts = world.system<Toasts>())
    toasts->show("Picture saved in " + readablePath(where), Toasts::kLong);
  // The folder opens in the file manager only for a grown-up.
  if (auto* opener = world.system<UrlOpener>()) opener->openFolderAfterGate(where, "share folder");
  return true;
}

std::filesystem::path freeFileName(const std::filesystem::path& dir, const std::string& stem,
                                   const std::string& extension,
                                   const std::vector<std::string>& alsoFree) {
  const auto taken = [&](const std::string& name) {
    std::error_code ec;
    const auto there = [&](const std::string& ext) {
      const std::filesystem::path p = dir / (name + ext);
      // symlink_status looks at the link itself, so a link whose target is gone still counts as
      // taken.
      return std::filesystem::exists(std::filesystem::symlink_status(p, ec));
    };
    if (there(extension)) return true;
    for (const std::string& ext : alsoFree)
      if (there(ext)) return true;
    return false;
  };
  std::string name = stem;
  // With "cat.png" and "cat-2.txt" present and ".txt" in alsoFree, "cat" and "cat-2" are both
  // taken and "cat-3" is used.
  for (int n = 2; taken(name); ++n) name = stem + "-" + std::to_string(n);
  return dir / (name + extension);
}

std::string readablePath(const std::filesystem::path& path) {
  const std::string text = path.string();
  const char* home = std::getenv("HOME");
  // An empty home would match as a prefix of every path and turn "/tmp" into "~/tmp".
  if (home == nullptr || *home == '\0') return text;
  const std::string h = std::filesystem::path(home).lexically_normal().string();
  if (text == h) return "~";
  // With the home "/home/kid", "/home/kid/Pictures" becomes "~/Pictures". "/home/kids" stays as it
  // is, because the prefix must end at a slash.
  if (text.size() > h.size() && text.compare(0, h.size(), h) == 0 && text[h.size()] == '/')
    return "~" + text.substr(h.size());
  return text;
}

}  // namespace engine
