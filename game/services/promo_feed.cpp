/*
 * Turns the text and addresses of a cross-promotion feed into checked values, and moves their
 * bytes between the web, the disk and the callers. A descriptor passes through readDescriptor,
 * which refuses the whole text at the first fault and resolves icon addresses against the
 * descriptor's own address. Downloads start in startFeedRequest and are polled through the
 * FeedRequest it returns. Cache files are read under a size limit, written whole, and pruned by
 * age. Nothing is held between calls here: settings, parental choices and the data folder are read
 * from the world each time.
 */
#include "game/services/promo_feed.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "engine/core/json_read.h"
#include "engine/net/web.h"
#include "engine/services/parent_settings.h"
#include "engine/services/settings.h"
#include "engine/store/file_write.h"
#include "engine/store/json_file.h"

namespace game::Mervane::SelfCrossPromo {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr int kMaxDepth = 16;

const char* typeName(const json& j) {
  switch (j.type()) {
    case json::value_t::null:
      return "null";
    case json::value_t::object:
      return "an object";
    case json::value_t::array:
      return "an array";
    case json::value_t::string:
      return "text";
    case json::value_t::boolean:
      return "true or false";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
      return "a whole number";
    case json::value_t::number_float:
      return "a number with a fraction";
    default:
      return "a value of another kind";
  }
}

// Package ids are letters, digits, '_' and '.': they go into a store page's address as they are.
bool isPackageId(std::string_view id) {
  // The length test bounds what can be appended to a store address: 200 characters pass, 201 do
  // not.
  if (id.empty() || id.size() > 200) return false;
  return std::all_of(id.begin(), id.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '.';
  });
}

bool startsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

// A relative path that stays where it starts: no root, no "..", no backslash, no '%'.
bool isPlainRelativePath(std::string_view path) {
  // A '%' could spell ".." in an escaped form that the part check below would not see, and a ':'
  // could introduce a scheme or a drive letter.
  if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos ||
      path.find('%') != std::string_view::npos || path.find(':') != std::string_view::npos)
    return false;
  // Comparing whole path parts lets a name such as "a..b" through while "a/../b" is refused.
  for (const auto& part : fs::path(std::string(path)))
    if (part == "..") return false;
  return true;
}

bool isWebUrl(std::string_view url) {
  return (startsWith(url, "https://") || startsWith(url, "http://")) &&
         std::none_of(url.begin(), url.end(), [](char c) {
           // The cast matters where char is signed: bytes from 0x80 up would be negative there and
           // be taken for control characters rather than compared as 128 to 255. Spaces, control
           // characters and non-ASCII bytes all refuse the address.
           return static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7f;
         });
}

std::optional<int> readVersion(const json& v, std::string& error) {
  if (v.is_number_integer() || v.is_number_unsigned()) {
    // An unsigned value is compared as 64 unsigned bits first; read as signed, one above the int64
    // range could turn negative and slip under the limit. Negative versions down to -2147483647
    // are accepted.
    if (v.is_number_unsigned()
            ? v.get<std::uint64_t>() > 0x7fffffffULL
            : (v.get<std::int64_t>() > 0x7fffffffLL || v.get<std::int64_t>() < -0x7fffffffLL)) {
      error = "\"Version\" is out of range";
      return std::nullopt;
    }
    return static_cast<int>(v.get<std::int64_t>());
  }
  if (v.is_string()) {
    const auto& s = v.get_ref<const std::string&>();
    // Nine digits give at most 999999999, which fits an int, so std::stoi cannot throw. Text of
    // ten or more digits, a sign or a blank falls through to the error below.
    if (!s.empty() && s.size() <= 9 && s.find_first_not_of("0123456789") == std::string::npos)
      return std::stoi(s);
  }
  error = "\"Version\" is " + std::string(typeName(v)) + ", not a whole number";
  return std::nullopt;
}

