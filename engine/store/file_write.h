#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace engine {

// What a write does with a target that exists and is neither a regular file nor a folder (a
// device, a FIFO, a socket): the game's own files refuse it, files the user names (dumps,
// screenshots) write into it, as a shell redirection would. Neither ever replaces it.
enum class SpecialTarget { Refuse, WriteInPlace };

// Writes `file` so that a reader never sees half of it: `write` writes the whole content at the
// path it is given (a temporary name beside the target), which is then renamed over the target.
// A symbolic link is followed, so the link stays and the file it points to is replaced. False
// with `why` naming the file when the target is a folder, is refused, or writing fails.
bool writeFileWhole(const std::filesystem::path& file,
                    const std::function<bool(const std::filesystem::path&, std::string&)>& write,
                    std::string& why, SpecialTarget special = SpecialTarget::Refuse);

}  // namespace engine
