#pragma once

#include <filesystem>
#include <string>

namespace engine {

// The name of the game's folders: share/<name> for content, and the user's data and config folders.
inline constexpr const char* kAppFolderName = "sunny-hospital";

// Where the content folder (rooms/, prefabs/, sprites/, ...) is, in this order:
//  1. `override` when not empty (the SUNNY_CONTENT_DIR variable), as given;
//  2. <prefix>/share/sunny-hospital for a program installed as <prefix>/bin/<program>;
//  3. `buildTreeFallback` (the source tree's content/, for the build tree).
// 2 and 3 count only when they hold a rooms/ folder; when neither does, 2 is returned so that the
// error names where an installed copy looks.
std::filesystem::path findContentDir(const std::string& override,
                                     const std::filesystem::path& program,
                                     const std::filesystem::path& buildTreeFallback);

// The running program's own file (/proc/self/exe), else `argv0` made absolute.
std::filesystem::path programFile(const char* argv0);

}  // namespace engine
