#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

class Log;

// The game's own settings: every id, key and address the outside services use, in the content
// folder's settings.json, with the player's settings.json from the config folder laid over it key
// by key (an object merges into an object; anything else replaces the shipped value).
//
// A settings file that is missing is no error for the player's override; one that is broken, or a
// value whose kind differs from the shipped one, is logged naming the file and the JSON path and
// left out, so the shipped value stands. Nothing here is ever written.
class Settings {
 public:
  // `overrideFile` empty: the shipped settings only.
  Settings(const std::filesystem::path& shippedFile, const std::filesystem::path& overrideFile,
           Log& log);
  // Settings given as a document (tests, tools).
  explicit Settings(nlohmann::json document);

  const nlohmann::json& json() const { return doc_; }
  // The value at a slash path ("ads/norvBanner"); null when there is none.
  const nlohmann::json& at(std::string_view path) const;
  // The value at `path` when it is of the kind asked, else `fallback`.
  std::string text(std::string_view path, std::string_view fallback = {}) const;
  int integer(std::string_view path, int fallback = 0) const;
  double number(std::string_view path, double fallback = 0.0) const;
  bool flag(std::string_view path, bool fallback = false) const;

  // Lays `overrides` over the settings as an override file would be (`where` names it in logs).
  void overlay(const nlohmann::json& overrides, const std::string& where, Log* log);

 private:
  nlohmann::json doc_ = nlohmann::json::object();
};

}  // namespace engine
