/*
 * Keeps the diagnostic lines and makes outside text fit for a single line before storing it. The
 * info, error and refuse calls all pass through write, which trims, escapes, stores and, with echo
 * on, prints to stderr. The searches therefore see the escaped text.
 */
#include "engine/core/log.h"

#include <cstdio>

namespace engine {

std::string printable(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  auto escape = [&out](unsigned code) {
    out += "\\u00";
    out += kHex[code >> 4];
    out += kHex[code & 15];
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7f) {
      escape(c);
    } else if (c == 0xc2 && i + 1 < text.size() &&
               static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(text[i + 1]) <= 0x9f) {
      escape(static_cast<unsigned char>(text[++i]));  // U+0080..U+009F written in UTF-8
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

void Log::info(std::string_view text) {
  write(Level::Info, text);
}
void Log::error(std::string_view text) {
  write(Level::Error, text);
}

void Log::refuse(std::string_view text) {
  write(Level::Error, text);
  // Kept as a copy, since the line itself may be trimmed or cleared later.
  if (refusals_++ == 0) firstRefusal_ = lines_.back().text;
}

void Log::write(Level level, std::string_view text) {
  // At 20000 lines the oldest 10000 go before the new one is added, so back() is the line just
  // written.
  if (lines_.size() >= kLinesKept) lines_.erase(lines_.begin(), lines_.begin() + kLinesKept / 2);
  lines_.push_back({level, printable(text)});
  if (echo_) {
    const std::string& line = lines_.back().text;
    std::fprintf(stderr, "%s%.*s\n", level == Level::Error ? "[error] " : "",
                 static_cast<int>(line.size()), line.data());
  }
}

bool Log::contains(std::string_view text, std::size_t from) const {
  return count(text, from) > 0;
}

std::size_t Log::count(std::string_view text, std::size_t from) const {
  std::size_t n = 0;
  for (std::size_t i = from; i < lines_.size(); ++i) {
    // A line counts once, however often it holds the text.
    if (lines_[i].text.find(text) != std::string::npos) ++n;
  }
  return n;
}

std::string Log::lastError() const {
  for (auto it = lines_.rbegin(); it != lines_.rend(); ++it)
    if (it->level == Level::Error) return it->text;
  return {};
}

}  // namespace engine
