#include <memory>
#include <stdexcept>

#include "engine/audio/audio.h"
#include "engine/ui/ui.h"

namespace engine {

namespace {

// "Canvas/Menu:MainMenu.Open(2)", for error lines.
std::string describeBinding(const Binding& b) {
  std::string out = b.target ? b.target->path() : std::string("(no target)");
  out += ":" + (b.component.empty() ? std::string("*") : b.component) + "." + b.op;
  out += "(" + (b.arg.is_null() ? std::string() : b.arg.dump()) + ")";
  return out;
}

OpArg bindingArg(World& world, const Json& arg, ArgKind kind) {
  if (kind != ArgKind::Object || arg.is_null()) return argFromJson(arg, kind);
  if (!arg.is_string()) throw FieldError("expected an object path, found " + arg.dump());
  SceneObject* o = world.findPath(arg.get<std::string>());
  if (!o) throw FieldError("no object at '" + arg.get<std::string>() + "'");
  return Ref<SceneObject>(o->shared_from_this());
}

}  // namespace

void callBinding(World& world, const Binding& binding, std::string_view context) {
  const std::string where = std::string(context) + ": binding " + describeBinding(binding);
  SceneObject* target = binding.target.get();
  if (!target) {
    world.log().error(where + ": the target object is missing");
    return;
  }
  // Held strongly: an operation may destroy what it is called on.
  std::vector<std::pair<std::shared_ptr<Component>, const OpInfo*>> calls;
  for (const auto& c : target->components()) {
    if (c->isDestroyed()) continue;
    if (!binding.component.empty() && c->typeName() != binding.component) continue;
    const TypeInfo* type = c->typeInfo();
    const OpInfo* op = type ? type->op(binding.op) : nullptr;
    if (!binding.component.empty()) {
      if (!op) {
        world.log().error(where + ": " + binding.component + " has no operation '" + binding.op +
                          "'");
        return;
      }
      calls.emplace_back(c, op);
      break;
    }
    if (op) calls.emplace_back(c, op);
  }
  if (calls.empty()) {
    world.log().error(where + ": '" + target->path() + "' has no " +
                      (binding.component.empty() ? "component with operation '" + binding.op + "'"
                                                 : "component " + binding.component));
    return;
  }
  for (const auto& [component, op] : calls) {
    world.guard(where, [&, c = component.get(), o = op] {
      o->call(*c, bindingArg(world, binding.arg, o->arg));
    });
  }
}

void Button::click() {
  if (!object().world()) return;
  World& w = world();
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
  const auto listeners = listeners_;
  for (const Binding& b : bindings) callBinding(w, b, where);
  for (const auto& fn : listeners) w.guard(where, fn);
}

void Button::addListener(std::function<void()> fn) {
  listeners_.push_back(std::move(fn));
}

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
      .field("clickSound", &Button::clickSound)
      .op("click", &Button::click);
  describe<ScrollRect>("ScrollRect")
      .field("content", &ScrollRect::content)
      .field("viewport", &ScrollRect::viewport)
      .field("horizontal", &ScrollRect::horizontal)
      .field("inertia", &ScrollRect::inertia);
}

}  // namespace engine
