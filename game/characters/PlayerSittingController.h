#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"

namespace game {

class DragAndDropOberin;

// The character script with the hospital rules: sitting on chairs, beds, the X-ray point, the
// treadmill, the character strip and held items.
class PlayerSittingController : public engine::Component {
 public:
  bool inPanel = false;  // the character sits in the character strip
  engine::Ref<DragAndDropOberin> TmpDrag;
  engine::Ref<engine::SceneObject> TempChair;  // the chair collider the character sits on

  // Stands the character up from its chair while it is carried.
  void ChairColliderOn();

  void start() override;
};

}  // namespace game
