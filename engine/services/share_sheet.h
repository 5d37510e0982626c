#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace engine {

class World;

// The desktop's share sheet. A phone hands the picture to another app; here it goes where a
// grown-up finds it: each file is copied into the shared pictures folder (WorldOptions::
// picturesDir, the user's XDG pictures folder) with the text beside it in a .txt of the same
// name, a toast says where, and the parental gate is asked before the folder opens in the file
// manager. Nothing leaves the machine.
class ShareRequest {
 public:
  void setText(std::string text) { text_ = std::move(text); }
  void setSubject(std::string subject) { subject_ = std::move(subject); }
  void addFile(std::filesystem::path file, std::string mimeType = {});
  void clear();

  const std::string& text() const { return text_; }
  const std::string& subject() const { return subject_; }
  const std::vector<std::filesystem::path>& files() const { return files_; }

  // Shares what was added. False, with the reason in the log, when no file could be copied; with
  // no pictures folder set the files stay where they are and the toast names that place.
  bool show(World& world);
  // Where the last show() put the copies (empty before, or when nothing was copied).
  const std::vector<std::filesystem::path>& shared() const { return shared_; }

 private:
  std::string text_;
  std::string subject_;
  std::vector<std::filesystem::path> files_;
  std::vector<std::filesystem::path> shared_;
};

// `<dir>/<stem><extension>`, or, when that is taken, the first free `<stem>-2<extension>`,
// `<stem>-3<extension>`...: a new file never replaces an older one. A name counts as taken too
// when the same stem with one of `alsoFree` exists (a picture's text beside it).
std::filesystem::path freeFileName(const std::filesystem::path& dir, const std::string& stem,
                                   const std::string& extension,
                                   const std::vector<std::string>& alsoFree = {});

// A path as a person reads it: the home folder written "~".
std::string readablePath(const std::filesystem::path& path);

}  // namespace engine
