#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/core/world.h"
#include "engine/net/web.h"

namespace engine {

// Sends the analytics file's lines to an upload endpoint, for a maker who runs one. Off unless
// an endpoint is set ("analytics/uploadUrl" in content/settings.json or the player's settings.json
// in the config folder); nothing leaves the machine otherwise. Even with one set, lines go only
// while analytics is on (the parents' setting) and once a grown-up has said yes to the play diary
// (setConsent).
//
// The endpoint must be https. Plain http is taken only for a loopback address (127.0.0.0/8, ::1,
// localhost): a server on the same machine, such as the one the tests run; the lines never cross
// a network in the clear. An address with a user name or password in it is refused, and logs
// name only the endpoint's scheme and host, never its path or query (which may hold a key).
//
// The lines move in batches, without ever holding up a frame: the analytics file is renamed to
// analytics.sending.jsonl (new events start a fresh file), whole lines of it up to
// "analytics/uploadMaxBytes" are POSTed as application/x-ndjson through the engine's web
// requests, and only once the server answered 2xx are they cut from the front of that file. A
// failure keeps them for the next try, "analytics/uploadEverySeconds" later; a game that quits
// mid-upload sends them again next time (the server may see a batch twice, never lose one).
class AnalyticsUpload : public System {
 public:
  static constexpr const char* kSendingFile = "analytics.sending.jsonl";

  explicit AnalyticsUpload(World& world);

  // Why `url` may not receive the lines; empty when it may.
  static std::string refusal(std::string_view url);
  // "https://host:port" of an endpoint, for logs and the privacy texts' host.
  static std::string where(std::string_view url);

  // True when an endpoint is set and accepted: the game then tells the player so.
  bool configured() const { return !url_.empty(); }
  // The endpoint's host as a person reads it ("diary.example.org"); empty when not configured.
  const std::string& host() const { return host_; }
  // A grown-up's yes to the play diary (the game's consent question).
  void setConsent(bool given) { consent_ = given; }
  bool consent() const { return consent_; }
  bool sending() const { return request_.pending(); }
  std::uint64_t linesSent() const { return linesSent_; }

  void beginFrame() override;
  void dump(Json& out) const override;

 private:
  void sendBatch();
  void batchDone(const WebResponse& response);
  // The server has the sending file's first `sentBytes` of `size`: remembered, or the file gone.
  void advance(std::uintmax_t sentBytes, std::uintmax_t size);
  std::filesystem::path sendingFile() const;

  std::string url_;  // empty: off
  std::string host_;
  double everySeconds_ = 300.0;
  std::size_t maxBytes_ = 256u << 10;
  WebOptions options_;
  bool consent_ = false;
  double nextTry_ = 0.0;
  WebRequest request_;
  std::uintmax_t batchOffset_ = 0;  // where in the sending file the request's lines start
  std::size_t batchBytes_ = 0;
  std::size_t batchLines_ = 0;
  std::uint64_t linesSent_ = 0;
  std::string lastError_;
};

}  // namespace engine
