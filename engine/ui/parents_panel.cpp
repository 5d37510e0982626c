/*
 * Turns the panel's buttons into changes of the parents' settings and draws those settings back. A
 * change copies the current values, alters one and hands the whole set to set(). The panel keeps
 * no copy of its own, so update() also shows changes made elsewhere. Starting afresh works on the
 * store and the rooms instead, after a question on confirmPanel.
 */
#include "engine/ui/parents_panel.h"

#include <cmath>

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/render/graphics.h"
#include "engine/services/parent_settings.h"
#include "engine/store/store.h"

namespace engine {

namespace {

// A bar that is not set, or has no Image, is skipped, so a panel may go without it.
void showFill(const Ref<SceneObject>& bar, float value) {
  if (!bar) return;
  if (auto* image = bar->getComponent<Image>()) image->setFill(value);
}

void showSwitch(const Ref<SceneObject>& sw, bool on, const Sprite& onSprite,
                const Sprite& offSprite) {
  if (!sw) return;
  if (auto* image = sw->getComponent<Image>()) image->sprite = on ? onSprite : offSprite;
}

}  // namespace

// Only the sign of `by` counts; the distance comes from step. With step 0.1, a volume of 0.7 going
// up is 7 steps plus 1, so 0.8; one of 0.44 going down rounds to 4 steps, less 1, so 0.3. A step
// of zero or less leaves the volume as it is.
void ParentsPanel::changeVolume(bool music, float by) {
  auto& settings = world().parentSettings();
  auto v = settings.values();
  // Refers into the local copy, so the settings do not change until set() is called.
  float& volume = music ? v.musicVolume : v.effectsVolume;
  // Whole steps, so that ten taps down reach silence exactly.
  const float steps = step > 0.0f ? std::round(volume / step) + (by > 0 ? 1.0f : -1.0f) : 0.0f;
  volume = step > 0.0f ? steps * step : volume;
  settings.set(v);
}

void ParentsPanel::MusicDown() {
  changeVolume(true, -step);
}
void ParentsPanel::MusicUp() {
  changeVolume(true, step);
}
void ParentsPanel::EffectsDown() {
  changeVolume(false, -step);
}
void ParentsPanel::EffectsUp() {
  changeVolume(false, step);
}

void ParentsPanel::ToggleMute() {
  auto v = world().parentSettings().values();
  // The two volumes are not touched, so they are still there when the sound comes back.
  v.mute = !v.mute;
  world().parentSettings().set(v);
}

void ParentsPanel::ToggleAds() {
  auto v = world().parentSettings().values();
  v.adsOff = !v.adsOff;
  world().parentSettings().set(v);
}

void ParentsPanel::ToggleAnalytics() {
  auto v = world().parentSettings().values();
  v.analyticsOff = !v.analyticsOff;
  world().parentSettings().set(v);
}

// Only shows the question; the clearing waits for StartAfresh(). Without a confirmPanel nothing
// happens.
void ParentsPanel::AskStartAfresh() {
  if (confirmPanel) confirmPanel->setActive(true);
}

void ParentsPanel::StartAfresh() {
  World& w = world();
  w.store().deleteAll();
  // deleteAll() empties the copy in memory at once but only queues the change to the file.
  // Flushing here commits it before the room is reloaded instead of at the end of the frame; if
  // the write fails, it stays queued for the next flush.
  w.store().flush();
  w.log().info("parents: start afresh, the progress is cleared");
  if (confirmPanel) confirmPanel->setActive(false);
  object().setActive(false);
  // Opened again, the room and its scripts read the empty store.
  w.rooms().reload();
}

void ParentsPanel::KeepProgress() {
  if (confirmPanel) confirmPanel->setActive(false);
}

void ParentsPanel::Close() {
  object().setActive(false);
}

// Close() leaves confirmPanel as it is, so a question left open is put away here. Calling update()
// at once makes the panel show the current settings from the start.
void ParentsPanel::onEnable() {
  if (confirmPanel) confirmPanel->setActive(false);
  update();
}

void ParentsPanel::update() {
  const auto& v = world().parentSettings().values();
  showFill(musicBar, v.musicVolume);
  showFill(effectsBar, v.effectsVolume);
  showSwitch(muteSwitch, v.mute, switchOn, switchOff);
  // The ads and analytics flags are negative: switchOn here means that ads, or analytics, are off.
  showSwitch(adsSwitch, v.adsOff, switchOn, switchOff);
  showSwitch(analyticsSwitch, v.analyticsOff, switchOn, switchOff);
}

SUNNY_REGISTER(ParentsPanel) {
  using P = ParentsPanel;
  describe<P>("ParentsPanel")
      .field("musicBar", &P::musicBar)
      .field("effectsBar", &P::effectsBar)
      .field("muteSwitch", &P::muteSwitch)
      .field("adsSwitch", &P::adsSwitch)
      .field("analyticsSwitch", &P::analyticsSwitch)
      .field("switchOn", &P::switchOn)
      .field("switchOff", &P::switchOff)
      .field("confirmPanel", &P::confirmPanel)
      .field("step", &P::step)
      .op("MusicDown", &P::MusicDown)
      .op("MusicUp", &P::MusicUp)
      .op("EffectsDown", &P::EffectsDown)
      .op("EffectsUp", &P::EffectsUp)
      .op("ToggleMute", &P::ToggleMute)
      .op("ToggleAds", &P::ToggleAds)
      .op("ToggleAnalytics", &P::ToggleAnalytics)
      .op("AskStartAfresh", &P::AskStartAfresh)
      .op("StartAfresh", &P::StartAfresh)
      .op("KeepProgress", &P::KeepProgress)
      .op("Close", &P::Close);
}

}  // namespace engine
