// SDL_mixer, opened with its first call (engine/core/lazy_library.h): the game is not linked to
// it, so its decoders' libraries (synthesiser, tracker, FLAC, MP3, Opus, Vorbis and theirs) cost
// nothing in a silent run, and a sounding one pays for them when the device opens. The mixer
// functions the engine calls are defined here with the mixer's own names and signatures.
#include <SDL.h>
#include <SDL_mixer.h>

#include "engine/core/lazy_library.h"

namespace {

engine::LazyLibrary& mixerLibrary() {
  static engine::LazyLibrary library("libSDL2_mixer-2.0.so.0");
  return library;
}

}  // namespace

// Without the library every call fails the way the mixer's own do, with SDL's error set to why.
#define SUNNY_MIXER_FORWARD(result, name, params, args, failure)              \
  extern "C" result SDLCALL name params {                                     \
    static const auto real = mixerLibrary().function<decltype(&name)>(#name); \
    if (!real) {                                                              \
      SDL_SetError("%s", mixerLibrary().error().c_str());                     \
      return failure;                                                         \
    }                                                                         \
    return real args;                                                         \
  }

SUNNY_MIXER_FORWARD(int, Mix_OpenAudio, (int frequency, Uint16 format, int channels, int chunk),
                    (frequency, format, channels, chunk), -1)
SUNNY_MIXER_FORWARD(int, Mix_QuerySpec, (int* frequency, Uint16* format, int* channels),
                    (frequency, format, channels), 0)
SUNNY_MIXER_FORWARD(int, Mix_AllocateChannels, (int channels), (channels), 0)
SUNNY_MIXER_FORWARD(Mix_Chunk*, Mix_LoadWAV, (const char* file), (file), nullptr)
SUNNY_MIXER_FORWARD(int, Mix_PlayChannel, (int channel, Mix_Chunk* chunk, int loops),
                    (channel, chunk, loops), -1)
SUNNY_MIXER_FORWARD(int, Mix_Volume, (int channel, int volume), (channel, volume), 0)
SUNNY_MIXER_FORWARD(int, Mix_HaltChannel, (int channel), (channel), 0)
SUNNY_MIXER_FORWARD(int, Mix_Playing, (int channel), (channel), 0)
SUNNY_MIXER_FORWARD(Mix_Chunk*, Mix_GetChunk, (int channel), (channel), nullptr)

extern "C" void SDLCALL Mix_FreeChunk(Mix_Chunk* chunk) {
  static const auto real = mixerLibrary().function<decltype(&Mix_FreeChunk)>("Mix_FreeChunk");
  if (real) real(chunk);
}

extern "C" void SDLCALL Mix_CloseAudio(void) {
  static const auto real = mixerLibrary().function<decltype(&Mix_CloseAudio)>("Mix_CloseAudio");
  if (real) real();
}
