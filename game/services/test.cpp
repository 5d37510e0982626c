#include "game/services/test.h"

#include <string>

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "game/services/AssignAdIds_Kelpa.h"

namespace game {

namespace {

AssignAdIds_Kelpa* holder() {
  return AssignAdIds_Kelpa::instance.get();
}

}  // namespace

void test::TestInterstitial() {
  if (adCaller) adCaller->setActive(!adCaller->activeSelf());
}

void test::CallBaner() {
  if (auto* h = holder()) h->ShowBanner();
}

void test::LoadScene(int index) {
  world().rooms().loadAsync(index);
}

void test::LevelStart() {
  if (auto* h = holder()) h->LevelStart("Gameplay");
}

void test::LevelStartByNumber() {
  if (auto* h = holder()) h->LevelStart("Gameplay", std::to_string(startNum));
  startNum += 1;
}

void test::LevelComplete() {
  const int t = world().random().range(0, 200);
  if (auto* h = holder()) h->LevelComplete("Gameplay", static_cast<float>(t));
}

void test::LevelCompleteByNumber() {
  const int t = world().random().range(0, 200);
  if (auto* h = holder())
    h->LevelComplete("Gameplay", static_cast<float>(t), std::to_string(EndNum));
  EndNum += 1;
}

void test::LevelFail() {
  if (auto* h = holder()) h->LevelFail("Gameplay", "Out of fuel");
}

void test::LevelFailByNumber() {
  if (auto* h = holder()) h->LevelFail("Gameplay", "Time out", std::to_string(FailNum));
  FailNum += 1;
}

void test::ResetNum() {
  startNum = 0;
  EndNum = 0;
  FailNum = 0;
}

SUNNY_REGISTER(test) {
  engine::describe<test>("test")
      .field("ext", &test::ext)
      .field("adCaller", &test::adCaller)
      .field("startNum", &test::startNum)
      .field("EndNum", &test::EndNum)
      .field("FailNum", &test::FailNum)
      .op("TestInterstitial", &test::TestInterstitial)
      .op("CallBaner", &test::CallBaner)
      .op("LoadScene", &test::LoadScene)
      .op("LevelStart", &test::LevelStart)
      .op("LevelStartByNumber", &test::LevelStartByNumber)
      .op("LevelComplete", &test::LevelComplete)
      .op("LevelCompleteByNumber", &test::LevelCompleteByNumber)
      .op("LevelFail", &test::LevelFail)
      .op("LevelFailByNumber", &test::LevelFailByNumber)
      .op("ResetNum", &test::ResetNum);
}

}  // namespace game
