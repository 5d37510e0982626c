#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/component.h"

namespace game {

// Reports app-metrics events by name, with or without parameters (a button binds the first).
class ReportMyEvent : public engine::Component {
 public:
  void ReportMetricsEvent(const std::string& EventDetails);
  void ReportMetricsEvent(const std::string& EventDetails, const nlohmann::json& keyValuePairs);
};

}  // namespace game
