#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/render/graphics.h"

namespace game {

// The cafeteria's room script: the oven, the coffee machine, the juicer and the main door.
class Cafeteria : public engine::Component {
 public:
  engine::Ref<engine::Image> OvenIndicator;      // active while an oven item is carried
  engine::Ref<engine::Image> OvenitemIndicator;  // points at the oven items
  static inline engine::Ref<Cafeteria> _instance;

  void awake() override;
};

}  // namespace game
