/*
 * Builds event names from the room, the panel and the button, and sends them when a panel is
 * enabled or disabled or a button is clicked. The two kinds are linked by TempPanelname: a panel
 * stores its name there each time it builds an event, and a button below it reads that name from
 * its nearest ancestor with this component.
 */
#include "game/services/UiAnalyticsEvents.h"

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/ui/ui.h"
#include "game/common/script_helpers.h"
#include "game/services/AnalyticsStartup.h"

namespace game {

bool UiAnalyticsEvents::isButton() const {
  return object().getComponent<engine::Button>() != nullptr;
}

UiAnalyticsEvents* UiAnalyticsEvents::getParent(const engine::SceneObject& obj) {
  for (engine::SceneObject* o = obj.parent(); o; o = o->parent())
    if (auto* events = o->getComponent<UiAnalyticsEvents>()) return events;
  return nullptr;
}

std::string UiAnalyticsEvents::GetEventString() {
  const std::string scene = customSceen ? CustomSceenName : world().rooms().activeName();
  std::string panel;
  // Example: a button "Buy" under a panel "Shop" in room "Ward" gives "UI: Ward: Shop: Buy_", and
  // a click appends "Clicked".
  if (isButton()) {
    if (customPanel)
      panel = customPanelName;
    else if (UiAnalyticsEvents* parent = getParent(object()))
      panel = parent->TempPanelname;
    // Covers a button with no such ancestor, an ancestor that has not built an event yet, and an
    // empty custom name.
    if (panel.empty()) panel = "Main Scene";
    const std::string button = customButton ? customButtonName : object().name;
    TempPanelname = panel;
    return "UI: " + scene + ": " + panel + ": " + button + "_";
  }
  // A panel's own custom name is used as it stands, even when empty. Otherwise a name containing
  // "Canvas", such as "ShopCanvas", counts as "Main Scene"; the match is case-sensitive.
  if (customPanel)
    panel = customPanelName;
  else if (object().name.find("Canvas") != std::string::npos)
    panel = "Main Scene";
  else
    panel = object().name;
  TempPanelname = panel;
  return "UI: " + scene + ": " + panel + "_";
}

void UiAnalyticsEvents::ButtonEvent() {
  guard(*this, "ButtonEvent",
        [&] { AnalyticsStartup::designEvent(world(), GetEventString() + clickString); });
}

void UiAnalyticsEvents::onEnable() {
  guard(*this, "OnEnable", [&] {
    // A button sends nothing on being enabled; it only adds its listener, and a second listener
    // would report each click twice.
    if (auto* button = object().getComponent<engine::Button>()) {
      if (listening_) return;
      listening_ = true;
      // Even when the click's own bindings hid the button (the share button hides itself for
      // the picture): the click happened.
      button->addListener([self = ref<UiAnalyticsEvents>()] {
        // The reference is checked at click time, since the listener can outlive this component. A
        // disabled component reports no clicks.
        if (UiAnalyticsEvents* events = self.get(); events && events->enabled())
          events->ButtonEvent();
      });
      return;
    }
    AnalyticsStartup::designEvent(world(), GetEventString() + OpenString);
  });
}

void UiAnalyticsEvents::onDisable() {
  guard(*this, "OnDisable", [&] {
    // Buttons send no closing event, just as they send no opening one.
    if (!isButton()) AnalyticsStartup::designEvent(world(), GetEventString() + closeString);
  });
}

SUNNY_REGISTER(UiAnalyticsEvents) {
  using U = UiAnalyticsEvents;
  engine::describe<U>("UiAnalyticsEvents")
      .field("EventString", &U::EventString)
      .field("customSceen", &U::customSceen)
      .field("customPanel", &U::customPanel)
      .field("customButton", &U::customButton)
      .field("CustomSceenName", &U::CustomSceenName)
      .field("customPanelName", &U::customPanelName)
      .field("customButtonName", &U::customButtonName)
      .field("TempPanelname", &U::TempPanelname)
      .field("OpenString", &U::OpenString)
      .field("closeString", &U::closeString)
      .field("clickString", &U::clickString)
      .op("ButtonEvent", &U::ButtonEvent);
}

}  // namespace game
