/*
 * Joins an app's title, icon address and id into one line.
 */
#include "game/services/AppItem.h"

namespace game::Mervane::SelfCrossPromo {

std::string AppItem::Print() const {
  return "Title: " + AppTitle + ", icon url: " + IconUrl + ", id: " + Id;
}

}  // namespace game::Mervane::SelfCrossPromo
