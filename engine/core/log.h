#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The diagnostic log: plain lines that tests and the scenario driver can read. Nothing here is ever
// shown to the player.
class Log {
 public:
  enum class Level { Info, Error };
  struct Line {
    Level level;
    std::string text;
  };

  // Long runs (a child playing for an hour) must not grow the log without bound: past this many
  // lines the oldest half goes.
  static constexpr std::size_t kLinesKept = 20000;

  void info(std::string_view text);
  void error(std::string_view text);

  const std::vector<Line>& lines() const { return lines_; }
  // True when a line written at or after `from` contains `text`.
  bool contains(std::string_view text, std::size_t from = 0) const;
  std::size_t count(std::string_view text, std::size_t from = 0) const;
  // The text of the latest error line; empty when there is none.
  std::string lastError() const;
  void setEcho(bool echo) { echo_ = echo; }
  void clear() { lines_.clear(); }

 private:
  void write(Level level, std::string_view text);
  std::vector<Line> lines_;
  bool echo_ = false;
};

}  // namespace engine
