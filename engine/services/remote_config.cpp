/*
 * Fetches one JSON object through the web layer, or from a file under the content folder, and
 * answers typed reads from it. fetch() leaves a callback with the request, and that callback moves
 * state_ on to Ready or Failed. The getters read doc_ without looking at state_: it starts as an
 * empty object, so before an answer each key misses and the caller's fallback comes back. A
 * missing key is silent, while a value of the wrong kind goes through refuse().
 */
#include "engine/services/remote_config.h"

#include <algorithm>

#include "engine/core/json_read.h"
#include "engine/core/log.h"

namespace engine {

namespace {

// A remote document is a flat list of keys; the web request already bounds its size.
constexpr JsonLimits kRemoteLimits{.maxBytes = 8u << 20, .maxDepth = 16};

}  // namespace

void RemoteConfig::fetch(const std::string& url, const std::filesystem::path& contentDir,
                         const WebOptions& options) {
  WebOptions o = options;
  url_ = url;
  std::string target = url;
  if (url.rfind("file:", 0) == 0 && url.rfind("file://", 0) != 0) {
    const std::filesystem::path name = url.substr(5);
    // Only a plain name below the content folder: a settings file cannot point elsewhere.
    const auto clean = name.lexically_normal();
    // Tested after normalising: "a/../b" becomes "b" and passes, "a/../../b" becomes "../b" and is
    // refused. A name that merely starts with two dots, such as "..x", is refused too.
    if (name.empty() || name.is_absolute() || clean.string().rfind("..", 0) == 0) {
      state_ = State::Failed;
      why_ = "a file: URL names a file in the content folder";
      log_.refuse("remote config " + url_ + ": " + why_ + "; the defaults stand");
      return;
    }
    target = "file://" + std::filesystem::absolute(contentDir / clean).string();
    o.allowFile = true;
  } else {
    // Overrides what the caller's options said, so the flag is on only for a path checked above.
    o.allowFile = false;
  }
  state_ = State::Fetching;
  why_.clear();
  request_ = web_.getText(target, o, [this](const WebResponse& r) {
    // Failed is set first, so each early way out leaves it standing; only a parsed object turns it
    // into Ready.
    state_ = State::Failed;
    if (!r.ok) {  // no answer is not a refusal: the network may simply be down
      why_ = r.error;
      log_.error("remote config " + url_ + ": " + why_ + "; the defaults stand");
      return;
    }
    try {
      auto doc = parseJsonText(r.body, kRemoteLimits);
      if (doc.is_object()) {
        doc_ = std::move(doc);
        state_ = State::Ready;
        log_.info("remote config " + url_ + ": " + std::to_string(doc_.size()) + " keys");
        return;
      }
      why_ = std::string("expected a JSON object, found ") + doc.type_name();
    } catch (const JsonReadError& e) {
      why_ = e.what();
    }
    log_.refuse("remote config " + url_ + ": " + why_ + "; the defaults stand");
  });
}

void RemoteConfig::set(nlohmann::json document) {
  // A pending answer would otherwise replace the document given here.
  request_.cancel();
  // A new document may log the same keys again.
  refused_.clear();
  if (document.is_object()) {
    doc_ = std::move(document);
    state_ = State::Ready;
    why_.clear();
  } else {
    doc_ = nlohmann::json::object();
    state_ = State::Failed;
    why_ = "expected a JSON object";
  }
}

void RemoteConfig::refuse(std::string_view key, const char* expected) const {
  const std::string k(key);
  if (std::find(refused_.begin(), refused_.end(), k) != refused_.end()) return;
  refused_.push_back(k);
  // doc_ is const here, and the const operator[] of nlohmann::json needs the key to exist. The
  // getters call this only after find() has found it.
  log_.refuse("remote config " + url_ + ": \"" + k + "\": expected " + expected + ", found " +
              doc_[k].dump() + "; not taken");
}

bool RemoteConfig::has(std::string_view key) const {
  return doc_.contains(std::string(key));
}

bool RemoteConfig::getBool(std::string_view key, bool fallback) const {
  auto it = doc_.find(std::string(key));
  if (it == doc_.end()) return fallback;
  if (it->is_boolean()) return it->get<bool>();
  refuse(key, "true or false");
  return fallback;
}

int RemoteConfig::getInt(std::string_view key, int fallback) const {
  auto it = doc_.find(std::string(key));
  if (it == doc_.end()) return fallback;
  // 3 is taken, but 3.0 is held as a float and falls through to refuse(), as does a whole number
  // for which jsonInt gives no value.
  if (it->is_number_integer())
    if (const auto v = jsonInt(*it)) return *v;
  refuse(key, "a whole number");
  return fallback;
}

std::string RemoteConfig::getString(std::string_view key, std::string_view fallback) const {
  auto it = doc_.find(std::string(key));
  if (it == doc_.end()) return std::string(fallback);
  if (it->is_string()) return it->get<std::string>();
  refuse(key, "a text");
  return std::string(fallback);
}

}  // namespace engine
