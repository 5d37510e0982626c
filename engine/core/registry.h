#pragma once

#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/core/assets.h"
#include "engine/core/json_read.h"
#include "engine/core/math.h"
#include "engine/core/op_arg.h"
#include "engine/core/scene_object.h"
#include "engine/core/sequence.h"

namespace engine {

using Json = nlohmann::json;

// A field value that cannot be read; the loader adds the file and JSON path.
struct FieldError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Building objects from files: references are resolved once the whole tree exists.
class LoadContext {
 public:
  virtual ~LoadContext() = default;
  // `assign` receives the object at `path`; the loader reports a path that leads nowhere.
  virtual void resolveLater(std::string path, std::function<void(SceneObject&)> assign) = 0;
  // The same for a reference written into `slot`. A list loaded again (a prefab's `set`) first
  // forgets the slots of its old storage, so no earlier resolution writes where nothing lives now.
  virtual void resolveLaterInto(const void* slot, std::string path,
                                std::function<void(SceneObject&)> assign) {
    (void)slot;
    resolveLater(std::move(path), std::move(assign));
  }
  virtual void forgetSlotsIn(const void* begin, const void* end) {
    (void)begin;
    (void)end;
  }
};

// Writing state out: references become paths.
class DumpContext {
 public:
  virtual ~DumpContext() = default;
  virtual Json pathOf(const SceneObject* object) const {
    return object ? Json(object->path()) : Json(nullptr);
  }
};

// Copying objects: references into the copied subtree are remapped onto the copy.
class CopyContext {
 public:
  virtual ~CopyContext() = default;
  virtual std::shared_ptr<SceneObject> mapObject(const SceneObject* original) const = 0;
  virtual std::shared_ptr<Component> mapComponent(const Component* original) const = 0;
};

struct FieldInfo {
  std::string name;
  std::function<Json(const void* owner, const DumpContext&)> dump;
  std::function<void(void* owner, const Json&, LoadContext&)> load;
  std::function<void(void* dst, const void* src, const CopyContext&)> copy;
  std::function<Json()> schema;
  // Checked once a room or prefab is built (see Describer::required and range).
  bool required = false;
  std::optional<std::pair<double, double>> range;
  std::function<bool(const void* owner)> isEmpty;                  // kinds that can be empty
  std::function<std::optional<double>(const void* owner)> number;  // numeric kinds
  // What is wrong with the field's value as built; empty when nothing is.
  std::string check(const void* owner) const;
};

struct OpInfo {
  std::string name;
  ArgKind arg = ArgKind::None;
  std::function<void(Component&, const OpArg&)> call;
};

class TypeInfo {
 public:
  std::string name;
  std::type_index type = typeid(void);
  std::function<std::shared_ptr<Component>()> create;
  std::function<void*(Component&)> self;  // the component as its declared type
  // Whether the type has a stay hook of its own (onTriggerStay2D, onCollisionStay2D): physics
  // hands a contact's stays only to such components, as the rest would run on every tick of every
  // resting pair for nothing.
  bool hearsContactStays = true;
  // Whether it has an update or fixedUpdate of its own: the world calls only those on every frame
  // and tick, not the empty ones of every image, body and collider.
  bool updates = true;
  bool fixedUpdates = true;
  std::vector<FieldInfo> fields;
  std::vector<OpInfo> ops;
  // Checks of a component as a whole once its room is built (a button's bindings name real
  // operations): what is wrong, blamed on `field`, or empty.
  struct Validator {
    std::string field;
    std::function<std::string(const Component&)> check;
  };
  std::vector<Validator> validators;
  struct PendingBase {
    std::type_index base;
    std::function<void(TypeInfo& self, const TypeInfo& base)> apply;
  };
  std::vector<PendingBase> pendingBases;

