#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/assets.h"
#include "engine/core/component.h"
#include "engine/core/world.h"

namespace engine {

// Plays one clip at a time on a channel of its own.
class AudioSource : public Component {
 public:
  // Which of the parents' volumes applies: the background music's or the effects'.
  enum class Group { Effects, Music };

  AudioClip clip;
  bool loop = false;
  float volume = 1.0f;
  bool playOnAwake = false;
  Group group = Group::Effects;

  void play();  // from the start; replaces what this source was playing
  void stop();
  bool isPlaying() const;
  void playOneShot(const AudioClip& c);  // the clip once, without changing `clip`

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

 private:
  friend class AudioSystem;
  int channel_ = -1;
  double startedAt_ = 0.0;
  double length_ = 0.0;  // seconds, for the silent device's notion of playing
  bool playing_ = false;
  bool looping_ = false;  // of what plays now; `loop` may change under it
};

// SDL2_mixer underneath; in headless or muted runs a silent device that keeps the same state.
// Every play is logged so tests and scenarios can check what was heard. What a source sounds at is
// its own volume times the parents' volume of its group, or nothing while muted (by --mute or by
// the parents' settings); it follows changes of either within the frame.
class AudioSystem : public System {
 public:
  explicit AudioSystem(World& world);
  ~AudioSystem() override;

  struct Played {
    std::string clip;    // path, e.g. "sounds/lamp.wav"
    std::string name;    // file stem, e.g. "lamp"
    std::string source;  // path of the playing object
    double time = 0.0;
    std::uint64_t frame = 0;
  };
  // The latest plays, oldest first: a long play keeps the last kPlayedKept of them.
  static constexpr std::size_t kPlayedKept = 1024;
  const std::deque<Played>& played() const { return played_; }
  // Every play so far, including those the history has let go.
  std::uint64_t playedCount() const { return playedCount_; }
  void setMuted(bool muted);  // for this run only (--mute); the parents' mute is a setting
  bool muted() const;         // by either
  bool silent() const;        // no real device
  // The volume (0..1) the source plays at: read back from the mixer's channel on a real device.
  float outputVolume(const AudioSource& source) const;
  // "pulseaudio", "pipewire", "alsa", ...; empty on the silent device.
  std::string deviceDriver() const;
  // Length of a clip in seconds (0 when it cannot be read).
  double clipLength(const AudioClip& clip);

  // Used by AudioSource.
  void play(AudioSource& source, const AudioClip& clip, bool loop);
  void stop(AudioSource& source);
  bool isPlaying(const AudioSource& source) const;
  // A destroyed source gives its channel back.
  void release(AudioSource& source);

  void endFrame() override;
  void unloadUnusedAssets() override;
  void dump(Json& out) const override;

 private:
  float wantedVolume(const AudioSource& source) const;

  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::deque<Played> played_;
  std::uint64_t playedCount_ = 0;
};

}  // namespace engine
