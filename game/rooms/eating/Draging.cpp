/*
 * Polls the first touch every frame and runs a pick-up, carry and release cycle, with check
 * telling whether this object is the one carried. The pick-up saves the position and draw order
 * before changing them, and the release puts both back. Draw order means the sorting order for a
 * SpriteRenderer and the sibling index for anything else.
 */
#include "game/rooms/eating/Draging.h"

#include <algorithm>

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/render/graphics.h"
#include "game/rooms/eating/Utility.h"

namespace game {

using Phase = engine::Input::Touch::Phase;

void Draging::update() {
  const auto& touches = world().input().touches();
  if (touches.empty()) return;
  engine::SceneObject& self = object();

  auto* box = self.getComponent<engine::BoxCollider2D>();
  // The press must begin on this object's box; a finger that slides onto it later does not pick it
  // up.
  if (touches[0].phase == Phase::Began && box && Utility::isClicked_2D(*box)) {
    const engine::Vec2 finger = Utility::getPositionVector2(world());
    const engine::Vec3 at = self.position();
    // With the object at y 10, the finger at 8 and moveAway 1, the offset is 3, so the object is
    // drawn at 11, one unit higher than it lay.
    offset = {at.x - finger.x, at.y + moveAway - finger.y};
    check = true;
    Initial_posoition = at;
    if (clickOff) clickOff->setActive(false);
    if (changeSorting) {
      // Saved before sortingLayer is set, or the release would restore the carried order.
      initlsort = drawOrder();
      setDrawOrder(sortingLayer);
    }
    if (clickOn) clickOn->setActive(true);
    if (!spriteToChange.empty()) showSprite(1);
  }
  // Runs in the pick-up frame too, so the lift by moveAway shows at once; z is kept.
  if (check) {
    const engine::Vec2 finger = Utility::getPositionVector2(world());
    self.setPosition({finger.x + offset.x, finger.y + offset.y, self.position().z});
  }
  // Comes after the move so that the saved position wins in the last frame. The check test ignores
  // the lifting of a finger that never picked this object up.
  if (touches[0].phase == Phase::Ended && check) {
    check = false;
    self.setPosition(Initial_posoition);
    if (!spriteToChange.empty()) showSprite(0);
    if (clickOff) clickOff->setActive(true);
    if (changeSorting) setDrawOrder(initlsort);
    if (clickOn) clickOn->setActive(false);
  }
}

void Draging::showSprite(std::size_t index) {
  // A list of one picture has no carried look; it is left as it is.
  if (index >= spriteToChange.size()) return;
  if (auto* sr = object().getComponent<engine::SpriteRenderer>())
    sr->sprite = spriteToChange[index];
  else if (auto* image = object().getComponent<engine::Image>())
    image->sprite = spriteToChange[index];
}

// A world picture has its sorting order; a picture on a canvas is drawn in sibling order.
int Draging::drawOrder() const {
  // Must choose the same way as setDrawOrder, or a saved sibling index could be written back as a
  // sorting order.
  if (auto* sr = object().getComponent<engine::SpriteRenderer>()) return sr->sortingOrder;
  return static_cast<int>(object().siblingIndex());
}

void Draging::setDrawOrder(int order) {
  if (auto* sr = object().getComponent<engine::SpriteRenderer>()) {
    sr->sortingOrder = order;
    return;
  }
  engine::SceneObject* parent = object().parent();
  if (!parent) return;
  const int last = static_cast<int>(parent->childCount()) - 1;
  // With four children an order of 10 becomes 3, the last place, and -2 becomes 0. The object is
  // itself a child, so last is at least 0 and the clamp range is valid.
  object().setSiblingIndex(static_cast<std::size_t>(std::clamp(order, 0, last)));
}

SUNNY_REGISTER(Draging) {
  using D = Draging;
  engine::describe<D>("Draging")
      .field("Initial_posoition", &D::Initial_posoition)
      .field("offset", &D::offset)
      .field("moveAway", &D::moveAway)
      .field("check", &D::check)
      .field("clickOff", &D::clickOff)
      .field("clickOn", &D::clickOn)
      .field("spriteToChange", &D::spriteToChange)
      .field("changeSorting", &D::changeSorting)
      .field("sortingLayer", &D::sortingLayer)
      .field("initlsort", &D::initlsort);
}

}  // namespace game