  const FieldInfo* field(std::string_view n) const;
  const OpInfo* op(std::string_view n) const;
  Json dump(Component& c, const DumpContext& ctx) const;
  void loadField(Component& c, std::string_view field, const Json& value, LoadContext& ctx) const;
  void copyFields(Component& dst, Component& src, const CopyContext& ctx) const;
  // Every required field that is empty, every number out of its range and every failed validator,
  // as (field, message), the message naming the type and field.
  std::vector<std::pair<std::string, std::string>> check(Component& c) const;
  Json schema() const;
};

// The argument for the operation found: a fixed argument written in a file (a button's) is
// converted to the kind that operation takes.
using OpArgFor = std::function<OpArg(const OpInfo&)>;

class Registry {
 public:
  // ---- Calling an operation by name ----
  // Every call by name goes through these three (messages, delayed and repeating calls, tween
  // completions, button bindings, animation events, the scenario's call step): the operation is
  // looked up on the component's declared type, a missing one is reported, a failure (making the
  // argument or running the operation) is caught, and every report is one line in the log of the
  // object's world:
  //   "<caller>: <Type>.<op> on '<object path>': <what went wrong>"
  // (the lifecycle hooks report their failures in the same form). Outside a world nothing is
  // reported and a failure propagates.
  enum class CallResult { Called, Missing, Failed };
  static CallResult call(std::string_view caller, Component& component, std::string_view op,
                         const OpArg& arg = {});
  static CallResult call(std::string_view caller, Component& component, std::string_view op,
                         const OpArgFor& arg);
  // On the object's components: the first of type `component`, or, when that is empty, every one
  // whose type has `op`. Returns how many were called; when none was and `reportMissing`, that
  // is reported.
  static int callOn(std::string_view caller, SceneObject& object, std::string_view component,
                    std::string_view op, const OpArgFor& arg, bool reportMissing);
  // The report line itself, for callers that report on their own terms (once only, say).
  static std::string callReport(std::string_view caller, std::string_view type, std::string_view op,
                                const SceneObject* object, std::string_view what);

  // The registry with every declared type; runs the declarations (and applies their bases) on
  // first use. Everything but the declarations goes through this.
  static Registry& instance();
  // The registry while the declarations run, before their bases are applied: for describe() only.
  static Registry& declaring();
  TypeInfo& add(std::string name, std::type_index type);
  const TypeInfo* find(std::string_view name) const;
  const TypeInfo* find(std::type_index type) const;
  std::vector<const TypeInfo*> all() const;

