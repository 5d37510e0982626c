/*
 * Turns the address and property strings of scenarios into live objects, values and screen points,
 * and compares what was read with what was expected. Parsing comes first and throws ScriptError
 * for bad syntax or a type or field the registry lacks. Resolving and reading come later, against
 * a World, and report failure by an empty result with `why` filled. Field values travel as JSON in
 * which an object reference is a token holding an index into Reading::refs, so a token means
 * something only beside the Reading it came from.
 */
#include "app/address.h"

#include <cctype>
#include <cmath>

#include "engine/core/camera.h"
#include "engine/core/registry.h"

namespace app {

using engine::Component;
using engine::Registry;
using engine::SceneObject;
using engine::TypeInfo;
using engine::Vec2;
using engine::Vec3;
using engine::World;

namespace {

// Reference tokens cannot clash with a real string value: no field holds a control character.
constexpr std::string_view kToken = "\x01ref:";

// Handed to a field's dump: each object reference met there is added to the caller's list and
// leaves its index in the JSON. The list is held by reference and must outlive the context.
class TokenContext : public engine::DumpContext {
 public:
  explicit TokenContext(std::vector<const SceneObject*>& refs) : refs_(refs) {}
  Json pathOf(const SceneObject* object) const override {
    if (!object) return nullptr;
    refs_.push_back(object);
    // The object was pushed just before, so its index is size - 1: the first token ends in 0, the
    // second in 1. A null reference adds nothing to the list and stays JSON null.
    return std::string(kToken) + std::to_string(refs_.size() - 1);
  }

