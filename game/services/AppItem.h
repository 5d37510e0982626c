#pragma once

#include <string>

namespace game::Mervane::SelfCrossPromo {

// One promoted app of a feed's descriptor.
class AppItem {
 public:
  std::string AppTitle;  // kept, not shown
  std::string IconUrl;   // resolved against the descriptor's own address; empty when none
  std::string Id;        // the app's package id

  std::string Print() const;
};

}  // namespace game::Mervane::SelfCrossPromo