 private:
  std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> byName_;
  std::map<std::type_index, TypeInfo*> byType_;
};

// ---- Enumerations ----------------------------------------------------------------------------

struct EnumInfo {
  std::string name;
  std::vector<std::pair<std::string, int>> members;
};
EnumInfo& enumInfo(std::type_index type);

template <class E>
void describeEnum(std::string name, std::vector<std::pair<std::string, int>> members) {
  auto& info = enumInfo(typeid(E));
  info.name = std::move(name);
  info.members = std::move(members);
}

// ---- Structs ---------------------------------------------------------------------------------

std::vector<FieldInfo>& structFields(std::type_index type);
std::string& structName(std::type_index type);

// ---- Field kinds -------------------------------------------------------------------------------

// Small structs declared with describeStruct<T>().
Json dumpStruct(std::type_index type, const void* v, const DumpContext& ctx);
void loadStruct(std::type_index type, void* v, const Json& j, LoadContext& ctx);
void copyStruct(std::type_index type, void* d, const void* s, const CopyContext& ctx);
Json schemaStruct(std::type_index type);

// The general case is a declared struct; the other kinds are specialisations below.
template <class V, class Enable = void>
struct FieldTraits {
  static Json dump(const V& v, const DumpContext& ctx) { return dumpStruct(typeid(V), &v, ctx); }
  static void load(V& v, const Json& j, LoadContext& ctx) { loadStruct(typeid(V), &v, j, ctx); }
  static void copy(V& d, const V& s, const CopyContext& ctx) { copyStruct(typeid(V), &d, &s, ctx); }
  static Json schema() { return schemaStruct(typeid(V)); }
};

template <class V>
struct PlainTraits {
  static Json dump(const V& v, const DumpContext&) { return v; }
  static void load(V& v, const Json& j, LoadContext&) {
    try {
      v = j.get<V>();
    } catch (const Json::exception&) {
      throw FieldError("expected " + schemaType() + ", found " + j.dump());
    }
  }
  static void copy(V& dst, const V& src, const CopyContext&) { dst = src; }
  static std::string schemaType() {
    if constexpr (std::is_same_v<V, bool>)
      return "boolean";
    else if constexpr (std::is_integral_v<V>)
      return "integer";
    else if constexpr (std::is_floating_point_v<V>)
      return "number";
    else
      return "string";
  }
  static Json schema() {
    Json out = {{"type", schemaType()}};
    // What the field can hold: a larger number in a file is refused, not wrapped.
    if constexpr (std::is_arithmetic_v<V> && !std::is_same_v<V, bool>) {
      out["minimum"] = std::numeric_limits<V>::lowest();
      out["maximum"] = std::numeric_limits<V>::max();
    }
    return out;
  }
};

template <>
struct FieldTraits<bool> : PlainTraits<bool> {};
template <>
struct FieldTraits<int> : PlainTraits<int> {
  static void load(int& v, const Json& j, LoadContext&) {
    if (j.is_boolean()) {
      v = j.get<bool>() ? 1 : 0;
      return;
    }
    const auto n = jsonInt(j);
    if (!n)
      throw FieldError("expected an integer from -2147483648 to 2147483647, found " +
                       jsonExcerpt(j));
    v = *n;
  }
};
template <>
struct FieldTraits<float> : PlainTraits<float> {
  static void load(float& v, const Json& j, LoadContext&) {
    const auto n = jsonFloat(j);
    if (!n) throw FieldError("expected a finite number, found " + jsonExcerpt(j));
    v = *n;
  }
};
template <>
struct FieldTraits<std::string> : PlainTraits<std::string> {
  static void load(std::string& v, const Json& j, LoadContext& c) {
    if (!j.is_string()) throw FieldError("expected string, found " + j.dump());
    PlainTraits<std::string>::load(v, j, c);
  }
};

Json vecToJson(const float* v, int n);
void vecFromJson(float* v, int n, const Json& j);

template <>
struct FieldTraits<Vec2> {
  static Json dump(const Vec2& v, const DumpContext&) { return vecToJson(&v.x, 2); }
  static void load(Vec2& v, const Json& j, LoadContext&) { vecFromJson(&v.x, 2, j); }
  static void copy(Vec2& d, const Vec2& s, const CopyContext&) { d = s; }
  static Json schema() { return {{"type", "array"}, {"items", PlainTraits<float>::schema()}}; }
};
template <>
struct FieldTraits<Vec3> {
  static Json dump(const Vec3& v, const DumpContext&) { return vecToJson(&v.x, 3); }
  static void load(Vec3& v, const Json& j, LoadContext&) { vecFromJson(&v.x, 3, j); }
  static void copy(Vec3& d, const Vec3& s, const CopyContext&) { d = s; }
  static Json schema() { return FieldTraits<Vec2>::schema(); }
};
template <>
struct FieldTraits<Color> {
  static Json dump(const Color& v, const DumpContext&) { return vecToJson(&v.r, 4); }
  // [r, g, b] or [r, g, b, a] in 0..1, or "#rrggbb" / "#rrggbbaa".
  static void load(Color& v, const Json& j, LoadContext&);
  static void copy(Color& d, const Color& s, const CopyContext&) { d = s; }
  static Json schema() {
    return {{"oneOf", Json::array({FieldTraits<Vec2>::schema(), {{"type", "string"}}})}};
  }
};
template <>
struct FieldTraits<Sprite> {
  static Json dump(const Sprite& v, const DumpContext&) {
    return v.empty() ? Json(nullptr) : Json(v.source);
  }
  static void load(Sprite& v, const Json& j, LoadContext&);
  static void copy(Sprite& d, const Sprite& s, const CopyContext&) { d = s; }
  static Json schema() { return {{"type", Json::array({"string", "null"})}}; }
};
template <>
struct FieldTraits<AudioClip> {
  static Json dump(const AudioClip& v, const DumpContext&) {
    return v.empty() ? Json(nullptr) : Json(v.path);
  }
  static void load(AudioClip& v, const Json& j, LoadContext&) {
    if (j.is_null())
      v = {};
    else if (j.is_string())
      v.path = j.get<std::string>();
    else
      throw FieldError("expected a sound path or null, found " + j.dump());
  }
  static void copy(AudioClip& d, const AudioClip& s, const CopyContext&) { d = s; }
  static Json schema() { return FieldTraits<Sprite>::schema(); }
};

// A free JSON value (a button binding's fixed argument): kept as written, checked where it is used.
template <>
struct FieldTraits<Json> {
  static Json dump(const Json& v, const DumpContext&) { return v; }
  static void load(Json& v, const Json& j, LoadContext&) { v = j; }
  static void copy(Json& d, const Json& s, const CopyContext&) { d = s; }
  static Json schema() { return Json::object(); }
};

template <class E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
  static Json dump(const E& v, const DumpContext&) {
    for (const auto& [n, value] : enumInfo(typeid(E)).members)
      if (value == static_cast<int>(v)) return n;
    return static_cast<int>(v);
  }
  static void load(E& v, const Json& j, LoadContext&) {
    const auto& info = enumInfo(typeid(E));
    if (j.is_number_integer()) {
      for (const auto& [n, value] : info.members) {
        if (jsonInt(j) == value) {
          v = static_cast<E>(value);
          return;
        }
      }
    }
    if (j.is_string()) {
      for (const auto& [n, value] : info.members) {
        if (n == j.get<std::string>()) {
          v = static_cast<E>(value);
          return;
        }
      }
    }
    throw FieldError("not a member of " + info.name + ": " + j.dump());
  }
  static void copy(E& d, const E& s, const CopyContext&) { d = s; }
  static Json schema() {
    Json names = Json::array();
    for (const auto& m : enumInfo(typeid(E)).members) names.push_back(m.first);
    return {{"oneOf", Json::array({{{"enum", names}}, {{"type", "integer"}}})}};
  }
};

