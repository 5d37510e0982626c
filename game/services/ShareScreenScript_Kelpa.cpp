/*
 * Collects the objects to leave out of the picture and hands them to GeneralScript, which takes
 * the screenshot; nothing is hidden here.
 */
#include "game/services/ShareScreenScript_Kelpa.h"

#include <vector>

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "game/common/script_helpers.h"
#include "game/services/GeneralScript.h"

namespace game {

void ShareScreenScript_Kelpa::ShareScreenShot() {
  guard(*this, "ShareScreenShot", [&] {
    GeneralScript* general = GeneralScript::_instance.get();
    if (!general) return;  // no service object: nothing to do
    std::vector<engine::Ref<engine::SceneObject>> hide;
    // An empty tag means nothing is hidden, and the picture is still taken.
    if (!hideTag.empty())
      for (engine::SceneObject* o : world().findAllWithTag(hideTag))
        hide.emplace_back(o->shared_from_this());
    // The list is moved because GeneralScript keeps working with it after this method's own
    // variable is done.
    general->TakeScreenShot(std::move(hide));
  });
}

SUNNY_REGISTER(ShareScreenScript_Kelpa) {
  using S = ShareScreenScript_Kelpa;
  engine::describe<S>("ShareScreenScript_Kelpa")
      .field("hideTag", &S::hideTag)
      .op("ShareScreenShot", &S::ShareScreenShot);
}

}  // namespace game
