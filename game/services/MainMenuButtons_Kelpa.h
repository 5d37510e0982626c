#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"

namespace game {

// The menu's panels: the consent bar until it is answered once, and the back key, which opens
// the rating panel (the exit panel once the game was rated) and closes whichever of the two
// shows. Every link waits for the parental gate.
class MainMenuButtons_Kelpa : public engine::Component {
 public:
  engine::Ref<engine::SceneObject> ExistPanel;
  engine::Ref<engine::SceneObject> RateUs;
  engine::Ref<engine::SceneObject> GDPRPanel;
  bool ispanel = false;

  void start() override;
  void update() override;

  void ClosePanel();
  void ExitApplication();
  void CloseGDPRPanel();
  // The consent panel's "no": the play diary is switched off (as in the parents' settings).
  void DeclineAnalytics();
  void MoreGames();
  void RateUsLink();
  void PrivacyPolicyLink();

 private:
  void backKey();
  bool panelShowing() const;
};

}  // namespace game
