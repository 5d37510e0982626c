/*
 * Moves the analytics lines to the upload endpoint, one request at a time. The constructor reads
 * and checks the settings; beginFrame decides whether a try is due, sendBatch sets the analytics
 * file aside and posts a run of whole lines from it, and batchDone moves the stored offset on or
 * leaves it for a retry. The sending file and its offset file hold the progress on disk, so a new
 * run goes on where the last one stopped. The batch fields describe the request in flight, so a
 * second one must not start before its answer.
 */
#include "engine/services/analytics_upload.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <limits>
#include <system_error>

#include "engine/net/url_parts.h"
#include "engine/services/analytics.h"
#include "engine/services/settings.h"
#include "engine/store/json_file.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// The cast to unsigned char matters: std::tolower is undefined for a negative char, which a byte
// above 127 is where char is signed.
std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// No name is looked up: a host such as "127.0.0.1.example.org" fails both inet_pton calls and does
// not count as loopback.
bool isLoopback(std::string host) {
  // An IPv6 host in a URL stands in brackets, which inet_pton does not accept: "[::1]" becomes
  // "::1".
  if (host.size() > 2 && host.front() == '[' && host.back() == ']')
    host = host.substr(1, host.size() - 2);
  if (lower(host) == "localhost") return true;
  in_addr v4{};
  if (::inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  return ::inet_pton(AF_INET6, host.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

// The parts of an address that has passed the printable-ASCII check; null when curl cannot read it.
CurlUrl parse(std::string_view url) {
  CurlUrl parsed(curl_url());
  if (!parsed) return nullptr;
  const std::string text(url);
  if (curl_url_set(parsed.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) return nullptr;
  return parsed;
}

// The offset file: how much of the sending file the server has already taken.
fs::path offsetFile(const fs::path& sending) {
  // Only the last extension is replaced: analytics.sending.jsonl gives
  // analytics.sending.offset.json in the same folder.
  fs::path p = sending;
  p.replace_extension(".offset.json");
  return p;
}

}  // namespace

// The checks go from the raw text to the parsed parts, and the first that fails gives the reason.
// An empty result means yes, so a new check must return some text when it refuses.
std::string AnalyticsUpload::refusal(std::string_view url) {
  if (std::string why = plainAddressRefusal(url); !why.empty()) return why;
  // curl would read "https:///x" as the host "x".
  if (const auto sep = url.find("://");
      sep != std::string_view::npos && url.size() > sep + 3 && url[sep + 3] == '/')
    return "the address has no host";
  const CurlUrl parsed = parse(url);
  if (!parsed) return "not a well-formed address";
  const CurlString scheme = urlPart(parsed.get(), CURLUPART_SCHEME);
  const CurlString host = urlPart(parsed.get(), CURLUPART_HOST);
  if (!host || !*host) return "the address has no host";
  if (urlPart(parsed.get(), CURLUPART_USER) || urlPart(parsed.get(), CURLUPART_PASSWORD))
    return "the address holds a user name or password (a key belongs in the path or query)";
  const std::string s = scheme ? lower(scheme.get()) : std::string();
  if (s == "https") return {};
  if (s == "http" && isLoopback(host.get())) return {};
  if (s == "http") return "plain http is taken only for this machine's own (loopback) address";
  return "only https addresses receive the lines";
}

std::string AnalyticsUpload::where(std::string_view url) {
  const CurlUrl parsed = parse(url);
  if (!parsed) return "(unreadable address)";
  const CurlString scheme = urlPart(parsed.get(), CURLUPART_SCHEME);
  const CurlString host = urlPart(parsed.get(), CURLUPART_HOST);
  const CurlString port = urlPart(parsed.get(), CURLUPART_PORT);
  std::string out = std::string(scheme ? scheme.get() : "") + "://" + (host ? host.get() : "");
  if (port) out += std::string(":") + port.get();
  return out;
}

// url_ is set only once refusal has passed, and beginFrame does nothing while it is empty, so both
// early returns leave the upload off.
AnalyticsUpload::AnalyticsUpload(World& world) : System(world) {
  const Settings& settings = world.settings();
  const std::string url = settings.text("analytics/uploadUrl");
  // Settings out of range are pulled to the nearest limit: an interval of 100000 becomes 86400
  // seconds, one day, and a batch size of 10 becomes 1024 bytes.
  everySeconds_ = std::clamp(settings.number("analytics/uploadEverySeconds", 300.0), 0.0, 86400.0);
  maxBytes_ = static_cast<std::size_t>(
      std::clamp(settings.integer("analytics/uploadMaxBytes", 256 << 10), 1 << 10, 4 << 20));
  options_.timeoutSeconds =
      std::clamp(settings.number("analytics/uploadTimeoutSeconds", 20.0), 1.0, 120.0);
  options_.connectTimeoutSeconds =
      std::min(options_.connectTimeoutSeconds, options_.timeoutSeconds);
  options_.maxBytes = 64u << 10;  // the server's answer is not read; a short one is all it needs
  if (url.empty()) return;        // the shipped game: nothing is ever sent
  if (const std::string why = refusal(url); !why.empty()) {
    world.log().error("analytics upload: " + where(url) + " refused: " + why + "; nothing is sent");
    return;
  }
  url_ = url;
  const CurlUrl parsed = parse(url);
  const CurlString host = parsed ? urlPart(parsed.get(), CURLUPART_HOST) : nullptr;
  host_ = host ? host.get() : "";
  world.log().info("analytics upload: the play diary goes to " + where(url_) +
                   " while analytics is on and a grown-up has said yes to it");
}

// The sending file lies beside the analytics file, so the rename in sendBatch stays within one
// folder.
fs::path AnalyticsUpload::sendingFile() const {
  const fs::path& file = world_.analytics().file();
  return file.empty() ? fs::path{} : file.parent_path() / kSendingFile;
}

// nextTry_ moves on only when a try starts. Without consent, or with analytics off, it is left
// alone, so a try that is already due runs on the first frame after both are given.
void AnalyticsUpload::beginFrame() {
  if (url_.empty() || request_.pending()) return;
  const double now = world_.time().unscaledTime;
  if (now < nextTry_) return;
  if (!consent_ || !world_.analytics().enabled()) return;
  nextTry_ = now + everySeconds_;
  sendBatch();
}

void AnalyticsUpload::sendBatch() {
  const fs::path& file = world_.analytics().file();
  if (file.empty()) return;  // a game without a data folder keeps its events in memory only
  const fs::path sending = sendingFile();
  // Logs a failure only when it differs from the last one, so the same trouble at every try does
  // not fill the log. A batch that gets through clears lastError_.
  const auto fail = [this](const std::string& what) {
    if (what != lastError_) world_.log().error("analytics upload: " + what);
    lastError_ = what;
  };
  std::error_code ec;
  // A sending file left by an earlier batch or run is finished first, so the rename cannot
  // overwrite lines still waiting. symlink_status looks at the entry itself, so even a dangling
  // link counts as existing and is turned away below.
  if (!fs::exists(fs::symlink_status(sending, ec))) {
    const auto status = fs::symlink_status(file, ec);
    if (!fs::is_regular_file(status) || fs::file_size(file, ec) == 0) return;  // nothing new
    // Set aside: the game's next event starts a fresh analytics file.
    fs::rename(file, sending, ec);
    if (ec) return fail("cannot set " + file.string() + " aside: " + ec.message());
    // An offset belongs to one sending file; one left from the file before would skip the first
    // lines of this one.
    fs::remove(offsetFile(sending), ec);
  }
  if (!fs::is_regular_file(fs::symlink_status(sending, ec)))
    return fail(sending.string() + " is not a regular file; it is left alone");
  const std::uintmax_t size = fs::file_size(sending, ec);
  if (ec) return fail("cannot read " + sending.string() + ": " + ec.message());

  std::string why;
  std::uintmax_t offset = 0;
  // A missing or unusable offset, or one beyond the file's end, counts as 0: lines are sent again
  // rather than skipped. Indexing a missing key gives null, which fails the number test.
  if (auto doc = readJsonFile(offsetFile(sending), why); doc && doc->is_object()) {
    const auto& sent = (*doc)["sentBytes"];
    if (sent.is_number_unsigned() && sent.get<std::uintmax_t>() <= size)
      offset = sent.get<std::uintmax_t>();
  }
  if (offset >= size) return advance(offset, size);
  std::ifstream in(sending, std::ios::binary);
  in.seekg(static_cast<std::streamoff>(offset));
  // The smaller of the limit and what is left: 300000 bytes with 100000 sent and a limit of 262144
  // gives 200000.
  std::string batch(static_cast<std::size_t>(std::min<std::uintmax_t>(maxBytes_, size - offset)),
                    '\0');
  in.read(batch.data(), static_cast<std::streamsize>(batch.size()));
  if (!in) return fail("cannot read " + sending.string());
  // The batch ends after its last newline. If that is at index 999 of 1024 bytes, 1000 are posted
  // and the other 24 begin the next batch.
  const auto cut = batch.rfind('\n');
  if (cut == std::string::npos) {
    // No whole line: one longer than a batch, or a last line that a full disk cut short. It is
    // left out, so it cannot hold back the lines after it.
    in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    // gcount includes the newline that ignore took: for a line of 5000 bytes with its newline and
    // a batch of 1024, this is 1024 + 3976 = 5000.
    const std::uintmax_t skipped = batch.size() + static_cast<std::uintmax_t>(in.gcount());
    world_.log().error("analytics upload: a broken or overlong line of " + std::to_string(skipped) +
                       " bytes is left out");
    return advance(offset + skipped, size);
  }
  batch.resize(cut + 1);
  // Noted before the batch is moved into the request, since batchDone needs these numbers when the
  // answer comes.
  batchOffset_ = offset;
  batchBytes_ = batch.size();
  batchLines_ = static_cast<std::size_t>(std::count(batch.begin(), batch.end(), '\n'));
  request_ = world_.web().post(url_, std::move(batch), "application/x-ndjson", options_,
                               [this](const WebResponse& r) { batchDone(r); });
}

// On a failure the offset is not touched and nextTry_ keeps the time beginFrame set, so the next
// try starts from the same byte.
void AnalyticsUpload::batchDone(const WebResponse& response) {
  if (!response.ok) {
    const std::string what =
        where(url_) + ": " + response.error + "; the lines wait for the next try";
    if (what != lastError_) world_.log().error("analytics upload to " + what);
    lastError_ = what;
    return;
  }
  lastError_.clear();
  linesSent_ += batchLines_;
  world_.log().info("analytics upload: " + std::to_string(batchLines_) + " lines to " +
                    where(url_));
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(sendingFile(), ec);
  advance(batchOffset_ + batchBytes_, ec ? 0 : size);
}

void AnalyticsUpload::advance(std::uintmax_t sentBytes, std::uintmax_t size) {
  const fs::path sending = sendingFile();
  std::error_code ec;
  if (sentBytes >= size) {
    // The sending file goes first. If the game stops between the two, the lone offset file is
    // cleared after the next rename; the other way round, the whole file would be sent again.
    fs::remove(sending, ec);
    fs::remove(offsetFile(sending), ec);
    return;
  }
  std::string why;
  if (!writeJsonFile(offsetFile(sending), {{"sentBytes", sentBytes}}, why))
    world_.log().error("analytics upload: " + why + "; a restart sends those lines again");
  nextTry_ = world_.time().unscaledTime;  // the rest follows at once
}

void AnalyticsUpload::dump(Json& out) const {
  out["analyticsUpload"] = {{"endpoint", url_.empty() ? std::string() : where(url_)},
                            {"consent", consent_},
                            {"sending", request_.pending()},
                            {"linesSent", linesSent_},
                            {"lastError", lastError_}};
}

SUNNY_SYSTEM(AnalyticsUpload, AnalyticsUpload);

}  // namespace engine
