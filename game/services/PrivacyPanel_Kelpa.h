#pragma once

#include "engine/core/component.h"

namespace game {

// The privacy panel of the first start: it shows at every start until the grown-up accepts.
// The accept button's other binding closes it.
class PrivacyPanel_Kelpa : public engine::Component {
 public:
  void start() override;

  void VisitWebsite();
  void AcceptOurPrivacyPolicy();
};

}  // namespace game
