#pragma once

#include <algorithm>
#include <string_view>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/ui/ui.h"

// What the star and gift scripts share: the tagged objects they look up, their buttons and the
// named objects whose sounds they play.
namespace game::stars {

inline std::vector<engine::Ref<engine::SceneObject>> allWithTag(const engine::World& world,
                                                                std::string_view tag) {
  std::vector<engine::Ref<engine::SceneObject>> out;
  for (engine::SceneObject* o : world.findAllWithTag(tag)) out.emplace_back(o->shared_from_this());
  return out;
}

// The star bar's slots, left to right on the screen: the tag alone fixes no order.
inline std::vector<engine::Ref<engine::SceneObject>> slots(const engine::World& world) {
  auto out = allWithTag(world, "chk_pos");
  std::stable_sort(out.begin(), out.end(),
                   [](const auto& a, const auto& b) { return a->position().x < b->position().x; });
  return out;
}

inline void setButton(engine::SceneObject* o, bool on) {
  if (!o) return;
  if (auto* button = o->getComponent<engine::Button>()) button->setEnabled(on);
}

inline void setButtons(const std::vector<engine::Ref<engine::SceneObject>>& objects, bool on) {
  for (const auto& o : objects) setButton(o.get(), on);
}

inline void setScale(const std::vector<engine::Ref<engine::SceneObject>>& objects,
                     engine::Vec3 scale) {
  for (const auto& o : objects)
    if (o) o->transform.localScale = scale;
}

// Plays the sound of the object with this name ("star_press", "gift_pop", ...), when there is one.
inline void playSoundOf(const engine::World& world, std::string_view name) {
  if (engine::SceneObject* o = world.find(name))
    if (auto* source = o->getComponent<engine::AudioSource>()) source->play();
}

}  // namespace game::stars
