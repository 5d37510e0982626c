#pragma once

#include <functional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace game {

// The connectivity probe: an echo to the probe address of the settings (or any address), with a
// time-out. Connected means an answer within 119 ms; a slow answer, none within the time-out, or
// a failed echo means not connected.
class CheckInternetConnectivity_Kelpa : public engine::Component {
 public:
  using Action = std::function<void(bool connected, CheckInternetConnectivity_Kelpa& probe)>;

  static inline engine::Ref<CheckInternetConnectivity_Kelpa> _instance;

  float timeOut = 1.0f;  // seconds of the counter (see probeSequence)
  float tempTime = 0.0f;
  bool busy = false;

  void awake() override;

  // Probes the probe address. While a probe runs the request is dropped and `action` is never
  // called: false then, so a caller that must hear back can decide for itself.
  bool CheckInternetConnection(Action action);
  // Probes `ip`, whether or not another probe runs.
  void CheckPing(const std::string& ip, Action action);

 private:
  engine::Sequence probeSequence(std::string ip, Action action, bool ownsBusy);
};

}  // namespace game
