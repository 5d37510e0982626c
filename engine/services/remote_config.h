#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/net/web.h"

namespace engine {

class Log;

// Remote configuration: one JSON object fetched from a settings URL (or a file that ships with
// the game) and read by key with defaults. Until it has arrived, and whenever it cannot be had
// (no answer within the time-out, an error, not a JSON object), every key reads as its default,
// and the log says why once.
class RemoteConfig {
 public:
  enum class State { Idle, Fetching, Ready, Failed };

  RemoteConfig(Web& web, Log& log) : web_(web), log_(log) {}

  // Fetches the document. `url` is an http(s) URL, or "file:<name>" for a file in `contentDir`
  // (settings that ship with the game). A fetch already under way is dropped.
  void fetch(const std::string& url, const std::filesystem::path& contentDir,
             const WebOptions& options);
  // Uses `document` as if it had been fetched (tests, tools).
  void set(nlohmann::json document);

  State state() const { return state_; }
  bool settled() const { return state_ == State::Ready || state_ == State::Failed; }
  const std::string& why() const { return why_; }
  const nlohmann::json& document() const { return doc_; }

  // The value of `key` when the document has it with this kind, else `fallback`. A value of
  // another kind is logged (once per key) as not taken.
  bool getBool(std::string_view key, bool fallback) const;
  int getInt(std::string_view key, int fallback) const;
  std::string getString(std::string_view key, std::string_view fallback) const;
  bool has(std::string_view key) const;

 private:
  void refuse(std::string_view key, const char* expected) const;

  Web& web_;
  Log& log_;
  State state_ = State::Idle;
  std::string url_;
  std::string why_;
  nlohmann::json doc_ = nlohmann::json::object();
  WebRequest request_;
  mutable std::vector<std::string> refused_;
};

}  // namespace engine
