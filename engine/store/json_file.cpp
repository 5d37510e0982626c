/*
 * Loads and saves small JSON documents, putting the reason for a failure in `why`. Loading checks
 * the file's kind and size before its bytes are read and parsed. Saving builds the whole text in
 * memory, then writeFileWhole picks the path and calls back to have it written there.
 */
#include "engine/store/json_file.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include "engine/core/json_read.h"

namespace engine {

namespace {

constexpr int kMaxDepth = 16;

}  // namespace

std::optional<nlohmann::json> readJsonFile(const std::filesystem::path& file, std::string& why,
                                           std::uintmax_t maxBytes) {
  why.clear();
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return std::nullopt;
  if (!std::filesystem::is_regular_file(file, ec)) {
    why = "not a regular file";
    return std::nullopt;
  }
  const auto size = std::filesystem::file_size(file, ec);
  if (ec) {
    why = "cannot be read: " + ec.message();
    return std::nullopt;
  }
  // The limit itself is allowed: by default 65536 bytes pass and 65537 are refused, before
  // anything is read into memory.
  if (size > maxBytes) {
    why = "larger than " + std::to_string(maxBytes / 1024) + " KiB";
    return std::nullopt;
  }
  std::ifstream in(file, std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) {
    why = "cannot be read";
    return std::nullopt;
  }
  try {
    return parseJsonText(text, {.maxBytes = maxBytes, .maxDepth = kMaxDepth});
  } catch (const JsonReadError& e) {  // syntax, numbers out of range, too deep
    why = e.what();
    return std::nullopt;
  }
}

bool writeJsonFile(const std::filesystem::path& file, const nlohmann::json& json, std::string& why,
                   SpecialTarget special) {
  std::error_code ec;
  // The result is not checked here: without the folder, writeFileWhole fails and fills `why`.
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  // With `replace`, invalid UTF-8 in a string becomes U+FFFD; the default handler would throw.
  const std::string text =
      json.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + '\n';
  return writeFileWhole(
      file,
      [&text](const std::filesystem::path& to, std::string& error) {
        std::ofstream out(to, std::ios::binary | std::ios::trunc);
        if (!out) {
          error = "cannot write " + to.string();
          return false;
        }
        out << text;
        // Pushes buffered bytes out so that a full disk shows in the stream state; left to the
        // destructor, the error would be lost and a cut-off temporary renamed over the target.
        out.flush();
        if (!out) error = "writing " + to.string() + " failed";
        return static_cast<bool>(out);
      },
      why, special);
}

}  // namespace engine