// A GET through the game's web requests; file addresses only where a setting or a shipped
// descriptor named them (resolveFeedUrl and resolveIconUrl keep them inside their folders).
class WebFeedRequest : public FeedRequest {
 public:
  WebFeedRequest(engine::World& world, std::string url, std::size_t maxBytes, double timeoutSeconds)
      : FeedRequest(std::move(url)) {
    // The address was moved into the base class, so from here on url_ is the one to read, not the
    // parameter.
    engine::WebOptions options;
    options.maxBytes = maxBytes;
    options.timeoutSeconds = timeoutSeconds;
    // Connecting may take no longer than the whole download: with a total of 3 seconds, a longer
    // connect limit is cut to 3.
    options.connectTimeoutSeconds = std::min(timeoutSeconds, options.connectTimeoutSeconds);
    options.allowFile = startsWith(url_, "file://");
    // The completion never runs once the request (a member) is gone.
    request_ = world.web().getBytes(url_, options, [this](const engine::WebResponse& r) {
      // The body is stored before finish(), which clears it again on a failure. finish() takes an
      // empty error for success, so a failed response without a message must be given the word
      // "failed".
      body_ = r.body;
      finish(r.ok ? std::string() : r.error.empty() ? std::string("failed") : r.error);
    });
  }
  bool done() override { return done_; }

 private:
  engine::WebRequest request_;
};

}  // namespace

// Fills a local descriptor and hands it to the result only at the end, so each early return leaves
// `descriptor` empty with `error` set. One bad app therefore refuses the good ones too.
DescriptorRead readDescriptor(std::string_view text, std::string_view baseUrl,
                              std::string_view runningAppId) {
  DescriptorRead out;
  json doc;
  try {
    // The byte limit is the text's own length, so size is not restricted here; callers bound it
    // when they download or read the text. Depth is what this call limits.
    doc = engine::parseJsonText(text, {.maxBytes = text.size(), .maxDepth = kMaxDepth});
  } catch (const engine::JsonReadError& e) {  // syntax, bad UTF-8, numbers out of range, too deep
    out.error = e.what();
    return out;
  }
  out.json = true;
  if (!doc.is_object()) {
    out.error =
        "not a descriptor: the document is " + std::string(typeName(doc)) + ", not an object";
    return out;
  }
  CrossPromoDescriptor desc;
  if (const auto v = doc.find(KEY_VERSION); v != doc.end()) {
    const auto version = readVersion(*v, out.error);
    if (!version) return out;
    desc.Version = *version;
  }
  const std::string listKey = std::string(KEY_APPLIST) + KEY_ANDROID;
  const auto list = doc.find(listKey);
  if (list == doc.end()) {
    out.error = "not a descriptor: no \"" + listKey + "\" list";
    return out;
  }
  if (!list->is_array()) {
    out.error = "\"" + listKey + "\" is " + typeName(*list) + ", not a list";
    return out;
  }
  if (list->size() > static_cast<std::size_t>(kMaxApps)) {
    out.error = "\"" + listKey + "\" lists more than " + std::to_string(kMaxApps) + " apps";
    return out;
  }
  // AppsCount is the length of the list as sent, while Items leaves out the running app. With
  // three apps of which the second is the running one, AppsCount is 3, Items holds 2, and the
  // third app has index 1. Picture files follow the Items index.
  desc.AppsCount = static_cast<int>(list->size());
  for (std::size_t i = 0; i < list->size(); ++i) {
    const json& node = (*list)[i];
    const std::string where = listKey + "[" + std::to_string(i) + "]";
    if (!node.is_object()) {
      out.error = where + " is " + typeName(node) + ", not an app";
      return out;
    }
    AppItem item;
    for (const auto& [key, field] :
         {std::pair{"AppTitle", &item.AppTitle}, std::pair{"IconUrl", &item.IconUrl},
          std::pair{"Id", &item.Id}}) {
      const auto it = node.find(key);
      // A null counts as missing, so a null "Id" is reported below as missing and a null title or
      // icon stays empty.
      if (it == node.end() || it->is_null()) continue;
      if (!it->is_string()) {
        out.error = where + "." + key + " is " + typeName(*it) + ", not text";
        return out;
      }
      *field = it->get<std::string>();
    }
    if (!isPackageId(item.Id)) {
      out.error =
          where + ".Id " + (item.Id.empty() ? std::string("is missing") : "is not a package id");
      return out;
    }
    // An app without an icon address is still listed; the empty address is kept and no download is
    // tried for it.
    if (!item.IconUrl.empty()) {
      std::string why;
      item.IconUrl = resolveIconUrl(baseUrl, item.IconUrl, why);
      if (item.IconUrl.empty()) {
        out.error = where + ".IconUrl: " + why;
        return out;
      }
    }
    // The running app is dropped only after its entry passed the same checks, so a fault in it
    // still refuses the descriptor.
    if (item.Id != runningAppId) desc.Items.push_back(std::move(item));
  }
  out.descriptor = std::move(desc);
  return out;
}

