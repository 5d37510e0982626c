#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/store/file_write.h"

namespace engine {

// A small JSON file a player's machine keeps (settings, the window's last size): the document, or
// nothing. Nothing, with `why` empty, when the file does not exist; with `why` saying what is wrong
// when it is not a regular file, is larger than `maxBytes`, cannot be read, is not JSON or nests
// deeper than 16 levels.
std::optional<nlohmann::json> readJsonFile(const std::filesystem::path& file, std::string& why,
                                           std::uintmax_t maxBytes = 64 * 1024);

// Writes the document whole (writeFileWhole): a reader never sees half a file, and a device, FIFO
// or link is never replaced. Makes missing folders. False with `why`.
bool writeJsonFile(const std::filesystem::path& file, const nlohmann::json& json, std::string& why,
                   SpecialTarget special = SpecialTarget::Refuse);

}  // namespace engine
