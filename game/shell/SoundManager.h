#pragma once

#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/assets.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace game {

// The room's effect sounds: a random click or one of 26 object sounds by number, all on one
// audio source, so a new sound cuts off the one before it.
class SoundManager : public engine::Component {
 public:
  static inline engine::Ref<SoundManager> Instance;

  std::vector<engine::AudioClip> clickSound;
  engine::Ref<engine::AudioSource> Controller;
  engine::AudioClip TelePhone, printer, Lamp, FlightSchedule, CoffeePour, walkThrougSound, BagError,
      PhotoClick, flush, Cabin, _click, OxygenClick, CandyMachine, Curtain, Door, Drink, Eat,
      PlaneStaring, fistYourBelt, takeYourTicket, VacumeCleaner, Token, SelectItem, paintingSound,
      TissueOut, TvClicked;

  void awake() override;
  void start() override;

  void playClick();
  void PlayObjectsSounds(int ObjIndex);
  void StopSound();

  // The clip that an object sound number plays, or null outside 0..25.
  const engine::AudioClip* clipForNumber(int ObjIndex) const;

 private:
  engine::AudioSource* source();
  void playOnController(const engine::AudioClip& clip);
};

}  // namespace game