std::string resolveFeedUrl(const engine::World& world, std::string_view setting,
                           std::string& error) {
  if (isWebUrl(setting)) return std::string(setting);
  if (startsWith(setting, "file:///")) {
    const std::string_view path = setting.substr(7);
    // The leading '/' is dropped before the check, which would refuse it as a root. It is there
    // for certain, since the prefix just matched ends in it.
    if (!isPlainRelativePath(path.substr(1))) {
      error = "a file address with '..', '%' or ':' in its path";
      return {};
    }
    return std::string(setting);
  }
  if (startsWith(setting, "file:") && !startsWith(setting, "file://")) {
    const std::string_view path = setting.substr(5);
    if (!isPlainRelativePath(path)) {
      error = "\"file:\" must be followed by a path inside the content folder";
      return {};
    }
    return "file://" + (world.options().contentDir / std::string(path)).lexically_normal().string();
  }
  error = "neither an https, http nor a file address";
  return {};
}

// The base's folder is everything up to its last '/'. A base ending in feeds/list.json with the
// icon "icons/a.png" gives an address ending in feeds/icons/a.png.
std::string resolveIconUrl(std::string_view baseUrl, std::string_view icon, std::string& error) {
  const auto folderOf = [](std::string_view url) {
    const auto slash = url.find_last_of('/');
    return std::string(url.substr(0, slash == std::string_view::npos ? 0 : slash + 1));
  };
  if (isWebUrl(icon)) return std::string(icon);
  if (startsWith(icon, "file:")) {
    const std::string folder = folderOf(baseUrl);
    // The order of these tests counts: substr throws when the folder is longer than the icon
    // address, and the prefix test before it rules that out.
    if (!startsWith(baseUrl, "file://") || !startsWith(icon, folder) ||
        !isPlainRelativePath(icon.substr(folder.size()))) {
      error = "a file address outside the feed's own folder";
      return {};
    }
    return std::string(icon);
  }
  if (isPlainRelativePath(icon) &&
      std::none_of(icon.begin(), icon.end(),
                   [](char c) {
                     return static_cast<unsigned char>(c) <= 0x20 ||
                            static_cast<unsigned char>(c) >= 0x7f;
                   }) &&
      (startsWith(baseUrl, "file://") || isWebUrl(baseUrl)))
    return folderOf(baseUrl) + std::string(icon);
  error = "neither an http(s) address nor a path beside the descriptor";
  return {};
}

FeedSettings feedSettings(engine::World& world) {
  const engine::Settings& settings = world.settings();
  FeedSettings s;
  s.gifAdsDropboxLink = settings.text("ads/gifAdsDropboxLink");
  s.loadingScreenLink = settings.text("ads/loadingScreenLink");
  s.nativeAdsLink = settings.text("ads/nativeAdsLink");
  s.moreGames = settings.text("ads/moreGames");
  s.storeListingPage = settings.text("ads/storeListingPage");
  s.packageId = settings.text("ads/packageId");
  s.TestingInEditor = settings.flag("ads/TestingInEditor");
  s.timeoutSeconds = settings.number("crossPromo/timeoutSeconds", 10.0);
  return s;
}

// Returns an empty string for an id that is not a package id; callers must take that as no page to
// open.
std::string storeListingPage(engine::World& world, std::string_view id) {
  if (!isPackageId(id)) return {};
  return feedSettings(world).storeListingPage + std::string(id);
}

bool remoteShowAds(engine::World& world) {
  // The remote configuration's flag, as the game ships it.
  std::string why;
  // The file is read on every call. A missing or unreadable file, or a "showAds" that is not a
  // real boolean, such as the text "true", gives false.
  const auto doc = engine::readJsonFile(world.options().contentDir / "remote_config.json", why);
  if (!doc || !doc->is_object()) return false;
  const auto it = doc->find("showAds");
  return it != doc->end() && it->is_boolean() && it->get<bool>();
}

bool promoMayShow(engine::World& world) {
  // The parent's choice comes first, so neither the testing flag nor the remote flag can override
  // it.
  if (world.parentSettings().values().adsOff) return false;
  return feedSettings(world).TestingInEditor || remoteShowAds(world);
}

