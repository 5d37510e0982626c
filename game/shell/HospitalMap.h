#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"

namespace game {

// The map of the hospital, on the overlay that stays across rooms: its button opens a panel with
// one picture button for every room of the hospital ring, so a child who cannot read can go
// anywhere. The button shows only in rooms that are in the ring, while no panel ("ModalPanel") is
// open.
class HospitalMap : public engine::Component {
 public:
  engine::Ref<engine::SceneObject> mapButton;
  engine::Ref<engine::SceneObject> panel;           // hidden until the map opens
  engine::Ref<engine::SceneObject> buttonParent;    // holds the room buttons while the map is open
  engine::Ref<engine::SceneObject> buttonTemplate;  // one room button (inactive): Button, "Picture"
                                                    // and "Here" children
  float buttonSpacing = 300.0f;                     // canvas units between button centres
  int buttonsPerRow = 4;

  void update() override;

  void OpenMap();
  void CloseMap();
  void GoToRoom(std::string room);

 private:
  void showFor(const std::string& room);
  void clearButtons();
  std::string shownFor_;  // the room the button was last shown or hidden for
  int roomChanges_ = -1;
  bool inRing_ = false;
};

}  // namespace game
