/*
 * Keeps the parents' choices in memory and mirrors them to a JSON file. The constructor loads the
 * file once; after that set is the one way in, and it limits the values, stores them, saves the
 * file and then tells the listeners, in that order. load and toJson must agree on the key names.
 */
#include "engine/services/parent_settings.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/core/log.h"
#include "engine/store/json_file.h"

namespace engine {

namespace {

// 0.8f as 0.8 in the file, not 0.800000011920929.
double tidy(float v) {
  return std::round(static_cast<double>(v) * 10000.0) / 10000.0;
}

// NaN and the infinities become 1. A NaN let through would never equal itself, so set would save
// and tell the listeners on every call.
float clamp01(float v) {
  return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f;
}

}  // namespace

ParentSettings::ParentSettings(std::filesystem::path file, Log& log)
    : file_(std::move(file)), log_(log) {
  if (!file_.empty()) load();
}

void ParentSettings::load() {
  const std::string where = "parents' settings " + file_.string();
  auto broken = [&](const std::string& what) {
    log_.refuse(where + ": " + what + "; using the defaults (the file is kept until a setting " +
                "changes)");
  };
  std::string why;
  const std::optional<nlohmann::json> read = readJsonFile(file_, why);
  if (!read) {
    if (!why.empty()) broken(why);  // no file at all: a first start, the defaults quietly
    return;
  }
  const nlohmann::json& doc = *read;
  if (!doc.is_object())
    return broken("expected a JSON object, found " + std::string(doc.type_name()));

  Values v;
  // A value out of range is refused here, not limited as in set: -0.5 in the file leaves the
  // default 1, while set turns it into 0. A missing key keeps its default without a log line.
  const auto readVolume = [&](const char* key, float& out) {
    if (!doc.contains(key)) return;
    const auto& j = doc[key];
    if (!j.is_number()) return broken(std::string("/") + key + ": expected a number from 0 to 1");
    const double d = j.get<double>();
    if (!(d >= 0.0 && d <= 1.0))
      broken(std::string("/") + key + ": " + j.dump() + " is outside 0 to 1");
    else
      out = static_cast<float>(d);
  };
  const auto readSwitch = [&](const char* key, bool& out) {
    if (!doc.contains(key)) return;
    const auto& j = doc[key];
    if (!j.is_boolean()) return broken(std::string("/") + key + ": expected true or false");
    out = j.get<bool>();
  };
  readVolume("musicVolume", v.musicVolume);
  readVolume("effectsVolume", v.effectsVolume);
  readSwitch("mute", v.mute);
  readSwitch("adsOff", v.adsOff);
  readSwitch("analyticsOff", v.analyticsOff);
  values_ = v;
}

void ParentSettings::set(const Values& values) {
  Values v = values;
  v.musicVolume = clamp01(v.musicVolume);
  v.effectsVolume = clamp01(v.effectsVolume);
  // Compared after limiting, so asking for 1.7 when the volume is already 1 changes nothing and
  // writes no file.
  if (v == values_) return;
  values_ = v;
  save();
  const auto listeners = listeners_;  // a listener may add another
  for (const auto& fn : listeners) fn(values_);
}

// The listener is not called with the present values, and it cannot be taken off again, so
// whatever it captures must last as long as these settings do.
void ParentSettings::onChange(std::function<void(const Values&)> listener) {
  listeners_.push_back(std::move(listener));
}

nlohmann::json ParentSettings::toJson() const {
  nlohmann::json j = {{"musicVolume", tidy(values_.musicVolume)},
                      {"effectsVolume", tidy(values_.effectsVolume)},
                      {"mute", values_.mute},
                      {"adsOff", values_.adsOff},
                      {"analyticsOff", values_.analyticsOff}};
  return j;
}

// A failed write is only logged: values_ keeps the change, and set still tells the listeners.
void ParentSettings::save() {
  if (file_.empty()) return;
  std::string why;
  if (!writeJsonFile(file_, toJson(), why))
    log_.error("parents' settings " + file_.string() + ": " + why +
               "; the change holds for this run only");
}

}  // namespace engine
