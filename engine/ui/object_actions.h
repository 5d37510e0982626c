#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace engine {

// Operations that buttons in room files bind to without a script of their own: show or hide
// objects, open a room, quit.
class ObjectActions : public Component {
 public:
  void SetActiveTrue();  // this object
  void SetActiveFalse();
  void Show(Ref<SceneObject> target);
  void Hide(Ref<SceneObject> target);
  void Toggle(Ref<SceneObject> target);
  void OpenRoom(std::string name);
  void Quit();
};

}  // namespace engine
