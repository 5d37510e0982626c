#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <thread>

#include "engine/audio/audio.h"
#include "engine/core/world.h"
#include "test_support.h"

using namespace engine;

namespace {

const AudioClip kLamp{"sounds/lamp.wav"};    // 0.73 s
const AudioClip kClick{"sounds/click.wav"};  // 0.04 s

class SilentAudio : public ::testing::Test {
 protected:
  World world;  // headless: the silent device
  AudioSystem& audio = *world.system<AudioSystem>();
  SceneObject& speaker = world.createObject("Speaker");
  AudioSource& source = speaker.addComponent<AudioSource>();
};

TEST_F(SilentAudio, PlaysForTheClipsLengthAndRecordsThePlay) {
  ASSERT_TRUE(audio.silent());
  EXPECT_NEAR(audio.clipLength(kLamp), 0.73, 1e-3);
  world.step(0.1f);
  source.clip = kLamp;
  source.play();
  EXPECT_TRUE(source.isPlaying());
  world.runFor(0.7);
  EXPECT_TRUE(source.isPlaying());
  world.runFor(0.05);
  EXPECT_FALSE(source.isPlaying());

  ASSERT_EQ(audio.played().size(), 1u);
  const auto& p = audio.played()[0];
  EXPECT_EQ(p.clip, "sounds/lamp.wav");
  EXPECT_EQ(p.name, "lamp");
  EXPECT_EQ(p.source, "Speaker");
  EXPECT_EQ(p.frame, 1u);
  EXPECT_NEAR(p.time, 0.1, 1e-6);
  const Json dump = world.dump();
  ASSERT_EQ(dump["sounds"].size(), 1u);
  EXPECT_EQ(dump["sounds"][0]["name"], "lamp");
  EXPECT_EQ(dump["sounds"][0]["source"], "Speaker");
}

TEST_F(SilentAudio, ASecondPlayCutsTheFirstOnTheSameSourceOnly) {
  auto& other = world.createObject("Other").addComponent<AudioSource>();
  other.clip = kLamp;
  other.play();
  source.clip = kLamp;
  source.play();
  world.step(0.1f);
  source.clip = kClick;
  source.play();
  world.runFor(0.1);
  // The lamp sound would still be going; the click that cut it is over.
  EXPECT_FALSE(source.isPlaying());
  EXPECT_TRUE(other.isPlaying()) << "another source keeps its own channel";
  ASSERT_EQ(audio.played().size(), 3u);
  EXPECT_EQ(audio.played()[1].name, "lamp");
  EXPECT_EQ(audio.played()[2].name, "click");
}

TEST_F(SilentAudio, StopLoopAndOneShot) {
  source.clip = kClick;
  source.loop = true;
  source.play();
  world.runFor(1.0);
  EXPECT_TRUE(source.isPlaying()) << "a loop plays until stopped";
  source.stop();
  EXPECT_FALSE(source.isPlaying());

  source.loop = false;
  source.clip = kLamp;
  source.playOneShot(kClick);
  EXPECT_EQ(source.clip, kLamp) << "a one-shot leaves the clip alone";
  EXPECT_TRUE(source.isPlaying());
  world.runFor(0.1);
  EXPECT_FALSE(source.isPlaying());
  EXPECT_EQ(audio.played().back().name, "click");

  source.clip = {};
  source.play();
  EXPECT_FALSE(source.isPlaying()) << "no clip: nothing plays";
}

TEST_F(SilentAudio, ClipsThatCannotBePlayedLogOneErrorEach) {
  const char* bad[] = {"sounds/missing.wav", "../content/sounds/lamp.wav", "/etc/passwd",
                       "sprites/ui/star.svg"};
  for (const char* path : bad) {
    source.clip = {path};
    source.play();
    source.play();
    EXPECT_FALSE(source.isPlaying()) << path;
    EXPECT_EQ(world.log().count(path), 1u) << path;
  }
  EXPECT_TRUE(audio.played().empty());
  // A failed play also ends what was playing: the source plays nothing.
  source.clip = kLamp;
  source.play();
  source.clip = {"sounds/missing.wav"};
  source.play();
  EXPECT_FALSE(source.isPlaying());
}

TEST_F(SilentAudio, PlayOnAwakeAndLifecycleStops) {
  SceneObject& music = world.createObject("Music");
  music.setActive(false);
  auto& bg = music.addComponent<AudioSource>();
  bg.clip = kLamp;
  bg.loop = true;
  bg.playOnAwake = true;
  EXPECT_FALSE(bg.isPlaying());
  bg.play();
  EXPECT_FALSE(bg.isPlaying()) << "an inactive source does not play";
  music.setActive(true);
  EXPECT_TRUE(bg.isPlaying()) << "plays when enabled";
  bg.setEnabled(false);
  EXPECT_FALSE(bg.isPlaying());
  bg.setEnabled(true);
  EXPECT_TRUE(bg.isPlaying());
  music.setActive(false);
  EXPECT_FALSE(bg.isPlaying());
  music.setActive(true);
  world.destroy(music);
  world.step(0.1f);
  EXPECT_EQ(audio.played().size(), 3u);

  // The destroyed source gave its channel back; a new source plays on.
  auto& next = world.createObject("Next").addComponent<AudioSource>();
  next.clip = kLamp;
  next.play();
  EXPECT_TRUE(next.isPlaying());
}

TEST(RoomAudio, ARoomsMusicPlaysOnAwake) {
  test::TempContent content;
  std::filesystem::create_directories(content.dir() / "sounds");
  std::filesystem::copy_file(World().options().contentDir / "sounds/lamp.wav",
                             content.dir() / "sounds/lamp.wav");
  content.write("rooms/0-Street.json", R"({"objects": [{"name": "Music", "components": [
      {"type": "AudioSource", "clip": "sounds/lamp.wav", "loop": true, "playOnAwake": true,
       "volume": 0.5}]}]})");
  World world(content.options());
  ASSERT_TRUE(world.rooms().openNow(0));
  auto* music = world.find("Music")->getComponent<AudioSource>();
  EXPECT_FLOAT_EQ(music->volume, 0.5f);
  world.runFor(2.0);
  EXPECT_TRUE(music->isPlaying());
  ASSERT_EQ(world.system<AudioSystem>()->played().size(), 1u);
  EXPECT_EQ(world.system<AudioSystem>()->played()[0].source, "Music");
}

