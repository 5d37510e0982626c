#include "game/shell/MainMenu.h"

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "game/common/script_helpers.h"

namespace game {

void MainMenu::start() {
  invokeRepeating("GenerateLeave", 0.1, 5.0);
}

void MainMenu::update() {
  if (world().input().backPressed() && ExitPanel && !ExitPanel->activeSelf())
    ExitPanel->setActive(true);
  // Per frame, not per second.
  for (const auto* tyre : {&Tyre1, &Tyre2})
    if (*tyre) (*tyre)->rotate({0.0f, 0.0f, -5.0f});
}

engine::Ref<engine::SceneObject> MainMenu::emitLeave(
    const engine::Ref<engine::SceneObject>& leave) {
  if (!leave || Leave_Emitted_Point.empty()) return {};
  rand_point = world().random().range(0, static_cast<int>(Leave_Emitted_Point.size()));
  const auto& point = Leave_Emitted_Point[static_cast<std::size_t>(rand_point)];
  if (!point) return {};
  engine::SceneObject& copy = world().instantiate(*leave, point.get());
  copy.transform.localPosition = {0.0f, 0.0f, 0.0f};
  return copy.shared_from_this();
}

void MainMenu::GenerateLeave() {
  TempLeave1 = emitLeave(Leave1);
  TempLeave2 = emitLeave(Leave2);
  TempLeave3 = emitLeave(Leave3);
}

void MainMenu::LoadNextScene() {
  world().rooms().open("2-Reception");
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
