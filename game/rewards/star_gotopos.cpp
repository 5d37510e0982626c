/*
 * Turns a tap on a star into a lit slot of the star bar. Both kinds of tap pass mayTake, refresh
 * the room's objects with lookUp, hide the star and launch a copy towards the bar; half a second
 * later stop_p raises the shared counter and lights the slot. At the sixth star stop_p resets the
 * counter, sets gift_Script::boxWaiting and opens the box if the room has one. From then until the
 * gift is taken, taps only nudge the box.
 */
#include "game/rewards/star_gotopos.h"

#include <string>

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/render/graphics.h"
#include "game/characters/DragAndDropOberin.h"
#include "game/common/room_helpers.h"
#include "game/common/script_helpers.h"
#include "game/rewards/flying_star.h"
#include "game/rewards/gift_Script.h"
#include "game/rewards/star_helpers.h"

namespace game {

namespace {

// Equal to kCopyFlight, so the slot lights up as the copy lands.
constexpr double kLightDelay = 0.5;
constexpr double kSparkleStop = 0.6;
constexpr double kNewFlightDelay = 2.5;
constexpr float kHop = 0.01f;
// The copy's sparkle fades out on the bar before the copy goes.
constexpr float kCopyLifetime = 1.6f;

engine::ParticleSystem* sparkleOf(const engine::SceneObject& o) {
  return o.getComponentInChildren<engine::ParticleSystem>();
}

// Changes only x, in the parent's space, so the star keeps its own height and depth.
void hopToRestX(engine::World& world, engine::SceneObject& o) {
  engine::Vec3 rest = o.transform.localPosition;
  rest.x = star_gotopos::kFlyingStarRestX;
  world.tweens().moveLocalTo(o, rest, kHop);
}

}  // namespace

bool star_gotopos::giveFlyingStar(engine::World& world) {
  engine::SceneObject* o = world.find("flying_star");
  if (!o) o = world.findWithTag("flying_star");
  star_gotopos* star = o ? o->getComponent<star_gotopos>() : nullptr;
  if (!star) return false;
  // Goes past mayTake, so neither a hidden flying star nor a waiting box turns the reward away.
  // The true below means that a star was found.
  guard(*star, "giveFlyingStar", [star] { star->flyIntoBar(); });
  return true;
}

void star_gotopos::start() {
  if (pos) pos->setPosition(object().position());
}

// Run again before each use, so the references match the objects now in the world. Whatever is not
// found becomes null, and the users of posx and gift_box have to allow for that.
void star_gotopos::lookUp() {
  engine::World& w = world();
  engine::SceneObject* bar = w.find("star_bar");
  posx = bar ? bar->shared_from_this() : nullptr;
  engine::SceneObject* box = w.findWithTag("gift_box");
  gift_box = box ? box->shared_from_this() : nullptr;
  stars = stars::slots(w);
  star = stars::allWithTag(w, "star");
}

gift_Script* star_gotopos::giftScript() const {
  return gift_box ? gift_box->getComponent<gift_Script>() : nullptr;
}

bool star_gotopos::mayTake() {
  if (object().transform.localScale.x == 0.0f) return false;
  if (gift_Script::boxWaiting) {
    lookUp();
    if (gift_Script* gift = giftScript()) gift->nudge();
    return false;
  }
  return true;
}

// Callers run lookUp first, because the flight's target is posx. Without a bar the copy does not
// fly but still sparkles and is destroyed. A missing pos or prefab is handled by rooms::required
// before anything is made.
engine::SceneObject& star_gotopos::launchCopy(float scale) {
  engine::SceneObject& from = rooms::required(pos, "star_gotopos.pos");
  engine::SceneObject& copy =
      world().instantiate(rooms::required(prefab, "star_gotopos.prefab"), &from);
  copy.transform.localPosition = {0.0f, 0.0f, 0.0f};
  copy.setActive(true);
  // Above the room's things, wherever the star was; the scale is set once it is there, so a star
  // that has just been hidden does not hide its copy.
  if (auto* controller = world().findObjectOfType<DragAndDropOberin>())
    if (controller->ItemParent) copy.setParent(controller->ItemParent.get(), true);
  copy.transform.localScale = {scale, scale, 0.0f};
  if (posx) {
    engine::Ref<engine::SceneObject> landed = copy.shared_from_this();
    world()
        .tweens()
        .moveTo(copy, posx->position(), kCopyFlight)
        .ease("easeInOutSine")
        .onComplete([landed] {
          // On the bar the lit slot takes over; only the sparkle stays a moment.
          if (landed)
            if (auto* image = landed->getComponent<engine::Image>()) image->setEnabled(false);
        });
  }
  if (auto* sparkle = sparkleOf(copy)) sparkle->play();
  // The 1.6 seconds cover the 0.5 second flight and the sparkle's stop at 0.5 or 0.6, which leaves
  // about a second for the last particles.
  world().destroy(copy, kCopyLifetime);
  return copy;
}

void star_gotopos::star_press() {
  guard(*this, "star_press", [this] {
    if (!mayTake()) return;
    lookUp();
    // The room's resting stars are all locked until enable runs half a second later, so quick taps
    // cannot send several copies at once.
    stars::setButtons(star, false);
    stars::playSoundOf(world(), "star_press");
    stars::setButton(&object(), false);
    // The zero scale is also the mark of a taken star, which mayTake reads. The copy gets its own
    // scale in launchCopy and stays visible.
    object().transform.localScale = {0.0f, 0.0f, 0.0f};
    tempObject = launchCopy(kRestingCopyScale).shared_from_this();
    invoke("stop_p", kLightDelay);
    invoke("stop", kSparkleStop);
    invoke("enable", kLightDelay);
  });
}

void star_gotopos::flyingstar_press() {
  guard(*this, "flyingstar_press", [this] {
    if (mayTake()) flyIntoBar();
  });
}

void star_gotopos::flyIntoBar() {
  lookUp();
  world().log().info("come in");
  stars::playSoundOf(world(), "star_press");
  // The path tween has to end before the hop; left running, it would go on moving the star away
  // from its resting x.
  world().tweens().stop(object());
  hopToRestX(world(), object());
  // Kept, unlike the first build, so that `stop` ends this copy's sparkle too.
  tempObject = launchCopy(kFlyingCopyScale).shared_from_this();
  object().transform.localScale = {0.0f, 0.0f, 0.0f};
  // Tells stop_p that the flying star was taken and has to be put back, which a resting star does
  // not need.
  chk = true;
  invoke("stop_p", kLightDelay);
  invoke("stop", kLightDelay);
  world().log().info(std::to_string(counter));
}

void star_gotopos::stop() {
  if (tempObject)
    if (auto* sparkle = sparkleOf(*tempObject)) sparkle->stop();
}

void star_gotopos::enable() {
  lookUp();
  stars::setButtons(star, true);
}

void star_gotopos::stop_p() {
  guard(*this, "stop_p", [this] {
    lookUp();
    // From -1 the first star gives 0 and lights slot 0; the sixth gives 5, which is kSlots - 1,
    // and fills the bar. The range check lets a room with fewer slots, or none, go on counting
    // without lighting anything.
    ++counter;
    world().log().info(std::to_string(counter));
    if (counter >= 0 && counter < static_cast<int>(stars.size()) && stars[counter])
      stars[static_cast<std::size_t>(counter)]->transform.localScale = {1.0f, 1.0f, 0.0f};
    // Brings the flying star back at its resting x and full scale, since flyIntoBar left it at
    // scale zero. Its next cycle is started later by w8fornewstar.
    if (chk) {
      chk = false;
      if (auto* flight = object().getComponent<flying_star>()) flight->setEnabled(true);
      if (engine::SceneObject* flyer = world().findWithTag("flying_star")) {
        hopToRestX(world(), *flyer);
        flyer->transform.localScale = {kFlyingStarScale, kFlyingStarScale, 0.0f};
      }
      invoke("w8fornewstar", kNewFlightDelay);
    }
    if (counter == kSlots - 1) {
      stars::setButtons(star, false);
      // The count starts over here, though the slots stay lit until the gift is handed out. In
      // between, boxWaiting is what stands for a full bar.
      counter = -1;
      stars::setButton(posx.get(), false);
      stars::playSoundOf(world(), "star_submit");
      // Even in a room without a box the gift is kept for the next room that has one.
      gift_Script::boxWaiting = true;
      if (gift_Script* gift = giftScript()) gift->box_open();
    }
  });
}

// The new cycle begins with its own rest, so its flight is due 12 seconds after the tap: 0.5 until
// the slot lights, 2.5 until this call and 9 of kRestBefore.
void star_gotopos::w8fornewstar() {
  if (engine::SceneObject* flyer = world().findWithTag("flying_star"))
    if (auto* flight = flyer->getComponent<flying_star>()) flight->startSequence(flight->strt());
}

// Clears the count alone; slots already lit keep their scale.
void star_gotopos::counterzero() {
  counter = -1;
}

SUNNY_REGISTER(star_gotopos) {
  using S = star_gotopos;
  engine::describe<S>("star_gotopos")
      .field("posx", &S::posx)
      .field("pos", &S::pos)
      .field("ItemParent", &S::ItemParent)
      .field("gift_box", &S::gift_box)
      .field("stars", &S::stars)
      .field("star", &S::star)
      .field("col", &S::col)
      .field("prefab", &S::prefab)
      .required()
      .field("chk", &S::chk)
      .field("tempObject", &S::tempObject)
      .op("star_press", &S::star_press)
      .op("flyingstar_press", &S::flyingstar_press)
      .op("stop_p", &S::stop_p)
      .op("stop", &S::stop)
      .op("enable", &S::enable)
      .op("w8fornewstar", &S::w8fornewstar)
      .op("counterzero", &S::counterzero);
}

}  // namespace game
