/*
 * Checks sound playback on two kinds of output: the silent device, which keeps time without
 * hardware, and a real SDL mixer, usually on the dummy driver. Tests start sources, advance the
 * world, and read what is playing, the record of plays, the output volumes and the log. Volume
 * rules and broken files go through shared helpers, so both outputs must behave alike. The SDL
 * driver is chosen through an environment variable that has to be set before the world is built,
 * and tests skip when the machine cannot provide the output they need.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <thread>

#include "engine/audio/audio.h"
#include "engine/core/world.h"
#include "engine/services/parent_settings.h"
#include "test_support.h"

using namespace engine;

namespace {

// The two lengths are far apart, so a short wait tells which clip is sounding: after 0.1 s a click
// is over and a lamp is not.
const AudioClip kLamp{"sounds/lamp.wav"};    // 0.73 s
const AudioClip kClick{"sounds/click.wav"};  // 0.04 s

class SilentAudio : public ::testing::Test {
 protected:
  // Must stay the first member: the references below are initialised from it, in order of
  // declaration.
  World world;  // headless: the silent device
  AudioSystem& audio = *world.system<AudioSystem>();
  SceneObject& speaker = world.createObject("Speaker");
  AudioSource& source = speaker.addComponent<AudioSource>();
};

TEST_F(SilentAudio, PlaysForTheClipsLengthAndRecordsThePlay) {
  ASSERT_TRUE(audio.silent());
  EXPECT_NEAR(audio.clipLength(kLamp), 0.73, 1e-3);
  // Moves the clock off zero, so the record has a frame and time worth checking.
  world.step(0.1f);
  source.clip = kLamp;
  source.play();
  EXPECT_TRUE(source.isPlaying());
  // 0.7 s is just short of the clip's 0.73 s; the further 0.05 s passes it.
  world.runFor(0.7);
  EXPECT_TRUE(source.isPlaying());
  world.runFor(0.05);
  EXPECT_FALSE(source.isPlaying());

  ASSERT_EQ(audio.played().size(), 1u);
  const auto& p = audio.played()[0];
  EXPECT_EQ(p.clip, "sounds/lamp.wav");
  EXPECT_EQ(p.name, "lamp");
  EXPECT_EQ(p.source, "Speaker");
  // Frame 1 at 0.1 s is when play() was called, not when the sound ended.
  EXPECT_EQ(p.frame, 1u);
  EXPECT_NEAR(p.time, 0.1, 1e-6);
  const Json dump = world.dump();
  ASSERT_EQ(dump["sounds"].size(), 1u);
  EXPECT_EQ(dump["sounds"][0]["name"], "lamp");
  EXPECT_EQ(dump["sounds"][0]["source"], "Speaker");
}

TEST_F(SilentAudio, ASecondPlayCutsTheFirstOnTheSameSourceOnly) {
  // Started first, so it is entry 0 in the record and the speaker's two plays are entries 1 and 2.
  // A play that is cut short stays in the record.
  auto& other = world.createObject("Other").addComponent<AudioSource>();
  other.clip = kLamp;
  other.play();
  source.clip = kLamp;
  source.play();
  world.step(0.1f);
  source.clip = kClick;
  source.play();
  // The click is over after 0.04 s, while a lamp started 0.2 s ago still has about half a second
  // to go.
  world.runFor(0.1);
  // The lamp sound would still be going; the click that cut it is over.
  EXPECT_FALSE(source.isPlaying());
  EXPECT_TRUE(other.isPlaying()) << "another source keeps its own channel";
  ASSERT_EQ(audio.played().size(), 3u);
  EXPECT_EQ(audio.played()[1].name, "lamp");
  EXPECT_EQ(audio.played()[2].name, "click");
}

TEST_F(SilentAudio, TheHistoryOfPlaysKeepsTheLatestOnly) {
  // A long play: far more taps than the history keeps.
  const std::size_t plays = AudioSystem::kPlayedKept * 3 + 7;
  for (std::size_t i = 0; i < plays; ++i) {
    // Only the very last play is the lamp, so finding it at the back shows that the oldest entries
    // are dropped.
    source.clip = i + 1 == plays ? kLamp : kClick;
    source.play();
  }
  EXPECT_EQ(audio.played().size(), AudioSystem::kPlayedKept);
  // The counter covers dropped plays too, while the list and the dump stay at the kept size.
  EXPECT_EQ(audio.playedCount(), plays);
  EXPECT_EQ(audio.played().back().name, "lamp") << "the newest play is the one kept";
  EXPECT_EQ(world.dump()["sounds"].size(), AudioSystem::kPlayedKept);
}

TEST_F(SilentAudio, StopLoopAndOneShot) {
  source.clip = kClick;
  source.loop = true;
  source.play();
  // Twenty-five times the click's length, so only looping can keep it going.
  world.runFor(1.0);
  EXPECT_TRUE(source.isPlaying()) << "a loop plays until stopped";
  source.stop();
  EXPECT_FALSE(source.isPlaying());

  source.loop = false;
  // The source's own clip differs from the one-shot, so the test would notice if the one-shot
  // replaced it. It also fixes the length: the sound ends with the 0.04 s click, not with the
  // lamp.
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
  // A file that does not exist, a path that climbs out of the content directory, an absolute path,
  // and a file that is not a sound.
  const char* bad[] = {"sounds/missing.wav", "../content/sounds/lamp.wav", "/etc/passwd",
                       "sprites/ui/star.svg"};
  for (const char* path : bad) {
    source.clip = {path};
    source.play();
    // The second attempt fails as well but must not add another line for the same path.
    source.play();
    EXPECT_FALSE(source.isPlaying()) << path;
    EXPECT_EQ(world.log().count(path), 1u) << path;
  }
  // Failed attempts leave no entry in the record.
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
  // Deactivated before the component is added, so playOnAwake cannot start the sound until the
  // object is activated.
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
  // The three plays are the two activations and the re-enabling. The play() on the inactive object
  // is not recorded.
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
  // The temporary content directory has no sounds, so the clip is copied in. The unnamed World
  // exists only to tell where the real content lies.
  std::filesystem::copy_file(World().options().contentDir / "sounds/lamp.wav",
                             content.dir() / "sounds/lamp.wav");
  content.write("rooms/0-Street.json", R"({"objects": [{"name": "Music", "components": [
      {"type": "AudioSource", "clip": "sounds/lamp.wav", "loop": true, "playOnAwake": true,
       "volume": 0.5}]}]})");
  World world(content.options());
  ASSERT_TRUE(world.rooms().openNow(0));
  auto* music = world.find("Music")->getComponent<AudioSource>();
  EXPECT_FLOAT_EQ(music->volume, 0.5f);
  // Well beyond the clip's 0.73 s, so the loop setting from the room file must have been applied.
  // The repeats do not count as new plays, so the record holds one entry.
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
  // Muting affects only what is heard: the source still counts as playing and the play is
  // recorded.
  EXPECT_TRUE(source.isPlaying());
  EXPECT_EQ(audio.played().size(), 1u);

  WorldOptions options;
  // Not headless, so it is the mute option alone that makes this world use the silent device.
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
  // nullptr: the variable unset, the game's own choice.
  explicit WithDriver(const char* driver, WorldOptions options = {}) {
    // Copied into a string, because the text getenv() points to may change once the variable is
    // set. An unset variable leaves old_ empty, and the destructor then unsets it again.
    if (const char* old = std::getenv(kVar)) old_ = old;
    if (driver)
      setenv(kVar, driver, 1);
    else
      unsetenv(kVar);
    // A headless world would take the silent device whatever the driver. This overrides the
    // caller's options.
    options.headless = false;
    // Built only now, after the variable is in place, which is why the world is held in an
    // optional.
    world_.emplace(options);
  }
  ~WithDriver() {
    // Ends the world while its driver is still selected; left to the member's own destruction,
    // that would happen after the variable is restored.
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
  // The fallback still tracks playing time, so game logic that waits for a sound keeps working.
  EXPECT_TRUE(source.isPlaying());
}

// On a machine with neither a sound server nor a sound card (this test skips elsewhere): one log
// line, silence, and not a byte on stderr from the sound libraries.
TEST(RealAudio, NoDeviceAtAllIsOneLogLineAndNothingOnStderr) {
  const std::string captured = ::testing::TempDir() + "/audio-stderr.txt";
  // Pushes out text already buffered, so it goes to the real stderr and not into the capture file.
  std::fflush(stderr);
  // The redirection works on the descriptor itself, because C libraries write there without going
  // through C++ streams. The duplicate is the only way back to the original.
  const int saved = dup(2);
  const int into = open(captured.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(into, 0);
  dup2(into, 2);
  close(into);
  // Results are carried out of the block so that checks run after stderr is restored and their
  // messages can be seen.
  bool silent = false;
  std::size_t lines = 0;
  {
    // The inner block also destroys the world before stderr is restored, so output during shutdown
    // is captured too.
    WithDriver device(nullptr);
    silent = device.audio().silent();
    lines = device.world().log().count("sound: ");
    auto& source = device.world().createObject("S").addComponent<AudioSource>();
    source.clip = kClick;
    source.play();
    device.world().step(0.1f);
  }
  std::fflush(stderr);
  dup2(saved, 2);
  close(saved);
  // Skipping returns from the test, so it has to wait until the descriptors are back in place.
  if (!silent) GTEST_SKIP() << "this machine has a sound device";
  EXPECT_EQ(lines, 1u);
  std::ifstream in(captured);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_EQ(text, "");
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
    // Looping keeps all ten sounding at once, so each needs a channel of its own.
    sources.back()->loop = true;
    sources.back()->play();
  }
  for (auto* s : sources) EXPECT_TRUE(s->isPlaying());
  sources[9]->stop();
  EXPECT_FALSE(sources[9]->isPlaying());
  EXPECT_TRUE(sources[8]->isPlaying());

  auto& click = *sources[0];
  // Looping has to go off before the source is reused, or the click would never end.
  click.loop = false;
  click.clip = kClick;
  click.play();
  EXPECT_TRUE(click.isPlaying());
  // The dummy device consumes sound in real time; the click is over well within a second.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  // Stepping the world does not push the device along, so the loop really sleeps. The deadline
  // keeps a click that fails to end from hanging the test; the next check then fails instead.
  while (click.isPlaying() && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    world.step(0.01f);
  }
  EXPECT_FALSE(click.isPlaying());
  EXPECT_TRUE(sources[1]->isPlaying());

  // Freeing unused sounds keeps the ones playing; a freed one is read again when played.
  world.rooms().unloadUnusedAssets();
  EXPECT_TRUE(sources[1]->isPlaying());
  // The click had finished when unused sounds were freed, so this play has to load it again
  // without logging anything.
  click.play();
  EXPECT_TRUE(click.isPlaying());
  EXPECT_EQ(world.log().count("sound"), 1u) << "only the line that names the device";
  EXPECT_TRUE(world.log().contains("sound: playing through dummy"));
}

// What a source sounds at: its own volume times its group's parents' volume, nothing when muted;
// on the silent device and read back from the mixer's channel on a real one.
struct VolumeCase {
  // The parents' setting for each group, multiplied with the source's own volume: effects at 0.25
  // with a source at 0.8 give 0.2.
  float music, effects;
  bool parentsMute, runMute;
  float wantMusic, wantEffects;  // a music source at 0.5 and an effect at 0.8
};

// Both sources start once, before the cases, so each change has to reach sounds that are already
// running. Expects a world with no earlier objects of its own making any sound changes.
void checkVolumes(World& world, bool realDevice) {
  auto& audio = *world.system<AudioSystem>();
  auto& music = world.createObject("Music").addComponent<AudioSource>();
  music.group = AudioSource::Group::Music;
  music.volume = 0.5f;
  music.loop = true;
  music.clip = kLamp;
  auto& effect = world.createObject("Effect").addComponent<AudioSource>();
  // No group is set here, so the source must count as an effect by default.
  effect.volume = 0.8f;
  effect.loop = true;
  effect.clip = kLamp;
  music.play();
  effect.play();
  const VolumeCase cases[] = {
      {1.0f, 1.0f, false, false, 0.5f, 0.8f},  {0.5f, 1.0f, false, false, 0.25f, 0.8f},
      {1.0f, 0.25f, false, false, 0.5f, 0.2f}, {0.0f, 0.0f, false, false, 0.0f, 0.0f},
      {1.0f, 1.0f, true, false, 0.0f, 0.0f},   {1.0f, 1.0f, false, true, 0.0f, 0.0f},
      {0.6f, 0.5f, false, false, 0.3f, 0.4f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "music " << c.music << " effects " << c.effects << " mute "
                                    << c.parentsMute << "/" << c.runMute);
    // A copy, changed in three fields and written back whole, which leaves the remaining settings
    // as they were.
    auto v = world.parentSettings().values();
    v.musicVolume = c.music;
    v.effectsVolume = c.effects;
    v.mute = c.parentsMute;
    world.parentSettings().set(v);
    audio.setMuted(c.runMute);
    world.step(0.01f);  // applied within the frame, to what is already playing
    // Zero volume and mute must not end a sound; it keeps running unheard.
    ASSERT_EQ(music.isPlaying() && effect.isPlaying(), true);
    // A wanted 0.8 is 102.4 in the mixer's units; stored as 102 it reads back as 0.797, within one
    // unit.
    const float step = realDevice ? 1.0f / 128.0f : 1e-5f;  // the mixer counts in 128ths
    EXPECT_NEAR(audio.outputVolume(music), c.wantMusic, step);
    EXPECT_NEAR(audio.outputVolume(effect), c.wantEffects, step);
    // Either mute is enough, whether it comes from the parents or from the run.
    EXPECT_EQ(audio.muted(), c.parentsMute || c.runMute);
  }
  // A sound started while muted starts silent.
  world.parentSettings().set({1.0f, 1.0f, true, false, false});
  audio.setMuted(false);
  effect.play();
  // Read without a step in between, so the mute must apply at the moment of playing and not on the
  // next frame.
  EXPECT_NEAR(audio.outputVolume(effect), 0.0f, 1e-5f);
}

// Broken sound files, as either decoder meets them: each is one error naming the file, and the
// source plays nothing.
std::string wavHeader(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
                      std::uint32_t dataBytes) {
  // Builds the plain 44-byte header of a PCM WAV file. The arguments are not checked, so callers
  // can ask for impossible formats.
  std::string h;
  auto put = [&h](std::uint32_t v, int bytes) {
    // WAV numbers are little-endian: the lowest byte goes first.
    for (int i = 0; i < bytes; ++i) h += static_cast<char>((v >> (8 * i)) & 0xff);
  };
  h += "RIFF";
  // The size after "RIFF" leaves out the first 8 bytes: 44 - 8 = 36, plus the data. For the
  // 0xfffffff0 case the unsigned sum wraps round to 20.
  put(36 + dataBytes, 4);
  h += "WAVEfmt ";
  put(16, 4);
  put(1, 2);  // PCM
  put(channels, 2);
  put(rate, 4);
  put(rate * channels * bits / 8, 4);
  // Bytes per frame: 4 for 16-bit stereo. With 3 bits and one channel the division gives 0.
  put(channels * bits / 8, 2);
  put(bits, 2);
  h += "data";
  put(dataBytes, 4);
  return h;
}

void checkBrokenClips(World& world, const test::TempContent& dir) {
  const std::pair<const char*, std::string> files[] = {
      {"sounds/empty.wav", ""},
      {"sounds/text.wav", "hello, not a sound"},
      {"sounds/riff-only.wav", "RIFF\x24\0\0\0WAVE"},
      {"sounds/no-channels.wav", wavHeader(0, 44100, 16, 4) + "abcd"},
      {"sounds/no-rate.wav", wavHeader(1, 0, 16, 4) + "abcd"},
      {"sounds/odd-bits.wav", wavHeader(1, 44100, 3, 4) + "abcd"},
      {"sounds/huge-data.wav", wavHeader(2, 44100, 16, 0xfffffff0u) + "abcd"},
  };
  std::vector<std::string> bad;
  for (const auto& [name, bytes] : files) {
    dir.write(name, bytes);
    bad.push_back(name);
  }
  // A directory with a sound's name: the path exists but holds no bytes to read.
  std::filesystem::create_directories(dir.dir() / "sounds/folder.wav");
  bad.push_back("sounds/folder.wav");
  // Nobody writes to this pipe, so an ordinary blocking open for reading would hang; it has to be
  // refused by its type first.
  ASSERT_EQ(mkfifo((dir.dir() / "sounds/fifo.wav").c_str(), 0600), 0);
  bad.push_back("sounds/fifo.wav");
  {
    // The inner block closes the stream, so the header is on disk before the file is resized.
    std::ofstream big(dir.dir() / "sounds/big.wav", std::ios::binary);
    big << wavHeader(2, 44100, 16, 80u << 20);
  }
  // 80 MiB is over the 64 MiB limit, and growing the file this way writes no sound data.
  std::filesystem::resize_file(dir.dir() / "sounds/big.wav", 80u << 20);  // sparse
  bad.push_back("sounds/big.wav");

  auto& source = world.createObject("Speaker").addComponent<AudioSource>();
  for (const auto& path : bad) {
    source.clip = {path};
    source.play();
    // Played twice, as before, to show that one file gives one error and not one per attempt.
    source.play();
    world.step(0.01f);
    EXPECT_FALSE(source.isPlaying()) << path;
    EXPECT_EQ(world.log().count("sound clip '" + path + "'"), 1u) << path;
  }
  EXPECT_TRUE(world.log().contains("sounds/fifo.wav: not a regular file"));
  EXPECT_TRUE(world.log().contains("sounds/big.wav: larger than 64 MiB"));
}

TEST(SilentAudioFiles, BrokenSoundFilesAreOneErrorEach) {
  // Declared before the world, so the files outlive it.
  test::TempContent dir;
  World world(dir.options());
  checkBrokenClips(world, dir);
}

TEST(RealAudio, BrokenSoundFilesAreOneErrorEach) {
  test::TempContent dir;
  WithDriver device("dummy", dir.options());
  // Without the driver the world falls back to silence, and the mixer's own decoder would not be
  // tested.
  if (device.audio().silent()) GTEST_SKIP() << "no dummy audio driver in this SDL build";
  checkBrokenClips(device.world(), dir);
}

TEST_F(SilentAudio, TheParentsVolumesAndMuteReachEverySource) {
  checkVolumes(world, false);
}

TEST(RealAudio, TheParentsVolumesAndMuteReachTheMixer) {
  WithDriver device("dummy");
  if (device.audio().silent()) GTEST_SKIP() << "no dummy audio driver in this SDL build";
  checkVolumes(device.world(), true);
}

}  // namespace
