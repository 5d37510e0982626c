#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

class Log;

// The few controls a parent has, kept as JSON in the user's config folder (parents.json), apart
// from progress in the data folder. The sound system follows the volumes and mute every frame,
// analytics stop while they are off, and the ad layer reads adsOff.
//
// A file that is missing gets the defaults silently; one that cannot be read, is not JSON, or holds
// a value of the wrong kind gets the defaults for what is wrong and one log line naming the file
// and the key. Such a file is left as it is until a parent changes something; every change then
// writes the whole file under a temporary name and renames it over the old one.
class ParentSettings {
 public:
  struct Values {
    float musicVolume = 1.0f;    // 0..1, the music's share of its own volume
    float effectsVolume = 1.0f;  // 0..1, the same for every other sound
    bool mute = false;
    bool adsOff = false;
    bool analyticsOff = false;
    friend bool operator==(const Values&, const Values&) = default;
  };

  // `file` empty: the settings live in memory only (tests, runs without a config folder).
  ParentSettings(std::filesystem::path file, Log& log);

  const Values& values() const { return values_; }
  // Applies `values` (volumes kept within 0..1), writes the file and tells the listeners. Nothing
  // happens when nothing changes.
  void set(const Values& values);
  // Called after every change with the new values.
  void onChange(std::function<void(const Values&)> listener);

  const std::filesystem::path& file() const { return file_; }
  nlohmann::json toJson() const;  // {"musicVolume": ..., "mute": ..., ...}, as in the file

 private:
  void load();
  void save();

  std::filesystem::path file_;
  Log& log_;
  Values values_;
  std::vector<std::function<void(const Values&)>> listeners_;
};

}  // namespace engine
