#pragma once

#include <vector>

#include "engine/anim/animation.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"
#include "engine/ui/ui.h"

namespace game {

// The character picker: its icon opens and closes it with an animation; three operations switch
// between the panels of children, adults and parents.
class ChacterPopupController : public engine::Component {
 public:
  engine::Ref<engine::Animator> Icon;
  bool Isopen = true;
  engine::Ref<engine::SceneObject> ChildPanel, AdultPanel, ParentsPanel;
  std::vector<engine::Ref<engine::Button>> CharButtons;

  void start() override;

  void OpenSelectingOfCheracters();
  void DefualtStateOfAnim();
  void ChildPanelActivate();
  void AdultPanelActivate();
  void ParentPanelActivate();

 private:
  void showOnly(const engine::Ref<engine::SceneObject>& panel);
  void setIconPressable(bool pressable);
};

}  // namespace game
