/*
 * Checks and runs the operations that a button's data binds to its click. A click passes through
 * callBinding() to the registry, which looks up the operation on the target and calls back to
 * bindingArg() for its argument. bindingProblem() examines the same bindings without running them
 * and serves as the validator of onClick. It has no world to search, so whether an object path
 * leads anywhere is found out at the call.
 */
#include <memory>
#include <stdexcept>

#include "engine/audio/audio.h"
#include "engine/ui/ui.h"

namespace engine {

namespace {

// Object paths are resolved here because that takes a world; a null argument and the other kinds
// go to argFromJson(). A value that is not a string, or a path that finds nothing, throws
// FieldError.
OpArg bindingArg(World& world, const Json& arg, ArgKind kind) {
  if (kind != ArgKind::Object || arg.is_null()) return argFromJson(arg, kind);
  if (!arg.is_string()) throw FieldError("expected an object path, found " + arg.dump());
  SceneObject* o = world.findPath(arg.get<std::string>());
  if (!o) throw FieldError("no object at '" + arg.get<std::string>() + "'");
  return Ref<SceneObject>(o->shared_from_this());
}

}  // namespace

// Returns the first problem found, or an empty string when there is none. The checks run from the
// operation's name to its argument, each relying on the ones before it.
std::string bindingProblem(const Binding& binding) {
  if (binding.op.empty()) return "names no operation";
  const SceneObject* target = binding.target.get();
  // With no component named, it is enough that one component of the target has the operation.
  // Without a target there is nothing to search, and callBinding() reports that at the call.
  if (binding.component.empty()) {
    if (!target) return {};
    for (const auto& c : target->components())
      if (const TypeInfo* t = c->typeInfo(); t && t->op(binding.op)) return {};
    return "no component of '" + target->path() + "' has the operation '" + binding.op + "'";
  }
  const TypeInfo* type = Registry::instance().find(binding.component);
  if (!type) return "names the unknown component '" + binding.component + "'";
  const OpInfo* op = type->op(binding.op);
  if (!op) return binding.component + " has no operation '" + binding.op + "'";
  if (target && !target->getComponent(binding.component))
    return "'" + target->path() + "' has no " + binding.component;
  // The conversion is a trial: its result is dropped and the text of a FieldError becomes the
  // answer. Object arguments are skipped, since their path needs a world.
  if (op->arg != ArgKind::Object) {
    try {
      argFromJson(binding.arg, op->arg);
    } catch (const FieldError& e) {
      return e.what();
    }
  }
  return {};
}

// Stops at the first faulty binding and names its index, counted from zero: an empty operation in
// the second entry gives "Button.onClick[1] names no operation".
std::string bindingsProblem(std::string_view where, const std::vector<Binding>& bindings) {
  for (std::size_t i = 0; i < bindings.size(); ++i)
    if (std::string what = bindingProblem(bindings[i]); !what.empty())
      return std::string(where) + "[" + std::to_string(i) + "] " + what;
  return {};
}

// A missing target is logged rather than thrown, so the caller goes on to the next binding in its
// list.
void callBinding(World& world, const Binding& binding, std::string_view caller) {
  SceneObject* target = binding.target.get();
  if (!target) {
    world.log().error(Registry::callReport(caller, binding.component, binding.op, nullptr,
                                           "the target object is missing"));
    return;
  }
  // The argument is converted inside the callback because its kind is known only from the OpInfo
  // found for the operation.
  Registry::callOn(
      caller, *target, binding.component, binding.op,
      [&](const OpInfo& op) { return bindingArg(world, binding.arg, op.arg); }, true);
}

void Button::click() {
  if (!object().world()) return;
  World& w = world();
  // Built before a handler runs, so messages name the path the button had when it was clicked.
  const std::string where = "button '" + object().path() + "'";
  // First: a handler may hide the button's own object, which silences its source.
  if (!clickSound.empty()) {
    if (auto* source = object().getComponent<AudioSource>())
      source->playOneShot(AudioClip{clickSound});
    else
      w.log().error(where + ": clickSound '" + clickSound + "' needs an AudioSource on the button");
  }
  // Copies: a handler may change the button's own bindings.
  const auto bindings = onClick;
  // A listener added during this click goes into listeners_, not into this copy, and first runs at
  // the next click. Both loops below read locals only, so they do not need the button to be still
  // there.
  const auto listeners = listeners_;
  for (const Binding& b : bindings) callBinding(w, b, where);
  for (const auto& fn : listeners) w.guard(where, fn);
}

// Listeners run in the order they were added, after the bindings from the data; one added twice
// runs twice.
void Button::addListener(std::function<void()> fn) {
  listeners_.push_back(std::move(fn));
}

// The order of the tests decides: a button that is both pressed and not interactable shows
// disabledColor, and a disabled component shows normalColor whatever the other flags say.
Color Button::currentTint() const {
  if (!enabled()) return normalColor;
  if (!interactable) return disabledColor;
  return pressed_ ? pressedColor : normalColor;
}

SUNNY_REGISTER(Button) {
  describeStruct<Binding>("Binding")
      .field("target", &Binding::target)
      .field("component", &Binding::component)
      .field("op", &Binding::op)
      .field("arg", &Binding::arg);
  describe<Button>("Button")
      .field("interactable", &Button::interactable)
      .field("normalColor", &Button::normalColor)
      .field("pressedColor", &Button::pressedColor)
      .field("disabledColor", &Button::disabledColor)
      .field("onClick", &Button::onClick)
      .validate("onClick",
                [](const Button& b) { return bindingsProblem("Button.onClick", b.onClick); })
      .field("clickSound", &Button::clickSound)
      .op("click", &Button::click);
  describe<ScrollRect>("ScrollRect")
      .field("content", &ScrollRect::content)
      .field("viewport", &ScrollRect::viewport)
      .field("horizontal", &ScrollRect::horizontal)
      .field("inertia", &ScrollRect::inertia);
}

}  // namespace engine
