/*
 * Builds one settings document from the shipped file and an optional override, and answers reads
 * by slash path. The shipped document acts as the schema: merge() walks the override and takes a
 * value only where the key exists already and the kinds match. The typed readers all go through
 * at(), which gives a JSON null for a path that leads nowhere, so absent and wrongly typed values
 * end in the same fallback.
 */
#include "engine/services/settings.h"

#include <functional>
#include <optional>

#include "engine/core/json_read.h"
#include "engine/core/log.h"
#include "engine/store/json_file.h"

namespace engine {

namespace {

// at() returns a reference, so its "nothing there" answer needs an object that outlives the call.
const nlohmann::json& nullJson() {
  static const nlohmann::json none;
  return none;
}

// Numbers of any kind count as one kind, so an override may write 2 where 2.5 shipped.
bool sameKind(const nlohmann::json& a, const nlohmann::json& b) {
  // nlohmann::json holds 5 as unsigned, -5 as signed and 2.5 as float, so comparing type() alone
  // would turn down -5 over a shipped 5.
  if (a.is_number() && b.is_number()) return true;
  return a.type() == b.type();
}

void merge(nlohmann::json& into, const nlohmann::json& from, const std::string& path,
           const std::string& where, Log* log) {
  for (const auto& [key, value] : from.items()) {
    const std::string at = path + "/" + key;
    // Must come before into[key], which would insert a null for an unknown key.
    if (!into.contains(key)) {
      if (log) log->refuse("settings " + where + ": " + at + ": no such setting; left out");
      continue;
    }
    nlohmann::json& target = into[key];
    if (!sameKind(target, value)) {
      if (log)
        log->refuse("settings " + where + ": " + at + ": expected " + target.type_name() +
                    ", found " + value.type_name() + "; the shipped value stands");
      continue;
    }
    // Objects merge key by key, so an empty {} changes nothing. An array is replaced whole, not
    // joined.
    if (target.is_object())
      merge(target, value, at, where, log);
    else
      target = value;
  }
}

}  // namespace

Settings::Settings(const std::filesystem::path& shippedFile,
                   const std::filesystem::path& overrideFile, Log& log) {
  std::string why;
  if (auto shipped = readJsonFile(shippedFile, why, 256 * 1024)) {
    // If no object is read here, doc_ stays {} and merge() finds no key to match, so the override
    // adds nothing either.
    if (shipped->is_object())
      doc_ = std::move(*shipped);
    else
      log.refuse("settings " + shippedFile.string() + ": expected a JSON object, found " +
                 shipped->type_name());
  } else if (why.empty()) {
    // A content folder of its own (a test's, a tool's) may have none.
    log.info("settings " + shippedFile.string() + ": missing; the services run unconfigured");
  } else {
    log.refuse("settings " + shippedFile.string() + ": " + why);
  }
  if (overrideFile.empty()) return;
  if (auto mine = readJsonFile(overrideFile, why, 256 * 1024)) {
    if (mine->is_object())
      overlay(*mine, overrideFile.string(), &log);
    else
      log.refuse("settings " + overrideFile.string() + ": expected a JSON object, found " +
                 std::string(mine->type_name()) + "; the shipped settings stand");
  } else if (!why.empty()) {
    log.refuse("settings " + overrideFile.string() + ": " + why + "; the shipped settings stand");
  }
}

Settings::Settings(nlohmann::json document)
    : doc_(document.is_object() ? std::move(document) : nlohmann::json::object()) {}

// With a null log, values are left out silently. Overrides that are not an object are ignored
// without a line.
void Settings::overlay(const nlohmann::json& overrides, const std::string& where, Log* log) {
  if (overrides.is_object()) merge(doc_, overrides, "", where, log);
}

const nlohmann::json& Settings::at(std::string_view path) const {
  const nlohmann::json* j = &doc_;
  // For "ads/banner" the first turn looks up "ads" and leaves "banner"; the second finds that and
  // leaves an empty path, which ends the loop. An empty path gives the whole document. Arrays are
  // not indexed: a step into anything but an object gives null.
  while (!path.empty()) {
    const auto slash = path.find('/');
    const std::string key(path.substr(0, slash));
    if (!j->is_object()) return nullJson();
    auto it = j->find(key);
    if (it == j->end()) return nullJson();
    j = &*it;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return *j;
}

std::string Settings::text(std::string_view path, std::string_view fallback) const {
  const auto& j = at(path);
  return j.is_string() ? j.get<std::string>() : std::string(fallback);
}

int Settings::integer(std::string_view path, int fallback) const {
  const auto& j = at(path);
  // Whole numbers written as such; one that does not fit an int is no value.
  if (j.is_number_integer())
    if (const auto v = jsonInt(j)) return *v;
  return fallback;
}

// A whole number is accepted here, so 2 reads as 2.0, while integer() turns 2.0 down.
double Settings::number(std::string_view path, double fallback) const {
  const auto& j = at(path);
  return j.is_number() ? j.get<double>() : fallback;
}

bool Settings::flag(std::string_view path, bool fallback) const {
  const auto& j = at(path);
  return j.is_boolean() ? j.get<bool>() : fallback;
}

}  // namespace engine
