/*
 * Passes a press of the capture button on to GeneralScript, together with the object to hide
 * during the picture. That object is looked up once, in start, so a press before then passes on
 * whatever BtnHome already holds.
 */
#include "game/services/CaptureScrn.h"

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "game/services/GeneralScript.h"

namespace game {

// Creates the object only while the shared reference is empty, so later calls return the same
// component.
CaptureScrn* CaptureScrn::Instance(engine::World& world) {
  if (!instance) {
    auto& c = world.createObject("CaptureScrn").addComponent<CaptureScrn>();
    instance = c.ref<CaptureScrn>();
  }
  return instance.get();
}

void CaptureScrn::awake() {
  // A later copy leaves the first one in place as the shared instance.
  if (!instance) instance = ref<CaptureScrn>();
}

void CaptureScrn::start() {
  if (engine::SceneObject* buttons = world().find("buttons")) BtnHome = buttons->shared_from_this();
}

void CaptureScrn::CaptureButtonUp() {
  CaptureScreen();
}

// Hiding the buttons and taking no picture would leave them hidden: the picture is taken by the
// service object, which shows them again once it has it.
void CaptureScrn::CaptureScreen() {
  world().log().info("hello");
  world().log().info("Inside the capture screen");
  world().log().info("Application Data-->" + world().options().dataDir.string());
  // Without a GeneralScript nothing is hidden and no picture is taken; a press during a running
  // capture is dropped there.
  if (GeneralScript* general = GeneralScript::_instance.get()) general->TakeScreenShot(BtnHome);
}

void CaptureScrn::disableButtons() {
  if (BtnHome) BtnHome->setActive(false);
}

void CaptureScrn::enableButtons() {
  world().log().info("btn visible");
  if (BtnHome) BtnHome->setActive(true);
}

SUNNY_REGISTER(CaptureScrn) {
  using C = CaptureScrn;
  engine::describe<C>("CaptureScrn")
      .field("BtnHome", &C::BtnHome)
      .op("CaptureButtonUp", &C::CaptureButtonUp)
      .op("CaptureScreen", &C::CaptureScreen)
      .op("disableButtons", &C::disableButtons)
      .op("enableButtons", &C::enableButtons);
}

}  // namespace game
