/*
 * Turns a click request or a sound number into a clip and plays it on the audio source of the
 * manager's object. Both ways of playing end in playOnController, which gets the source through
 * source(), so a sound can be asked for before start has run. The static Instance is claimed in
 * awake only while it is empty, so a second manager leaves the first in place.
 */
#include "game/shell/SoundManager.h"

#include <array>

#include "engine/core/registry.h"
#include "engine/core/world.h"

namespace game {

namespace {
using Clip = engine::AudioClip SoundManager::*;
// Object sound numbers, as the rooms call them (not the order of the fields).
constexpr std::array<Clip, 26> kObjectSounds = {
    &SoundManager::_click,          &SoundManager::TelePhone,      &SoundManager::Lamp,
    &SoundManager::printer,         &SoundManager::FlightSchedule, &SoundManager::CoffeePour,
    &SoundManager::walkThrougSound, &SoundManager::BagError,       &SoundManager::PhotoClick,
    &SoundManager::flush,           &SoundManager::Cabin,          &SoundManager::OxygenClick,
    &SoundManager::CandyMachine,    &SoundManager::Curtain,        &SoundManager::Eat,
    &SoundManager::Drink,           &SoundManager::Door,           &SoundManager::PlaneStaring,
    &SoundManager::fistYourBelt,    &SoundManager::takeYourTicket, &SoundManager::VacumeCleaner,
    &SoundManager::Token,           &SoundManager::SelectItem,     &SoundManager::paintingSound,
    &SoundManager::TissueOut,       &SoundManager::TvClicked};
}  // namespace

void SoundManager::awake() {
  // A manager destroyed with its room reads as none, so the next room's manager takes over.
  if (!Instance) Instance = ref<SoundManager>();
}

void SoundManager::start() {
  // Replaces whatever Controller held with the source on this same object.
  Controller = object().getRef<engine::AudioSource>();
}

// The table holds pointers to members, so the number picks a field and this->* reads it from this
// manager. For example, 1 gives TelePhone and 2 gives Lamp, while -1 and 26 give null. The result
// points into the manager itself, so it must not outlive it.
const engine::AudioClip* SoundManager::clipForNumber(int ObjIndex) const {
  if (ObjIndex < 0 || ObjIndex >= static_cast<int>(kObjectSounds.size())) return nullptr;
  return &(this->*kObjectSounds[static_cast<std::size_t>(ObjIndex)]);
}

engine::AudioSource* SoundManager::source() {
  // Called before this room's start (by a script that starts first): use the source all the same.
  if (!Controller) Controller = object().getRef<engine::AudioSource>();
  // Can be null, so callers test it before use.
  return Controller.get();
}

void SoundManager::playOnController(const engine::AudioClip& clip) {
  if (auto* s = source()) {
    // The clip goes in first, because play takes no argument and works on the source's own clip.
    s->clip = clip;
    s->play();
  }
}

void SoundManager::playClick() {
  // With no clips there is no valid index to draw, so whatever is playing carries on.
  if (clickSound.empty()) return;
  // Relies on range leaving out its upper bound: with three clips the index must be 0, 1 or 2.
  const int i = world().random().range(0, static_cast<int>(clickSound.size()));
  playOnController(clickSound[static_cast<std::size_t>(i)]);
}

void SoundManager::PlayObjectsSounds(int ObjIndex) {
  // An unknown number is ignored and does not cut off the current sound.
  if (const engine::AudioClip* clip = clipForNumber(ObjIndex)) playOnController(*clip);
}

void SoundManager::StopSound() {
  if (auto* s = source()) {
    s->stop();
    // The clip is dropped too, so the source no longer holds the last sound.
    s->clip = {};
  }
}

SUNNY_REGISTER(SoundManager) {
  using S = SoundManager;
  engine::describe<S>("SoundManager")
      .field("clickSound", &S::clickSound)
      .field("Controller", &S::Controller)
      .field("TelePhone", &S::TelePhone)
      .field("printer", &S::printer)
      .field("Lamp", &S::Lamp)
      .field("FlightSchedule", &S::FlightSchedule)
      .field("CoffeePour", &S::CoffeePour)
      .field("walkThrougSound", &S::walkThrougSound)
      .field("BagError", &S::BagError)
      .field("PhotoClick", &S::PhotoClick)
      .field("flush", &S::flush)
      .field("Cabin", &S::Cabin)
      .field("_click", &S::_click)
      .field("OxygenClick", &S::OxygenClick)
      .field("CandyMachine", &S::CandyMachine)
      .field("Curtain", &S::Curtain)
      .field("Door", &S::Door)
      .field("Drink", &S::Drink)
      .field("Eat", &S::Eat)
      .field("PlaneStaring", &S::PlaneStaring)
      .field("fistYourBelt", &S::fistYourBelt)
      .field("takeYourTicket", &S::takeYourTicket)
      .field("VacumeCleaner", &S::VacumeCleaner)
      .field("Token", &S::Token)
      .field("SelectItem", &S::SelectItem)
      .field("paintingSound", &S::paintingSound)
      .field("TissueOut", &S::TissueOut)
      .field("TvClicked", &S::TvClicked)
      .op("playClick", &S::playClick)
      .op("PlayObjectsSounds", &S::PlayObjectsSounds)
      .op("StopSound", &S::StopSound);
}

}  // namespace game