// References to objects are written as paths; to components, as the path of their object.
template <class T>
struct FieldTraits<Ref<T>> {
  static Json dump(const Ref<T>& v, const DumpContext& ctx) {
    if (!v) return nullptr;
    if constexpr (std::is_same_v<T, SceneObject>)
      return ctx.pathOf(v.get());
    else
      return ctx.pathOf(&v->object());
  }
  static void load(Ref<T>& v, const Json& j, LoadContext& ctx) {
    if (j.is_null()) {
      v.reset();
      return;
    }
    if (!j.is_string()) throw FieldError("expected a path or null, found " + j.dump());
    Ref<T>* slot = &v;
    ctx.resolveLaterInto(slot, j.get<std::string>(), [slot](SceneObject& o) {
      if constexpr (std::is_same_v<T, SceneObject>) {
        *slot = Ref<SceneObject>(o.shared_from_this());
      } else {
        *slot = o.getRef<T>();
        if (!*slot) throw FieldError("object '" + o.path() + "' has no component of that type");
      }
    });
  }
  static void copy(Ref<T>& d, const Ref<T>& s, const CopyContext& ctx) {
    if (!s) {
      d.reset();
      return;
    }
    if constexpr (std::is_same_v<T, SceneObject>) {
      auto mapped = ctx.mapObject(s.get());
      d = mapped ? Ref<T>(mapped) : s;
    } else {
      auto mapped = ctx.mapComponent(s.get());
      d = mapped ? Ref<T>(std::dynamic_pointer_cast<T>(mapped)) : s;
    }
  }
  static Json schema() { return {{"type", Json::array({"string", "null"})}}; }
};

