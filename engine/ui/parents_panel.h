#pragma once

#include "engine/core/assets.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace engine {

// The parents' settings panel (content/prefabs/shell/parents_panel.json), opened through the
// parental gate: music and effects volume in steps, mute, ads off, analytics off, and "start
// afresh", which clears the progress after a second question. Every change is saved at once
// (ParentSettings); the panel shows the settings as they are whenever it is open.
class ParentsPanel : public Component {
 public:
  Ref<SceneObject> musicBar;  // objects with a filled Image: the volume as its fill
  Ref<SceneObject> effectsBar;
  Ref<SceneObject> muteSwitch;  // objects with an Image showing switchOn or switchOff
  Ref<SceneObject> adsSwitch;
  Ref<SceneObject> analyticsSwitch;
  Sprite switchOn;
  Sprite switchOff;
  Ref<SceneObject> confirmPanel;  // "start afresh?", shown over the panel
  float step = 0.1f;

  void MusicDown();
  void MusicUp();
  void EffectsDown();
  void EffectsUp();
  void ToggleMute();
  void ToggleAds();
  void ToggleAnalytics();
  void AskStartAfresh();
  void StartAfresh();  // the second confirmation: the progress goes
  void KeepProgress();
  void Close();

  void onEnable() override;
  void update() override;

 private:
  void changeVolume(bool music, float by);
};

}  // namespace engine
