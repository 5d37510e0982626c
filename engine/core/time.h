#pragma once

#include <cstdint>

namespace engine {

struct Time {
  static constexpr float fixedDeltaTime = 0.02f;

  double time = 0.0;          // game time: follows timeScale
  double unscaledTime = 0.0;  // real time since start
  double fixedTime = 0.0;
  float deltaTime = 0.0f;
  float unscaledDeltaTime = 0.0f;
  float timeScale = 1.0f;
  std::uint64_t frameCount = 0;
  bool inFixedStep = false;
};

}  // namespace engine
