#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Outside text (a file name, a JSON string, an address from a script) made safe to print on one
// line: control bytes, a line break among them, and the C1 controls a terminal obeys show as
// \u001b and so on. Every other byte stands as it is.
std::string printable(std::string_view text);

// The diagnostic log: plain lines that tests and the scenario driver can read. Nothing here is ever
// shown to the player. Every line goes through printable(), so a quoted name never breaks a line or
// writes a raw control byte to a terminal.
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
  // An error line for outside data the game would not take (a room file, a prefab, a picture, a
  // sound, settings...): the game plays on without it, and the count makes the program's exit
  // code say that something was refused.
  void refuse(std::string_view text);
  std::size_t refusals() const { return refusals_; }
  const std::string& firstRefusal() const { return firstRefusal_; }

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
  std::size_t refusals_ = 0;  // never trimmed with the lines
  std::string firstRefusal_;
  bool echo_ = false;
};

}  // namespace engine