TEST_F(SilentAudio, MuteKeepsTheStateAndTheRecord) {
  EXPECT_FALSE(audio.muted());
  audio.setMuted(true);
  EXPECT_TRUE(audio.muted());
  source.clip = kLamp;
  source.play();
  EXPECT_TRUE(source.isPlaying());
  EXPECT_EQ(audio.played().size(), 1u);

  WorldOptions options;
  options.headless = false;
  options.mute = true;
  World muted(options);
  EXPECT_TRUE(muted.system<AudioSystem>()->muted());
  EXPECT_TRUE(muted.system<AudioSystem>()->silent()) << "a muted run opens no device";
}

// A windowed world whose sound goes through the given SDL audio driver; the variable is put back
// afterwards.
class WithDriver {
 public:
  explicit WithDriver(const char* driver) {
    if (const char* old = std::getenv(kVar)) old_ = old;
    setenv(kVar, driver, 1);
    WorldOptions options;
    options.headless = false;
    world_.emplace(options);
  }
  ~WithDriver() {
    world_.reset();
    if (old_.empty())
      unsetenv(kVar);
    else
      setenv(kVar, old_.c_str(), 1);
  }
  World& world() { return *world_; }
  AudioSystem& audio() { return *world_->system<AudioSystem>(); }

 private:
  static constexpr const char* kVar = "SDL_AUDIODRIVER";
  std::string old_;
  std::optional<World> world_;
};

TEST(RealAudio, AnUnusableDeviceFallsBackToSilenceWithOneError) {
  WithDriver device("no-such-driver");
  World& world = device.world();
  EXPECT_TRUE(device.audio().silent());
  EXPECT_EQ(world.log().count("sound: "), 1u);
  auto& source = world.createObject("S").addComponent<AudioSource>();
  source.clip = kClick;
  source.play();
  EXPECT_TRUE(source.isPlaying());
}

TEST(RealAudio, PlaysOnTheMixerUntilTheChunkEnds) {
  WithDriver device("dummy");
  World& world = device.world();
  if (device.audio().silent()) GTEST_SKIP() << "no dummy audio driver in this SDL build";
  EXPECT_NEAR(device.audio().clipLength(kClick), 0.04, 0.005);

  std::vector<AudioSource*> sources;
  for (int i = 0; i < 10; ++i) {  // more sources than the mixer's first eight channels
    sources.push_back(&world.createObject("S" + std::to_string(i)).addComponent<AudioSource>());
    sources.back()->clip = kLamp;
    sources.back()->loop = true;
    sources.back()->play();
  }
  for (auto* s : sources) EXPECT_TRUE(s->isPlaying());
  sources[9]->stop();
  EXPECT_FALSE(sources[9]->isPlaying());
  EXPECT_TRUE(sources[8]->isPlaying());

  auto& click = *sources[0];
  click.loop = false;
  click.clip = kClick;
  click.play();
  EXPECT_TRUE(click.isPlaying());
  // The dummy device consumes sound in real time; the click is over well within a second.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (click.isPlaying() && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    world.step(0.01f);
  }
  EXPECT_FALSE(click.isPlaying());
  EXPECT_TRUE(sources[1]->isPlaying());

  // Freeing unused sounds keeps the ones playing; a freed one is read again when played.
  world.rooms().unloadUnusedAssets();
  EXPECT_TRUE(sources[1]->isPlaying());
  click.play();
  EXPECT_TRUE(click.isPlaying());
  EXPECT_EQ(world.log().count("sound"), 0u);
}

}  // namespace
