#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace engine {

class Log;

// How one web request may behave. Every transfer is bounded: in time, in size, in redirects.
struct WebOptions {
  double timeoutSeconds = 10.0;        // the whole transfer, connecting included
  double connectTimeoutSeconds = 5.0;  // reaching the server
  std::size_t maxBytes = 4u << 20;     // a longer body fails the request
  int maxRedirects = 3;
  // file:// URLs: only for documents that ship with the game or sit in the player's config
  // folder. Off for anything a feed or a server names.
  bool allowFile = false;
};

// What came back. `ok` only when the whole body arrived with a 2xx status (or a file was read);
// otherwise `error` says what went wrong in words fit for a log line.
struct WebResponse {
  std::string url;  // as asked
  bool ok = false;
  long status = 0;  // the HTTP status; 0 for a file and for a transfer that got no answer
  std::string error;
  std::string body;  // text or bytes as received (empty unless ok)
  // For an image request: the decoded picture's size in pixels.
  int imageWidth = 0;
  int imageHeight = 0;
};

class Web;
namespace detail {
struct WebShared;
}

// A request in flight. Destroying the handle (or calling cancel) stops the transfer, and its
// completion is never called afterwards: a script that goes away takes its requests with it.
class WebRequest {
 public:
  WebRequest() = default;
  WebRequest(WebRequest&& other) noexcept;
  WebRequest& operator=(WebRequest&& other) noexcept;
  WebRequest(const WebRequest&) = delete;
  WebRequest& operator=(const WebRequest&) = delete;
  ~WebRequest();

  void cancel();
  // True from the start until the completion has been called or the request was cancelled.
  bool pending() const;
  explicit operator bool() const { return pending(); }

 private:
  friend class Web;
  WebRequest(std::weak_ptr<detail::WebShared> web, std::uint64_t id)
      : web_(std::move(web)), id_(id) {}
  std::weak_ptr<detail::WebShared> web_;
  std::uint64_t id_ = 0;
};

// Web requests over libcurl's multi interface. Nothing blocks: poll(), which the game loop calls
// once per frame, moves every transfer on and calls the completions of those that finished, on
// the main thread. TLS certificates and host names are checked; only http and https are spoken
// (and file:// where allowed); a redirect never leaves https for anything else.
class Web {
 public:
  using Done = std::function<void(const WebResponse&)>;

  explicit Web(Log& log);
  Web(const Web&) = delete;
  Web& operator=(const Web&) = delete;
  ~Web();  // cancels whatever is still in flight; no completion runs

  // The body as text: it must be UTF-8 (a JSON document, a feed).
  WebRequest getText(std::string url, const WebOptions& options, Done done);
  // The body as it came.
  WebRequest getBytes(std::string url, const WebOptions& options, Done done);
  // The body must be a whole PNG, JPEG or GIF picture within checkImage's limits; its size is
  // filled in.
  WebRequest getImage(std::string url, const WebOptions& options, Done done);
  // Sends `body` as a POST of the given content type; the answer's body comes back as it came.
  // A redirect is not followed (a server that moved is an error, and nothing is sent twice).
  WebRequest post(std::string url, std::string body, std::string contentType,
                  const WebOptions& options, Done done);

  // Moves the transfers on; runs the completions of those that ended. A completion may start or
  // cancel requests.
  void poll();
  std::size_t inFlight() const;

  // While held, transfers asked for wait, in order, and begin at release(): the world holds them
  // until its first frame is drawn, so that loading libcurl and opening connections never delay
  // it. A request refused outright (its URL) is refused at once all the same.
  void hold();
  void release();

  enum class Kind { Text, Bytes, Image, Post };

 private:
  WebRequest start(Kind kind, std::string url, const WebOptions& options, Done done,
                   std::string body = {}, std::string contentType = {});
  void begin(std::uint64_t id, Kind kind, const std::string& url, const WebOptions& options,
             Done done, std::string body, const std::string& contentType);
  std::shared_ptr<detail::WebShared> shared_;
};

// True when `text` is well-formed UTF-8.
bool isUtf8(std::string_view text);

}  // namespace engine
