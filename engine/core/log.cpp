#include "engine/core/log.h"

#include <cstdio>

namespace engine {

void Log::info(std::string_view text) {
  write(Level::Info, text);
}
void Log::error(std::string_view text) {
  write(Level::Error, text);
}

void Log::write(Level level, std::string_view text) {
  if (lines_.size() >= kLinesKept) lines_.erase(lines_.begin(), lines_.begin() + kLinesKept / 2);
  lines_.push_back({level, std::string(text)});
  if (echo_) {
    std::fprintf(stderr, "%s%.*s\n", level == Level::Error ? "[error] " : "",
                 static_cast<int>(text.size()), text.data());
  }
}

bool Log::contains(std::string_view text, std::size_t from) const {
  return count(text, from) > 0;
}

std::size_t Log::count(std::string_view text, std::size_t from) const {
  std::size_t n = 0;
  for (std::size_t i = from; i < lines_.size(); ++i) {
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
