#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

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

}  // namespace test