template <class V>
struct FieldTraits<std::vector<V>> {
  static Json dump(const std::vector<V>& v, const DumpContext& ctx) {
    Json out = Json::array();
    for (const auto& e : v) out.push_back(FieldTraits<V>::dump(e, ctx));
    return out;
  }
  static void load(std::vector<V>& v, const Json& j, LoadContext& ctx) {
    if (!j.is_array()) throw FieldError("expected an array, found " + j.dump());
    // Sized first: references resolved later point into the final storage.
    ctx.forgetSlotsIn(v.data(), v.data() + v.capacity());
    v.clear();
    v.resize(j.size());
    for (std::size_t i = 0; i < j.size(); ++i) {
      try {
        FieldTraits<V>::load(v[i], j[i], ctx);
      } catch (const FieldError& e) {
        throw FieldError("[" + std::to_string(i) + "]: " + e.what());
      }
    }
  }
  static void copy(std::vector<V>& d, const std::vector<V>& s, const CopyContext& ctx) {
    d.clear();
    d.resize(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) FieldTraits<V>::copy(d[i], s[i], ctx);
  }
  static Json schema() { return {{"type", "array"}, {"items", FieldTraits<V>::schema()}}; }
};

// Whether a field kind can be left empty (references, pictures, sounds, texts, lists).
template <class V>
struct CanBeEmpty : std::false_type {};
template <class T>
struct CanBeEmpty<Ref<T>> : std::true_type {};
template <class V>
struct CanBeEmpty<std::vector<V>> : std::true_type {};
template <>
struct CanBeEmpty<Sprite> : std::true_type {};
template <>
struct CanBeEmpty<AudioClip> : std::true_type {};
template <>
struct CanBeEmpty<std::string> : std::true_type {};

template <class V>
bool fieldIsEmpty(const V& v) {
  if constexpr (std::is_same_v<V, Sprite> || std::is_same_v<V, AudioClip>)
    return v.empty();
  else if constexpr (CanBeEmpty<V>::value && requires { v.empty(); })
    return v.empty();
  else
    return !v;  // a reference
}

template <class Owner, class M>
FieldInfo makeField(std::string name, M Owner::*member) {
  FieldInfo f;
  f.name = std::move(name);
  f.dump = [member](const void* o, const DumpContext& ctx) {
    return FieldTraits<M>::dump(static_cast<const Owner*>(o)->*member, ctx);
  };
  f.load = [member](void* o, const Json& j, LoadContext& ctx) {
    FieldTraits<M>::load(static_cast<Owner*>(o)->*member, j, ctx);
  };
  f.copy = [member](void* d, const void* s, const CopyContext& ctx) {
    FieldTraits<M>::copy(static_cast<Owner*>(d)->*member, static_cast<const Owner*>(s)->*member,
                         ctx);
  };
  f.schema = [] { return FieldTraits<M>::schema(); };
  if constexpr (CanBeEmpty<M>::value) {
    f.isEmpty = [member](const void* o) {
      return fieldIsEmpty(static_cast<const Owner*>(o)->*member);
    };
  }
  if constexpr (std::is_arithmetic_v<M> && !std::is_same_v<M, bool>) {
    f.number = [member](const void* o) -> std::optional<double> {
      return static_cast<double>(static_cast<const Owner*>(o)->*member);
    };
  }
  return f;
}

template <class T>
class StructDescriber {
 public:
  explicit StructDescriber(std::string name) { structName(typeid(T)) = std::move(name); }
  template <class M, class C>
  StructDescriber& field(std::string name, M C::*member) {
    structFields(typeid(T)).push_back(
        makeField<T, M>(std::move(name), static_cast<M T::*>(member)));
    return *this;
  }
};

template <class T>
StructDescriber<T> describeStruct(std::string name) {
  structFields(typeid(T)).clear();
  return StructDescriber<T>(std::move(name));
}

// ---- Operations --------------------------------------------------------------------------------

