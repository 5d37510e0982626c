#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

// Analytics events as JSON lines {"time": <unix seconds>, "event": name, "params": {...}},
// appended to a file in the data folder and kept in memory for tests and dumps.
class Analytics {
 public:
  using ErrorSink = std::function<void(const std::string&)>;

  explicit Analytics(std::filesystem::path file);  // empty path: memory only

  // Records the event and appends its line to the file. A file that cannot be written is logged
  // through the error sink; the event is still kept in memory. While switched off (a parent's
  // choice), events are dropped: neither written nor kept.
  void event(std::string_view name, nlohmann::json params = nlohmann::json::object());
  void setEnabled(bool on) { enabled_ = on; }
  bool enabled() const { return enabled_; }

  const std::vector<nlohmann::json>& events() const { return events_; }
  nlohmann::json toJson() const;  // {"file": path, "events": [...]}
  const std::filesystem::path& file() const { return file_; }

  void setErrorSink(ErrorSink sink) { sink_ = std::move(sink); }

 private:
  void append(const std::string& line);

  std::filesystem::path file_;
  std::vector<nlohmann::json> events_;
  ErrorSink sink_;
  bool enabled_ = true;
  // Set when a write stopped part-way, so the next line starts on a line of its own instead of
  // running into the broken one.
  bool lineOpen_ = false;
};

}  // namespace engine
