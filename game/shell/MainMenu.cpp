#include "game/shell/MainMenu.h"

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "game/common/script_helpers.h"
#include "game/services/AssignAdIds_Kelpa.h"

namespace game {

namespace {
constexpr const char* kPlayRoom = "2-Reception";
}  // namespace

void MainMenu::start() {
  invokeRepeating("GenerateLeave", 0.1, 5.0);
  // The splash and the loading screens hide the banner; the menu is where it shows again.
  if (auto* kit = AssignAdIds_Kelpa::instance.get()) kit->RequestBanner();
  // Play is the tap that comes next: the reception is built and its pictures made meanwhile.
  world().rooms().prepare(kPlayRoom);
}

void MainMenu::onDisable() {
  // The rooms are for play: the banner goes with the menu.
  AssignAdIds_Kelpa::hideBannerIfAny();
}

void MainMenu::update() {
  if (world().input().backPressed() && ExitPanel && !ExitPanel->activeSelf())
    ExitPanel->setActive(true);
  // Per frame, not per second.
  for (const auto* tyre : {&Tyre1, &Tyre2})
    if (*tyre) (*tyre)->rotate({0.0f, 0.0f, -5.0f});
}

void MainMenu::GenerateLeave() {
  TempLeave1 = copyAtRandomPoint(world(), Leave1, Leave_Emitted_Point, rand_point);
  TempLeave2 = copyAtRandomPoint(world(), Leave2, Leave_Emitted_Point, rand_point);
  TempLeave3 = copyAtRandomPoint(world(), Leave3, Leave_Emitted_Point, rand_point);
}

void MainMenu::LoadNextScene() {
  world().rooms().open(kPlayRoom);
}

void MainMenu::btn() {
  setLocalScaleOf(world(), "AB", {0.0f, 0.0f, 0.0f});
}

void MainMenu::btnscale() {
  setLocalScaleOf(world(), "AB", {0.7f, 0.7f, 0.0f});
}

SUNNY_REGISTER(MainMenu) {
  using M = MainMenu;
  engine::describe<M>("MainMenu")
      .field("Tyre1", &M::Tyre1)
      .field("Tyre2", &M::Tyre2)
      .field("Leave1", &M::Leave1)
      .field("Leave2", &M::Leave2)
      .field("Leave3", &M::Leave3)
      .field("Leave_Emitted_Point", &M::Leave_Emitted_Point)
      .field("ExitPanel", &M::ExitPanel)
      .field("rand_point", &M::rand_point)
      .field("TempLeave1", &M::TempLeave1)
      .field("TempLeave2", &M::TempLeave2)
      .field("TempLeave3", &M::TempLeave3)
      .op("GenerateLeave", &M::GenerateLeave)
      .op("LoadNextScene", &M::LoadNextScene)
      .op("btn", &M::btn)
      .op("btnscale", &M::btnscale)
      .op("YesExit", &M::YesExit)
      .op("ExitNo", &M::ExitNo)
      .op("MoreGames", &M::MoreGames)
      .op("RateUs", &M::RateUs)
      .op("CancleBtnClicked", &M::CancleBtnClicked);
}

}  // namespace game
