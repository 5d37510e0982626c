#include "engine/net/web.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <optional>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/render/image_file.h"
#include "http_server.h"
#include "test_support.h"

namespace engine {
namespace {

using ::testing::HasSubstr;
using Reply = test::HttpServer::Reply;

class WebTest : public ::testing::Test {
 protected:
  // Polls as the game loop does, one frame at a time, until `done` or about 10 s have passed.
  template <class F>
  void pollUntil(F done) {
    for (int i = 0; i < 2000 && !done(); ++i) {
      web.poll();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  WebResponse fetch(Web::Kind kind, const std::string& url, const WebOptions& options = {}) {
    std::optional<WebResponse> got;
    auto done = [&](const WebResponse& r) { got = r; };
    WebRequest request = kind == Web::Kind::Text    ? web.getText(url, options, done)
                         : kind == Web::Kind::Bytes ? web.getBytes(url, options, done)
                                                    : web.getImage(url, options, done);
    pollUntil([&] { return got.has_value(); });
    EXPECT_TRUE(got.has_value()) << url << " never finished";
    EXPECT_FALSE(request.pending());
    return got.value_or(WebResponse{});
  }

  Log log;
  Web web{log};
  test::HttpServer server;
};

TEST_F(WebTest, TextBytesAndPicturesArrive) {
  const std::string png = test::smallIconPng();
  ASSERT_FALSE(png.empty());
  server.route("/feed.json", {200, R"({"apps": ["ünö"]})", "application/json"});
  server.route("/blob", {200, std::string("\x00\xff\x10", 3)});
  server.route("/icon.png", {200, png, "image/png"});
  server.route("/hop", {302, "", "text/plain", "/feed.json"});

  const WebResponse text = fetch(Web::Kind::Text, server.url("/feed.json"));
  EXPECT_TRUE(text.ok) << text.error;
  EXPECT_EQ(text.status, 200);
  EXPECT_EQ(text.body, R"({"apps": ["ünö"]})");

  const WebResponse bytes = fetch(Web::Kind::Bytes, server.url("/blob"));
  EXPECT_TRUE(bytes.ok) << bytes.error;
  EXPECT_EQ(bytes.body, std::string("\x00\xff\x10", 3));

  const WebResponse image = fetch(Web::Kind::Image, server.url("/icon.png"));
  EXPECT_TRUE(image.ok) << image.error;
  EXPECT_EQ(image.imageWidth, 16);
  EXPECT_EQ(image.imageHeight, 16);
  EXPECT_EQ(image.body.size(), png.size());

  const WebResponse moved = fetch(Web::Kind::Text, server.url("/hop"));
  EXPECT_TRUE(moved.ok) << moved.error;
  EXPECT_EQ(moved.body, R"({"apps": ["ünö"]})");

  // Time limits come from settings: absurd ones are bounded, never cast past a long.
  WebOptions patient;
  patient.timeoutSeconds = 1e300;
  patient.connectTimeoutSeconds = 1e300;
  const WebResponse late = fetch(Web::Kind::Text, server.url("/feed.json"), patient);
  EXPECT_TRUE(late.ok) << late.error;
}

TEST_F(WebTest, EveryFailureEndsTheRequestWithItsReasonAndNoBody) {
  server.route("/big", {200, std::string(5000, 'x')});
  server.route("/slow", {200, "late", "text/plain", "", 3000});
  server.route("/loop", {302, "", "text/plain", "/loop"});
  server.route("/to-file", {302, "", "text/plain", "file:///etc/hostname"});
  server.route("/latin1", {200, "caf\xe9"});
  server.route("/not-a-picture", {200, "<html>hello</html>", "image/png"});
  WebOptions small;
  small.maxBytes = 1000;
  WebOptions quick;
  quick.timeoutSeconds = 0.3;
  struct Case {
    Web::Kind kind;
    std::string url;
    WebOptions options;
    const char* error;
  };
  const Case cases[] = {
      {Web::Kind::Text, server.url("/missing"), {}, "HTTP 404"},
      {Web::Kind::Bytes, server.url("/big"), small, "larger than 1000 bytes"},
      {Web::Kind::Text, server.url("/slow"), quick, "no answer within 0.3 s"},
      {Web::Kind::Text, server.url("/loop"), {}, "more than 3 redirects"},
      {Web::Kind::Text, server.url("/to-file"), {}, "redirected to a URL that is not allowed"},
      {Web::Kind::Text, server.url("/latin1"), {}, "not UTF-8 text"},
      {Web::Kind::Image, server.url("/not-a-picture"), {}, "not a picture"},
      {Web::Kind::Text, "file:///etc/hostname", {}, "file URLs are not allowed here"},
      {Web::Kind::Text, "ftp://127.0.0.1/x", {}, "only http, https and file URLs are fetched"},
      {Web::Kind::Text, "http://127.0.0.1:1/", {}, "127.0.0.1"},  // nobody listens on port 1
  };
  for (const Case& c : cases) {
    const WebResponse r = fetch(c.kind, c.url, c.options);
    EXPECT_FALSE(r.ok) << c.url;
    EXPECT_THAT(r.error, HasSubstr(c.error)) << c.url;
    EXPECT_TRUE(r.body.empty()) << c.url;
  }
}

// A downloaded picture passes the same checks as a picture file before any decoder trusts it:
// its declared size within the download limit, its chunks inside the body, the format it claims.
TEST_F(WebTest, ABadDownloadedPictureIsRefusedBeforeItIsDecoded) {
  const std::string icon = test::smallIconPng();
  test::TempContent dir;
  std::string why;
  ASSERT_TRUE(writeAsJpeg(icon, dir.dir() / "icon.jpg", why)) << why;
  std::ifstream in(dir.dir() / "icon.jpg", std::ios::binary);
  const std::string jpeg{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // The frame header's height and width (after its marker, length and precision).
  const auto sof = jpeg.find("\xff\xc0");
  ASSERT_NE(sof, std::string::npos);
  std::string wideJpeg = jpeg;
  wideJpeg.replace(sof + 5, 4, "\xea\x60\xea\x60");                   // 60000 x 60000
  std::string bigPng = icon;                                          // IHDR width and height
  bigPng.replace(16, 8, std::string("\0\0\x0b\xb8\0\0\x0b\xb8", 8));  // 3000 x 3000

  struct Case {
    std::string name;
    std::string bytes;
    std::string refusal;  // empty: the picture arrives
  };
  std::vector<Case> cases = {
      {"whole.jpg", jpeg, ""},
      {"cut.jpg", jpeg.substr(0, jpeg.size() / 2), "truncated JPEG"},
      {"wide.jpg", wideJpeg, "a size of 60000x60000"},
      // Fine for a file of the game's own, too large for a download.
      {"big.png", bigPng, "a size of 3000x3000 (at most 2048 a side)"},
      // The decoder would draw any format it knows by its first bytes.
      {"drawing.png", R"(<svg width="10" height="10"></svg>)", "not a PNG, JPEG or GIF"},
      {"empty.png", "", "not a PNG, JPEG or GIF"},
  };
  for (auto& bad : test::badPngs()) cases.push_back({bad.name, bad.bytes, bad.refusal});
  for (const Case& c : cases) server.route("/" + c.name, {200, c.bytes, "image/png"});
  for (const Case& c : cases) {
    const WebResponse r = fetch(Web::Kind::Image, server.url("/" + c.name));
    EXPECT_EQ(r.ok, c.refusal.empty()) << c.name << ": " << r.error;
    if (c.refusal.empty()) {
      EXPECT_EQ(r.imageWidth, 16) << c.name;
      EXPECT_EQ(r.body, c.bytes) << c.name;
      continue;
    }
    EXPECT_THAT(r.error, HasSubstr("not a picture: ")) << c.name;
    EXPECT_THAT(r.error, HasSubstr(c.refusal)) << c.name;
    EXPECT_TRUE(r.body.empty()) << c.name;
  }
}

// A POST carries its body and type; a server that answers with a redirect gets nothing twice.
TEST_F(WebTest, APostCarriesItsBodyAndFollowsNoRedirect) {
  server.route("/in", {204});
  server.route("/moved", {307, "", "text/plain", "/in"});
  const std::string body = std::string("{\"a\":1}\n", 8) + std::string(100000, 'x') + "\n";
  std::vector<WebResponse> got;
  auto done = [&](const WebResponse& r) { got.push_back(r); };
  WebRequest one = web.post(server.url("/in"), body, "application/x-ndjson", {}, done);
  WebRequest two = web.post(server.url("/moved"), "b\n", "application/x-ndjson", {}, done);
  pollUntil([&] { return got.size() == 2; });
  ASSERT_EQ(got.size(), 2u);
  const auto& in = server.requests("/in");
  ASSERT_EQ(in.size(), 1u) << "the redirect was followed";
  EXPECT_EQ(in[0].method, "POST");
  EXPECT_EQ(in[0].body, body);
  EXPECT_THAT(in[0].headers, HasSubstr("Content-Type: application/x-ndjson"));
  for (const WebResponse& r : got) {
    if (r.url == server.url("/in")) {
      EXPECT_TRUE(r.ok) << r.error;
    } else {
      EXPECT_FALSE(r.ok);
      EXPECT_THAT(r.error, HasSubstr("HTTP 307"));
    }
  }
}

TEST_F(WebTest, FilesThatShipWithTheGameAreReadWhereAllowed) {
  test::TempContent dir;
  dir.write("settings.json", R"({"a": 1})");
  WebOptions files;
  files.allowFile = true;
  const WebResponse r =
      fetch(Web::Kind::Text, "file://" + (dir.dir() / "settings.json").string(), files);
  EXPECT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.body, R"({"a": 1})");
  const WebResponse gone =
      fetch(Web::Kind::Text, "file://" + (dir.dir() / "nothing.json").string(), files);
  EXPECT_FALSE(gone.ok);
  EXPECT_FALSE(gone.error.empty());
}

TEST_F(WebTest, ADroppedHandleStopsItsRequestAndItsCompletionNeverRuns) {
  server.route("/slow", {200, "late", "text/plain", "", 400});
  server.route("/quick", {200, "soon"});
  int calls = 0;
  {
    WebRequest dropped = web.getText(server.url("/slow"), {}, [&](const WebResponse&) { ++calls; });
    web.poll();
    EXPECT_TRUE(dropped.pending());
  }
  EXPECT_EQ(web.inFlight(), 0u);

  // Each one's completion cancels the other. Mostly both end in the same poll, and the one run
  // first stops the other's completion; on a busy machine one may end a poll sooner and cancel
  // the other in flight. Either way only one completion runs.
  WebRequest first, second;
  first = web.getText(server.url("/quick"), {}, [&](const WebResponse&) {
    ++calls;
    second.cancel();
  });
  second = web.getText(server.url("/quick"), {}, [&](const WebResponse&) {
    ++calls;
    first.cancel();
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  pollUntil([&] { return calls > 0; });
  for (int i = 0; i < 20; ++i) web.poll();
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(first.pending());
  EXPECT_FALSE(second.pending());

  // A request that outlives the web layer is inert.
  auto gone = std::make_unique<Web>(log);
  WebRequest orphan = gone->getText(server.url("/slow"), {}, [&](const WebResponse&) { ++calls; });
  gone.reset();
  EXPECT_FALSE(orphan.pending());
  orphan.cancel();
  EXPECT_EQ(calls, 1);
}

// What the world does until its first frame is drawn: held requests reach no server, keep their
// order and their handles, and begin at release; a bad URL is refused at once all the same.
TEST_F(WebTest, HeldRequestsBeginAtReleaseAndAHeldCancelNeverRuns) {
  server.route("/a", {200, "a"});
  server.route("/b", {200, "b"});
  web.hold();
  std::vector<std::string> order;
  auto note = [&](const WebResponse& r) { order.push_back(r.ok ? r.body : "failed: " + r.error); };
  WebRequest a = web.getText(server.url("/a"), {}, note);
  WebRequest dropped = web.getText(server.url("/b"), {}, note);
  WebRequest b = web.getText(server.url("/b"), {}, note);
  WebRequest bad = web.getText("ftp://example.org/", {}, note);
  EXPECT_TRUE(a.pending() && dropped.pending() && b.pending());
  dropped.cancel();
  for (int i = 0; i < 20; ++i) web.poll();
  EXPECT_EQ(server.hits("/a") + server.hits("/b"), 0) << "nothing leaves while held";
  ASSERT_EQ(order.size(), 1u);
  EXPECT_THAT(order[0], HasSubstr("only http, https and file URLs"));
  EXPECT_EQ(web.inFlight(), 2u);

  web.release();
  pollUntil([&] { return order.size() == 3; });
  // Both go at release; two transfers at once end in whichever order the machine lets them.
  std::sort(order.begin() + 1, order.end());
  EXPECT_EQ(order, (std::vector<std::string>{order[0], "a", "b"}));
  EXPECT_EQ(server.hits("/b"), 1) << "the cancelled one never went";
  EXPECT_FALSE(dropped.pending());
}

TEST_F(WebTest, AFailingCompletionIsLoggedAndTheOthersStillRun) {
  server.route("/a", {200, "a"});
  bool secondRan = false;
  WebRequest a = web.getText(server.url("/a"), {}, [](const WebResponse&) {
    throw std::runtime_error("broken feed reader");
  });
  WebRequest b = web.getText(server.url("/a"), {}, [&](const WebResponse&) { secondRan = true; });
  // Either may finish first, and in another frame than the other.
  const char* logged = "its completion failed: broken feed reader";
  pollUntil([&] { return secondRan && log.contains(logged); });
  EXPECT_TRUE(secondRan);
  EXPECT_TRUE(log.contains(logged));
}

TEST(Utf8, WellFormedOnly) {
  EXPECT_TRUE(isUtf8("plain"));
  EXPECT_TRUE(isUtf8("gr\xc3\xbc\xc3\x9f \xf0\x9f\x98\x80"));
  for (const char* bad :
       {"\xc3", "\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xff", "a\xe2\x82"})
    EXPECT_FALSE(isUtf8(bad)) << bad;
}

}  // namespace
}  // namespace engine
