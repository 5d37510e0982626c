/*
 * Runs HTTP and file requests through one curl multi handle and hands each result to its
 * completion from poll(). A request gets an id in start(), waits in `held` if the web is on hold,
 * becomes a Transfer in begin(), and moves to `ready` once judge() has filled in its response; a
 * refusal goes to `ready` directly. The state lives in a WebShared that Web owns and the request
 * handles only watch, so a handle may outlive the Web. There is no locking around these maps, so
 * calls belong on one thread.
 */
#include "engine/net/web.h"

#include <curl/curl.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/net/curl_library.h"
#include "engine/render/image_file.h"

namespace engine {

namespace {

struct EasyDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
using EasyPtr = std::unique_ptr<CURL, EasyDeleter>;

struct MultiDeleter {
  void operator()(CURLM* m) const { curl_multi_cleanup(m); }
};
using MultiPtr = std::unique_ptr<CURLM, MultiDeleter>;

struct HeaderListDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
using HeaderListPtr = std::unique_ptr<curl_slist, HeaderListDeleter>;

// Rounds to a tenth and strips the padding of to_string: 10 becomes "10.000000", then "10.", then
// "10 s", and 2.54 becomes "2.5 s". The decimal point stops the stripping before it reaches the
// zeros of the whole part.
std::string seconds(double s) {
  const double tenths = std::round(s * 10.0) / 10.0;
  std::string text = std::to_string(tenths);
  text.erase(text.find_last_not_of('0') + 1);
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text + " s";
}

bool startsWith(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  return std::equal(prefix.begin(), prefix.end(), s.begin(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == b;
  });
}

}  // namespace

// The lead byte gives the number of continuation bytes and the top bits of the code point; each
// continuation adds six bits. C3 A9 starts with 3 and becomes (3 << 6) | 0x29 = 0xE9, which is
// accepted. C0 80 gives 0, below the 0x80 that two bytes must at least encode, and is rejected.
// Empty text is valid.
bool isUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    int more = 0;
    unsigned long cp = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      more = 1;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      more = 2;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      more = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    // The last continuation byte sits at i + more, which must still be an index into the text; a
    // sequence cut off at the end fails here before anything is read past it.
    if (i + static_cast<std::size_t>(more) >= text.size()) return false;
    for (int k = 1; k <= more; ++k) {
      const auto d = static_cast<unsigned char>(text[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    // Overlong forms, surrogates and code points past the last one are not UTF-8.
    static constexpr unsigned long kLeast[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kLeast[more] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += static_cast<std::size_t>(more) + 1;
  }
  return true;
}

namespace detail {

// A request's id is looked for in three places: `held` before it begins, `transfers` while curl
// works on it, and `ready` until its completion runs. cancel(), pending() and Web::inFlight() must
// cover all three, and so must any further stage.
struct WebShared {
  using Kind = Web::Kind;
  using Done = Web::Done;
  // Curl keeps raw pointers to this object, its error buffer, its post body and its header list,
  // so it must not move while the transfer runs. That is why the map stores it behind a
  // unique_ptr.
  struct Transfer {
    Kind kind = Kind::Text;
    EasyPtr easy;
    WebOptions options;
    Done done;
    WebResponse response;
    bool tooLarge = false;
    std::string postBody;  // curl reads it from here until the transfer ends
    HeaderListPtr headers;
    char errorBuffer[CURL_ERROR_SIZE] = {};
  };

  explicit WebShared(Log& l) : log(l) {}
  // Takes the easy handles out of the multi handle before the members are destroyed, so that none
  // is cleaned up while still attached.
  ~WebShared() {
    for (auto& [id, t] : transfers) curl_multi_remove_handle(multi.get(), t->easy.get());
  }

  // A transfer asked for while the web is held, as it was asked.
  struct Held {
    std::uint64_t id = 0;
    Kind kind = Kind::Text;
    std::string url;
    WebOptions options;
    Done done;
    std::string body;
    std::string contentType;
  };

  // An id that is unknown or already finished changes nothing. The easy handle is detached before
  // erase() frees it, since curl must not be left with a freed handle in its multi.
  void cancel(std::uint64_t id) {
    if (auto it = transfers.find(id); it != transfers.end()) {
      curl_multi_remove_handle(multi.get(), it->second->easy.get());
      transfers.erase(it);
    }
    ready.erase(id);
    std::erase_if(held, [&](const Held& h) { return h.id == id; });
  }
  bool pending(std::uint64_t id) const {
    return transfers.count(id) != 0 || ready.count(id) != 0 ||
           std::any_of(held.begin(), held.end(), [&](const Held& h) { return h.id == id; });
  }

  // libcurl is loaded with the first request rather than with the game (engine/net/curl_library):
  // most starts make none before their first frame is drawn.
  bool start() {
    // One failed attempt is remembered: later requests are refused at once and the error is logged
    // a single time.
    if (multi || startTried) return multi != nullptr;
    startTried = true;
    // The global set-up belongs to the process, while each WebShared has its own multi handle; the
    // flag keeps a second Web from repeating it.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    multi.reset(curl_multi_init());
    if (!multi) {
      const std::string why = curlLibraryError();
      log.error("web: requests cannot be made" + (why.empty() ? std::string() : ": " + why));
    }
    return multi != nullptr;
  }

  Log& log;
  MultiPtr multi;
  bool startTried = false;
  bool holding = false;
  std::vector<Held> held;
  std::map<std::uint64_t, std::unique_ptr<Transfer>> transfers;
  // Ended (or refused before any transfer began), waiting for their completion to run in poll.
  std::map<std::uint64_t, std::pair<Done, WebResponse>> ready;
  // Starts at 1 because id 0 marks a WebRequest that stands for nothing.
  std::uint64_t nextId = 1;
};

}  // namespace detail

// ---- WebRequest ---------------------------------------------------------------------------------

WebRequest::WebRequest(WebRequest&& other) noexcept
    : web_(std::move(other.web_)), id_(std::exchange(other.id_, 0)) {}

// The request this handle had before is cancelled first. The self-check matters, because cancel()
// would otherwise end the very request being assigned.
WebRequest& WebRequest::operator=(WebRequest&& other) noexcept {
  if (this != &other) {
    cancel();
    web_ = std::move(other.web_);
    id_ = std::exchange(other.id_, 0);
  }
  return *this;
}

WebRequest::~WebRequest() {
  cancel();
}

// Once the Web is gone the lock fails and only the handle is reset. A second call finds id 0 and
// does nothing, so the destructor may follow an explicit cancel.
void WebRequest::cancel() {
  if (auto web = web_.lock(); web && id_) web->cancel(id_);
  web_.reset();
  id_ = 0;
}

bool WebRequest::pending() const {
  auto web = web_.lock();
  return web && id_ && web->pending(id_);
}

// ---- Web ----------------------------------------------------------------------------------------

Web::Web(Log& log) : shared_(std::make_shared<detail::WebShared>(log)) {}

// Drops the Web's share of the state. If a completion destroys the Web during poll(), the copy
// held there keeps the state alive until poll() returns.
Web::~Web() = default;

WebRequest Web::getText(std::string url, const WebOptions& options, Done done) {
  return start(Kind::Text, std::move(url), options, std::move(done));
}

WebRequest Web::getBytes(std::string url, const WebOptions& options, Done done) {
  return start(Kind::Bytes, std::move(url), options, std::move(done));
}

WebRequest Web::getImage(std::string url, const WebOptions& options, Done done) {
  return start(Kind::Image, std::move(url), options, std::move(done));
}

// The caller's options are copied and overridden, so a redirect count or allowFile set there has
// no effect on a post, and a file URL is refused in start().
WebRequest Web::post(std::string url, std::string body, std::string contentType,
                     const WebOptions& options, Done done) {
  WebOptions noRedirects = options;
  noRedirects.maxRedirects = 0;
  noRedirects.allowFile = false;
  return start(Kind::Post, std::move(url), noRedirects, std::move(done), std::move(body),
               std::move(contentType));
}

// Ended requests whose completion has not run yet are counted too.
std::size_t Web::inFlight() const {
  return shared_->transfers.size() + shared_->ready.size() + shared_->held.size();
}

void Web::hold() {
  shared_->holding = true;
}

// The list is moved to a local first, and begin() reads each URL and option set from it. Requests
// cancelled while held were already taken out, and one that cannot start now lands in `ready` with
// an error.
void Web::release() {
  auto& s = *shared_;
  s.holding = false;
  std::vector<detail::WebShared::Held> held = std::move(s.held);
  s.held.clear();
  for (auto& h : held)
    begin(h.id, h.kind, h.url, h.options, std::move(h.done), std::move(h.body), h.contentType);
}

namespace {

// Curl takes a return value other than the byte count as a failed write and ends the transfer. The
// test comes before the append, so the body never grows beyond maxBytes: with a limit of 100 and
// 90 bytes stored, a piece of 10 fits and one of 11 stops it.
std::size_t writeBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<detail::WebShared::Transfer*>(user);
  const std::size_t n = size * count;
  if (t->response.body.size() + n > t->options.maxBytes) {
    t->tooLarge = true;
    return 0;  // stops the transfer
  }
  t->response.body.append(data, n);
  return n;
}

}  // namespace

// Checks the scheme, then holds the request or begins it. Failures are queued rather than reported
// here, so the completion never runs inside this call. The caller must keep the returned handle:
// letting it go cancels the request.
WebRequest Web::start(Kind kind, std::string url, const WebOptions& options, Done done,
                      std::string body, std::string contentType) {
  auto& s = *shared_;
  const std::uint64_t id = s.nextId++;
  WebResponse response;
  // Copied, not moved, as `url` is still needed for the checks and for the transfer.
  response.url = url;
  auto refuse = [&](std::string why) {
    response.error = std::move(why);
    s.ready.emplace(id, std::make_pair(std::move(done), std::move(response)));
    return WebRequest(shared_, id);
  };

  const bool isFile = startsWith(url, "file://");
  const bool isHttps = startsWith(url, "https://");
  if (isFile && !options.allowFile) return refuse("file URLs are not allowed here");
  if (!isFile && !isHttps && !startsWith(url, "http://"))
    return refuse("only http, https and file URLs are fetched");
  if (s.holding) {
    s.held.push_back({id, kind, std::move(url), options, std::move(done), std::move(body),
                      std::move(contentType)});
  } else {
    begin(id, kind, url, options, std::move(done), std::move(body), contentType);
  }
  return WebRequest(shared_, id);
}

// Sets up one curl handle and gives it to the multi handle; no data moves until poll(). Until the
// last line the Transfer belongs to the local `t`, so an early return frees the easy handle and
// the header list with it.
void Web::begin(std::uint64_t id, Kind kind, const std::string& url, const WebOptions& options,
                Done done, std::string body, const std::string& contentType) {
  auto& s = *shared_;
  auto t = std::make_unique<detail::WebShared::Transfer>();
  t->kind = kind;
  t->options = options;
  t->done = std::move(done);
  t->response.url = url;
  // From here on the completion and the response live in the transfer.
  auto refuseTransfer = [&](const char* why = "the web layer could not start a transfer") {
    t->response.error = why;
    s.ready.emplace(id, std::make_pair(std::move(t->done), std::move(t->response)));
  };
  if (!s.start()) return refuseTransfer("the web layer could not start");
  t->easy.reset(curl_easy_init());
  CURL* e = t->easy.get();
  if (!e) return refuseTransfer();
  const bool isHttps = startsWith(url, "https://");

  // Settings give the seconds: one of 1e300 must not overflow the long (a day at most).
  auto ms = [](double sec) { return static_cast<long>(std::clamp(sec * 1000.0, 1.0, 86400e3)); };
  curl_easy_setopt(e, CURLOPT_URL, url.c_str());
  curl_easy_setopt(e, CURLOPT_PRIVATE, reinterpret_cast<void*>(static_cast<std::uintptr_t>(id)));
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &writeBody);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  // The lower bound of 1 ms matters because curl reads a timeout of 0 as no limit of its own for
  // the whole transfer. So 0 s gives 1, 2.5 s gives 2500, and 1e300 s gives 86400000.
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, ms(options.timeoutSeconds));
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS,
                   ms(std::min(options.connectTimeoutSeconds, options.timeoutSeconds)));
  // Lets curl refuse early when the server announces too great a length; writeBody() catches
  // bodies whose length was not announced or that grow when decoded.
  curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxBytes));
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, options.maxRedirects > 0 ? 1L : 0L);
  // Curl takes -1 as unlimited redirects, so a negative setting is raised to 0.
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, static_cast<long>(std::max(0, options.maxRedirects)));
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, options.allowFile ? "http,https,file" : "http,https");
  // A redirect never gets "file", even when the first URL may be one, so a server cannot point a
  // request at a local file.
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, isHttps ? "https" : "http,https");
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");  // what the size cap counts is the decoded body
  curl_easy_setopt(e, CURLOPT_USERAGENT, "SunnyHospital");
  if (kind == Kind::Post) {
    t->postBody = std::move(body);
    curl_easy_setopt(e, CURLOPT_POST, 1L);
    // Curl does not copy this buffer, hence the move into the Transfer above. The size is given
    // separately so that a body with zero bytes in it is sent whole.
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, t->postBody.data());
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t->postBody.size()));
    // No "Expect: 100-continue" pause before the body.
    t->headers.reset(curl_slist_append(nullptr, ("Content-Type: " + contentType).c_str()));
    // Appending to an existing list returns the same head, so the result is only tested for null
    // and `headers` stays the owner. On failure the first entry is still owned and freed.
    if (!t->headers || !curl_slist_append(t->headers.get(), "Expect:")) return refuseTransfer();
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers.get());
  }
  if (curl_multi_add_handle(s.multi.get(), e) != CURLM_OK) return refuseTransfer();
  // Only the unique_ptr moves, so the addresses given to curl above stay valid.
  s.transfers.emplace(id, std::move(t));
}

