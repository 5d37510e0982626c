#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/assets.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/render/graphics.h"
#include "engine/ui/ui.h"
#include "game/shell/SoundManager.h"

// Small pieces the room scripts share: the room's sounds, editor fields that must be set, picture
// lists that wrap, open/closed picture pairs and the drop zones that curtains open and close.
namespace game::rooms {

// Plays object sound `index` of the room's sound manager; stops the one playing.
inline void playSound(int index) {
  if (auto* sound = SoundManager::Instance.get()) sound->PlayObjectsSounds(index);
}
inline void stopSound() {
  if (auto* sound = SoundManager::Instance.get()) sound->StopSound();
}

// The object an editor field names, or a clear error naming the field.
template <class T>
T& required(const engine::Ref<T>& ref, std::string_view field) {
  if (!ref) throw std::runtime_error(std::string(field) + " is not set");
  return *ref;
}

// The picture of a list by index, or a clear error naming the list.
inline const engine::Sprite& pictureOf(const std::vector<engine::Sprite>& list, int index,
                                       const char* field) {
  if (index < 0 || index >= static_cast<int>(list.size()))
    throw std::out_of_range(std::string(field) + " has no picture " + std::to_string(index));
  return list[static_cast<std::size_t>(index)];
}

// The next picture of a list that wraps: 0, 1, ..., n-1, 0, ...
inline int nextIndex(int index, std::size_t count) {
  return index < static_cast<int>(count) - 1 ? index + 1 : 0;
}

// Shows the picture at `index` on `image`, then moves `index` on, wrapping.
inline void showNext(engine::Image& image, const std::vector<engine::Sprite>& list, int& index,
                     const char* field, bool nativeSize) {
  image.sprite = pictureOf(list, index, field);
  if (nativeSize) image.setNativeSize();
  index = nextIndex(index, list.size());
}

// Swaps a pair of pictures: the first hides if it was shown and the other shows, or the other
// way round. Returns whether the first was shown.
inline bool swapShown(engine::SceneObject& first, engine::SceneObject& other) {
  const bool wasShown = first.activeInHierarchy();
  first.setActive(!wasShown);
  other.setActive(wasShown);
  return wasShown;
}

// Opens or closes the drop zone of the object with this name.
inline void setBox(engine::World& world, std::string_view name, bool on) {
  engine::SceneObject* o = world.find(name);
  if (!o) throw std::runtime_error("no object named '" + std::string(name) + "'");
  auto* box = o->getComponent<engine::BoxCollider2D>();
  if (!box) throw std::runtime_error("'" + std::string(name) + "' has no box collider");
  box->setEnabled(on);
}

// The button on an object or on its nearest ancestor that has one.
inline engine::Button* nearestButton(const engine::SceneObject* o) {
  for (; o; o = o->parent())
    if (auto* button = o->getComponent<engine::Button>()) return button;
  return nullptr;
}

// A copy of `original` shown as the last child of `parent`, the oldest copies there removed so
// that no more than `maxPile` stay: a child tapping for minutes must not bury the room.
inline engine::SceneObject& printOnto(engine::World& world, const engine::SceneObject& original,
                                      engine::SceneObject& parent, std::size_t maxPile) {
  // Removed copies are hidden at once, so several taps within one frame count right.
  auto counts = [&](const engine::SceneObject& c) { return c.activeSelf() && &c != &original; };
  std::size_t copies = 0;
  for (const auto& child : parent.children()) copies += counts(*child) ? 1 : 0;
  for (const auto& child : parent.children()) {
    if (copies < maxPile) break;
    if (!counts(*child)) continue;
    child->setActive(false);
    world.destroy(*child);
    --copies;
  }
  engine::SceneObject& copy = world.instantiate(original, &parent);
  copy.setActive(true);
  copy.setAsLastSibling();
  return copy;
}

}  // namespace game::rooms
