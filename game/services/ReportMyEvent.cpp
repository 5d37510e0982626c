/*
 * Passes named events to the world's analytics, each call wrapped in guard like the other
 * components' actions.
 */
#include "game/services/ReportMyEvent.h"

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/services/analytics.h"
#include "game/common/script_helpers.h"

namespace game {

void ReportMyEvent::ReportMetricsEvent(const std::string& EventDetails) {
  guard(*this, "ReportMetricsEvent", [&] { world().analytics().event(EventDetails); });
}

void ReportMyEvent::ReportMetricsEvent(const std::string& EventDetails,
                                       const nlohmann::json& keyValuePairs) {
  guard(*this, "ReportMetricsEvent", [&] {
    // Null, an array or a plain value is replaced by an empty object, so the event is still sent,
    // without parameters.
    world().analytics().event(EventDetails,
                              keyValuePairs.is_object() ? keyValuePairs : nlohmann::json::object());
  });
}

SUNNY_REGISTER(ReportMyEvent) {
  // The method is overloaded, so the cast picks the version that takes just a name.
  engine::describe<ReportMyEvent>("ReportMyEvent")
      .op("ReportMetricsEvent", static_cast<void (ReportMyEvent::*)(const std::string&)>(
                                    &ReportMyEvent::ReportMetricsEvent));
}

}  // namespace game
