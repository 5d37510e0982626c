/*
 * Runs the gift from a full star bar to an item in the room. box_open raises the box and sets
 * boxWaiting; gift_box then opens the lid, takes the list from candidates and lets handOut pick
 * one, unlock it in the store, empty the bar and set the star counter back to -1. The stars return
 * through a delayed resetpos. boxWaiting is static, so a gift still owed at a room change makes
 * start raise the box again.
 */
#include "game/rewards/gift_Script.h"

#include <string>

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/store/store.h"
#include "game/common/room_helpers.h"
#include "game/common/script_helpers.h"
#include "game/rewards/itemchk.h"
#include "game/rewards/star_gotopos.h"
#include "game/rewards/star_helpers.h"

namespace game {

namespace {

constexpr const char* kCycleComplete = "CycleComplete";
constexpr double kStarsBack = 5.0;
constexpr double kStarsAtStart = 0.5;
// Falls within the 1 second the box takes to grow, so the pop is heard while it opens.
constexpr double kPopSound = 0.4;
constexpr float kOpenTime = 1.0f;
constexpr float kLidTime = 0.75f;
constexpr float kItemTime = 0.5f;

itemchk* lockOf(const engine::SceneObject& item) {
  return item.getComponent<itemchk>();
}

}  // namespace

void gift_Script::start() {
  restY_.clear();
  // restY_ runs parallel to items, so an empty reference still gets an entry, 0. Without it the
  // later heights would shift onto the wrong items.
  for (const auto& item : items) restY_.push_back(item ? item->transform.localPosition.y : 0.0f);
  if (chk) return;
  invoke("resetpos", kStarsAtStart);
  showCount();
  world().log().info(" STAR APPEAR  MORE!!");
  // A full bar left in another room still owes its gift: the box comes here.
  if (boxWaiting) box_open();
}

void gift_Script::lookUp() {
  stars = stars::allWithTag(world(), "star");
  chk_pos = stars::slots(world());
}

void gift_Script::showCount() {
  lookUp();
  // counter is the index of the last lit slot, so a counter of 2 lights three slots, 0 to 2. A
  // waiting box has already put the counter back to -1, hence the separate case that shows the bar
  // full.
  const int lit = boxWaiting ? star_gotopos::kSlots : star_gotopos::counter + 1;
  for (std::size_t i = 0; i < chk_pos.size(); ++i) {
    const float s = static_cast<int>(i) < lit ? 1.0f : 0.0f;
    if (chk_pos[i]) chk_pos[i]->transform.localScale = {s, s, 0.0f};
  }
}

void gift_Script::box_open() {
  guard(*this, "box_open", [this] {
    boxWaiting = true;
    engine::SceneObject& box = rooms::required(giftbox, "gift_Script.giftbox");
    engine::Vec3 open = box.transform.localScale;
    open.x = open.y = kOpenScale;
    world().tweens().scaleTo(box, open, kOpenTime).ease("easeOutBack");
    if (lid) lid->transform.localEulerAngles = {0.0f, 0.0f, 0.0f};
    if (col) col->setActive(true);
    box.setActive(true);
    invoke("w8_sound", kPopSound);
    // A box that comes while the last gift is still out opens all the same, the gift back inside.
    stars::setButton(&object(), true);
    // The heights come from start; until it has run, restY_ is empty and the loop moves nothing.
    for (std::size_t i = 0; i < items.size() && i < restY_.size(); ++i)
      if (items[i]) items[i]->transform.localPosition.y = restY_[i];
  });
}

void gift_Script::gift_box() {
  guard(*this, "gift_box", [this] {
    MyList.clear();
    // One box gives one gift: the button stays off until box_open or reset_box turns it on again.
    stars::setButton(&object(), false);
    stars::playSoundOf(world(), "gift_press");
    if (lid)
      world().tweens().rotateTo(*lid, {0.0f, 0.0f, kLidOpen}, kLidTime).ease("easeOutBounce");
    // The debt is settled before the pick, so stars can be taken again even when the box turns out
    // to hold nothing.
    boxWaiting = false;
    MyList = candidates();
    flag = false;
    if (!MyList.empty())
      handOut();
    else
      world().log().error("gift_Script on '" + object().path() + "': the box holds no gift items");
    // A single candidate was the last locked item, so the cycle is complete and later boxes draw
    // from the whole set. Three items under separate keys give lists of 3, 2 and 1, and the third
    // box sets the mark.
    if (MyList.size() == 1) world().store().setInt(kCycleComplete, 1);
  });
}

std::vector<engine::Ref<engine::SceneObject>> gift_Script::candidates() {
  std::vector<engine::Ref<engine::SceneObject>> all;
  for (const auto& item : items) {
    if (!item) continue;
    // handOut uses the lock of its pick without testing it, so an item that has none must not get
    // into the list.
    if (!lockOf(*item)) {
      world().log().error("gift_Script: gift item '" + item->path() + "' has no itemchk");
      continue;
    }
    all.push_back(item);
  }
  if (world().store().getInt(kCycleComplete, 0) == 1) return all;
  std::vector<engine::Ref<engine::SceneObject>> locked;
  for (const auto& item : all)
    if (!lockOf(*item)->ItemUnlocked()) locked.push_back(item);
  chk = !locked.empty();
  if (!locked.empty()) return locked;
  // Every item is out though the cycle was never marked (a key set by hand, say): the box would
  // give nothing and stay shut for good, so the whole set is handed out from now on.
  world().store().setInt(kCycleComplete, 1);
  return all;
}

// Needs a filled MyList, which gift_box checks: the random index goes straight into it.
void gift_Script::handOut() {
  const int size = static_cast<int>(MyList.size());
  // Any candidate, the last one too.
  randomno = world().random().range(0, size);
  world().log().info("rand num is " + std::to_string(randomno) + "  Capacity" +
                     std::to_string(size));
  world().log().info("inssssssss");
  engine::SceneObject& item = *MyList[static_cast<std::size_t>(randomno)];
  item.setActive(true);
  stars::setButton(&item, true);
  itemchk& lock = *lockOf(item);
  // The unlock has to be stored before showAll, which passes over items still locked.
  // itemchk::start would also switch the item off again if it ran while the key was unset.
  lock.unlock();
  itemchk::showAll(world(), lock.savestring);
  engine::Vec3 up = item.transform.localPosition;
  up.y = kItemUp;
  world().tweens().moveLocalTo(item, up, kItemTime).ease("easeOutBack");
  flag = true;
  invoke("resetpos", kStarsBack);
  // reset_bar only darkens the slots; the count is separate and is cleared on the next line, so
  // the next star lights slot 0.
  reset_bar();
  star_gotopos::counter = -1;
}

void gift_Script::resetpos() {
  lookUp();
  stars::setScale(stars, {kStarScale, kStarScale, 0.0f});
  stars::setButtons(stars, true);
}

void gift_Script::w8_sound() {
  stars::playSoundOf(world(), "gift_pop");
}

void gift_Script::reset_bar() {
  lookUp();
  stars::setScale(chk_pos, {0.0f, 0.0f, 0.0f});
}

void gift_Script::reset_box() {
  if (lid) lid->transform.localEulerAngles = {0.0f, 0.0f, 0.0f};
  if (giftbox) giftbox->transform.localScale = {0.0f, 0.0f, 0.0f};
  stars::setButton(&object(), true);
}

// Zero scale does more than hide the stars: star_gotopos::mayTake refuses a star whose x scale is
// 0. resetpos makes them takeable again.
void gift_Script::zerostar() {
  lookUp();
  stars::setScale(stars, {0.0f, 0.0f, 0.0f});
}

void gift_Script::nudge() {
  // A box still growing, or still shaking from an earlier tap, is left alone, so punches do not
  // pile up on a running tween.
  if (!giftbox || world().tweens().count(*giftbox) > 0) return;
  world().tweens().punchScale(*giftbox, {0.3f, 0.3f, 0.0f}, 0.5f);
  stars::playSoundOf(world(), "gift_pop");
}

SUNNY_REGISTER(gift_Script) {
  using G = gift_Script;
  engine::describe<G>("gift_Script")
      .field("lid", &G::lid)
      .required()
      .field("giftbox", &G::giftbox)
      .required()
      .field("col", &G::col)
      .field("items", &G::items)
      .required()
      .field("stars", &G::stars)
      .field("chk_pos", &G::chk_pos)
      .field("randomno", &G::randomno)
      .field("flag", &G::flag)
      .field("chk", &G::chk)
      .field("MyList", &G::MyList)
      .op("gift_box", &G::gift_box)
      .op("box_open", &G::box_open)
      .op("resetpos", &G::resetpos)
      .op("w8_sound", &G::w8_sound)
      .op("reset_bar", &G::reset_bar)
      .op("reset_box", &G::reset_box)
      .op("zerostar", &G::zerostar);
}

}  // namespace game
