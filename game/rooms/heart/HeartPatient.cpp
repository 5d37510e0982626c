#include "game/rooms/heart/HeartPatient.h"

#include <stdexcept>

#include "engine/audio/audio.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "game/common/script_helpers.h"
#include "game/shell/SoundManager.h"

namespace game {

void HeartPatient::awake() {
  if (!_instance) _instance = ref<HeartPatient>();
}

void HeartPatient::WalkingMachineClicked() {
  world().log().info("Called");
  if (auto* sound = SoundManager::Instance.get()) sound->playClick();
  guard(*this, "WalkingMachineClicked", [this] {
    if (!WalkingMachine) throw std::runtime_error("WalkingMachine is not set");
    auto* audio = WalkingMachine->object().getComponent<engine::AudioSource>();
    if (WalkingMachine->isPlaying()) {
      WalkingMachine->stop();
      if (audio) audio->stop();
    } else {
      WalkingMachine->play("WalkingMachine");
      if (audio) audio->play();
    }
  });
}

SUNNY_REGISTER(HeartPatient) {
  engine::describe<HeartPatient>("HeartPatient")
      .field("WalkingMachine", &HeartPatient::WalkingMachine)
      .required()
      .field("Skelton", &HeartPatient::Skelton)
      .op("WalkingMachineClicked", &HeartPatient::WalkingMachineClicked);
}

}  // namespace game
