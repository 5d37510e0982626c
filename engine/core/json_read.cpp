#include "engine/core/json_read.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <system_error>

namespace engine {

bool nestsDeeperThan(std::string_view text, int maxDepth) {
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > maxDepth) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

nlohmann::json parseJsonText(std::string_view text, const JsonLimits& limits) {
  // Measured before the parser builds anything. Not with the parser's callback: that parser looks
  // through all of an array's elements each time one of its objects ends, so a wide array took
  // quadratic time (a room of 100,000 objects, 11 s to read).
  if (nestsDeeperThan(text, limits.maxDepth))
    throw JsonReadError("nested deeper than " + std::to_string(limits.maxDepth) + " levels");
  // Valid JSON has no raw NUL byte anywhere, and the parser takes one for the end of the text:
  // whatever followed it would go unread and unreported.
  if (const auto nul = text.find('\0'); nul != std::string_view::npos)
    throw JsonReadError("not valid JSON: a NUL byte at offset " + std::to_string(nul));
  try {
    return nlohmann::json::parse(text.begin(), text.end());
  } catch (const nlohmann::json::exception& e) {  // syntax, numbers out of range
    throw JsonReadError(std::string("not valid JSON: ") + e.what());
  }
}

nlohmann::json readJsonDocument(const std::filesystem::path& file, const JsonLimits& limits) {
  std::error_code ec;
  if (std::filesystem::is_directory(file, ec)) throw JsonReadError("cannot be read: a folder");
  std::ifstream in(file, std::ios::binary);
  if (!in) throw JsonReadError("cannot be read");
  std::string text;
  // Read in pieces up to the limit: the size a file claims (a FIFO, /dev/zero) is not trusted.
  char buffer[1 << 16];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    text.append(buffer, static_cast<std::size_t>(in.gcount()));
    if (text.size() > limits.maxBytes)
      throw JsonReadError("larger than " + std::to_string(limits.maxBytes / 1024) + " KiB");
  }
  if (in.bad()) throw JsonReadError("cannot be read");
  return parseJsonText(text, limits);
}

std::optional<int> jsonInt(const nlohmann::json& j) {
  constexpr auto lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
  if (j.is_number_unsigned()) {
    const auto v = j.get<std::uint64_t>();
    return v <= static_cast<std::uint64_t>(hi) ? std::optional<int>(static_cast<int>(v))
                                               : std::nullopt;
  }
  if (j.is_number_integer()) {
    const auto v = j.get<std::int64_t>();
    return v >= lo && v <= hi ? std::optional<int>(static_cast<int>(v)) : std::nullopt;
  }
  if (j.is_number_float()) {
    const double v = j.get<double>();
    if (v >= lo && v <= hi && std::trunc(v) == v) return static_cast<int>(v);
  }
  return std::nullopt;
}

std::optional<float> jsonFloat(const nlohmann::json& j) {
  if (!j.is_number()) return std::nullopt;
  const double v = j.get<double>();
  if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max()) return std::nullopt;
  return static_cast<float>(v);
}

std::string jsonExcerpt(const nlohmann::json& j, std::size_t maxChars) {
  std::string text = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  if (text.size() > maxChars) text = text.substr(0, maxChars - 3) + "...";
  return text;
}

}  // namespace engine
