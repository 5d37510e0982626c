#pragma once

// What the feed tests share: a data folder of their own, a feed served on 127.0.0.1, a new run of
// the game in that folder, and frames run until something holds.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/world.h"
#include "engine/net/web.h"
#include "engine/services/parent_settings.h"
#include "http_server.h"

namespace game::Mervane {

class PromoFixture : public ::testing::Test {
 public:
  using json = nlohmann::json;

  PromoFixture() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = std::filesystem::temp_directory_path() /
          ("sunny-promo-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" +
           info->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "config");
  }
  ~PromoFixture() override {
    world.reset();
    std::filesystem::remove_all(dir);
  }

  static std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // A picture the game ships in content/promo, read once.
  static const std::string& shipped(const std::string& name) {
    static std::map<std::string, std::string> files;
    auto& f = files[name];
    if (f.empty()) f = readFile(std::filesystem::path(SUNNY_SOURCE_DIR) / "content/promo" / name);
    return f;
  }
  static std::string feed(int version, const json& apps) {
    return json{{"Version", version}, {"AppsList-Android", apps}}.dump();
  }
  // An app of a feed, titled by the last part of its id ("org.example.Zoo": "Zoo").
  static json app(const std::string& id, const std::string& icon) {
    return {{"AppTitle", id.substr(id.rfind('.') + 1)}, {"IconUrl", icon}, {"Id", id}};
  }
  // An address on 127.0.0.1 with nobody behind it.
  static std::string unusedUrl() {
    test::HttpServer gone;
    return gone.url("/feed.json");
  }

  // The settings of the next run: the "ads" and "crossPromo" sections.
  void writeSettings(const json& ads, const json& crossPromo) const {
    std::ofstream(dir / "config/settings.json")
        << json{{"ads", ads}, {"crossPromo", crossPromo}}.dump();
  }
  std::filesystem::path cache() const { return dir / "data/feeds"; }
  // Each cached file's bytes by name.
  std::map<std::string, std::string> cachedBytes() const {
    std::map<std::string, std::string> out;
    if (std::filesystem::exists(cache()))
      for (const auto& e : std::filesystem::directory_iterator(cache()))
        out[e.path().filename().string()] = readFile(e.path());
    return out;
  }

  // A new run of the game in the test's folder; the feeds' class-wide flags are the caller's.
  void newWorld(bool adsOff = false) {
    world.reset();
    engine::WorldOptions options;
    options.dataDir = dataDir.empty() ? dir / "data" : dataDir;
    options.configDir = dir / "config";
    world = std::make_unique<engine::World>(options);
    if (adsOff) {
      auto values = world->parentSettings().values();
      values.adsOff = true;
      world->parentSettings().set(values);
    }
  }
  // Frames until `done` or ten seconds; every frame must come back at once (see `slowest`).
  void runUntil(const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < until) {
      const auto before = std::chrono::steady_clock::now();
      world->step(1.0f / 60.0f);
      slowest = std::max(slowest, std::chrono::steady_clock::now() - before);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  bool idle() const { return world->web().inFlight() == 0; }
  // Frames until no request has been in flight for half a second of frames.
  void runUntilIdle() {
    world->step(1.0f / 60.0f);
    int quiet = 0;
    runUntil([&] { return (quiet = idle() ? quiet + 1 : 0) > 30; });
  }

  std::filesystem::path dir;
  std::filesystem::path dataDir;  // the run's data folder when set, else dir / "data"
  test::HttpServer server;
  std::unique_ptr<engine::World> world;
  std::chrono::steady_clock::duration slowest{};
};

}  // namespace game::Mervane
