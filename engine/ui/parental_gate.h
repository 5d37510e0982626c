#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/random.h"
#include "engine/core/ref.h"
#include "engine/core/world.h"
#include "engine/ui/ui.h"

namespace engine {

// The one gate before every way out of play: store and web links, the share folder, the parents'
// settings. It asks a small sum in words ("What is six times seven?") to be answered on a keypad
// of digits: a reader works it out in a moment, a four-year-old can neither read nor multiply it,
// and mashing keys finds the two-digit answer about once in a hundred tries. A wrong answer, the
// close key or the back key closes the gate; a right answer closes it and runs what it guards.
//
//   world.system<ParentalGate>()->ask("store link", [self = ref<Promo>()] {
//     if (self) self->openStorePage();  // the asker may be gone by the time a parent answers
//   });
//
// Room files put a GatedAction on a button instead. The panel is content/prefabs/<kPrefab>, shown
// over everything; it goes with the room, and so does an unanswered request. Questions come from a
// generator of their own, seeded from the game's seed: the same run asks the same questions.
class ParentalGate : public System {
 public:
  static constexpr const char* kPrefab = "shell/parental_gate.json";

  explicit ParentalGate(World& world);

  // Shows the gate with a new question; `onPass` runs once it is answered right. A gate already
  // open is closed first (its request dropped). False, with a logged error and nothing run, when
  // the panel cannot be built.
  bool ask(std::string purpose, std::function<void()> onPass);
  bool isOpen() const { return static_cast<bool>(panel_); }
  const std::string& purpose() const { return purpose_; }
  const std::string& question() const { return question_; }
  const std::string& entered() const { return entered_; }
  int answerLength() const { return static_cast<int>(answer_.size()); }

  // The panel's keys. A digit completes the answer once as many are entered as it has.
  void enter(int digit);
  void close();

  void endFrame() override;
  void dump(Json& out) const override;

 private:
  void finish(bool passed, const char* outcome);

  Random random_;
  Ref<SceneObject> panel_;
  std::string purpose_;
  std::string question_;
  std::string answer_;
  std::string entered_;
  std::function<void()> onPass_;
};

// The gate's panel in its prefab: shows the question and what has been entered, forwards keys.
class ParentalGatePanel : public Component {
 public:
  Ref<SceneObject> questionText;  // objects with a Text
  Ref<SceneObject> answerText;

  void Digit(int digit);
  void Close();
  void update() override;
};

// A button's way through the gate in room files: Ask() shows the gate, and its bindings run once a
// grown-up has answered.
class GatedAction : public Component {
 public:
  std::string purpose = "grown-ups only";
  std::vector<Binding> onPass;

  void Ask();
};

}  // namespace engine
