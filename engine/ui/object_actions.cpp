/*
 * Gives room data named operations to show, hide and toggle objects, open a room and quit. Those
 * that take a target pass it through required(), which throws on an empty reference before
 * anything is changed; the others act on the component's own object or on the world.
 */
#include "engine/ui/object_actions.h"

#include <stdexcept>

#include "engine/core/registry.h"
#include "engine/core/world.h"

namespace engine {

namespace {

// The message starts with the operation's name, as in "Hide: no object given".
SceneObject& required(const Ref<SceneObject>& target, const char* op) {
  if (!target) throw std::runtime_error(std::string(op) + ": no object given");
  return *target;
}

}  // namespace

void ObjectActions::SetActiveTrue() {
  object().setActive(true);
}

void ObjectActions::SetActiveFalse() {
  object().setActive(false);
}

void ObjectActions::Show(Ref<SceneObject> target) {
  required(target, "Show").setActive(true);
}

void ObjectActions::Hide(Ref<SceneObject> target) {
  required(target, "Hide").setActive(false);
}

void ObjectActions::Toggle(Ref<SceneObject> target) {
  SceneObject& o = required(target, "Toggle");
  o.setActive(!o.activeSelf());
}

void ObjectActions::OpenRoom(std::string name) {
  world().rooms().open(name);
}

void ObjectActions::Quit() {
  world().requestQuit();
}

// Bindings find an operation by the string given here, so renaming one breaks the data that uses
// it.
SUNNY_REGISTER(ObjectActions) {
  describe<ObjectActions>("ObjectActions")
      .op("SetActiveTrue", &ObjectActions::SetActiveTrue)
      .op("SetActiveFalse", &ObjectActions::SetActiveFalse)
      .op("Show", &ObjectActions::Show)
      .op("Hide", &ObjectActions::Hide)
      .op("Toggle", &ObjectActions::Toggle)
      .op("OpenRoom", &ObjectActions::OpenRoom)
      .op("Quit", &ObjectActions::Quit);
}

}  // namespace engine
