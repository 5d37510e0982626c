#pragma once

#include <cstdint>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"
#include "engine/physics/physics.h"
#include "engine/ui/ui.h"

namespace game {

class PlayerSittingController;

// The room's one input controller: the primary pointer picks up, carries and drops scene objects.
// What a dropped object does is left to the scripts of whatever it touches.
class DragAndDropOberin : public engine::Component {
 public:
  bool draggingItem = false;
  engine::Ref<engine::SceneObject> draggedObject;  // other scripts set it to none to take it
  engine::Vec2 touchOffset;                        // world position minus touch point at the pick
  engine::Ref<engine::SceneObject> ItemParent;
  engine::Ref<engine::AudioSource> bucketSound;
  engine::Ref<engine::ScrollRect> CurrentScroll;
  static inline engine::Ref<DragAndDropOberin> _instance;
  bool IsSitOnChair = false;
  engine::Ref<PlayerSittingController> _tempPlayer;
  std::vector<engine::Ref<engine::BoxCollider2D>> tempCollider;

  // Furniture, panels and faces stay where they are: a touch on them picks nothing.
  static bool neverPicked(const engine::SceneObject& o);

  // The controller of the current room, or null.
  static DragAndDropOberin* Instance() { return _instance.get(); }

  // How far beyond the touch point the pick ray reaches, in world units.
  static constexpr float kPickReach = 0.7f;

  bool HasInput() const;
  engine::Vec2 CurrentTouchPosition() const;
  void DragOrPickUp();
  void DropItem();
  // Off while something covers the room (the hospital map): a press picks nothing, and what the
  // finger carried is let go as if released. What the physics tick looks after (bringing back
  // what left the picture, keeping people apart) goes on meanwhile.
  void setPicking(bool on);
  bool picking() const { return picking_; }

  void awake() override;
  void update() override;
  void fixedUpdate() override;

 private:
  void carry(engine::SceneObject& o, engine::Vec2 p);
  void carryCharacter(engine::SceneObject& o, PlayerSittingController& player);
  void pick(engine::Vec2 p);
  void setScrolling(bool on);
  // Puts back into the picture whatever has left it (under ItemParent, not carried).
  void bringBackFallen();
  // People pass through each other (so that nobody stands on a head): one let go where another
  // already stands or sits steps aside, a little each tick, until both can be seen.
  void keepPeopleApart();
  // The star bar is drawn over the rooms: whatever comes to rest with its middle behind it (piled
  // on a shelf under it, let go over the strip and caught on something there) moves out beside it,
  // where it shows.
  void keepClearOfStarBar();
  // Under ItemParent, falling freely under physics and not on the finger.
  bool isLoose(const engine::SceneObject& o) const;
  bool picking_ = true;
  mutable bool warnedNoCamera_ = false;
  std::vector<engine::Ref<engine::SceneObject>> letGoPeople_;  // people the finger has picked here
  // Looked up again only when the tree's shape changed: a search of the whole tree every tick
  // cost more than the rest of the check.
  engine::Ref<engine::SceneObject> starBar_;
  std::uint64_t starBarLookedUpAt_ = 0;
};

}  // namespace game
