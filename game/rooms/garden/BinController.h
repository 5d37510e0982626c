#pragma once

#include "engine/core/component.h"
#include "engine/physics/physics.h"

namespace game {

// A bin that swallows rubbish ("BinItem") and empty food packets ("Eatable3Parts"): the item is
// taken from the finger, held in the bin and gone once the bin's animation has eaten it.
class BinController : public engine::Component {
 public:
  // An item still in the bin this long after it went in is removed all the same (a bin whose
  // animation never calls BinItemsDestroy must not keep it for ever).
  static constexpr float kSwallowBackstopSeconds = 3.0f;

  void onTriggerEnter2D(engine::Collider2D& collision) override;
  void Dealy();
  void BinItemsDestroy();
};

}  // namespace game
