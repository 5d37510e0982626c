#include "game/rooms/gayni/BedCollider.h"

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "game/characters/PlayerSittingController.h"
#include "game/rooms/gayni/Gayni.h"

namespace game {

namespace {

struct HeadEntry {
  std::string_view name;
  int oneBed;   // BedTrigger(_CharName)
  int twoBeds;  // BedTrigger(_CharName, BedNumber)
};

// The sleeping-head pictures in `Heads`, by character; those below 6 are not used. Each person of
// the strip has a picture of their own: "BabyGirl2" takes the free index 20 and "BabyGirl1" keeps
// 21 in both forms, so neither of them shows another's head (21 and Girl2's 22 were shared).
constexpr HeadEntry kHeads[] = {
    {"Man1", 7, 7},        {"Man2", 6, 6},        {"Man3", 8, 8},        {"Women1", 9, 9},
    {"Women2", 10, 10},    {"Women3", 11, 11},    {"Women4", 12, 12},    {"Boy1", 14, 14},
    {"Boy2", 13, 13},      {"Boy3", 15, 15},      {"Girl1", 23, 23},     {"Girl2", 22, 22},
    {"Girl3", 24, 24},     {"BabyBoy1", 18, 18},  {"BabyBoy2", 17, 17},  {"BabyBoy3", 16, 16},
    {"BabyGirl1", 21, 21}, {"BabyGirl2", 20, 20}, {"BabyGirl3", 19, 19},
};

bool isMother(std::string_view name) {
  return name == "Women1" || name == "Women2" || name == "Women3" || name == "Women4";
}

// Getting up from bed 1: the local x a character is put back at, by room.
std::optional<float> wakeX(std::string_view room) {
  if (room == "7-HeartPatient") return -700.0f;
  if (room == "8-PatientWard") return -300.0f;
  if (room == "6-Gayni") return 750.0f;
  return std::nullopt;
}
constexpr float kBed2WakeX = 1100.0f;

void setActive(const engine::Ref<engine::SceneObject>& o, bool on) {
  if (o) o->setActive(on);
}

void setActive(const engine::Ref<engine::Image>& image, bool on) {
  if (image) image->object().setActive(on);
}

void enableBox(engine::SceneObject& o) {
  if (auto* box = o.getComponent<engine::BoxCollider2D>()) box->setEnabled(true);
}

void enableImage(engine::SceneObject* o, bool on) {
  if (auto* image = o ? o->getComponent<engine::Image>() : nullptr) image->setEnabled(on);
}

}  // namespace

std::optional<int> BedCollider::headIndex(std::string_view name, bool twoBeds) {
  for (const auto& entry : kHeads)
    if (entry.name == name) return twoBeds ? entry.twoBeds : entry.oneBed;
  return std::nullopt;
}

void BedCollider::takeInstance() {
  // A bed script of a closed room has been destroyed with it and reads as none.
  if (!_instance) _instance = ref<BedCollider>();
}

void BedCollider::awake() {
  takeInstance();
}

void BedCollider::start() {
  takeInstance();
}

void BedCollider::wakeIfTaken(int bed) {
  const auto& blanket = bed == 1 ? Blanket : Blanket2;
  if (!blanket || !blanket->activeSelf()) return;
  // The one in bed gets up rather than being lost under the new sleeper; the bed's drop zone keeps
  // the state that the character script gave it.
  const auto& zone = bed == 1 ? Bed1 : Bed2;
  const bool zoneOn = zone && zone->enabled();
  world().log().info("Bed " + std::to_string(bed) +
                     " taken: " + (bed == 1 ? SleepingCharName : SleepingCharName2) + " gets up");
  if (bed == 1)
    HeadUp();
  else
    Head2CLicked();
  if (zone) zone->setEnabled(zoneOn);
}

void BedCollider::BedTrigger(const std::string& _CharName) {
  world().log().info("Char Name : " + _CharName);
  wakeIfTaken(1);
  setActive(Blanket, true);
  setActive(SleepingHead, true);
  SleepingCharName = _CharName;
  if (auto index = headIndex(_CharName, false))
    ChangeHeadSprites(*index);
  else
    world().log().info("Character Not Matched");

  if (world().rooms().activeName() != "6-Gayni" || !isMother(_CharName)) return;
  Gayni* ward = Gayni::_instance.get();
  if (!ward) return;
  // One birth at a time: a second mother waits in bed while the curtain is still drawn.
  if (isInvoking("CurtainOff_Born")) {
    world().log().info("A baby is being born already");
    return;
  }
  if (!ward->curtainDrawn()) ward->CurtainClicked();
  invoke("CurtainOff_Born", kBirthSeconds);
}

void BedCollider::CurtainOff_Born() {
  Gayni* ward = Gayni::_instance.get();
  if (!ward) return;
  // Opened by a tap meanwhile: it stays open, so the birth never ends behind a drawn curtain.
  if (ward->curtainDrawn()) ward->CurtainClicked();
  ward->BabyBornSettings();
}

void BedCollider::ChangeHeadSprites(int _num) {
  ChangeHeadSprites(_num, 1);
}

void BedCollider::ChangeHeadSprites(int _num, int Bed) {
  engine::Image* head = Bed == 1 ? SleepingHead.get() : Bed == 2 ? SleepingHead2.get() : nullptr;
  if (!head) return;
  if (_num < 0 || _num >= static_cast<int>(Heads.size())) {
    world().log().error("BedCollider: no head picture " + std::to_string(_num));
    return;
  }
  head->sprite = Heads[static_cast<std::size_t>(_num)];
  head->setNativeSize();
}

void BedCollider::BedTrigger(const std::string& _CharName, const std::string& BedNumber) {
  if (BedNumber == "Bed1") {
    wakeIfTaken(1);
    setActive(Blanket, true);
    setActive(SleepingHead, true);
    SleepingCharName = _CharName;
    _bednumber = 1;
  } else if (BedNumber == "Bed2") {
    wakeIfTaken(2);
    setActive(Blanket2, true);
    setActive(SleepingHead2, true);
    SleepingCharName2 = _CharName;
    _bednumber = 2;
  }
  if (auto index = headIndex(_CharName, true))
    ChangeHeadSprites(*index, _bednumber);
  else
    world().log().info("Character Not Matched");
}

std::vector<engine::SceneObject*> BedCollider::charactersNamed(const std::string& name) const {
  std::vector<engine::SceneObject*> found;
  for (const auto& c : Characters)
    if (c && c->name == name) found.push_back(c.get());
  if (!found.empty() || name.empty()) return found;
  world().forEachObject([&](engine::SceneObject& o) {
    if (found.empty() && o.name == name && !o.activeSelf() &&
        o.getComponent<PlayerSittingController>())
      found.push_back(&o);
  });
  return found;
}

void BedCollider::HeadUp() {
  setActive(SleepingHead, false);
  setActive(Blanket, false);
  const std::string& room = world().rooms().activeName();
  const auto x = wakeX(room);
  for (engine::SceneObject* c : charactersNamed(SleepingCharName)) {
    if (x) {
      c->transform.localPosition.x = *x;
      enableBox(*c);
    }
    if (room == "6-Gayni" && isMother(c->name)) {
      // The mother stands up slim again: the figure's first picture on, the third off.
      engine::SceneObject* figure = c->child(0);
      enableImage(figure ? figure->child(0) : nullptr, true);
      enableImage(figure ? figure->child(2) : nullptr, false);
    }
    c->setActive(true);
  }
  if (Bed1) Bed1->setEnabled(true);
}

void BedCollider::Head2CLicked() {
  setActive(SleepingHead2, false);
  setActive(Blanket2, false);
  for (const auto& c : Characters)
    if (c && c->name != SleepingCharName2) world().log().info("NotMatched");
  for (engine::SceneObject* c : charactersNamed(SleepingCharName2)) {
    c->transform.localPosition.x = kBed2WakeX;
    c->setActive(true);
    enableBox(*c);
  }
  if (Bed2) Bed2->setEnabled(true);
}

SUNNY_REGISTER(BedCollider) {
  using B = BedCollider;
  engine::describe<B>("BedCollider")
      .field("Blanket", &B::Blanket)
      .field("Blanket2", &B::Blanket2)
      .field("Bed1", &B::Bed1)
      .field("Bed2", &B::Bed2)
      .field("SleepingHead", &B::SleepingHead)
      .field("SleepingHead2", &B::SleepingHead2)
      .field("Heads", &B::Heads)
      .field("Characters", &B::Characters)
      .field("SleepingCharName", &B::SleepingCharName)
      .field("SleepingCharName2", &B::SleepingCharName2)
      .field("_bednumber", &B::_bednumber)
      .op("BedTrigger", static_cast<void (B::*)(const std::string&)>(&B::BedTrigger))
      .op("ChangeHeadSprites", static_cast<void (B::*)(int)>(&B::ChangeHeadSprites))
      .op("HeadUp", &B::HeadUp)
      .op("Head2CLicked", &B::Head2CLicked)
      .op("CurtainOff_Born", &B::CurtainOff_Born);
}

}  // namespace game
