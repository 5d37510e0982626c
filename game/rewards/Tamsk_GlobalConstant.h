#pragma once

namespace game {

// Counters shared by the achievement scripts for the whole run.
class Tamsk_GlobalConstant {
 public:
  // Completed achievements whose reward waits to be claimed: the badge on the trophy button.
  static inline int notificationCount = 0;
};

}  // namespace game
