/*
 * Keeps the tables that describe components, enums and structs, and uses them to call operations
 * by name and to load, dump, copy and check fields. Declarations queue up as plain functions; the
 * first Registry::instance() runs them and then merges base types into derived ones, so inherited
 * fields and operations do not exist before that. Afterwards a lookup goes from a name or C++ type
 * to a TypeInfo, and from there to a FieldInfo or OpInfo whose stored functions do the typed work.
 * Unreadable values surface as FieldError, which a call by name turns into a log line when the
 * object is in a world.
 */
#include "engine/core/registry.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <unordered_map>

#include "engine/core/world.h"

namespace engine {

namespace {

// The <cctype> tests are undefined for negative values, and a plain char above 127 may be
// negative, so characters pass through here first.
unsigned char uc(char c) {
  return static_cast<unsigned char>(c);
}

struct Initializer {
  void (*fn)();
  const char* name;
};

// A local static, because registerInitializer runs during the static initialisation of other
// source files, whose order is not fixed: the list is built by whichever call comes first.
std::vector<Initializer>& initializers() {
  static std::vector<Initializer> list;
  return list;
}

// References into an unordered_map survive later insertions, so the entry enumInfo hands out stays
// valid while more enums are declared.
std::unordered_map<std::type_index, EnumInfo>& enums() {
  static std::unordered_map<std::type_index, EnumInfo> map;
  return map;
}

struct StructEntry {
  std::string name;
  std::vector<FieldInfo> fields;
};
std::unordered_map<std::type_index, StructEntry>& structs() {
  static std::unordered_map<std::type_index, StructEntry> map;
  return map;
}

// Merges bases in passes until one changes nothing. With C based on B and B on A, a pass may meet
// C first: B still waits for A, so C is put off, B takes over A, and a later pass gives C the
// fields of both.
void applyPendingBases(Registry& reg) {
  bool progress = true;
  while (progress) {
    progress = false;
    for (const TypeInfo* cinfo : reg.all()) {
      auto* info = const_cast<TypeInfo*>(cinfo);
      for (auto it = info->pendingBases.begin(); it != info->pendingBases.end();) {
        const TypeInfo* base = reg.find(it->base);
        if (!base) {
          // A missing base is a mistake in the declarations rather than in data, and every type is
          // registered by now, so waiting longer could not help.
          std::fprintf(stderr, "type %s names a base that was never declared\n",
                       info->name.c_str());
          std::abort();
        }
        // Merging a base that is itself incomplete would lose what it has yet to inherit, since
        // each merge copies the lists as they stand.
        if (!base->pendingBases.empty()) {
          ++it;
          continue;
        }
        it->apply(*info, *base);
        // Erasing an entry is what marks it applied, and an empty list is what lets types derived
        // from this one go ahead. erase() returns the next entry, so the loop does not advance
        // here.
        it = info->pendingBases.erase(it);
        progress = true;
      }
    }
  }
}

}  // namespace

// Only stores the function. A type registered after the first Registry::instance() is not
// declared, because the list is run through once.
void registerInitializer(void (*fn)(), const char* name) {
  initializers().push_back({fn, name});
}

Registry& Registry::declaring() {
  static Registry reg;
  return reg;
}

Registry& Registry::instance() {
  // The static's initialiser runs once, even with several threads calling. The declarations inside
  // must use declaring(): calling instance() from one of them would enter this same initialisation
  // again.
  static const bool initialized = [] {
    for (const auto& init : initializers()) init.fn();
    applyPendingBases(declaring());
    return true;
  }();
  (void)initialized;
  return declaring();
}

TypeInfo& Registry::add(std::string name, std::type_index type) {
  auto info = std::make_unique<TypeInfo>();
  info->name = name;
  info->type = type;
  // Taken before the move: byName_ owns the TypeInfo and byType_ only borrows it. The heap object
  // stays put as the map grows, so the returned reference remains good for the Describer that
  // fills it in.
  TypeInfo& ref = *info;
  byName_[name] = std::move(info);
  byType_[type] = &ref;
  return ref;
}

const TypeInfo* Registry::find(std::string_view name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second.get();
}

const TypeInfo* Registry::find(std::type_index type) const {
  auto it = byType_.find(type);
  return it == byType_.end() ? nullptr : it->second;
}

// The order is that of the names, as byName_ is a sorted map.
std::vector<const TypeInfo*> Registry::all() const {
  std::vector<const TypeInfo*> out;
  for (const auto& [n, info] : byName_) out.push_back(info.get());
  return out;
}

// ---- Calling an operation by name --------------------------------------------------------------

namespace {

Log* logOf(const SceneObject& o) {
  World* w = o.world();
  return w ? &w->log() : nullptr;
}

// The caller must hold a strong pointer to the component, as the report reads it after the
// operation has run. The argument is made inside run(), so a value that does not fit is reported
// just like a failure of the operation itself.
Registry::CallResult runOp(std::string_view caller, Component& c, const OpInfo& info,
                           const OpArgFor& arg) {
  Log* log = logOf(c.object());
  auto run = [&] { info.call(c, arg ? arg(info) : OpArg{}); };
  if (!log) {
    run();
    return Registry::CallResult::Called;
  }
  try {
    run();
    return Registry::CallResult::Called;
  } catch (const std::exception& e) {
    log->error(Registry::callReport(caller, c.typeName(), info.name, &c.object(), e.what()));
    return Registry::CallResult::Failed;
  }
}

}  // namespace

// With caller "timer", type "Door", operation "open" and an object whose path is P, the line
// reads: timer: Door.open on 'P': what. An empty type, as when callOn tries every component, shows
// as *.
std::string Registry::callReport(std::string_view caller, std::string_view type,
                                 std::string_view op, const SceneObject* object,
                                 std::string_view what) {
  std::string out(caller);
  out.append(": ").append(type.empty() ? "*" : type).append(".").append(op).append(" on ");
  if (object)
    out.append("'").append(object->path()).append("'");
  else
    out.append("(no object)");
  return out.append(": ").append(what);
}

Registry::CallResult Registry::call(std::string_view caller, Component& c, std::string_view op,
                                    const OpArg& arg) {
  // Hands the argument over unchanged whatever kind the operation declares; the argAs functions
  // convert it when the operation is invoked. Capturing by reference is enough, since the function
  // is used only during this call.
  return call(caller, c, op, [&arg](const OpInfo&) { return arg; });
}

Registry::CallResult Registry::call(std::string_view caller, Component& c, std::string_view op,
                                    const OpArgFor& arg) {
  const TypeInfo* type = c.typeInfo();
  // A component whose type was never declared has no TypeInfo and ends up as a missing operation.
  const OpInfo* info = type ? type->op(op) : nullptr;
  if (!info) {
    if (Log* log = logOf(c.object()))
      log->error(
          callReport(caller, c.typeName(), op, &c.object(),
                     std::string(c.typeName()) + " has no operation '" + std::string(op) + "'"));
    return CallResult::Missing;
  }
  // Held strongly: the operation may destroy what it is called on.
  auto keep = c.shared_from_this();
  return runOp(caller, c, *info, arg);
}

int Registry::callOn(std::string_view caller, SceneObject& object, std::string_view component,
                     std::string_view op, const OpArgFor& arg, bool reportMissing) {
  // Held strongly: an operation may add or remove components, or destroy the object.
  const auto keep = object.shared_from_this();
  const auto comps = object.components();
  // The matches are gathered before any is run, so an operation that adds or removes components
  // cannot change who is called. The strong pointers keep each one alive until its turn.
  std::vector<std::pair<std::shared_ptr<Component>, const OpInfo*>> calls;
  bool typeFound = false;
  for (const auto& c : comps) {
    if (c->isDestroyed()) continue;
    if (!component.empty() && c->typeName() != component) continue;
    const TypeInfo* type = c->typeInfo();
    const OpInfo* info = type ? type->op(op) : nullptr;
    // A named component settles the search at the first live match, even when it lacks the
    // operation; a second component of the same type is not tried.
    if (!component.empty()) {
      typeFound = true;
      if (info) calls.emplace_back(c, info);
      break;
    }
    if (info) calls.emplace_back(c, info);
  }
  if (calls.empty()) {
    if (!reportMissing) return 0;
    if (Log* log = logOf(object)) {
      std::string what;
      if (component.empty())
        what = "no component with operation '" + std::string(op) + "'";
      else if (!typeFound)
        what = "no component " + std::string(component);
      else
        what = std::string(component) + " has no operation '" + std::string(op) + "'";
      log->error(callReport(caller, component, op, &object, what));
    }
    return 0;
  }
  // An earlier operation in this loop may have destroyed a later component, so the flag is tested
  // again just before each call. The result still counts such a component, and those whose
  // operation failed.
  for (const auto& [c, info] : calls)
    if (!c->isDestroyed()) runOp(caller, *c, *info, arg);
  return static_cast<int>(calls.size());
}

// ---- Declared types -----------------------------------------------------------------------------

const FieldInfo* TypeInfo::field(std::string_view n) const {
  // The first match wins, and inherited fields stand ahead of the type's own because a base is
  // merged in at the front. The same goes for op() below.
  for (const auto& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}

const OpInfo* TypeInfo::op(std::string_view n) const {
  for (const auto& o : ops)
    if (o.name == n) return &o;
  return nullptr;
}

Json TypeInfo::dump(Component& c, const DumpContext& ctx) const {
  Json out = Json::object();
  // The field functions cast a void pointer straight to the declared type, so it must come from
  // self(). The address of the Component part may differ when a type has several bases.
  void* self_ = self(c);
  for (const auto& f : fields) out[f.name] = f.dump(self_, ctx);
  return out;
}

void TypeInfo::loadField(Component& c, std::string_view fieldName, const Json& value,
                         LoadContext& ctx) const {
  const FieldInfo* f = field(fieldName);
  // The keys "type" and "enabled" end up here too, as Describer refuses fields of those names; the
  // caller has to deal with them itself.
  if (!f) throw FieldError("unknown field '" + std::string(fieldName) + "' of " + name);
  f->load(self(c), value, ctx);
}

// Returns the end of a sentence that TypeInfo::check completes. Both ends of the range are
// allowed: with 0 to 10, the value 10 passes and 12 gives "12.0 is outside 0.0 to 10.0".
std::string FieldInfo::check(const void* owner) const {
  if (required && isEmpty && isEmpty(owner)) return "required, and left empty";
  if (range && number) {
    if (const auto v = number(owner); v && (*v < range->first || *v > range->second)) {
      Json j = *v, lo = range->first, hi = range->second;
      return j.dump() + " is outside " + lo.dump() + " to " + hi.dump();
    }
  }
  return {};
}

// Field messages get the type and field put in front, as in "Door.key is required, and left
// empty"; a validator's text is passed on as it is. An inherited field is reported under this
// type's name, not the base's.
std::vector<std::pair<std::string, std::string>> TypeInfo::check(Component& c) const {
  std::vector<std::pair<std::string, std::string>> out;
  const void* owner = self(c);
  for (const auto& f : fields)
    if (std::string what = f.check(owner); !what.empty())
      out.emplace_back(f.name, name + "." + f.name + " is " + what);
  for (const auto& v : validators)
    if (std::string what = v.check(c); !what.empty()) out.emplace_back(v.field, what);
  return out;
}

// Both components must be of this type or derived from it, since self() casts without checking.
void TypeInfo::copyFields(Component& dst, Component& src, const CopyContext& ctx) const {
  void* d = self(dst);
  void* s = self(src);
  for (const auto& f : fields) f.copy(d, s, ctx);
}

Json TypeInfo::schema() const {
  Json props = Json::object();
  props["type"] = {{"const", name}};
  props["enabled"] = {{"type", "boolean"}};
  for (const auto& f : fields) {
    props[f.name] = f.schema();
    // Replaces the limits of the number type, which the field's own schema already filled in, with
    // the narrower declared ones.
    if (f.range) {
      props[f.name]["minimum"] = f.range->first;
      props[f.name]["maximum"] = f.range->second;
    }
  }
  return {{"type", "object"}, {"properties", props}, {"additionalProperties", false}};
}

// Creates an empty entry for an enum that was never described; with no members to match, loading a
// value of it throws.
EnumInfo& enumInfo(std::type_index type) {
  return enums()[type];
}

std::vector<FieldInfo>& structFields(std::type_index type) {
  return structs()[type].fields;
}
std::string& structName(std::type_index type) {
  return structs()[type].name;
}

Json dumpStruct(std::type_index type, const void* v, const DumpContext& ctx) {
  Json out = Json::object();
  for (const auto& f : structFields(type)) out[f.name] = f.dump(v, ctx);
  return out;
}

// Writes only the keys present, so the others keep their values, and keys read before an error
// stay written. Each level puts its key in front of the message: a bad number in the third entry
// of a list reads "steps: [2]: wait: expected a finite number, found ...".
void loadStruct(std::type_index type, void* v, const Json& j, LoadContext& ctx) {
  if (!j.is_object()) throw FieldError("expected an object, found " + j.dump());
  const auto& fields = structFields(type);
  for (const auto& item : j.items()) {
    const std::string& key = item.key();
    const Json& value = item.value();
    auto it = std::find_if(fields.begin(), fields.end(),
                           [&](const FieldInfo& f) { return f.name == key; });
    if (it == fields.end()) throw FieldError("unknown field '" + key + "' of " + structName(type));
    try {
      it->load(v, value, ctx);
    } catch (const FieldError& e) {
      throw FieldError(key + ": " + e.what());
    }
  }
}

void copyStruct(std::type_index type, void* d, const void* s, const CopyContext& ctx) {
  for (const auto& f : structFields(type)) f.copy(d, s, ctx);
}

Json schemaStruct(std::type_index type) {
  Json props = Json::object();
  for (const auto& f : structFields(type)) props[f.name] = f.schema();
  return {{"type", "object"}, {"properties", props}, {"additionalProperties", false}};
}

// The pointer must lead to n consecutive floats, as with the address of a vector's x.
Json vecToJson(const float* v, int n) {
  Json out = Json::array();
  for (int i = 0; i < n; ++i) out.push_back(v[i]);
  return out;
}

// A shorter array leaves the remaining floats alone: [1, 2] read into a Vec3 of (0, 0, 5) gives
// (1, 2, 5).
void vecFromJson(float* v, int n, const Json& j) {
  if (!j.is_array() || j.size() < 2 || static_cast<int>(j.size()) > n)
    throw FieldError("expected an array of 2 to " + std::to_string(n) + " numbers, found " +
                     j.dump());
  for (std::size_t i = 0; i < j.size(); ++i) {
    const auto f = jsonFloat(j[i]);
    if (!f) throw FieldError("expected a finite number, found " + jsonExcerpt(j[i]));
    v[i] = *f;
  }
}

void FieldTraits<Color>::load(Color& v, const Json& j, LoadContext&) {
  if (j.is_string()) {
    const std::string s = j.get<std::string>();
    // Checking every digit here is what lets hex() ignore the result of from_chars.
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#' ||
        !std::all_of(s.begin() + 1, s.end(), [](char c) { return std::isxdigit(uc(c)) != 0; }))
      throw FieldError("expected #rrggbb or #rrggbbaa, found " + jsonExcerpt(j));
    auto hex = [&](std::size_t at) {
      int byte = 0;
      std::from_chars(s.data() + at, s.data() + at + 2, byte, 16);
      return static_cast<float>(byte) / 255.0f;
    };
    // "#ff8000" gives 1, 128/255 (about 0.502) and 0, with alpha 1 because the last pair is
    // absent.
    v = {hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.0f};
    return;
  }
  if (!j.is_array() || j.size() < 3 || j.size() > 4)
    throw FieldError("expected [r, g, b(, a)] or \"#rrggbb\", found " + j.dump());
  // Filled on the side, so a bad element leaves the colour untouched. The last 1 is the alpha of a
  // three-number array.
  float c[4] = {1, 1, 1, 1};
  for (std::size_t i = 0; i < j.size(); ++i) {
    const auto n = jsonFloat(j[i]);
    if (!n) throw FieldError("expected a finite number, found " + jsonExcerpt(j[i]));
    c[i] = *n;
  }
  v = {c[0], c[1], c[2], c[3]};
}

void FieldTraits<Sprite>::load(Sprite& v, const Json& j, LoadContext&) {
  if (j.is_null()) {
    v = {};
    return;
  }
  if (!j.is_string()) throw FieldError("expected a sprite source or null, found " + j.dump());
  const std::string s = j.get<std::string>();
  static const char* kinds[] = {"svg:", "png:", "jpg:", "emoji:", "file:"};
  bool known = false;
  // rfind with position 0 can match only at the start, so this tests for a prefix. An empty string
  // matches none and is refused; no sprite is written as null.
  for (const char* k : kinds) known = known || s.rfind(k, 0) == 0;
  if (!known) throw FieldError("sprite source must start with svg:, png:, jpg:, emoji: or file:");
  v.source = s;
}

// Numbers that do not fit become the nearest that does (and text that is no number, 0): an
// operation's argument is never undefined.
int argAsInt(const OpArg& a) {
  if (auto* i = std::get_if<int>(&a)) return *i;
  if (auto* f = std::get_if<float>(&a)) {
    // clamp would let a NaN through, and converting that to int is undefined.
    if (!std::isfinite(*f)) return 0;
    // Clamped as double because a float cannot hold 2147483647: it would round up to 2147483648,
    // which overflows int. So 3e9 gives 2147483647, and -2.9 gives -2.
    return static_cast<int>(std::clamp(static_cast<double>(*f), -2147483648.0, 2147483647.0));
  }
  if (auto* b = std::get_if<bool>(&a)) return *b ? 1 : 0;
  if (auto* s = std::get_if<std::string>(&a)) {
    const char* begin = s->data();
    while (begin != s->data() + s->size() && std::isspace(uc(*begin))) ++begin;
    // from_chars skips neither spaces nor a plus sign, so both are stepped over by hand. It stops
    // at the first character that does not fit: " +42px" gives 42 and "2.9" gives 2.
    if (begin != s->data() + s->size() && *begin == '+') ++begin;
    long long v = 0;
    std::from_chars(begin, s->data() + s->size(), v);
    return static_cast<int>(
        std::clamp<long long>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
  }
  return 0;
}

float argAsFloat(const OpArg& a) {
  if (auto* f = std::get_if<float>(&a)) return *f;
  if (auto* i = std::get_if<int>(&a)) return static_cast<float>(*i);
  if (auto* b = std::get_if<bool>(&a)) return *b ? 1.0f : 0.0f;
  if (auto* s = std::get_if<std::string>(&a)) {
    const double v = std::strtod(s->c_str(), nullptr);
    // The bounds lie just inside the range of float, which keeps the conversion defined: "1e50"
    // becomes 3.4e38.
    return std::isfinite(v) ? static_cast<float>(std::clamp(v, -3.4e38, 3.4e38)) : 0.0f;
  }
  return 0.0f;
}

std::string argAsString(const OpArg& a) {
  if (auto* s = std::get_if<std::string>(&a)) return *s;
  if (auto* i = std::get_if<int>(&a)) return std::to_string(*i);
  // Always six decimals: 2.5 becomes "2.500000".
  if (auto* f = std::get_if<float>(&a)) return std::to_string(*f);
  if (auto* b = std::get_if<bool>(&a)) return *b ? "true" : "false";
  return {};
}

bool argAsBool(const OpArg& a) {
  if (auto* b = std::get_if<bool>(&a)) return *b;
  if (auto* i = std::get_if<int>(&a)) return *i != 0;
  if (auto* f = std::get_if<float>(&a)) return *f != 0.0f;
  // Other texts count as false, "TRUE" and "yes" included.
  if (auto* s = std::get_if<std::string>(&a)) return *s == "true" || *s == "1";
  return false;
}

Ref<SceneObject> argAsObject(const OpArg& a) {
  if (auto* r = std::get_if<Ref<SceneObject>>(&a)) return *r;
  return {};
}

// A value that does not suit the kind leaves the switch by break. There null is accepted for any
// kind as no argument, which the argAs functions read as 0, false, empty text or no object;
// anything else throws.
OpArg argFromJson(const Json& j, ArgKind kind) {
  switch (kind) {
    case ArgKind::None:
      return {};
    case ArgKind::Int:
      if (j.is_number()) {
        // Whole numbers of the int range; a fraction is cut off (2.9 gives 2), as numbers convert
        // between the kinds.
        const double v = j.get<double>();
        // The bounds are open and one beyond the int range, because the cast cuts off the
        // fraction: 2147483647.9 still fits as 2147483647, while 2147483648 is refused.
        if (v > -2147483649.0 && v < 2147483648.0) return static_cast<int>(v);
        break;
      }
      if (j.is_boolean()) return j.get<bool>() ? 1 : 0;
      break;
    case ArgKind::Float:
      if (const auto n = jsonFloat(j)) return *n;
      break;
    case ArgKind::String:
      if (j.is_string()) return j.get<std::string>();
      if (j.is_number()) return j.dump();
      break;
    case ArgKind::Bool:
      if (j.is_boolean()) return j.get<bool>();
      if (j.is_number()) return j.get<double>() != 0.0;
      break;
    case ArgKind::Object:
      break;  // objects are resolved by path by the caller
  }
  if (j.is_null()) return {};
  throw FieldError("argument " + j.dump() + " does not fit the operation");
}

// An object is written as its path, and one already destroyed as null, the same as no argument.
Json argToJson(const OpArg& a) {
  return std::visit(
      [](const auto& v) -> Json {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, std::monostate>)
          return nullptr;
        else if constexpr (std::is_same_v<V, Ref<SceneObject>>)
          return v ? Json(v->path()) : Json(nullptr);
        else
          return v;
      },
      a);
}

}  // namespace engine