namespace {

// Fills in `ok` and `error` from how the transfer ended and what the body holds.
void judge(detail::WebShared::Transfer& t, CURLcode code) {
  // The order of the cases decides the message. An oversized body stopped by writeBody() reaches
  // here as a plain write error, so `tooLarge` is asked first. With redirects off, a 301 ends as
  // CURLE_OK and is caught by the status test as "HTTP 301". What the body holds is judged last,
  // once it is known to be complete.
  WebResponse& r = t.response;
  CURL* e = t.easy.get();
  curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &r.status);
  const bool isFile = startsWith(r.url, "file://");
  if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
    r.error = "larger than " + std::to_string(t.options.maxBytes) + " bytes";
  } else if (code == CURLE_OPERATION_TIMEDOUT) {
    r.error = "no answer within " + seconds(t.options.timeoutSeconds);
  } else if (code == CURLE_TOO_MANY_REDIRECTS) {
    r.error = "more than " + std::to_string(t.options.maxRedirects) + " redirects";
  } else if (code == CURLE_UNSUPPORTED_PROTOCOL) {
    r.error = "redirected to a URL that is not allowed";
  } else if (code != CURLE_OK) {
    r.error = t.errorBuffer[0] ? std::string(t.errorBuffer) : curl_easy_strerror(code);
  } else if (!isFile && (r.status < 200 || r.status > 299)) {
    r.error = "HTTP " + std::to_string(r.status);
  } else if (t.kind == Web::Kind::Text && !isUtf8(r.body)) {
    r.error = "not UTF-8 text";
  } else if (t.kind == Web::Kind::Image) {
    // The same checks as every other picture from outside, before any decoder trusts it.
    const ImageCheck check = checkImage(r.body);
    if (!check.error.empty()) {
      r.error = "not a picture: " + check.error;
    } else {
      r.imageWidth = check.width;
      r.imageHeight = check.height;
      r.ok = true;
    }
  } else {
    r.ok = true;
  }
  // A refused body is dropped, so a completion that forgets to look at `ok` finds no partial or
  // unfit data.
  if (!r.ok) r.body.clear();
}

}  // namespace

