/*
 * Runs the reception room's taps: lights, telephone, microphone, printer, tissue box, token
 * counter, cupboards, vacuum and coin fridge. Several handlers share one pattern: they disable
 * their button, schedule the method that enables it again, and only then do work that may fail.
 * The coin door's local x scale tells its state, exactly 1 meaning shut, and decides whether the
 * coins' boxes are enabled. FrigItemsButtonController opens the fridge for a pick, FrigItemClicked
 * makes the item and closes it again, and RefillCoin puts a fresh coin beside the template.
 */
#include "game/rooms/reception/ReceptionScene.h"

#include <stdexcept>
#include <string>

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "game/common/room_helpers.h"
#include "game/common/script_helpers.h"
#include "game/rewards/AchievementUpdater.h"
#include "game/services/AssignAdIds_Kelpa.h"
#include "game/shell/SoundManager.h"

namespace game {

namespace {

using rooms::playSound;
using rooms::stopSound;

// Sound numbers of the room's sound manager.
constexpr int kTelephoneSound = 1;
constexpr int kLampSound = 2;
constexpr int kPrinterSound = 3;
constexpr int kCabinSound = 10;
constexpr int kVacuumSound = 20;
constexpr int kTokenSound = 21;

constexpr double kButtonDelay = 1.0;
constexpr double kVacuumDelay = 2.0;
constexpr double kBlinkStep = 0.2;

// Which template each fridge button (1 to 9) gives.
constexpr int kFridgeTemplate[9] = {4, 7, 8, 1, 0, 2, 3, 5, 6};

// The glass front is see-through while the fridge is open for a pick.
constexpr float kGlassClosedAlpha = 0.55f;
constexpr float kGlassOpenAlpha = 0.15f;

using rooms::nearestButton;
using rooms::pictureOf;
using rooms::required;

// Accepts null, so callers can hand over the result of a button lookup without testing it.
void setButton(engine::Button* button, bool on) {
  if (button) button->setEnabled(on);
}

// Gives sheets, tissues and tokens the same limit, kMaxPile, each under its own parent.
engine::SceneObject& printOnto(engine::World& world, const engine::SceneObject& original,
                               engine::SceneObject& parent) {
  return rooms::printOnto(world, original, parent, ReceptionScene::kMaxPile);
}

}  // namespace

void ReceptionScene::start() {
  if (auto* kit = AssignAdIds_Kelpa::instance.get()) kit->LevelStart("Reception Room Start");
  // CoinColliderController works through _CoinParent, so the parent has to be stored before the
  // call below. Without a parent that call changes no box.
  if (CoinDoor)
    if (engine::SceneObject* parent = CoinDoor->object().parent())
      _CoinParent = parent->shared_from_this();
  // Coins behind a shut door cannot be picked until a tap opens it.
  if (CoinDoor) CoinColliderController(CoinDoor->object().transform.localScale.x != 1.0f);
  setLocalScaleOf(world(), "AB", {0.55f, 0.55f, 0.0f});
}

void ReceptionScene::update() {
  // The first tap on the coin door sets chk and nothing here clears it. From then on each update
  // writes the zero scale again, so a scale given to "ind1" elsewhere does not last.
  if (chk) setLocalScaleOf(world(), "ind1", {0.0f, 0.0f, 0.0f});
}

void ReceptionScene::LampClick() {
  playSound(kLampSound);
  engine::Image& ray = required(LampRay, "LampRay");
  ray.setEnabled(!ray.enabled());
}

void ReceptionScene::PlusClicked() {
  playSound(kLampSound);
  engine::Image& plus = required(PlusOutLine, "PlusOutLine");
  // Number is the picture the next tap will show. With three pictures, successive taps show 0, 1,
  // 2, 0, 0, 1, because the tap that wraps leaves Number at 0. An empty list goes straight to the
  // other branch.
  if (Number < static_cast<int>(PlusBg.size())) {
    plus.sprite = PlusBg[static_cast<std::size_t>(Number)];
    ++Number;
  } else {
    // Back to the first picture, and the next tap shows it again.
    plus.sprite = pictureOf(PlusBg, 0, "PlusBg");
    Number = 0;
  }
}

void ReceptionScene::wallLightClicked(int LightId) {
  playSound(kLampSound);
  // Holds pointers to the references, so the chosen light is picked by number without copying the
  // three. LightId counts from 1, hence the subtraction below; any other number has only played
  // the sound.
  engine::Ref<engine::Image>* lights[] = {&WallLight1, &WallLight2, &WallLight3};
  if (LightId < 1 || LightId > 3) return;
  engine::Image& light = required(*lights[LightId - 1], "WallLight");
  // Only an alpha of exactly 1 counts as lit. A light at 0.5 therefore goes to 1 on the first tap
  // and to 0 on the second, and its colour is set to white both times.
  light.color = {1.0f, 1.0f, 1.0f, light.color.a == 1.0f ? 0.0f : 1.0f};
}

void ReceptionScene::TelePhoneClicked() {
  guard(*this, "TelePhoneClicked", [this] {
    engine::Animator& phone = required(TelePhone, "TelePhone");
    setButton(phone.object().getComponent<engine::Button>(), false);
    // Scheduled first: whatever fails below, the button comes back.
    invoke("TelephoneBtnEnabled", kButtonDelay);
    phone.play("TelePhoneRing");
    playSound(kTelephoneSound);
  });
}

void ReceptionScene::TelephoneBtnEnabled() {
  guard(*this, "TelephoneBtnEnabled", [this] {
    // The button is looked up again here, so no raw pointer has to survive the delay.
    setButton(required(TelePhone, "TelePhone").object().getComponent<engine::Button>(), true);
  });
}

void ReceptionScene::MicClicked() {
  required(MicParticals, "MicParticals").setEnabled(true);
  engine::AudioSource& mic = required(Mic, "Mic");
  if (mic.isPlaying()) {
    // Stopping first makes a sound that is still running start over.
    mic.stop();
    mic.play();
  } else {
    mic.play();
  }
  // At most one blink: a new tap starts it afresh.
  if (micBlink_) stopSequence(micBlink_);
  micBlink_ = startSequence(OffMicParticles());
}

engine::Sequence ReceptionScene::OffMicParticles() {
  // Even steps switch the particles off and odd ones on. Seven steps of 0.2 seconds end with i =
  // 6, which is even, so the blink finishes switched off after about 1.4 seconds. An even number
  // of steps would leave the particles on.
  for (int i = 0; i < 7; ++i) {
    co_await engine::wait(kBlinkStep);
    if (MicParticals) MicParticals->setEnabled(i % 2 == 1);
  }
  // Clears the handle of this finished blink, so that the next tap does not try to stop it.
  micBlink_ = {};
}

void ReceptionScene::PrinterClick() {
  guard(*this, "PrinterClick", [this] {
    engine::Button& button = required(PrinterButton, "PrinterButton");
    // Disabled and scheduled before the checks below, so an empty colour list or a missing
    // template still lets the button come back after a second.
    button.setEnabled(false);
    invoke("PrinterBtnEnabled", kButtonDelay);
    if (DifferentColor.empty()) throw std::runtime_error("ReceptionScene.DifferentColor is empty");
    // The list's size is the upper bound, which relies on range leaving that bound out. The test
    // above makes sure there is at least one colour to draw.
    tempcolor = world().random().range(0, static_cast<int>(DifferentColor.size()));
    engine::SceneObject& sheet = printOnto(world(), required(ColorPaper, "ColorPaper"),
                                           required(ColorPaperPosition, "ColorPaperPosition"));
    tempColorPaper = sheet.shared_from_this();
    sheet.transform.localPosition = {-29.5f, 14.0f, 0.0f};
    if (auto* image = sheet.getComponent<engine::Image>())
      image->sprite = DifferentColor[static_cast<std::size_t>(tempcolor)];
    required(PrinterPaper, "PrinterPaper").play();
    playSound(kPrinterSound);
  });
}

void ReceptionScene::PrinterBtnEnabled() {
  guard(*this, "PrinterBtnEnabled", [this] {
    required(PrinterButton, "PrinterButton").setEnabled(true);
    stopSound();
  });
}

// Looked up at each use, so disabling and enabling both go by the present tissueParent. A null
// result is accepted by setButton.
engine::Button* ReceptionScene::tissueButton() const {
  return nearestButton(tissueParent.get());
}

void ReceptionScene::TissueBtnClicked() {
  guard(*this, "TissueBtnClicked", [this] {
    // tissueParent is only demanded further down, after the call that enables the button has been
    // scheduled.
    setButton(tissueButton(), false);
    invoke("EnableBtnAgain", kButtonDelay);
    engine::SceneObject& tissue = printOnto(world(), required(TissuePrefab, "TissuePrefab"),
                                            required(tissueParent, "tissueParent"));
    tissue.transform.localPosition = {1.0f, -48.4f, 0.0f};
    // Remembered so that EnableBtnAgain can switch off this tissue's animation one second later.
    tempTissue = tissue.shared_from_this();
  });
}

void ReceptionScene::EnableBtnAgain() {
  guard(*this, "EnableBtnAgain", [this] {
    setButton(tissueButton(), true);
    // The tissue stays where its pull-out has brought it.
    if (tempTissue)
      if (auto* anim = tempTissue->getComponent<engine::Animation>()) anim->setEnabled(false);
  });
}

// The button is searched for from the Hundred digit's object, so without that digit there is no
// button to disable or enable.
engine::Button* ReceptionScene::tokenButton() const {
  return Hundred ? nearestButton(&Hundred->object()) : nullptr;
}

void ReceptionScene::TokenMachineClicked() {
  guard(*this, "TokenMachineClicked", [this] {
    playSound(kTokenSound);
    setButton(tokenButton(), false);
    invoke("EnableTokenBtn", kButtonDelay);
    engine::SceneObject& token =
        printOnto(world(), required(Token, "Token"), required(TokenParent, "TokenParent"));
    token.name = "Token";
    _token = token.shared_from_this();
    ++count;
    // Three digits: after 999 the counter starts again at 000.
    const int shown = count % 1000;
    // Splits the shown number into its digits. A count of 1234 shows 234, giving 2, 3 and 4, while
    // a count of 1000 gives three zeros. count itself is not reset.
    _hundredth = shown / 100;
    _tenth = (shown % 100) / 10;
    _oneth = shown % 10;
    const std::pair<engine::Ref<engine::Image>*, int> digits[] = {
        {&Hundred, _hundredth}, {&Ten, _tenth}, {&One, _oneth}};
    for (const auto& [image, digit] : digits) {
      // The token has been made and counted by now, so a missing digit image stops only the
      // display from this digit on.
      engine::Image& d = required(*image, "Hundred/Ten/One");
      d.sprite = pictureOf(Numbers, digit, "Numbers");
      d.setNativeSize();
    }
  });
}

void ReceptionScene::EnableTokenBtn() {
  guard(*this, "EnableTokenBtn", [this] {
    setButton(tokenButton(), true);
    stopSound();
  });
}

void ReceptionScene::DoorClicked(int DoorNumber) {
  guard(*this, "DoorClicked", [this, DoorNumber] {
    playSound(kCabinSound);
    // Pairs of pointers let required check only the tapped door, so an unset reference at another
    // door does not matter. DoorNumber 1 uses entry 0, and the range test must stay ahead of the
    // indexing.
    const std::pair<engine::Ref<engine::SceneObject>*, engine::Ref<engine::SceneObject>*> doors[] =
        {{&OpenDoor1, &CloseDoor1},
         {&OpenDoor2, &CloseDoor2},
         {&OpenDoor3, &CloseDoor3},
         {&OpenDoor4, &CloseDoor4}};
    if (DoorNumber < 1 || DoorNumber > 4) {
      world().log().info("Door Not Matched");
      return;
    }
    rooms::swapShown(required(*doors[DoorNumber - 1].first, "OpenDoor"),
                     required(*doors[DoorNumber - 1].second, "CloseDoor"));
  });
}

engine::Button* ReceptionScene::vacuumButton() const {
  // Null when there is no vacuum or no button is found on it; setButton then does nothing.
  return Vacuum ? Vacuum->object().getComponentInChildren<engine::Button>(true) : nullptr;
}

void ReceptionScene::VacuumClicked() {
  guard(*this, "VacuumClicked", [this] {
    engine::Animation& vacuum = required(Vacuum, "Vacuum");
    setButton(vacuumButton(), false);
    // The vacuum stays disabled for two seconds, twice as long as the other buttons, and its sound
    // is stopped at the end of that time.
    invoke("VacuumBtnEnabled", kVacuumDelay);
    playSound(kVacuumSound);
    vacuum.play();
  });
}

void ReceptionScene::VacuumBtnEnabled() {
  guard(*this, "VacuumBtnEnabled", [this] {
    // The button first: a missing achievement keeper must not leave the vacuum dead.
    setButton(vacuumButton(), true);
    stopSound();
    // Credited when the delay ends and not at the tap, so the progress comes after the vacuum's
    // run.
    if (auto* achievements = AchievementUpdater::Instance.get()) achievements->Add("vaccum", 50);
  });
}

void ReceptionScene::CoinDoorController() {
  guard(*this, "CoinDoorController", [this] {
    setLocalScaleOf(world(), "ind1", {0.0f, 0.0f, 0.0f});
    chk = true;
    engine::Animator& door = required(CoinDoor, "CoinDoor");
    // This is the state before the tap. When the door was shut, "Door" gets 1 and the coins' boxes
    // are enabled; otherwise it gets 2 and they are disabled. A scale other than exactly 1 counts
    // as open.
    const bool closed = door.object().transform.localScale.x == 1.0f;
    door.setInteger("Door", closed ? 1 : 2);
    CoinColliderController(closed);
  });
}

void ReceptionScene::CoinColliderController(bool isenable) {
  // The list is rebuilt on each call, so it holds the boxes found this time, and it is left empty
  // when there is no parent.
  tempcoin.clear();
  if (!_CoinParent) return;
  for (auto* box : _CoinParent->getComponentsInChildren<engine::BoxCollider2D>()) {
    box->setEnabled(isenable);
    tempcoin.push_back(box->ref<engine::BoxCollider2D>());
  }
}

void ReceptionScene::PlayInsertSound() {
  auto* sound = required(frigMirroe, "frigMirroe").object().getComponent<engine::AudioSource>();
  if (!sound) return;
  // Restarts the sound when coins follow each other quickly. Without an audio source the method
  // does nothing.
  if (sound->isPlaying()) sound->stop();
  sound->play();
}

void ReceptionScene::FrigItemsButtonController(bool isEnabled) {
  // Only opening makes a click; closing after a pick is silent.
  if (isEnabled)
    if (auto* sound = SoundManager::Instance.get()) sound->playClick();
  for (const auto& button : itemsButton)
    if (button) button->setEnabled(isEnabled);
  if (frigMirroe) {
    // The glass takes taps while the fridge is closed and lets them through to the item buttons
    // while it is open, so it must always be the opposite of the buttons.
    frigMirroe->raycastTarget = !isEnabled;
    frigMirroe->color.a = isEnabled ? kGlassOpenAlpha : kGlassClosedAlpha;
  }
}

void ReceptionScene::CoinIndicatorController(bool isEnabled) {
  if (CoinIndicator) CoinIndicator->setActive(isEnabled);
}

void ReceptionScene::FrigItemClicked(int itemNumber) {
  guard(*this, "FrigItemClicked", [this, itemNumber] {
    if (itemNumber >= 1 && itemNumber <= 9) {
      // Buttons count from 1 and the table from 0: button 1 reads entry 0 and gives template 4,
      // button 9 reads entry 8 and gives template 6. If making the item throws, neither the credit
      // nor the closing call is reached, so the fridge stays open for another pick.
      GenerateFrigItems(kFridgeTemplate[itemNumber - 1]);
      if (auto* achievements = AchievementUpdater::Instance.get()) achievements->Add("fridge", 10);
    }
    FrigItemsButtonController(false);
  });
}

void ReceptionScene::GenerateFrigItems(int arrayindex) {
  // This is also registered as an op, so the index is checked here and not left to the table in
  // FrigItemClicked. The exception leaves this method, and a caller has to handle it.
  if (arrayindex < 0 || arrayindex >= static_cast<int>(ItemsPrefabs.size()))
    throw std::out_of_range("ReceptionScene.ItemsPrefabs has no item " +
                            std::to_string(arrayindex));
  engine::SceneObject& original =
      required(ItemsPrefabs[static_cast<std::size_t>(arrayindex)], "ItemsPrefabs");
  engine::SceneObject& item = world().instantiate(original, &required(ItemParent, "ItemParent"));
  // The copy takes the template's name, so code that looks at names sees the same one for both.
  item.name = original.name;
  item.transform.localPosition = {0.0f, 0.0f, 0.0f};
  // Shows the copy even when the template itself is kept inactive.
  item.setActive(true);
  _tempItem = item.shared_from_this();
}

void ReceptionScene::RefillCoin() {
  guard(*this, "RefillCoin", [this] {
    engine::SceneObject& original = required(CoinTemplate, "CoinTemplate");
    // The copy goes under the template's own parent. The fridge slot knows a coin by its tag and
    // not by the name set below, so the template has to carry the tag "Coin".
    engine::SceneObject& coin = world().instantiate(original, original.parent(), false);
    coin.name = "Coin";
    coin.setActive(true);
    // Behind a closed door a coin cannot be picked, as the door's colliders rule.
    if (auto* box = coin.getComponent<engine::BoxCollider2D>())
      box->setEnabled(CoinDoor && CoinDoor->object().transform.localScale.x != 1.0f);
  });
}

SUNNY_REGISTER(ReceptionScene) {
  using R = ReceptionScene;
  // The names here are strings of their own and do not follow a renamed member. chk and micBlink_
  // are not among the registered fields.
  engine::describe<R>("ReceptionScene")
      .field("LampRay", &R::LampRay)
      .field("PlusBg", &R::PlusBg)
      .field("PlusOutLine", &R::PlusOutLine)
      .field("WallLight1", &R::WallLight1)
      .field("WallLight2", &R::WallLight2)
      .field("WallLight3", &R::WallLight3)
      .field("TelePhone", &R::TelePhone)
      .field("Mic", &R::Mic)
      .field("MicParticals", &R::MicParticals)
      .field("Vacuum", &R::Vacuum)
      .field("ColorPaper", &R::ColorPaper)
      .field("DifferentColor", &R::DifferentColor)
      .field("PrinterPaper", &R::PrinterPaper)
      .field("PrinterButton", &R::PrinterButton)
      .field("ColorPaperPosition", &R::ColorPaperPosition)
      .field("TissuePrefab", &R::TissuePrefab)
      .field("tissueParent", &R::tissueParent)
      .field("TokenParent", &R::TokenParent)
      .field("Token", &R::Token)
      .field("Numbers", &R::Numbers)
      .field("Hundred", &R::Hundred)
      .field("Ten", &R::Ten)
      .field("One", &R::One)
      .field("CoinDoor", &R::CoinDoor)
      .field("ItemsPrefabs", &R::ItemsPrefabs)
      .field("itemsButton", &R::itemsButton)
      .field("ItemParent", &R::ItemParent)
      .field("CoinIndicator", &R::CoinIndicator)
      .field("frigMirroe", &R::frigMirroe)
      .field("OpenDoor1", &R::OpenDoor1)
      .field("OpenDoor2", &R::OpenDoor2)
      .field("OpenDoor3", &R::OpenDoor3)
      .field("OpenDoor4", &R::OpenDoor4)
      .field("CloseDoor1", &R::CloseDoor1)
      .field("CloseDoor2", &R::CloseDoor2)
      .field("CloseDoor3", &R::CloseDoor3)
      .field("CloseDoor4", &R::CloseDoor4)
      .field("CoinTemplate", &R::CoinTemplate)
      .field("Number", &R::Number)
      .field("_CoinParent", &R::_CoinParent)
      .field("tempColorPaper", &R::tempColorPaper)
      .field("tempcolor", &R::tempcolor)
      .field("tempTissue", &R::tempTissue)
      .field("count", &R::count)
      .field("_hundredth", &R::_hundredth)
      .field("_tenth", &R::_tenth)
      .field("_oneth", &R::_oneth)
      .field("_token", &R::_token)
      .field("_tempItem", &R::_tempItem)
      .field("tempcoin", &R::tempcoin)
      .op("LampClick", &R::LampClick)
      .op("PlusClicked", &R::PlusClicked)
      .op("wallLightClicked", &R::wallLightClicked)
      .op("TelePhoneClicked", &R::TelePhoneClicked)
      .op("TelephoneBtnEnabled", &R::TelephoneBtnEnabled)
      .op("MicClicked", &R::MicClicked)
      .op("OffMicParticles", &R::OffMicParticles)
      .op("PrinterClick", &R::PrinterClick)
      .op("PrinterBtnEnabled", &R::PrinterBtnEnabled)
      .op("TissueBtnClicked", &R::TissueBtnClicked)
      .op("EnableBtnAgain", &R::EnableBtnAgain)
      .op("TokenMachineClicked", &R::TokenMachineClicked)
      .op("EnableTokenBtn", &R::EnableTokenBtn)
      .op("DoorClicked", &R::DoorClicked)
      .op("VacuumClicked", &R::VacuumClicked)
      .op("VacuumBtnEnabled", &R::VacuumBtnEnabled)
      .op("CoinDoorController", &R::CoinDoorController)
      .op("CoinColliderController", &R::CoinColliderController)
      .op("PlayInsertSound", &R::PlayInsertSound)
      .op("FrigItemsButtonController", &R::FrigItemsButtonController)
      .op("CoinIndicatorController", &R::CoinIndicatorController)
      .op("FrigItemClicked", &R::FrigItemClicked)
      .op("GenerateFrigItems", &R::GenerateFrigItems)
      .op("RefillCoin", &R::RefillCoin);
}

}  // namespace game