bool networkReachable(engine::World& /*world*/) {
  return true;
}

std::shared_ptr<FeedRequest> startFeedRequest(engine::World& world, const std::string& url,
                                              std::size_t maxBytes) {
  return std::make_shared<WebFeedRequest>(world, url, maxBytes, feedSettings(world).timeoutSeconds);
}

fs::path feedCacheFolder(const engine::World& world) {
  const fs::path& data = world.options().dataDir;
  if (data.empty()) return {};
  // Shown pictures are named by absolute paths: a data folder given relative to the working
  // folder must not leave every cached picture blank.
  std::error_code ec;
  const fs::path absolute = fs::absolute(data, ec);
  // If the absolute path cannot be worked out, the folder as given is used rather than none,
  // because an empty result means that nothing is kept on disk.
  return (ec ? data : absolute.lexically_normal()) / "feeds";
}

std::string cacheFileName(std::string_view prefix, int index, std::string_view suffix) {
  return std::string(prefix) + std::to_string(index) + std::string(suffix);
}

// There are three outcomes: the text, nothing with an empty `error` when there is no file, and
// nothing with a message when the file is there but unusable. Clearing `error` first keeps an
// older message from blurring the last two.
std::optional<std::string> readCacheFile(const fs::path& file, std::size_t maxBytes,
                                         std::string& error) {
  error.clear();
  std::error_code ec;
  if (!fs::exists(file, ec)) return std::nullopt;
  if (!fs::is_regular_file(file, ec)) {
    error = "not a regular file";
    return std::nullopt;
  }
  const auto size = fs::file_size(file, ec);
  // The limit is inclusive: with 262144 bytes allowed, a file of that size is read and one byte
  // more is refused as larger than 256 KiB.
  if (ec || size > maxBytes) {
    error = ec ? "cannot be read: " + ec.message()
               : "larger than " + std::to_string(maxBytes / 1024) + " KiB";
    return std::nullopt;
  }
  std::ifstream in(file, std::ios::binary);
  std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) {
    error = "cannot be read";
    return std::nullopt;
  }
  return text;
}

bool writeCacheFile(const fs::path& file, std::string_view bytes, std::string& why) {
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  return engine::writeFileWhole(
      file,
      [bytes](const fs::path& temp, std::string& error) {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Flushing before the stream is tested brings out errors that buffering would hide until
        // the file closes, such as a full disk.
        out.flush();
        if (!out) error = "cannot write " + temp.string();
        return static_cast<bool>(out);
      },
      why);
}

// Deletes leftovers while it measures the folder, then removes pictures by write time until the
// total fits the cap.
void pruneFeedCache(engine::World& world, std::uintmax_t capBytes) {
  const fs::path folder = feedCacheFolder(world);
  std::error_code ec;
  if (folder.empty() || !fs::is_directory(folder, ec)) return;
  struct Picture {
    fs::path path;
    fs::file_time_type written;
    std::uintmax_t size;
  };
  std::vector<Picture> pictures;
  std::uintmax_t total = 0;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    if (!entry.is_regular_file(ec)) continue;
    const fs::path& p = entry.path();
    if (p.filename().string().find(".tmp") != std::string::npos) {
      fs::remove(p, ec);  // a write that never got renamed
      continue;
    }
    const auto size = entry.file_size(ec);
    total += size;
    // Descriptors count towards the total but are not candidates for removal, so the folder can
    // stay above a small cap once the pictures are gone.
    if (p.extension() != ".json") pictures.push_back({p, entry.last_write_time(ec), size});
  }
  if (total <= capBytes) return;
  std::sort(pictures.begin(), pictures.end(),
            [](const Picture& a, const Picture& b) { return a.written < b.written; });
  for (const Picture& p : pictures) {
    // With a cap of 32 MiB and 34 MiB in use, removing pictures of 1.5 and then 1 MiB leaves 31.5,
    // and the loop stops there.
    if (total <= capBytes) break;
    // The total falls only when a file was really removed; otherwise the next oldest picture is
    // tried.
    if (fs::remove(p.path, ec)) {
      total -= p.size;
      world.log().info("SelfCrossPromo: cache past its cap, removed " + p.path.filename().string());
    }
  }
}

}  // namespace game::Mervane::SelfCrossPromo
