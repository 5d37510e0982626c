/*
 * Plays sound clips for audio sources through SDL2_mixer, or keeps the same bookkeeping without a
 * device when the run is headless or muted or no device opens. A source's play goes to the audio
 * system, which loads the clip into a cache shared by path, gives the source a mixer channel and
 * records the play. The slot number in the owner list is the mixer channel number, so both sides
 * must stay in step. Once a frame the system clears the playing flag of sources that have ended
 * and passes volume changes to the mixer. A source keeps its channel across stops until it is
 * destroyed.
 */
#include "engine/audio/audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <optional>

#include "engine/core/registry.h"
#include "engine/services/parent_settings.h"

namespace engine {

namespace {

// The SDL audio subsystem, reference-counted by SDL itself.
class SdlAudio {
 public:
  // SDL_InitSubSystem returns 0 on success. Only a successful init is matched by a quit, which
  // keeps SDL's count balanced.
  SdlAudio() : ok_(SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {}
  ~SdlAudio() {
    if (ok_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;
  bool ok() const { return ok_; }

 private:
  bool ok_;
};

// An open mixer device.
class MixerDevice {
 public:
  // 44.1 kHz stereo in buffers of 1024 sample frames, so each buffer holds about 23 ms of sound.
  MixerDevice() : ok_(Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) == 0) {}
  ~MixerDevice() {
    if (!ok_) return;
    // Channel -1 means every channel, so nothing is still playing when the device closes.
    Mix_HaltChannel(-1);
    Mix_CloseAudio();
  }
  MixerDevice(const MixerDevice&) = delete;
  MixerDevice& operator=(const MixerDevice&) = delete;
  bool ok() const { return ok_; }

 private:
  bool ok_;
};

struct ChunkDeleter {
  void operator()(Mix_Chunk* c) const { Mix_FreeChunk(c); }
};
using ChunkPtr = std::unique_ptr<Mix_Chunk, ChunkDeleter>;

struct WavDeleter {
  void operator()(Uint8* buffer) const { SDL_FreeWAV(buffer); }
};

constexpr std::uintmax_t kMaxClipBytes = 64u << 20;  // the music loop is under 2 MiB

// A clip path stays inside the content folder.
bool isContentRelative(const std::string& path) {
  // The path must not be empty, because front() is undefined on an empty string.
  const std::filesystem::path p(path);
  // The slash tests add to is_absolute(), which on Windows is false for a path that has a root but
  // no drive.
  if (p.is_absolute() || path.front() == '/' || path.front() == '\\') return false;
  // Whole path parts are compared: "sounds/../x.wav" is refused, while "a..b.wav" passes.
  return std::none_of(p.begin(), p.end(), [](const auto& part) { return part == ".."; });
}

// Bytes divided by the size of one frame, then by frames per second. For 16-bit stereo at 44100 Hz
// a frame is 16 / 8 * 2 = 4 bytes, so 176400 bytes last 1 second. An unusable format gives 0
// instead of a division by zero.
double secondsOf(Uint32 bytes, int frequency, Uint16 format, int channels) {
  const int frameBytes = SDL_AUDIO_BITSIZE(format) / 8 * channels;
  if (frameBytes <= 0 || frequency <= 0) return 0.0;
  return static_cast<double>(bytes) / frameBytes / frequency;
}

// Sound servers first, then the sound card itself. Where there is no card, ALSA's library prints
// its errors straight to stderr while SDL probes it, so it is only tried where a card exists. A
// driver the player names in SDL_AUDIODRIVER is left alone.
// Returns the drivers tried, for the log line when none works.
std::string chooseDrivers() {
  // An empty SDL_AUDIODRIVER counts as not set.
  if (const char* chosen = SDL_getenv("SDL_AUDIODRIVER"); chosen && *chosen) return chosen;
  bool card = false;
  // With the error code overloads, a missing /dev/snd ends the loop instead of throwing, and
  // `card` stays false.
  std::error_code ec;
  for (std::filesystem::directory_iterator it("/dev/snd", ec), end; !ec && it != end;
       it.increment(ec))
    card = card || it->path().filename().string().starts_with("pcmC");
  const char* drivers = card ? "pulseaudio,pipewire,alsa" : "pulseaudio,pipewire";
  // SDL reads this hint when audio is initialised, so it has to be set before SdlAudio is
  // constructed.
  SDL_SetHint(SDL_HINT_AUDIODRIVER, drivers);
  return card ? drivers : std::string(drivers) + "; there is no sound card";
}

int mixerVolume(float volume) {
  // Maps 0..1 to the mixer's whole steps of 0..128: 0.5 becomes 64, and 0.3 becomes 38 (38.4
  // rounded).
  return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

}  // namespace

struct AudioSystem::Impl {
  struct Clip {
    bool ok = false;
    double length = 0.0;
    ChunkPtr chunk;  // real device only
  };

  // Declared in this order so that chunks go before the device and the device before SDL audio.
  std::optional<SdlAudio> sdl;
  std::optional<MixerDevice> device;
  std::map<std::string, Clip> clips;       // by path; failures too, so each is logged once
  // The index is the mixer channel number. Slots are emptied and reused but never erased, since
  // that would shift the numbers other sources hold.
  std::vector<Ref<AudioSource>> channels;  // the owner of each channel
  bool runMuted = false;                   // --mute

  bool real() const { return device && device->ok(); }
};

AudioSystem::AudioSystem(World& world) : System(world), impl_(std::make_unique<Impl>()) {
  const auto& options = world.options();
  impl_->runMuted = options.mute;
  // Returning here leaves the device unopened for the whole run, so a later setMuted(false) does
  // not bring sound back.
  if (options.headless || options.mute) return;
  const std::string tried = chooseDrivers();
  impl_->sdl.emplace();
  if (!impl_->sdl->ok()) {
    world.log().error("sound: no audio device (tried " + tried + "); playing silently");
    impl_->sdl.reset();
    return;
  }
  impl_->device.emplace();
  if (!impl_->device->ok()) {
    world.log().error(std::string("sound: the mixer cannot open the device (") + Mix_GetError() +
                      "); playing silently");
    // The mixer goes before the SDL audio it runs on, the same order as in destruction.
    impl_->device.reset();
    impl_->sdl.reset();
    return;
  }
  world.log().info("sound: playing through " + deviceDriver());
}

std::string AudioSystem::deviceDriver() const {
  const char* name = impl_->real() ? SDL_GetCurrentAudioDriver() : nullptr;
  return name ? name : "";
}

// Defined here because unique_ptr needs the complete Impl to delete it.
AudioSystem::~AudioSystem() = default;

void AudioSystem::setMuted(bool muted) {
  impl_->runMuted = muted;
  endFrame();  // applies the volumes at once
}

bool AudioSystem::muted() const {
  return impl_->runMuted || world_.parentSettings().values().mute;
}

float AudioSystem::wantedVolume(const AudioSource& source) const {
  if (muted()) return 0.0f;
  const auto& parents = world_.parentSettings().values();
  const float group =
      source.group == AudioSource::Group::Music ? parents.musicVolume : parents.effectsVolume;
  // Each factor is clamped before multiplying, so a source at 2.0 in a group at 0.5 plays at 0.5,
  // not 1.0.
  return std::clamp(source.volume, 0.0f, 1.0f) * std::clamp(group, 0.0f, 1.0f);
}

float AudioSystem::outputVolume(const AudioSource& source) const {
  // Passing -1 asks for the volume without changing it. The answer comes in steps of 1/128, so a
  // wanted 0.3 reads back as about 0.297.
  if (impl_->real() && source.channel_ >= 0 && source.playing_)
    return static_cast<float>(Mix_Volume(source.channel_, -1)) / MIX_MAX_VOLUME;
  return wantedVolume(source);
}

bool AudioSystem::silent() const {
  return !impl_->real();
}

double AudioSystem::clipLength(const AudioClip& clip) {
  if (clip.empty()) return 0.0;
  // The entry is made before any check. If one fails it stays at ok = false and length 0, and
  // later calls return that 0 without logging again.
  auto [it, inserted] = impl_->clips.try_emplace(clip.path);
  Impl::Clip& c = it->second;
  if (!inserted) return c.length;
  auto fail = [&](const std::string& why) {
    world_.log().refuse("sound clip '" + clip.path + "': " + why);
    return 0.0;
  };
  if (!isContentRelative(clip.path))
    return fail("must be a path inside the content folder, without \"..\"");
  const std::string file = (world_.options().contentDir / clip.path).string();
  // Only a regular file of a sane size reaches the decoders: a FIFO would block the game, and
  // the decoders hold the whole sound in memory.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec))
    return fail(std::string("cannot be read from ") + file + ": " +
                (std::filesystem::exists(file, ec) ? "not a regular file" : "no such file"));
  if (const auto bytes = std::filesystem::file_size(file, ec); ec || bytes > kMaxClipBytes)
    return fail(
        std::string("cannot be read from ") + file + ": " +
        (ec ? ec.message() : "larger than " + std::to_string(kMaxClipBytes >> 20) + " MiB"));
  if (impl_->real()) {
    c.chunk.reset(Mix_LoadWAV(file.c_str()));
    if (!c.chunk) return fail(std::string("cannot be read from ") + file + ": " + Mix_GetError());
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&frequency, &format, &channels);
    // Mix_LoadWAV converts samples to the device's format, so the length is worked out from the
    // device's spec, not the file's.
    c.length = secondsOf(c.chunk->alen, frequency, format, channels);
  } else {
    // The silent device only needs the length; SDL reads a WAV without any audio device.
    SDL_AudioSpec wav{};
    Uint8* raw = nullptr;
    Uint32 bytes = 0;
    if (!SDL_LoadWAV(file.c_str(), &wav, &raw, &bytes))
      return fail(std::string("cannot be read from ") + file + ": " + SDL_GetError());
    std::unique_ptr<Uint8, WavDeleter> owned(raw);
    // These bytes are still in the file's own format, so its own spec applies. The samples are
    // freed on return and only the length is kept.
    c.length = secondsOf(bytes, wav.freq, wav.format, wav.channels);
  }
  c.ok = true;
  return c.length;
}

void AudioSystem::play(AudioSource& source, const AudioClip& clip, bool loop) {
  // Comes before the clip is checked, so an empty or unreadable clip still silences what was
  // playing.
  stop(source);
  if (clip.empty()) return;
  const double length = clipLength(clip);
  // clipLength has just made this entry, even on failure, so the lookup finds its result.
  const Impl::Clip& c = impl_->clips[clip.path];
  if (!c.ok) return;

  if (source.channel_ < 0) {
    auto& owners = impl_->channels;
    // An empty reference marks a slot whose owner has released it or is gone.
    auto freeSlot = std::find_if(owners.begin(), owners.end(), [](const auto& r) { return !r; });
    if (freeSlot == owners.end()) freeSlot = owners.insert(owners.end(), Ref<AudioSource>{});
    *freeSlot = source.ref<AudioSource>();
    source.channel_ = static_cast<int>(freeSlot - owners.begin());
    // Passing -1 only returns the current count. Channels are added when the owners outnumber them
    // and never taken away here.
    if (impl_->real() && static_cast<int>(owners.size()) > Mix_AllocateChannels(-1))
      Mix_AllocateChannels(static_cast<int>(owners.size()));
  }
  if (impl_->real()) {
    // Set before playback starts, so the clip doesn't begin at the volume the channel had before.
    Mix_Volume(source.channel_, mixerVolume(wantedVolume(source)));
    if (Mix_PlayChannel(source.channel_, c.chunk.get(), loop ? -1 : 0) < 0) {
      world_.log().error("sound clip '" + clip.path + "' did not play: " + Mix_GetError());
      return;
    }
  }
  const Time& t = world_.time();
  source.playing_ = true;
  source.looping_ = loop;
  source.length_ = length;
  // The silent device measures playing time on this unscaled clock, while the history below
  // records the scaled time.
  source.startedAt_ = t.unscaledTime;
  if (played_.size() >= kPlayedKept) played_.pop_front();
  played_.push_back({clip.path, clip.name(), source.object().path(), t.time, t.frameCount});
  ++playedCount_;
}

void AudioSystem::stop(AudioSource& source) {
  if (impl_->real() && source.channel_ >= 0 && source.playing_) Mix_HaltChannel(source.channel_);
  source.playing_ = false;
}

bool AudioSystem::isPlaying(const AudioSource& source) const {
  if (!source.playing_) return false;
  if (impl_->real()) return source.channel_ >= 0 && Mix_Playing(source.channel_) != 0;
  // A 1.5 second clip started at 10.0 counts as playing until 11.5; a looping one does so until it
  // is stopped.
  return source.looping_ || world_.time().unscaledTime < source.startedAt_ + source.length_;
}

void AudioSystem::release(AudioSource& source) {
  // Must come first, since stop() needs the channel number that is cleared below.
  stop(source);
  if (source.channel_ >= 0 && source.channel_ < static_cast<int>(impl_->channels.size()))
    impl_->channels[source.channel_].reset();
  source.channel_ = -1;
}

void AudioSystem::endFrame() {
  for (const auto& owner : impl_->channels) {
    AudioSource* s = owner.get();
    if (!s || !s->playing_) continue;
    if (!isPlaying(*s)) {
      s->playing_ = false;
      continue;
    }
    if (!impl_->real()) continue;
    // Volume and mute follow the fields and the parents' settings while a clip plays.
    const int wanted = mixerVolume(wantedVolume(*s));
    // Compared in mixer steps, so a change too small to move a step makes no call.
    if (Mix_Volume(s->channel_, -1) != wanted) Mix_Volume(s->channel_, wanted);
  }
}

void AudioSystem::unloadUnusedAssets() {
  if (!impl_->real()) return;  // the silent device keeps only lengths
  // Chunks still sounding must stay, because freeing one cuts off its playback. Other loaded clips
  // are dropped and read from disk again at their next use.
  std::vector<const Mix_Chunk*> inUse;
  for (const auto& owner : impl_->channels)
    if (const AudioSource* s = owner.get(); s && isPlaying(*s))
      inUse.push_back(Mix_GetChunk(s->channel_));
  // Failures stay cached so that each is reported once.
  std::erase_if(impl_->clips, [&](const auto& entry) {
    const auto& c = entry.second;
    return c.ok && std::find(inUse.begin(), inUse.end(), c.chunk.get()) == inUse.end();
  });
}

void AudioSystem::dump(Json& out) const {
  Json sounds = Json::array();
  for (const auto& p : played_)
    sounds.push_back({{"clip", p.clip},
                      {"name", p.name},
                      {"source", p.source},
                      {"time", p.time},
                      {"frame", p.frame}});
  out["sounds"] = std::move(sounds);
}

// ---- AudioSource ----

void AudioSource::play() {
  if (!object().inWorld()) return;
  if (!isActiveAndEnabled()) {
    world().log().info("sound not played: the audio source on '" + object().path() +
                       "' is disabled or inactive");
    return;
  }
  if (auto* audio = world().system<AudioSystem>()) audio->play(*this, clip, loop);
}

// Shares the source's one channel, so it replaces the current sound instead of mixing with it.
// Unlike play(), it logs nothing when the source is disabled.
void AudioSource::playOneShot(const AudioClip& c) {
  if (!object().inWorld() || !isActiveAndEnabled()) return;
  if (auto* audio = world().system<AudioSystem>()) audio->play(*this, c, false);
}

void AudioSource::stop() {
  if (!object().inWorld()) return;
  if (auto* audio = world().system<AudioSystem>()) audio->stop(*this);
}

bool AudioSource::isPlaying() const {
  if (!playing_ || !object().inWorld()) return false;
  const auto* audio = world().system<AudioSystem>();
  return audio && audio->isPlaying(*this);
}

void AudioSource::onEnable() {
  if (playOnAwake) play();
}

// The channel stays reserved for the next play; only onDestroy() gives it back.
void AudioSource::onDisable() {
  stop();
}

void AudioSource::onDestroy() {
  if (!object().inWorld()) return;
  if (auto* audio = world().system<AudioSystem>()) audio->release(*this);
}

SUNNY_SYSTEM(AudioSystem, Audio);

SUNNY_REGISTER(AudioSource) {
  describeEnum<AudioSource::Group>("AudioSource.Group", {{"Effects", 0}, {"Music", 1}});
  describe<AudioSource>("AudioSource")
      .field("clip", &AudioSource::clip)
      .field("loop", &AudioSource::loop)
      .field("volume", &AudioSource::volume)
      .field("playOnAwake", &AudioSource::playOnAwake)
      .field("group", &AudioSource::group)
      .op("Play", &AudioSource::play)
      .op("Stop", &AudioSource::stop);
}

}  // namespace engine
