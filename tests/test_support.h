#pragma once

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/world.h"

namespace test {

// A throw-away content folder for room and prefab files.
class TempContent {
 public:
  TempContent() {
    std::random_device rd;
    dir_ = std::filesystem::temp_directory_path() /
           ("sunny-test-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(dir_ / "rooms");
    std::filesystem::create_directories(dir_ / "prefabs");
  }
  ~TempContent() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  TempContent(const TempContent&) = delete;
  TempContent& operator=(const TempContent&) = delete;

  void write(const std::string& relative, const std::string& text) const {
    const auto p = dir_ / relative;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p) << text;
  }
  // Makes content/<relative> of the repository part of this folder (sounds, shared prefabs).
  void linkRepo(const std::string& relative) const {
    const auto p = dir_ / relative;
    std::filesystem::create_directories(p.parent_path());
    std::filesystem::create_directory_symlink(
        std::filesystem::path(SUNNY_SOURCE_DIR) / "content" / relative, p);
  }
  const std::filesystem::path& dir() const { return dir_; }
  engine::WorldOptions options() const {
    engine::WorldOptions o;
    o.contentDir = dir_;
    return o;
  }

 private:
  std::filesystem::path dir_;
};

// The game's own 16x16 icon: a small, whole PNG.
inline std::string smallIconPng() {
  std::ifstream in(
      std::filesystem::path(SUNNY_SOURCE_DIR) / "packaging/icons/16x16/sunny-hospital.png",
      std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// PNG files that must be refused before the decoder sees them, named, with words the refusal
// gives. From a file and from the network alike.
struct BadPicture {
  std::string name;
  std::string bytes;
  std::string refusal;
};
inline std::vector<BadPicture> badPngs() {
  const std::string icon = smallIconPng();
  return {
      // A header that declares 100000 x 100000 pixels (40 GB to decode).
      {"vast.png",
       std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\x01\x86\xa0\0\x01\x86\xa0\x08\x06\0\0\0", 29),
       "a size of 100000x100000"},
      // Found by the picture fuzzer: a chunk length past the end of the file kept the decoder
      // reading for ever. The icon cut short, and with a chunk that claims 1.7 GB.
      {"cut.png", icon.substr(0, icon.size() - 20), "its chunks do not fit the file"},
      {"long-chunk.png", icon.substr(0, 33) + std::string("heig", 4) + "tEXt" + icon.substr(33),
       "its chunks do not fit the file (from byte 33)"},
  };
}

// The names of what the world's sound system played, oldest first.
inline std::vector<std::string> playedSounds(const engine::World& world) {
  std::vector<std::string> out;
  if (auto* audio = world.system<engine::AudioSystem>())
    for (const auto& p : audio->played()) out.push_back(p.name);
  return out;
}

// What a grown-up reads in the parental gate's "What is six times seven?": 42 (-1 when the
// question is not of that form).
inline int parentalGateAnswer(const std::string& question) {
  static const std::array<std::string, 10> words = {"zero", "one", "two",   "three", "four",
                                                    "five", "six", "seven", "eight", "nine"};
  std::istringstream in(question);
  std::string what, is, a, times, b;
  in >> what >> is >> a >> times >> b;
  if (what != "What" || is != "is" || times != "times" || b.empty() || b.back() != '?') return -1;
  b.pop_back();
  int x = -1, y = -1;
  for (int i = 0; i < 10; ++i) {
    if (words[i] == a) x = i;
    if (words[i] == b) y = i;
  }
  return x < 0 || y < 0 ? -1 : x * y;
}

}  // namespace test