template <class A>
constexpr ArgKind argKindOf() {
  using D = std::decay_t<A>;
  if constexpr (std::is_same_v<D, int>)
    return ArgKind::Int;
  else if constexpr (std::is_same_v<D, float>)
    return ArgKind::Float;
  else if constexpr (std::is_same_v<D, std::string> || std::is_same_v<D, std::string_view>)
    return ArgKind::String;
  else if constexpr (std::is_same_v<D, bool>)
    return ArgKind::Bool;
  else if constexpr (std::is_same_v<D, Ref<SceneObject>> || std::is_same_v<D, SceneObject*>)
    return ArgKind::Object;
  else
    static_assert(sizeof(A) == 0, "operations take int, float, string, bool or an object");
}

// Converts the stored argument to what the operation takes (numbers convert between kinds).
int argAsInt(const OpArg& a);
float argAsFloat(const OpArg& a);
std::string argAsString(const OpArg& a);
bool argAsBool(const OpArg& a);
Ref<SceneObject> argAsObject(const OpArg& a);
OpArg argFromJson(const Json& j, ArgKind kind);
Json argToJson(const OpArg& a);

template <class A>
decltype(auto) argAs(const OpArg& a) {
  using D = std::decay_t<A>;
  if constexpr (std::is_same_v<D, int>)
    return argAsInt(a);
  else if constexpr (std::is_same_v<D, float>)
    return argAsFloat(a);
  else if constexpr (std::is_same_v<D, std::string> || std::is_same_v<D, std::string_view>)
    return argAsString(a);
  else if constexpr (std::is_same_v<D, bool>)
    return argAsBool(a);
  else if constexpr (std::is_same_v<D, Ref<SceneObject>>)
    return argAsObject(a);
  else
    return argAsObject(a).get();
}

template <class T>
class Describer {
 public:
  explicit Describer(TypeInfo& info) : info_(info) {}

  template <class M, class C>
  Describer& field(std::string name, M C::*member) {
    // Room files use these two keys for the component itself.
    if (name == "type" || name == "enabled")
      throw std::logic_error(info_.name + ": a field cannot be named '" + name + "'");
    info_.fields.push_back(makeField<T, M>(std::move(name), static_cast<M T::*>(member)));
    return *this;
  }

  // The field declared last must be set in every room and prefab that holds this component: a
  // reference, picture, sound, text or list left empty is a room error (file and JSON path), found
  // when the room loads instead of when the script first needs it.
  Describer& required() {
    FieldInfo& f = lastField("required");
    if (!f.isEmpty) throw std::logic_error(info_.name + "." + f.name + ": cannot be empty");
    f.required = true;
    return *this;
  }
  // The number declared last must lie in [min, max] in every room and prefab.
  Describer& range(double min, double max) {
    FieldInfo& f = lastField("range");
    if (!f.number) throw std::logic_error(info_.name + "." + f.name + ": not a number");
    f.range = std::make_pair(min, max);
    return *this;
  }

  // `fn(const T&)` says what is wrong with the component once its room is built (empty: nothing),
  // reported at `field`'s JSON path.
  template <class F>
  Describer& validate(std::string field, F fn) {
    info_.validators.push_back(
        {std::move(field), [fn](const Component& c) { return fn(static_cast<const T&>(c)); }});
    return *this;
  }

  template <class R, class C, class... A>
  Describer& op(std::string name, R (C::*fn)(A...)) {
    static_assert(sizeof...(A) <= 1, "operations take at most one argument");
    OpInfo o;
    o.name = std::move(name);
    if constexpr (sizeof...(A) == 1) o.arg = argKindOf<A...>();
    o.call = [fn](Component& c, [[maybe_unused]] const OpArg& arg) {
      T& self = static_cast<T&>(c);
      if constexpr (std::is_same_v<R, Sequence>) {
        if constexpr (sizeof...(A) == 0)
          c.startSequence((self.*fn)());
        else
          c.startSequence((self.*fn)(argAs<A...>(arg)));
      } else {
        if constexpr (sizeof...(A) == 0)
          (self.*fn)();
        else
          (self.*fn)(argAs<A...>(arg));
      }
    };
    info_.ops.push_back(std::move(o));
    return *this;
  }

