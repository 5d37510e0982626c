/*
 * Handles a tap on a heart by adding one to a stored count, writing the new number into the text
 * on the first child of 'HeartBg' and destroying the tapped object. The count is stored before the
 * text is looked up, so a failed lookup still counts the tap but leaves the heart in place.
 */
#include "game/rooms/heart/HeartClickedScript.h"

#include <algorithm>
#include <limits>
#include <string>

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/render/graphics.h"
#include "engine/store/store.h"

namespace game {

void HeartClickedScript::HeartClicked() {
  engine::Store& store = world().store();
  // A damaged count (below zero) starts again from 0, and the count stops at the top of an int.
  int count = std::max(0, store.getInt(kCountKey, 0));
  // The test comes before the increment because overflowing a signed int is undefined.
  if (count < std::numeric_limits<int>::max()) ++count;
  store.setInt(kCountKey, count);
  world().log().info("you need To  UpdateTextBox Value");
  engine::SceneObject* bg = world().find("HeartBg");
  engine::SceneObject* label = bg ? bg->child(0) : nullptr;
  auto* text = label ? label->getComponent<engine::Text>() : nullptr;
  if (!text) {
    world().log().error("HeartClickedScript: no object 'HeartBg' with a text as its first child");
    return;
  }
  text->text = std::to_string(count);
  object().setActive(false);
  world().destroy(object());
}

SUNNY_REGISTER(HeartClickedScript) {
  engine::describe<HeartClickedScript>("HeartClickedScript")
      .op("HeartClicked", &HeartClickedScript::HeartClicked);
}

}  // namespace game
