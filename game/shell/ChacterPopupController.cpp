/*
 * Opens and closes the character picker from one icon and leaves at most one of its panels active.
 * A press on the icon swaps its picture, sets an animator flag, switches the character buttons and
 * locks the icon. A delayed call then clears the flags and unlocks the icon, ready for the next
 * press.
 */
#include "game/shell/ChacterPopupController.h"

#include <utility>

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/render/graphics.h"

namespace game {

namespace {
constexpr double kIconLockSeconds = 0.9;
}

void ChacterPopupController::start() {
  showOnly({});
}

void ChacterPopupController::showOnly(const engine::Ref<engine::SceneObject>& panel) {
  // An empty reference equals no panel that is set, so showOnly({}) hides them all.
  for (const auto* p : {&ChildPanel, &AdultPanel, &ParentsPanel})
    if (*p) (*p)->setActive(*p == panel);
}

void ChacterPopupController::setIconPressable(bool pressable) {
  if (!Icon) return;
  if (auto* button = Icon->object().getComponent<engine::Button>())
    button->interactable = pressable;
}

void ChacterPopupController::OpenSelectingOfCheracters() {
  if (!Icon) return;
  engine::SceneObject& icon = Icon->object();
  // The icon alternates between its two pictures.
  auto* picture = icon.getComponent<engine::Image>();
  // The third child holds the spare picture; swapping the two sprites means every second press
  // restores the first one.
  engine::SceneObject* other = icon.child(2);
  auto* otherPicture = other ? other->getComponent<engine::Image>() : nullptr;
  if (picture && otherPicture) std::swap(picture->sprite, otherPicture->sprite);

  // Isopen tells what the next press does, not what is on screen: it starts true, so the first
  // press opens the picker and leaves it false.
  if (Isopen) {
    Icon->setBool("Open", true);
    for (const auto& b : CharButtons)
      if (b) b->interactable = true;
    Isopen = false;
  } else {
    Icon->setBool("Close", true);
    for (const auto& b : CharButtons)
      if (b) b->interactable = false;
    showOnly({});
    Isopen = true;
  }
  setIconPressable(false);
  // The call goes by the registered name, so this string must match the operation's entry below.
  invoke("DefualtStateOfAnim", kIconLockSeconds);
}

void ChacterPopupController::DefualtStateOfAnim() {
  if (Icon) {
    // Both flags are cleared, whichever was set; otherwise the next press would leave "Open" and
    // "Close" true together.
    Icon->setBool("Open", false);
    Icon->setBool("Close", false);
  }
  setIconPressable(true);
}

void ChacterPopupController::ChildPanelActivate() {
  showOnly(ChildPanel);
}

void ChacterPopupController::AdultPanelActivate() {
  showOnly(AdultPanel);
}

void ChacterPopupController::ParentPanelActivate() {
  showOnly(ParentsPanel);
}

SUNNY_REGISTER(ChacterPopupController) {
  using C = ChacterPopupController;
  engine::describe<C>("ChacterPopupController")
      .field("Icon", &C::Icon)
      .field("Isopen", &C::Isopen)
      .field("ChildPanel", &C::ChildPanel)
      .field("AdultPanel", &C::AdultPanel)
      .field("ParentsPanel", &C::ParentsPanel)
      .field("CharButtons", &C::CharButtons)
      .op("OpenSelectingOfCheracters", &C::OpenSelectingOfCheracters)
      .op("DefualtStateOfAnim", &C::DefualtStateOfAnim)
      .op("ChildPanelActivate", &C::ChildPanelActivate)
      .op("AdultPanelActivate", &C::AdultPanelActivate)
      .op("ParentPanelActivate", &C::ParentPanelActivate);
}

}  // namespace game