  // Takes over the fields and operations of a declared base type (applied once every type is
  // declared, so the order of registration does not matter).
  template <class B>
  Describer& base() {
    info_.pendingBases.push_back(
        {typeid(B), [](TypeInfo& self, const TypeInfo& b) {
           std::vector<FieldInfo> fields;
           for (FieldInfo f : b.fields) {
             auto dump = f.dump;
             auto load = f.load;
             auto copy = f.copy;
             if (auto isEmpty = f.isEmpty) {
               f.isEmpty = [isEmpty](const void* o) {
                 return isEmpty(static_cast<const B*>(static_cast<const T*>(o)));
               };
             }
             if (auto number = f.number) {
               f.number = [number](const void* o) {
                 return number(static_cast<const B*>(static_cast<const T*>(o)));
               };
             }
             f.dump = [dump](const void* o, const DumpContext& ctx) {
               return dump(static_cast<const B*>(static_cast<const T*>(o)), ctx);
             };
             f.load = [load](void* o, const Json& j, LoadContext& ctx) {
               load(static_cast<B*>(static_cast<T*>(o)), j, ctx);
             };
             f.copy = [copy](void* d, const void* s, const CopyContext& ctx) {
               copy(static_cast<B*>(static_cast<T*>(d)),
                    static_cast<const B*>(static_cast<const T*>(s)), ctx);
             };
             fields.push_back(std::move(f));
           }
           self.fields.insert(self.fields.begin(), fields.begin(), fields.end());
           self.ops.insert(self.ops.begin(), b.ops.begin(), b.ops.end());
           self.validators.insert(self.validators.begin(), b.validators.begin(),
                                  b.validators.end());
         }});
    return *this;
  }

 private:
  FieldInfo& lastField(const char* what) {
    if (info_.fields.empty())
      throw std::logic_error(info_.name + ": " + what + "() follows a field");
    return info_.fields.back();
  }
  TypeInfo& info_;
};

template <class T>
Describer<T> describe(std::string name) {
  static_assert(std::is_base_of_v<Component, T>);
  TypeInfo& info = Registry::declaring().add(std::move(name), typeid(T));
  if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
    info.create = [] { return std::make_shared<T>(); };
  }
  info.self = [](Component& c) -> void* { return static_cast<T*>(&c); };
  // A hook T (or a base between) does not override is still Component's member; one it hides
  // from here (a private override) is taken to be its own.
  if constexpr (
      requires { &T::onTriggerStay2D; } && requires { &T::onCollisionStay2D; })
    info.hearsContactStays =
        !std::is_same_v<decltype(&T::onTriggerStay2D), void (Component::*)(Collider2D&)> ||
        !std::is_same_v<decltype(&T::onCollisionStay2D), void (Component::*)(const Collision2D&)>;
  if constexpr (requires { &T::update; })
    info.updates = !std::is_same_v<decltype(&T::update), void (Component::*)()>;
  if constexpr (requires { &T::fixedUpdate; })
    info.fixedUpdates = !std::is_same_v<decltype(&T::fixedUpdate), void (Component::*)()>;
  return Describer<T>(info);
}

// Registration runs once at start-up: SUNNY_REGISTER(ReceptionScene) { describe<...>(...)...; }
#define SUNNY_REGISTER_CAT2(a, b) a##b
#define SUNNY_REGISTER_CAT(a, b) SUNNY_REGISTER_CAT2(a, b)
#define SUNNY_REGISTER(Name)                                                                   \
  static void SUNNY_REGISTER_CAT(sunnyRegister_, Name)();                                      \
  [[maybe_unused]] static const bool SUNNY_REGISTER_CAT(sunnyRegistered_, Name) =              \
      (::engine::registerInitializer(&SUNNY_REGISTER_CAT(sunnyRegister_, Name), #Name), true); \
  static void SUNNY_REGISTER_CAT(sunnyRegister_, Name)()

void registerInitializer(void (*fn)(), const char* name);

}  // namespace engine
