#include "engine/services/analytics.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <iostream>
#include <system_error>

#include "engine/core/log.h"

namespace engine {

namespace {

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

double unixSeconds() {
  using Seconds = std::chrono::duration<double>;
  return std::chrono::duration_cast<Seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

Analytics::Analytics(std::filesystem::path file)
    : file_(std::move(file)),
      sink_([](const std::string& line) { std::cerr << printable(line) << '\n'; }) {}

void Analytics::event(std::string_view name, nlohmann::json params) {
  if (!enabled_) return;
  nlohmann::json record = {
      {"time", unixSeconds()}, {"event", std::string(name)}, {"params", std::move(params)}};
  if (!file_.empty()) {
    // Text that is not valid UTF-8 is replaced rather than thrown on: an odd name must not stop
    // the game.
    append(record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + '\n');
  }
  events_.push_back(std::move(record));
}

// Opened per event in append mode: each line goes to the end of the file in one write, so the
// lines already there are never touched, and a file moved away (for upload) is simply started
// again.
void Analytics::append(const std::string& line) {
  const auto fail = [this](const std::string& doing, int error) {
    if (sink_) {
      sink_("analytics file " + file_.string() + ": " + doing + ": " +
            std::generic_category().message(error));
    }
  };
  std::error_code ec;
  if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), ec);
  if (ec) {
    fail("cannot create its folder", ec.value());
    return;
  }
  FileDescriptor fd(::open(file_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644));
  if (fd.get() < 0) {
    fail("cannot open", errno);
    return;
  }
  const std::string text = lineOpen_ ? '\n' + line : line;
  size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = ::write(fd.get(), text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      lineOpen_ = written > 0 || lineOpen_;
      fail("cannot append an event", n < 0 ? errno : ENOSPC);
      return;
    }
    written += static_cast<size_t>(n);
  }
  lineOpen_ = false;
}

nlohmann::json Analytics::toJson() const {
  return {{"file", file_.string()}, {"enabled", enabled_}, {"events", events_}};
}

}  // namespace engine
