/*
 * Lets a brush tip pick up a colour and rub it onto a picture. Touching a pot goes through
 * ColorHandler(), which has the Garden change the tip and the picture's layer, and resets the
 * alpha for a new start. Each stay event on the picture then writes tempcolor as the layer's alpha
 * and raises it. Until a first dip has succeeded, hasColour_ keeps the brush from having any
 * effect on the picture.
 */
#include "game/rooms/garden/BurshTipHandler.h"

#include <array>
#include <utility>

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/render/graphics.h"
#include "game/common/script_helpers.h"
#include "game/rewards/AchievementUpdater.h"
#include "game/rooms/garden/Garden.h"
#include "game/shell/SoundManager.h"

namespace game {

namespace {
// The numbers index the Garden's burshTip and Characters lists, so their order must match.
// "Color7" has no entry and so gives no colour.
constexpr std::array<std::pair<std::string_view, int>, 8> kColours = {{{"Color1", 7},
                                                                       {"Color2", 6},
                                                                       {"Color3", 5},
                                                                       {"Color4", 4},
                                                                       {"Color5", 3},
                                                                       {"Color6", 2},
                                                                       {"Color8", 1},
                                                                       {"Color9", 0}}};

constexpr float kColourCredit = 25.0f;

// The picture shares the tag "Color" with the pots, so the name has to tell them apart.
bool isPicture(const engine::SceneObject& o) {
  return o.tag == "Color" && o.name == BurshTipHandler::kPictureName;
}
}  // namespace

std::optional<int> BurshTipHandler::colourIndex(std::string_view potName) {
  for (const auto& [name, index] : kColours)
    if (name == potName) return index;
  return std::nullopt;
}

void BurshTipHandler::onTriggerEnter2D(engine::Collider2D& other) {
  engine::SceneObject& o = other.object();
  if (o.tag != "Color") return;
  if (!isPicture(o)) {
    ColorHandler(&o);
    tempcolor = kFirstAlpha;
    return;
  }
  // A dry brush makes no sound and leaves no mark.
  if (!hasColour_) return;
  if (auto* sound = SoundManager::Instance.get()) sound->PlayObjectsSounds(kPaintingSound);
}

void BurshTipHandler::onTriggerStay2D(engine::Collider2D& other) {
  engine::SceneObject& o = other.object();
  if (!isPicture(o) || !hasColour_) return;
  // The alpha is written before it is raised: the first tick shows 0.125, the second 0.135, and
  // full colour is reached at about the 89th.
  if (auto* layer = o.getComponent<engine::Image>()) layer->color = {1.0f, 1.0f, 1.0f, tempcolor};
  tempcolor += kAlphaPerTick;
  // The stroke sound is short; it goes on for as long as the brush rubs.
  if (auto* sound = SoundManager::Instance.get()) {
    auto* source = sound->Controller.get();
    if (source && !source->isPlaying()) sound->PlayObjectsSounds(kPaintingSound);
  }
}

void BurshTipHandler::onTriggerExit2D(engine::Collider2D& other) {
  // Leaving a pot must not stop a sound; only the picture starts the stroke.
  if (!isPicture(other.object())) return;
  if (auto* sound = SoundManager::Instance.get()) sound->StopSound();
}

void BurshTipHandler::ColorHandler(engine::SceneObject* _Object) {
  if (!_Object) return;
  // The tip takes the pot's name even if that pot has no colour; the brush then keeps the colour
  // it had.
  object().name = _Object->name;
  const std::optional<int> index = colourIndex(_Object->name);
  if (!index) return;
  Garden* garden = Garden::Instance();
  if (!garden) {
    world().log().error("BurshTipHandler on '" + object().path() + "': there is no garden");
    return;
  }
  guard(*this, "ColorHandler", [&] {
    garden->ChangeBrushColor(*index);
    // Set only after ChangeBrushColor has returned: if that throws because a picture is missing, a
    // dry brush stays dry.
    hasColour_ = true;
    if (auto* achievements = AchievementUpdater::Instance.get())
      achievements->Add("colour", kColourCredit);
  });
}

SUNNY_REGISTER(BurshTipHandler) {
  engine::describe<BurshTipHandler>("BurshTipHandler")
      .field("tempcolor", &BurshTipHandler::tempcolor)
      .op("ColorHandler", &BurshTipHandler::ColorHandler);
}

}  // namespace game
