/*
 * Runs a timed blink and sorts physics contacts into strip entry, chair seating and touches for
 * the derived script. Touches met while carried wait for a stay after release.
 */
#include "game/characters/CharacterScript.h"

#include "engine/core/world.h"
#include "game/characters/DragAndDropOberin.h"

namespace game {

using engine::Collider2D;

void CharacterScript::findDrag() {
  if (auto* drag = world().findObjectOfType<DragAndDropOberin>())
    TmpDrag = drag->ref<DragAndDropOberin>();
}

void CharacterScript::OpenEyes() {
  show(Eyes, false);
  show(SittingEyes, false);
  invoke("CloseEyes", 1.0);
}

void CharacterScript::CloseEyes() {
  show(Eyes, true);
  show(SittingEyes, true);
  invoke("OpenEyes", 0.4);
}

bool CharacterScript::rulesApply() const {
  return !isCarried(TmpDrag, object()) && !inPanel;
}

void CharacterScript::onTriggerEnter2D(Collider2D& other) {
  if (!liveContact(other)) return;
  if (other.object().tag == "CharacterPanel") {
    // Tested in this order so that strip_ is told of the contact even when the character isn't
    // carried.
    if (strip_.enter(other) && isCarried(TmpDrag, object()) && !wasInStrip_) {
      enterStrip(object(), other, TmpDrag);
      inPanel = true;
    }
    return;
  }
  if (touches_.begin(other, rulesApply())) contactStarted(other);
}

void CharacterScript::onTriggerStay2D(Collider2D& other) {
  if (!liveContact(other) || !rulesApply()) return;
  if (touches_.resume(other, true)) contactStarted(other);
  if (other.object().tag == "Chair" && other.enabled()) sitOn(other);
}

// Skips the liveContact and rulesApply tests of enter and stay, so a contact that ends mid-carry
// is still ended here.
void CharacterScript::onTriggerExit2D(Collider2D& other) {
  touches_.end(other);
  if (other.object().tag == "CharacterPanel") strip_.exit(other);
}

bool CharacterScript::leavingChair() const {
  return TempChair && !inPanel && isCarried(TmpDrag, object());
}

void CharacterScript::leaveChair() {
  // Reached through TempChair, so this must come before the reference is cleared.
  if (auto* box = TempChair ? TempChair->getComponent<engine::BoxCollider2D>() : nullptr)
    box->setEnabled(true);
  TempChair = nullptr;
  showFigure(object(), false);
}

}  // namespace game
