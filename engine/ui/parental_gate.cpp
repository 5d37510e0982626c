/*
 * Holds back an action until a multiplication question is answered. ask() builds the panel and
 * keeps the callback; the panel's keys reach enter() and close(), which end the request through
 * finish(). The panel reference doubles as the open flag, so a panel that disappears by itself
 * closes the gate, and endFrame() then drops the callback. ParentalGatePanel redraws from the
 * gate's state at each update, and GatedAction supplies a callback that runs bindings from room
 * data.
 */
#include "engine/ui/parental_gate.h"

#include <array>

#include "engine/core/registry.h"
#include "engine/render/graphics.h"

namespace engine {

namespace {

// The index is the number itself, so the factors drawn in ask() must stay below 10.
constexpr std::array<const char*, 10> kNumberWords = {"zero", "one", "two",   "three", "four",
                                                      "five", "six", "seven", "eight", "nine"};
// Mixed into the game's seed so that the gate's generator starts from another value than the plain
// seed, yet the same one for the same seed.
constexpr std::uint64_t kGateSeedSalt = 0x9a7e5eedULL;

// Does nothing when the object or its Text is missing, and writes only when the text differs.
void setText(const Ref<SceneObject>& o, const std::string& text) {
  if (!o) return;
  if (auto* t = o->getComponent<Text>(); t && t->text != text) t->text = text;
}

}  // namespace

ParentalGate::ParentalGate(World& world)
    : System(world), random_(world.options().seed ^ kGateSeedSalt) {}

bool ParentalGate::ask(std::string purpose, std::function<void()> onPass) {
  // The old request ends before the new panel is built, so it is gone even if this call then
  // returns false.
  if (isOpen()) finish(false, "closed for another question");
  SceneObject* panel = world_.rooms().instantiatePrefab(kPrefab);
  if (!panel) {
    world_.log().error("parental gate: cannot be shown, so '" + purpose + "' stays closed");
    return false;
  }
  // Products of two numbers from three to nine, two digits each (3 x 3 = 9 is left out).
  int a = 0, b = 0;
  do {
    a = random_.range(3, 10);
    b = random_.range(3, 10);
  } while (a * b < 10);
  panel_ = panel->shared_from_this();
  purpose_ = std::move(purpose);
  question_ = std::string("What is ") + kNumberWords[static_cast<std::size_t>(a)] + " times " +
              kNumberWords[static_cast<std::size_t>(b)] + "?";
  // Kept as text: enter() compares it with the typed digits, and its length tells the panel how
  // many places to draw.
  answer_ = std::to_string(a * b);
  entered_.clear();
  onPass_ = std::move(onPass);
  world_.log().info("parental gate: asked for " + purpose_);
  return true;
}

// Nothing is judged until the last digit. With the answer "42", a 4 only waits; a following 2
// passes, while a 3 closes the gate as wrong.
void ParentalGate::enter(int digit) {
  if (!isOpen() || digit < 0 || digit > 9) return;
  entered_ += static_cast<char>('0' + digit);
  if (entered_.size() < answer_.size()) return;
  if (entered_ == answer_)
    finish(true, "passed");
  else
    finish(false, "wrong answer");
}

void ParentalGate::close() {
  if (isOpen()) finish(false, "closed");
}

void ParentalGate::finish(bool passed, const char* outcome) {
  if (SceneObject* panel = panel_.get()) world_.destroy(*panel);
  panel_.reset();
  // Moved to a local because the callback may call ask() again, which assigns onPass_ while this
  // one is still running.
  auto run = std::move(onPass_);
  // A moved-from std::function has no specified content, and endFrame() takes a non-empty onPass_
  // without a panel for an abandoned request.
  onPass_ = nullptr;
  world_.log().info(std::string("parental gate: ") + outcome + " for " + purpose_);
  entered_.clear();
  // Runs last, when the gate is already closed, so the callback can open it for another question.
  if (passed && run) world_.guard("parental gate (" + purpose_ + ")", run);
}

void ParentalGate::endFrame() {
  // The panel went with its room: nobody answered.
  if (!panel_ && onPass_) {
    onPass_ = nullptr;
    world_.log().info("parental gate: dropped with its room for " + purpose_);
  }
}

void ParentalGate::dump(Json& out) const {
  // question_ and purpose_ keep their last text after the gate closes; only the question is
  // blanked here.
  out["parentalGate"] = {{"open", isOpen()},
                         {"purpose", purpose_},
                         {"question", isOpen() ? question_ : std::string()},
                         {"entered", entered_}};
}

// ---- ParentalGatePanel ----

void ParentalGatePanel::Digit(int digit) {
  if (auto* gate = world().system<ParentalGate>()) gate->enter(digit);
}

void ParentalGatePanel::Close() {
  if (auto* gate = world().system<ParentalGate>()) gate->close();
}

void ParentalGatePanel::update() {
  auto* gate = world().system<ParentalGate>();
  if (!gate) return;
  // The back key comes first and ends the update, since the texts below belong to a request that
  // is now closed.
  if (world().input().backPressed()) {
    gate->close();
    return;
  }
  setText(questionText, gate->question());
  // "4 _" while the second digit is awaited.
  std::string shown;
  for (int i = 0; i < gate->answerLength(); ++i) {
    if (i > 0) shown += ' ';
    shown += i < static_cast<int>(gate->entered().size()) ? gate->entered()[i] : '_';
  }
  setText(answerText, shown);
}

// ---- GatedAction ----

void GatedAction::Ask() {
  auto* gate = world().system<ParentalGate>();
  if (!gate) return;
  // The callback holds a ref instead of this: if the component is gone or out of the world when
  // the answer comes, nothing runs.
  gate->ask(purpose, [self = ref<GatedAction>()] {
    GatedAction* action = self.get();
    if (!action || !action->object().world()) return;
    const auto bindings = action->onPass;  // a binding may change them
    for (const Binding& b : bindings)
      callBinding(action->world(), b, "gated action '" + action->object().path() + "'");
  });
}

SUNNY_SYSTEM(ParentalGate, ParentalGate);

SUNNY_REGISTER(ParentalGate) {
  describe<ParentalGatePanel>("ParentalGatePanel")
      .field("questionText", &ParentalGatePanel::questionText)
      .field("answerText", &ParentalGatePanel::answerText)
      .op("Digit", &ParentalGatePanel::Digit)
      .op("Close", &ParentalGatePanel::Close);
  describe<GatedAction>("GatedAction")
      .field("purpose", &GatedAction::purpose)
      .field("onPass", &GatedAction::onPass)
      .validate(
          "onPass",
          [](const GatedAction& a) { return bindingsProblem("GatedAction.onPass", a.onPass); })
      .op("Ask", &GatedAction::Ask);
}

}  // namespace engine
