#include "game/services/AnalyticsStartup.h"

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/services/analytics.h"
#include "engine/services/analytics_upload.h"
#include "engine/store/store.h"

namespace game {

void AnalyticsStartup::start() {
  if (instance && instance.get() != this) return;  // initialised once
  instance = ref<AnalyticsStartup>();
  started_ = true;
  // The lines leave the machine (where an upload endpoint is configured at all) only once a
  // grown-up has answered the play-diary question; "No" also switches analytics off.
  if (auto* upload = world().system<engine::AnalyticsUpload>())
    upload->setConsent(world().store().getInt("privacy") == 1);
  world().log().info("game analytics: initialised; its events are written to " +
                     (world().analytics().file().empty() ? std::string("memory only")
                                                         : world().analytics().file().string()));
}

bool AnalyticsStartup::initialised() {
  return instance && instance->started_;
}

void AnalyticsStartup::designEvent(engine::World& world, const std::string& name) {
  if (!initialised() || &instance->world() != &world) return;
  world.analytics().event(name, {{"value", 0}});
}

SUNNY_REGISTER(AnalyticsStartup) {
  engine::describe<AnalyticsStartup>("AnalyticsStartup");
}

}  // namespace game
