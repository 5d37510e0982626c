/*
 * Counts calls in rounds of six and requests an ad on every second one. Counts 1, 3 and 5 leave at
 * the default case; 2, 4 and 6 log a line and make the same JustStatic request.
 */
#include "game/services/ads_sequence.h"

#include <string>

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "game/services/AssignAdIds_Kelpa.h"

namespace game {

void ads_sequence::checking_counter() {
  auto& log = world().log();
  ++ads_counter;
  log.info("ads counter ka number hai " + std::to_string(ads_counter));
  const char* line = nullptr;
  switch (ads_counter) {
    case 2:
      line = "static ad 1oosri bar ";
      break;
    case 4:
      line = "static ad 2oosri bar ";
      break;
    case 6:
      line = "video ad chlla ";
      break;
    default:
      return;
  }
  log.info(line + std::to_string(ads_counter));
  // Reset only after the log line, so that it still prints 6. The next call counts 1, whether or
  // not a holder was there to take the request.
  if (ads_counter == 6) ads_counter = 0;
  auto& holder = AssignAdIds_Kelpa::instance;
  if (holder && holder->adCaller)
    holder->adCaller->CallingAdsThroughAssignIds(Adspref::JustStatic, false);
}

void ads_sequence::countRoomChange(engine::World& world) {
  if (engine::SceneObject* o = world.find("ad_sequence"))
    if (auto* counter = o->getComponent<ads_sequence>()) counter->checking_counter();
}

SUNNY_REGISTER(ads_sequence) {
  engine::describe<ads_sequence>("ads_sequence")
      .field("ads_counter", &ads_sequence::ads_counter)
      .op("checking_counter", &ads_sequence::checking_counter);
}

}  // namespace game
