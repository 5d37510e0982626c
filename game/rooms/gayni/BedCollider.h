#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/assets.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"
#include "engine/physics/physics.h"
#include "engine/render/graphics.h"

namespace game {

// The bed script of a room with beds: a character laid in a bed is shown as a sleeping head under
// a blanket, and a tap on the head puts the character back into the room. One bed (the maternity
// ward and the heart patient room) or two beds named "Bed1" and "Bed2" (the patient ward).
class BedCollider : public engine::Component {
 public:
  static inline engine::Ref<BedCollider> _instance;

  engine::Ref<engine::SceneObject> Blanket;   // bed 1's blanket, inactive while the bed is empty
  engine::Ref<engine::SceneObject> Blanket2;  // bed 2's
  engine::Ref<engine::BoxCollider2D> Bed1;    // the drop zones, on objects tagged "Bed"
  engine::Ref<engine::BoxCollider2D> Bed2;
  engine::Ref<engine::Image> SleepingHead;  // tapping it wakes the character
  engine::Ref<engine::Image> SleepingHead2;
  std::vector<engine::Sprite> Heads;                         // by headIndex()
  std::vector<engine::Ref<engine::SceneObject>> Characters;  // matched by object name
  std::string SleepingCharName;
  std::string SleepingCharName2;
  int _bednumber = 0;  // the bed of the last two-bed call

  // A character lies down in bed 1; in the maternity ward a mother gives birth.
  void BedTrigger(const std::string& _CharName);
  // A character lies down in the bed whose object is named `BedNumber` ("Bed1" or "Bed2").
  void BedTrigger(const std::string& _CharName, const std::string& BedNumber);
  void ChangeHeadSprites(int _num);
  void ChangeHeadSprites(int _num, int Bed);
  // The character in bed 1 / bed 2 gets up.
  void HeadUp();
  void Head2CLicked();
  // The end of a birth: the curtain opens on the newborn.
  void CurtainOff_Born();

  // The sleeping-head picture of a character by its object name (exact, case included). The
  // two forms share one table since each person of the strip got a picture of their own.
  static std::optional<int> headIndex(std::string_view name, bool twoBeds);
  // How long the curtain stays drawn while a baby is born, in seconds.
  static constexpr double kBirthSeconds = 1.5;

  void awake() override;
  void start() override;

 private:
  void takeInstance();
  // Puts a sleeper that is still in `bed` back into the room before another lies down there.
  void wakeIfTaken(int bed);
  // The room's characters with this name; falls back to the room's sleeping characters when the
  // list holds none of that name, so nobody stays in bed for ever.
  std::vector<engine::SceneObject*> charactersNamed(const std::string& name) const;
};

}  // namespace game
