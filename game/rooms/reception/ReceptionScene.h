#pragma once

#include <vector>

#include "engine/anim/animation.h"
#include "engine/audio/audio.h"
#include "engine/core/assets.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"
#include "engine/core/sequence.h"
#include "engine/physics/physics.h"
#include "engine/render/graphics.h"
#include "engine/ui/ui.h"

namespace game {

// The reception's room script: every tap toy of the room, the coin door and the fridge that gives
// one item for one coin. It has no class-wide instance: others find it by its type.
class ReceptionScene : public engine::Component {
 public:
  // Set in the room file.
  engine::Ref<engine::Image> LampRay;
  std::vector<engine::Sprite> PlusBg;
  engine::Ref<engine::Image> PlusOutLine;
  engine::Ref<engine::Image> WallLight1, WallLight2, WallLight3;
  engine::Ref<engine::Animator> TelePhone;  // state "TelePhoneRing"; its button on the same object
  engine::Ref<engine::AudioSource> Mic;
  engine::Ref<engine::Image> MicParticals;
  engine::Ref<engine::Animation> Vacuum;  // its button on it or a child
  engine::Ref<engine::SceneObject> ColorPaper;
  std::vector<engine::Sprite> DifferentColor;
  engine::Ref<engine::Animation> PrinterPaper;
  engine::Ref<engine::Button> PrinterButton;
  engine::Ref<engine::SceneObject> ColorPaperPosition;
  engine::Ref<engine::SceneObject> TissuePrefab;
  engine::Ref<engine::SceneObject> tissueParent;  // the tissue box's button on it or an ancestor
  engine::Ref<engine::SceneObject> TokenParent;
  engine::Ref<engine::SceneObject> Token;
  std::vector<engine::Sprite> Numbers;           // digits 0 to 9
  engine::Ref<engine::Image> Hundred, Ten, One;  // the machine's button on Hundred or an ancestor
  engine::Ref<engine::Animator> CoinDoor;        // int "Door"; its parent holds the coins
  std::vector<engine::Ref<engine::SceneObject>> ItemsPrefabs;
  std::vector<engine::Ref<engine::Button>> itemsButton;
  engine::Ref<engine::SceneObject> ItemParent;
  engine::Ref<engine::SceneObject> CoinIndicator;
  engine::Ref<engine::Image> frigMirroe;  // carries the coin-insert sound
  engine::Ref<engine::SceneObject> OpenDoor1, OpenDoor2, OpenDoor3, OpenDoor4;
  engine::Ref<engine::SceneObject> CloseDoor1, CloseDoor2, CloseDoor3, CloseDoor4;
  // A coin that a spent one is made from again, so the fridge never runs dry (inactive).
  engine::Ref<engine::SceneObject> CoinTemplate;

  // Set by the script.
  int Number = 1;
  engine::Ref<engine::SceneObject> _CoinParent;
  engine::Ref<engine::SceneObject> tempColorPaper;
  int tempcolor = 0;
  engine::Ref<engine::SceneObject> tempTissue;
  int count = 0;
  int _hundredth = 0, _tenth = 0, _oneth = 0;
  engine::Ref<engine::SceneObject> _token;
  engine::Ref<engine::SceneObject> _tempItem;
  std::vector<engine::Ref<engine::BoxCollider2D>> tempcoin;

  // Set when the coin door is first tapped; lasts until the game ends.
  static inline bool chk = false;

  // Sheets, tissues and tokens kept in the room at once; the oldest goes when one more comes.
  static constexpr std::size_t kMaxPile = 6;

  void start() override;
  void update() override;

  void LampClick();
  void PlusClicked();
  void wallLightClicked(int LightId);
  void TelePhoneClicked();
  void TelephoneBtnEnabled();
  void MicClicked();
  engine::Sequence OffMicParticles();
  void PrinterClick();
  void PrinterBtnEnabled();
  void TissueBtnClicked();
  void EnableBtnAgain();
  void TokenMachineClicked();
  void EnableTokenBtn();
  void DoorClicked(int DoorNumber);
  void VacuumClicked();
  void VacuumBtnEnabled();
  void CoinDoorController();
  void CoinColliderController(bool isenable);
  void PlayInsertSound();
  void FrigItemsButtonController(bool isEnabled);
  void CoinIndicatorController(bool isEnabled);
  void FrigItemClicked(int itemNumber);
  void GenerateFrigItems(int arrayindex);
  // A spent coin comes back into the coin box, behind the door as it now stands.
  void RefillCoin();

 private:
  engine::Button* tissueButton() const;
  engine::Button* tokenButton() const;
  engine::Button* vacuumButton() const;
  engine::SequenceHandle micBlink_;
};

}  // namespace game