 private:
  std::vector<const SceneObject*>& refs_;
};

Json vec3(Vec3 v) {
  return Json::array({v.x, v.y, v.z});
}

bool isIdentChar(char c) {
  // std::isalnum is undefined for negative values, which a plain char can hold for bytes beyond
  // ASCII, hence the cast.
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// "field", "field[2]", "field.sub[0]": the field's name and the steps below it.
void parseFieldPath(std::string_view text, std::string& field, std::vector<FieldStep>& steps,
                    const std::string& context) {
  // Always throws, so the code after a call to bad() can rely on the check having passed.
  auto bad = [&](const std::string& what) { throw ScriptError("'" + context + "': " + what); };
  std::size_t i = 0;
  // Reads one name at the shared position `i` and leaves `i` on the first character after it. An
  // empty name is refused, which catches "a..b" and a trailing dot.
  auto ident = [&] {
    const std::size_t start = i;
    while (i < text.size() && isIdentChar(text[i])) ++i;
    if (i == start) bad("expected a field name at '" + std::string(text.substr(start)) + "'");
    return std::string(text.substr(start, i - start));
  };
  field = ident();
  // Each turn consumes one step. "slots[2].name" gives the field "slots", then the index 2, then
  // the key "name".
  while (i < text.size()) {
    if (text[i] == '.') {
      ++i;
      steps.emplace_back(ident());
    } else if (text[i] == '[') {
      const std::size_t close = text.find(']', i);
      if (close == std::string_view::npos) bad("missing ']'");
      const std::string_view digits = text.substr(i + 1, close - i - 1);
      // At most nine digits keeps the index at 999999999 or below, so std::stoul cannot overflow.
      if (digits.empty() || digits.size() > 9) bad("expected an index in [...]");
      for (char c : digits)
        if (!std::isdigit(static_cast<unsigned char>(c))) bad("expected an index in [...]");
      steps.emplace_back(static_cast<std::size_t>(std::stoul(std::string(digits))));
      i = close + 1;
    } else {
      bad("unexpected '" + std::string(1, text[i]) + "'");
    }
  }
}

// Throws instead of returning null, so a misspelt type stops the scenario at parse time and not in
// the middle of a run.
const TypeInfo& declaredType(const std::string& type, const std::string& context) {
  const TypeInfo* info = Registry::instance().find(type);
  if (!info) throw ScriptError("'" + context + "': unknown component type '" + type + "'");
  return *info;
}

// Checks just the first name of a field path. The steps below it depend on the live value, so
// readField() checks those. "enabled" is the component's own flag and not a registered field, so
// the caller says whether it is allowed: properties accept it, addresses do not.
void checkField(const TypeInfo& type, const std::string& field, const std::string& context,
                bool allowEnabled) {
  if (allowEnabled && field == "enabled") return;
  if (!type.field(field))
    throw ScriptError("'" + context + "': " + type.name + " has no field '" + field + "'");
}

// The component's field, with references as tokens, narrowed by `steps`.
std::optional<Reading> readField(const Component& c, const std::string& field,
                                 const std::vector<FieldStep>& steps, std::string& why) {
  Reading r;
  // Tested before the registry, so the flag wins even if a type registers a field called
  // "enabled".
  if (field == "enabled") {
    r.value = c.enabled();
  } else {
    const TypeInfo* type = c.typeInfo();
    const engine::FieldInfo* f = type ? type->field(field) : nullptr;
    if (!f) {
      why = std::string(c.typeName()) + " has no field '" + field + "'";
      return std::nullopt;
    }
    // The tokens index r.refs, the list that is returned together with the value.
    TokenContext ctx(r.refs);
    r.value = f->dump(type->self(const_cast<Component&>(c)), ctx);
  }
  // Grows with every step taken, so a failure names the exact place reached, such as
  // "Lamp.slots[2] has no 'name'".
  std::string at = std::string(c.typeName()) + "." + field;
  for (const auto& s : steps) {
    if (const auto* key = std::get_if<std::string>(&s)) {
      if (!r.value.is_object() || !r.value.contains(*key)) {
        why = at + " has no '" + *key + "' (it is " + r.shown().dump() + ")";
        return std::nullopt;
      }
      // The child lives inside the value it replaces, so it is copied out first. r.refs is left
      // whole: the tokens inside the child keep their old indices.
      r.value = Json(r.value[*key]);
      at += "." + *key;
    } else {
      const std::size_t index = std::get<std::size_t>(s);
      // Valid indices run from 0 to size - 1; a three-element array refuses [3].
      if (!r.value.is_array() || index >= r.value.size()) {
        why =
            at + " has no element [" + std::to_string(index) + "] (it is " + r.shown().dump() + ")";
        return std::nullopt;
      }
      r.value = Json(r.value[index]);
      at += "[" + std::to_string(index) + "]";
    }
  }
  return r;
}

// True for an empty array as well; matches() checks the sizes before it relies on this.
bool allNumbers(const Json& j) {
  for (const auto& v : j)
    if (!v.is_number()) return false;
  return true;
}

}  // namespace

const SceneObject* Reading::refOf(const Json& v) const {
  if (!v.is_string()) return nullptr;
  const auto& s = v.get_ref<const std::string&>();
  if (!s.starts_with(kToken)) return nullptr;
  // What follows the prefix must be a number, as TokenContext writes it. With two objects in refs,
  // index 1 gives the second one and index 2 gives null.
  const std::size_t i = std::stoul(s.substr(kToken.size()));
  return i < refs.size() ? refs[i] : nullptr;
}

Json Reading::shown(const Json& v) const {
  if (const SceneObject* o = refOf(v)) return o->path();
  if (v.is_array() || v.is_object()) {
    Json out = v;
    // items() hands out references into `out`, so assigning to `item` edits the copy, and the
    // recursion reaches tokens at any depth.
    for (auto& [key, item] : out.items()) item = shown(item);
    return out;
  }
  return v;
}

// ---- Addresses ----------------------------------------------------------------------------------

Address Address::parse(const Json& j) {
  Address a;
  if (j.is_array()) {
    // Far outside the 1920x1080 picture is still a point; past a million pixels it is a typo.
    const auto coordinate = [](const Json& v) -> std::optional<float> {
      const auto f = engine::jsonFloat(v);
      // The limit itself is allowed: 1e6 passes, and anything larger in either direction gives no
      // value.
      return f && std::fabs(*f) <= 1e6f ? f : std::nullopt;
    };
    // The size is tested before indexing, since reading a missing element of a const Json is
    // undefined.
    const auto x = j.size() == 2 ? coordinate(j[0]) : std::nullopt;
    const auto y = j.size() == 2 ? coordinate(j[1]) : std::nullopt;
    if (!x || !y)
      throw ScriptError("a point is [x, y] in reference pixels, found " + engine::jsonExcerpt(j));
    a.kind_ = Kind::Point;
    a.point_ = {*x, *y};
    a.text_ = j.dump();
    return a;
  }
  // Refusing the empty string here is what makes t.front() valid below.
  if (!j.is_string() || j.get_ref<const std::string&>().empty())
    throw ScriptError(
        "an address is a path, \"#Name\", \"@Type\", \"@Type.field\" or [x, y], found " + j.dump());
  a.text_ = j.get<std::string>();
  const std::string& t = a.text_;
  if (t.front() == '#') {
    a.kind_ = Kind::Name;
    a.name_ = t.substr(1);
    if (a.name_.empty()) throw ScriptError("'#' needs an object name");
  } else if (t.front() == '@') {
    a.kind_ = Kind::Type;
    std::size_t i = 1;
    while (i < t.size() && isIdentChar(t[i])) ++i;
    // In "@Lamp.slots[0]" the scan stops at the dot, index 5, so the name is the 4 characters
    // "Lamp" and the rest goes to parseFieldPath(). Without a dot field_ stays empty, which
    // resolve() takes to mean the object itself.
    a.name_ = t.substr(1, i - 1);
    if (a.name_.empty()) throw ScriptError("'" + t + "': '@' needs a component type");
    const TypeInfo& type = declaredType(a.name_, t);
    if (i < t.size()) {
      if (t[i] != '.') throw ScriptError("'" + t + "': expected '.field' after the type");
      parseFieldPath(std::string_view(t).substr(i + 1), a.field_, a.steps_, t);
      checkField(type, a.field_, t, false);
    }
  } else {
    // Any other text counts as a path. Whether it exists is known only in resolve(), as objects
    // may come and go.
    a.kind_ = Kind::Path;
    a.name_ = t;
  }
  return a;
}

std::optional<Target> Address::resolve(const World& world, std::string& why) const {
  Target target;
  switch (kind_) {
    case Kind::Point:
      target.point = point_;
      return target;
    case Kind::Path:
      target.object = world.findPath(name_);
      if (!target.object) why = "no object at the path '" + name_ + "'";
      break;
    case Kind::Name:
      target.object = world.find(name_);
      if (!target.object) why = "no active object named '" + name_ + "'";
      break;
    case Kind::Type: {
      // Looked up anew on each call, so the same address can lead to another object later in the
      // run.
      Component* c = firstComponentOfType(world, name_);
      if (!c) {
        why = "no live component of type " + name_;
        return std::nullopt;
      }
      if (field_.empty()) {
        target.object = &c->object();
        return target;
      }
      auto r = readField(*c, field_, steps_, why);
      if (!r) return std::nullopt;
      // A token is a JSON string, so it has to be recognised before the value is treated as plain
      // data.
      if (const SceneObject* o = r->refOf(r->value)) {
        target.object = const_cast<SceneObject*>(o);
      } else if (r->value.is_null()) {
        why = text_ + " is empty (on '" + c->object().path() + "')";
        return std::nullopt;
      } else {
        // Target has no refs list, so tokens nested in the value are turned into paths before the
        // Reading is dropped.
        target.value = r->shown();
      }
      return target;
    }
  }
  // Reached by the Path and Name cases, which have already filled `why` if nothing was found.
  if (!target.object) return std::nullopt;
  return target;
}

// ---- Properties ---------------------------------------------------------------------------------

Property Property::parse(const Json& j) {
  if (!j.is_string())
    throw ScriptError("a property is \"ADDRESS:what\" (e.g. \"#Lamp:activeSelf\"), found " +
                      j.dump());
  Property p;
  p.text_ = j.get<std::string>();
  // The last colon splits the text, so an address may contain colons: "A:B:tag" is the property
  // "tag" of "A:B". A colon at either end would leave one half empty and is refused.
  const auto colon = p.text_.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == p.text_.size())
    throw ScriptError("'" + p.text_ + "': a property is \"ADDRESS:what\"");
  p.address_ = Address::parse(p.text_.substr(0, colon));
  if (p.address_->isPoint()) throw ScriptError("'" + p.text_ + "': a point has no properties");
  std::string what = p.text_.substr(colon + 1);
  static const std::vector<std::pair<std::string, Kind>> plain = {
      {"activeSelf", Kind::ActiveSelf},
      {"activeInHierarchy", Kind::ActiveInHierarchy},
      {"name", Kind::Name},
      {"tag", Kind::Tag}};
  // "position" is the world position, but "rotation" is the local angle, the same as
  // "localEulerAngles". World angles need "eulerAngles".
  static const std::vector<std::pair<std::string, Kind>> transform = {
      {"localPosition", Kind::LocalPosition}, {"position", Kind::Position},
      {"localScale", Kind::LocalScale},       {"lossyScale", Kind::LossyScale},
      {"rotation", Kind::Rotation},           {"localEulerAngles", Kind::Rotation},
      {"eulerAngles", Kind::EulerAngles},     {"size", Kind::Size}};
  for (const auto& [name, kind] : plain) {
    if (what == name) {
      p.kind_ = kind;
      return p;
    }
  }
  // The prefix is optional and 10 characters long: "transform.size" and "size" are the same
  // property. The names in `plain` do not take it.
  const std::string bare = what.starts_with("transform.") ? what.substr(10) : what;
  for (const auto& [name, kind] : transform) {
    if (bare == name) {
      p.kind_ = kind;
      return p;
    }
  }
  const auto dot = what.find('.');
  if (dot == std::string::npos)
    throw ScriptError("'" + p.text_ +
                      "': expected Component.field, activeSelf, activeInHierarchy, " +
                      "name, tag or transform.localPosition/position/localScale/rotation");
  p.kind_ = Kind::Field;
  // Split at the first dot; later ones belong to the field path. "Lamp.bulb.on" gives the
  // component "Lamp", the field "bulb" and the step "on".
  p.component_ = what.substr(0, dot);
  const TypeInfo& type = declaredType(p.component_, p.text_);
  parseFieldPath(std::string_view(what).substr(dot + 1), p.field_, p.steps_, p.text_);
  checkField(type, p.field_, p.text_, true);
  return p;
}

std::optional<Reading> Property::read(const World& world, std::string& why) const {
  // address_ is filled by parse(), so a Property must come from there before it is read.
  auto target = address_->resolve(world, why);
  if (!target) return std::nullopt;
  if (!target->object) {
    why = "'" + address_->text() + "' is a value (" + target->value.dump() + "), not an object";
    return std::nullopt;
  }
  const SceneObject& o = *target->object;
  Reading r;
  switch (kind_) {
    case Kind::ActiveSelf:
      r.value = o.activeSelf();
      break;
    case Kind::ActiveInHierarchy:
      r.value = o.activeInHierarchy();
      break;
    case Kind::Name:
      r.value = o.name;
      break;
    case Kind::Tag:
      r.value = o.tag;
      break;
    case Kind::LocalPosition:
      r.value = vec3(o.transform.localPosition);
      break;
    case Kind::Position:
      r.value = vec3(o.position());
      break;
    case Kind::LocalScale:
      r.value = vec3(o.transform.localScale);
      break;
    case Kind::LossyScale:
      r.value = vec3(o.lossyScale());
      break;
    case Kind::Rotation:
      r.value = vec3(o.transform.localEulerAngles);
      break;
    case Kind::EulerAngles:
      r.value = vec3(o.eulerAngles());
      break;
    case Kind::Size:
      r.value = Json::array({o.rect.size.x, o.rect.size.y});
      break;
    case Kind::Field: {
      const Component* c = componentOf(o, component_);
      if (!c) {
        why = "'" + o.path() + "' has no " + component_;
        return std::nullopt;
      }
      // Returned directly because this Reading carries its own refs; the other cases produce plain
      // values without references.
      return readField(*c, field_, steps_, why);
    }
  }
  return r;
}

// ---- The live world -----------------------------------------------------------------------------

Component* componentOf(const SceneObject& object, std::string_view type) {
  return object.getComponent(type);
}

Component* firstComponentOfType(const World& world, std::string_view type) {
  Component* found = nullptr;
  // The callback returns true to go on, so the walk ends at the first hit and `found` is not
  // overwritten by later objects.
  world.forEachActive([&](SceneObject& o) {
    found = o.getComponent(type);
    return found == nullptr;
  });
  return found;
}

// Without any camera the point is worked out from the reference size. World y points up and screen
// y down, so y is subtracted there and x added.
Vec2 screenCentre(const World& world, const SceneObject& object) {
  const engine::Camera* camera = nullptr;
  for (const SceneObject* o = &object; o; o = o->parent()) {
    // The outermost canvas places the UI; a nested one follows it.
    if (const auto* canvas = o->getComponent<engine::Canvas>()) camera = canvas->boundCamera();
  }
  // Covers both an object under no canvas and an outermost canvas that has no camera bound.
  if (!camera) camera = world.mainCamera();
  // The offset from pivot to centre: a 100x40 rect with its pivot at (0, 0) gives (50, 20), and a
  // pivot of (0.5, 0.5) gives (0, 0). worldMatrix() then applies to that local point.
  const Vec2 local{(0.5f - object.rect.pivot.x) * object.rect.size.x,
                   (0.5f - object.rect.pivot.y) * object.rect.size.y};
  const Vec2 w = object.worldMatrix().apply(local);
  if (camera) return camera->worldToScreen({w.x, w.y, 0.0f});
  // No camera at all: the default view, centred on the origin.
  return {engine::kReferenceWidth / 2.0f + w.x * engine::kCanvasUnitsPerWorldUnit,
          engine::kReferenceHeight / 2.0f - w.y * engine::kCanvasUnitsPerWorldUnit};
}

std::optional<Vec2> pointOf(const World& world, const Target& target, std::string& why) {
  if (target.point) return target.point;
  if (target.object) return screenCentre(world, *target.object);
  why = "a value (" + target.value.dump() + ") has no place on the screen";
  return std::nullopt;
}

bool matches(const World& world, const Reading& reading, const Json& actual, const Json& expected,
             double within) {
  // Tested first, because the token text itself would never equal the path or address a scenario
  // expects.
  if (const SceneObject* ref = reading.refOf(actual)) {
    if (!expected.is_string()) return false;
    // An expected address that leads to an object decides by identity. One that leads nowhere, or
    // to a plain value, falls through to the path comparison.
    try {
      std::string why;
      if (auto t = Address::parse(expected).resolve(world, why); t && t->object)
        return t->object == ref;
    } catch (const ScriptError&) {
      // Not an address: compared as a path below.
    }
    return expected.get<std::string>() == ref->path();
  }
  if (actual.is_number() && expected.is_number())
    return std::fabs(actual.get<double>() - expected.get<double>()) <= within;
  if (actual.is_array() && expected.is_array()) {
    // [1, 2] matches [1, 2, 0], but [1] does not: a prefix needs at least two numbers.
    const bool prefix = expected.size() >= 2 && expected.size() < actual.size() &&
                        allNumbers(actual) && allNumbers(expected);
    if (!prefix && expected.size() != actual.size()) return false;
    for (std::size_t i = 0; i < expected.size(); ++i)
      if (!matches(world, reading, actual[i], expected[i], within)) return false;
    return true;
  }
  if (actual.is_object() && expected.is_object()) {
    // Equal sizes plus every expected key being present mean that both objects have the same keys.
    if (actual.size() != expected.size()) return false;
    for (const auto& [key, value] : expected.items())
      if (!actual.contains(key) || !matches(world, reading, actual[key], value, within))
        return false;
    return true;
  }
  // Strings, booleans, nulls and values of different kinds end here and must be exactly equal; an
  // empty reference matches an expected null.
  return actual == expected;
}

}  // namespace app
