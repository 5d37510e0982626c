#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/scene_object.h"

namespace game {

// Put on a button or a panel: reports "UI: <room>: <panel>: <button>_" + clickString on each
// click of the button, and "UI: <room>: <panel>_" + OpenString / closeString when the panel
// shows and hides, as design events of the game-analytics role.
class UiAnalyticsEvents : public engine::Component {
 public:
  std::string EventString;
  bool customSceen = false;
  bool customPanel = false;
  bool customButton = false;
  std::string CustomSceenName;
  std::string customPanelName;
  std::string customButtonName;
  std::string TempPanelname;
  std::string OpenString = "Opened";
  std::string closeString = "Closed";
  std::string clickString = "Clicked";

  void onEnable() override;
  void onDisable() override;

  std::string GetEventString();
  void ButtonEvent();
  // The nearest ancestor of `obj` (not `obj` itself) that carries this component.
  static UiAnalyticsEvents* getParent(const engine::SceneObject& obj);

 private:
  bool isButton() const;
  bool listening_ = false;  // the click listener is added once, however often it is enabled
};

}  // namespace game
