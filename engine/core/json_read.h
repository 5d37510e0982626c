#pragma once

// Reading JSON from outside the program (room, prefab, clip, controller, setting and script
// files): bounded in size and nesting, so a hostile file can neither exhaust memory nor the stack
// (building, copying and printing a document all recurse), and every failure of the parser (bad
// syntax, a number too large for a double, too deep) is one JsonReadError saying what is wrong.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

struct JsonLimits {
  std::uintmax_t maxBytes = 8u << 20;
  int maxDepth = 64;  // arrays and objects inside each other; the game's own files use 16
};

struct JsonReadError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Whether arrays and objects in `text` nest more than `maxDepth` inside each other (strings are
// read past, so a bracket in one does not count). For any text a JSON parser accepts this is the
// document's nesting; it takes linear time and no stack.
bool nestsDeeperThan(std::string_view text, int maxDepth);
// The document in `text`; throws JsonReadError ("not valid JSON: ..." or "nested deeper than ...").
// A NUL byte anywhere is not valid JSON (the parser alone would stop reading at it).
nlohmann::json parseJsonText(std::string_view text, const JsonLimits& limits = {});
// The document in `file`; throws JsonReadError ("cannot be read", "larger than ...", or as above).
nlohmann::json readJsonDocument(const std::filesystem::path& file, const JsonLimits& limits = {});

// Checked numbers: nothing when the value is not a number or does not fit the type. An integer
// is a whole number (1e3 counts, 1.5 does not); a float is finite and within the float range.
std::optional<int> jsonInt(const nlohmann::json& j);
std::optional<float> jsonFloat(const nlohmann::json& j);
// A value as text for a message, cut short when it is long.
std::string jsonExcerpt(const nlohmann::json& j, std::size_t maxChars = 120);

}  // namespace engine
