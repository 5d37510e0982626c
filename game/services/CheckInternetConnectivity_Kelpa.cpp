#include "game/services/CheckInternetConnectivity_Kelpa.h"

#include <memory>

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/net/echo_probe.h"
#include "engine/services/settings.h"
#include "game/common/script_helpers.h"

namespace game {

void CheckInternetConnectivity_Kelpa::awake() {
  if (!_instance) _instance = ref<CheckInternetConnectivity_Kelpa>();
  const auto& settings = world().settings();
  timeOut = static_cast<float>(settings.number("probe/timeOut", timeOut));
}

bool CheckInternetConnectivity_Kelpa::CheckInternetConnection(Action action) {
  if (busy) {
    world().log().info("CheckInternetConnectivity_Kelpa: a probe is running; request dropped");
    return false;
  }
  busy = true;
  startSequence(probeSequence(world().settings().text("probe/address"), std::move(action), true));
  return true;
}

void CheckInternetConnectivity_Kelpa::CheckPing(const std::string& ip, Action action) {
  startSequence(probeSequence(ip, std::move(action), false));
}

engine::Sequence CheckInternetConnectivity_Kelpa::probeSequence(std::string ip, Action action,
                                                                bool ownsBusy) {
  const auto& settings = world().settings();
  // The echo itself gives up well after the counter would: the counter decides.
  auto echo = std::make_unique<engine::EchoProbe>(ip, settings.integer("probe/tcpPort", 443),
                                                  std::max(5.0, 4.0 * timeOut));
  // The answer always comes on a later frame, never inside the request.
  co_await engine::nextFrame();
  // The counter advances by one frame's time per 0.05-second pass, so the wait on the clock is
  // longer than timeOut.
  while (!echo->isDone() && tempTime < timeOut) {
    tempTime += world().time().deltaTime;
    co_await engine::wait(0.05);
  }
  const bool timedOut = tempTime >= timeOut && !echo->isDone();
  if (ownsBusy) busy = false;
  tempTime = 0.0f;
  // A failed echo has no reply time: it counts as not connected.
  const int fastBelowMs = settings.integer("probe/connectedBelowMs", 120);
  const bool connected = !timedOut && echo->answered() && echo->time() < fastBelowMs;
  world().log().info("CheckInternetConnectivity_Kelpa: " + ip + " " +
                     (timedOut           ? std::string("gave no answer in time")
                      : echo->answered() ? "answered in " + std::to_string(echo->time()) + " ms"
                                         : "failed: " + echo->error()) +
                     (connected ? " (connected)" : " (not connected)"));
  guard(*this, "probe action", [&] {
    if (action) action(connected, *this);
  });
}

SUNNY_REGISTER(CheckInternetConnectivity_Kelpa) {
  using C = CheckInternetConnectivity_Kelpa;
  engine::describe<C>("CheckInternetConnectivity_Kelpa")
      .field("timeOut", &C::timeOut)
      .field("tempTime", &C::tempTime)
      .field("busy", &C::busy);
}

}  // namespace game