void Web::poll() {
  auto keep = shared_;  // a completion may not pull the ground away
  auto& s = *keep;
  if (s.multi && !s.transfers.empty()) {
    int running = 0;
    // Does what can be done without waiting and returns.
    curl_multi_perform(s.multi.get(), &running);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(s.multi.get(), &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      void* priv = nullptr;
      // Brings back the id stored with CURLOPT_PRIVATE in begin(), which leads from curl's handle
      // to our Transfer.
      curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &priv);
      const auto id = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(priv));
      auto it = s.transfers.find(id);
      if (it == s.transfers.end()) continue;
      auto& t = *it->second;
      judge(t, msg->data.result);
      // The message from curl does not survive this call, so its result is read before it.
      // Detaching must also come before the erase below, which frees the easy handle.
      curl_multi_remove_handle(s.multi.get(), t.easy.get());
      s.ready.emplace(id, std::make_pair(std::move(t.done), std::move(t.response)));
      s.transfers.erase(it);
    }
  }
  // One at a time from the front: a completion that cancels another ended request stops its
  // completion too, and one started by a completion waits for the next poll.
  const std::uint64_t last = s.nextId;
  while (!s.ready.empty() && s.ready.begin()->first < last) {
    // Taken out of the map before the call, so the completion may change `ready` freely while its
    // own response stays alive in the node. Its handle already reports pending() as false by then.
    auto node = s.ready.extract(s.ready.begin());
    auto& [done, response] = node.mapped();
    // A request may be made with an empty completion; its result is simply discarded.
    if (!done) continue;
    try {
      done(response);
    } catch (const std::exception& ex) {
      // One throwing completion is logged and the remaining ones still run.
      s.log.error("web request " + response.url + ": its completion failed: " + ex.what());
    }
  }
}

}  // namespace engine
