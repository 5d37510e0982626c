#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/world.h"

namespace app {

using engine::Json;

// A scenario that cannot be run as written (bad JSON, an unknown step, type or field).
struct ScriptError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A field value read through the registry. References are kept as tokens that know their object,
// so that a comparison can go by identity; shown() turns them into paths for messages.
struct Reading {
  Json value;
  std::vector<const engine::SceneObject*> refs;

  // The object a token stands for, or null when `v` is no reference token.
  const engine::SceneObject* refOf(const Json& v) const;
  Json shown() const { return shown(value); }
  Json shown(const Json& v) const;
};

// Where an address leads: an object, a point on the screen, or a field value that is neither (a
// clip or a sprite).
struct Target {
  engine::SceneObject* object = nullptr;
  std::optional<engine::Vec2> point;
  Json value;
};

// One step of a field path below a component field: a key or an index.
using FieldStep = std::variant<std::string, std::size_t>;

// An address: "Canvas/Desk/Lamp", "#Name", "@Type", "@Type.field", "@Type.field[i]" or [x, y].
class Address {
 public:
  // Throws ScriptError for bad syntax or a type or field the registry does not know.
  static Address parse(const Json& j);
  // Null with `why` filled when it leads nowhere in the live world.
  std::optional<Target> resolve(const engine::World& world, std::string& why) const;
  const std::string& text() const { return text_; }
  bool isPoint() const { return kind_ == Kind::Point; }

 private:
  enum class Kind { Path, Name, Type, Point };
  Kind kind_ = Kind::Path;
  std::string text_;
  std::string name_;  // path, object name or type name
  std::string field_;
  std::vector<FieldStep> steps_;
  engine::Vec2 point_;
};

// "A:Component.field[...]", "A:activeSelf", "A:activeInHierarchy", "A:name", "A:tag",
// "A:transform.localPosition" (also position, localScale, lossyScale, rotation, eulerAngles, size).
class Property {
 public:
  static Property parse(const Json& j);  // throws ScriptError
  std::optional<Reading> read(const engine::World& world, std::string& why) const;
  const std::string& text() const { return text_; }

 private:
  enum class Kind {
    ActiveSelf,
    ActiveInHierarchy,
    Name,
    Tag,
    LocalPosition,
    Position,
    LocalScale,
    LossyScale,
    Rotation,
    EulerAngles,
    Size,
    Field
  };
  std::string text_;
  std::optional<Address> address_;
  Kind kind_ = Kind::Field;
  std::string component_;
  std::string field_;  // "enabled" reads the component's enabled flag
  std::vector<FieldStep> steps_;
};

// The component of that declared type on the object, or null.
engine::Component* componentOf(const engine::SceneObject& object, std::string_view type);

// The first live component of that declared type on an active object, in hierarchy order.
engine::Component* firstComponentOfType(const engine::World& world, std::string_view type);

// The centre of an object in reference pixels: its rect for UI objects (under a Canvas), its
// position through the main camera for world objects.
engine::Vec2 screenCentre(const engine::World& world, const engine::SceneObject& object);

// The on-screen point of a target, or null (with `why`) for a value with no place on screen.
std::optional<engine::Vec2> pointOf(const engine::World& world, const Target& target,
                                    std::string& why);

// Structural equality for expectations: numbers within `within`; a numeric array may be matched by
// a shorter expected prefix ([x, y] against a 3-vector); a reference compares by identity with an
// expected address.
bool matches(const engine::World& world, const Reading& reading, const Json& actual,
             const Json& expected, double within = 0.001);

}  // namespace app
