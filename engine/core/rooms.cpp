/*
 * Turns JSON room and prefab files into trees of SceneObjects and switches the World between
 * rooms. ObjectBuilder walks a description and makes objects and components, while a BuildContext
 * collects references and components; references are resolved only when the whole tree stands, and
 * fields are checked after that. Reading and building errors are thrown and become log entries at
 * the entry points. open() and loadAsync() only note a request: advanceLoads() moves loads and the
 * prepare queue forward a step per call, and applyPendingChange() makes the switch, whereas
 * openNow() switches at once. These lookups rest on the catalogue that scan() fills.
 */
#include "engine/core/rooms.h"

#include <algorithm>
#include <charconv>

#include "engine/core/json_read.h"
#include "engine/core/world.h"

namespace engine {

namespace {

// Placements at depth 0 to 15 are allowed and one at depth 16 is refused, so a prefab that places
// itself ends in an error instead of endless recursion.
constexpr int kMaxPrefabDepth = 16;
// Children inside children; the game's own rooms go 7 deep. Building recurses per level.
constexpr int kMaxNesting = 64;
// Objects in one room or prefab instance: prefabs placing each other can multiply them.
constexpr int kMaxObjects = 100000;

// Reference paths are resolved once the whole tree exists. "./A/B" (or ".") is relative to the
// prefab the reference was written in; anything else starts at a root object of the room.
class BuildContext : public LoadContext {
 public:
  // One reference waiting for its target. It copies file, path and scope because the context has
  // moved on to other fields by the time resolveAll() runs.
  struct Pending {
    // Address of the memory the reference will be written into, used only to match it in
    // forgetSlotsIn(). Null for references noted through resolveLater(), which can therefore not
    // be forgotten.
    const void* slot = nullptr;
    std::string path;
    // Object that "." and "./" start from. Null for something written directly in a room file
    // outside a prefab placement, where such a path fails to resolve.
    std::shared_ptr<SceneObject> scope;
    std::function<void(SceneObject&)> assign;
    std::string file;
    std::string jsonPath;
  };

  // A component as written in a file, for the checks once everything is set.
  struct Built {
    std::shared_ptr<Component> component;
    std::string file;
    std::string jsonPath;
    std::string instance;  // where the prefab holding it was placed, if it came from one
  };

  // Position of the builder at this moment: file, jsonPath, instance and scope change as it enters
  // and leaves prefabs. After a throw they are not put back, which is harmless because each build
  // has its own context.
  std::string file;
  std::string jsonPath;
  std::string instance;
  std::shared_ptr<SceneObject> scope;
  std::vector<Pending> pending;
  std::vector<Built> built;
  // Number of "children" arrays open around the current object. It keeps counting through prefab
  // placements, so nesting inside a prefab adds to that of the room around it.
  int nesting = 0;
  int objects = 0;

  void resolveLater(std::string path, std::function<void(SceneObject&)> assign) override {
    pending.push_back({nullptr, std::move(path), scope, std::move(assign), file, jsonPath});
  }
  void resolveLaterInto(const void* slot, std::string path,
                        std::function<void(SceneObject&)> assign) override {
    pending.push_back({slot, std::move(path), scope, std::move(assign), file, jsonPath});
  }
  // Drops references whose slot lies in the half-open range from begin up to, but not including,
  // end. A dropped one is neither assigned nor reported if its path leads nowhere. std::less is
  // used because a plain < between pointers into unrelated memory has no specified result.
  void forgetSlotsIn(const void* begin, const void* end) override {
    const std::less<const void*> before;
    std::erase_if(pending, [&](const Pending& p) {
      return p.slot && !before(p.slot, begin) && before(p.slot, end);
    });
  }

  // Must run after the tree is complete, since a reference may name an object that comes later in
  // the file. For "Door/Handle" the head is "Door" and findChild gets "Handle"; plain "Door" gives
  // the root itself. When several roots share the head name, the search goes on until one of them
  // has the rest of the path.
  void resolveAll(const std::vector<std::shared_ptr<SceneObject>>& roots) {
    for (auto& p : pending) {
      SceneObject* target = nullptr;
      if (p.path == ".") {
        target = p.scope.get();
      } else if (p.path.rfind("./", 0) == 0) {
        target = p.scope ? p.scope->findChild(p.path.substr(2)) : nullptr;
      } else {
        const auto slash = p.path.find('/');
        const std::string head = p.path.substr(0, slash);
        for (const auto& r : roots) {
          if (r->name != head) continue;
          target = slash == std::string::npos ? r.get() : r->findChild(p.path.substr(slash + 1));
          if (target) break;
        }
      }
      if (!target) throw RoomError(p.file, p.jsonPath, "reference '" + p.path + "' leads nowhere");
      // The assign callback can reject the object it is given, for example with a FieldError;
      // rethrowing it as a RoomError adds the place where the reference was written, not where its
      // target is.
      try {
        p.assign(*target);
      } catch (const FieldError& e) {
        throw RoomError(p.file, p.jsonPath, e.what());
      }
    }
    pending.clear();
  }

  // Required fields left empty and numbers out of range, after overrides and references: the
  // first one found is the error.
  void checkAll() {
    // The error points at the component's place in the file that wrote it. For one from a prefab,
    // the text also names the placement, since the same prefab may be fine elsewhere and lack a
    // value only here.
    for (const auto& b : built) {
      const TypeInfo* type = b.component->typeInfo();
      if (!type) continue;
      const auto problems = type->check(*b.component);
      if (problems.empty()) continue;
      const auto& [field, what] = problems.front();
      std::string text = what;
      if (!b.instance.empty()) text += " (the prefab is placed at " + b.instance + ")";
      throw RoomError(b.file, b.jsonPath + "/" + field, text);
    }
    built.clear();
  }
};

float readFloat(const Json& j, const std::string& file, const std::string& jp) {
  const auto v = jsonFloat(j);
  if (!v) throw RoomError(file, jp, "expected a finite number, found " + jsonExcerpt(j));
  return *v;
}

// A single number sets x and y and keeps the fallback's z: a scale of 2 with fallback {1, 1, 1}
// gives {2, 2, 1}. Two numbers keep the fallback's z as well, so [3, 4] as a position gives {3, 4,
// 0}.
Vec3 readVec3(const Json& j, Vec3 fallback, const std::string& file, const std::string& jp) {
  if (j.is_number()) {
    const float v = readFloat(j, file, jp);
    return {v, v, fallback.z};
  }
  if (!j.is_array() || j.size() < 2 || j.size() > 3)
    throw RoomError(file, jp, "expected [x, y] or [x, y, z], found " + jsonExcerpt(j));
  float v[3] = {0, 0, fallback.z};
  for (std::size_t i = 0; i < j.size(); ++i)
    v[i] = readFloat(j[i], file, jp + "/" + std::to_string(i));
  return {v[0], v[1], v[2]};
}

Vec2 readVec2(const Json& j, const std::string& file, const std::string& jp) {
  if (!j.is_array() || j.size() != 2)
    throw RoomError(file, jp, "expected [x, y], found " + jsonExcerpt(j));
  return {readFloat(j[0], file, jp + "/0"), readFloat(j[1], file, jp + "/1")};
}

std::string readString(const Json& j, const std::string& file, const std::string& jp) {
  if (!j.is_string()) throw RoomError(file, jp, "expected a string, found " + jsonExcerpt(j));
  return j.get<std::string>();
}

// Relative, inside the folder, no "..": content paths never leave content/.
bool safeRelative(const std::string& p) {
  if (p.empty() || p.front() == '/') return false;
  const std::filesystem::path path(p);
  // Whole path parts are compared, so "a..b.json" passes while "doors/../x.json" is refused even
  // though it would end up inside the folder.
  return std::none_of(path.begin(), path.end(), [](const auto& part) { return part == ".."; });
}

class ObjectBuilder {
 public:
  ObjectBuilder(BuildContext& ctx, std::function<Json(const std::string&)> prefab,
                const std::filesystem::path& prefabDir)
      : ctx_(ctx), prefab_(std::move(prefab)), prefabDir_(prefabDir) {}

  // Fills an object that already exists, so a prefab and the description placing it write to the
  // same one. The object must be owned by a shared_ptr, because the prefab branch calls
  // shared_from_this(). A "prefab" key inside a prefab file recurses here with the same object:
  // the innermost prefab is applied first and each outer description goes over it.
  void fill(SceneObject& o, const Json& d, const std::string& jp, int depth) {
    // A reference, not a copy: it follows ctx_.file, so after the prefab is done and the name is
    // restored, messages name the outer file again.
    const std::string& file = ctx_.file;
    if (!d.is_object()) throw RoomError(file, jp, "expected an object description");
    // Counted per description, so an object placed from a prefab counts once for the placement and
    // once for the prefab's own root.
    if (++ctx_.objects > kMaxObjects)
      throw RoomError(file, jp, "more than " + std::to_string(kMaxObjects) + " objects");
    if (auto it = d.find("prefab"); it != d.end()) {
      if (depth >= kMaxPrefabDepth) throw RoomError(file, jp + "/prefab", "prefabs nest too deep");
      const std::string path = readString(*it, file, jp + "/prefab");
      if (!safeRelative(path))
        throw RoomError(file, jp + "/prefab", "prefab path must stay inside content/prefabs");
      Json pj;
      // An error inside the prefab's file is rethrown at the "prefab" key that asked for it, with
      // the inner message kept in the text.
      try {
        pj = prefab_(path);
      } catch (const RoomError& e) {
        throw RoomError(file, jp + "/prefab", std::string("prefab ") + e.what());
      }
      // Has to be a copy, as ctx_.file is overwritten a few lines below.
      const std::string savedFile = ctx_.file;
      const std::string savedInstance = ctx_.instance;
      auto savedScope = ctx_.scope;
      // Only the outermost placement is kept: for a prefab within a prefab this stays at the spot
      // in the file where building began, such as "3-Hall.json /objects/2" with its folder in
      // front.
      if (ctx_.instance.empty()) ctx_.instance = savedFile + " " + (jp.empty() ? "/" : jp);
      ctx_.file = (prefabDir_ / path).string();
      ctx_.scope = o.shared_from_this();
      // The JSON path starts again at "" because it now counts from the top of the prefab's file.
      // Depth grows here and not for children, so it measures placements alone.
      fill(o, pj, "", depth + 1);
      ctx_.file = savedFile;
      ctx_.instance = savedInstance;
      // The instance's own keys apply on top, and "./" in them means the instance.
      fillKeys(o, d, jp, depth, true);
      ctx_.scope = savedScope;
      return;
    }
    fillKeys(o, d, jp, depth, false);
  }

 private:
  // Applies the keys of one description. For an instance, "components" and "children" add to what
  // the prefab made, while keys such as "name" or "position" replace its values. "set" is accepted
  // only on an instance and is an unknown key elsewhere; unknown keys are errors, so a misspelt
  // one does not pass unnoticed.
  void fillKeys(SceneObject& o, const Json& d, const std::string& jp, int depth, bool instance) {
    const std::string& file = ctx_.file;
    for (const auto& [key, value] : d.items()) {
      const std::string kp = jp + "/" + key;
      if (key == "prefab") continue;
      if (key == "name") {
        o.name = readString(value, file, kp);
      } else if (key == "tag") {
        o.tag = readString(value, file, kp);
      } else if (key == "active") {
        if (!value.is_boolean()) throw RoomError(file, kp, "expected true or false");
        o.setActive(value.get<bool>());
      } else if (key == "position") {
        o.transform.localPosition = readVec3(value, {}, file, kp);
      } else if (key == "rotation") {
        // A single number here is a turn about z alone: 90 gives {0, 0, 90}, where readVec3 would
        // have put it in x and y.
        o.transform.localEulerAngles = value.is_number() ? Vec3{0, 0, readFloat(value, file, kp)}
                                                         : readVec3(value, {}, file, kp);
      } else if (key == "scale") {
        o.transform.localScale = readVec3(value, {1, 1, 1}, file, kp);
      } else if (key == "size") {
        o.rect.size = readVec2(value, file, kp);
      } else if (key == "pivot") {
        o.rect.pivot = readVec2(value, file, kp);
      } else if (key == "components") {
        if (!value.is_array()) throw RoomError(file, kp, "expected an array of components");
        for (std::size_t i = 0; i < value.size(); ++i)
          addComponent(o, value[i], kp + "/" + std::to_string(i));
      } else if (key == "children") {
        if (!value.is_array()) throw RoomError(file, kp, "expected an array of objects");
        if (ctx_.nesting >= kMaxNesting)
          throw RoomError(file, kp, "children nest deeper than " + std::to_string(kMaxNesting));
        ++ctx_.nesting;
        for (std::size_t i = 0; i < value.size(); ++i) {
          auto child = std::make_shared<SceneObject>();
          // The parent is set before the child is filled, so its components and its own children
          // are added to an object already in the tree.
          child->setParent(&o, false);
          fill(*child, value[i], kp + "/" + std::to_string(i), depth);
        }
        --ctx_.nesting;
      } else if (key == "set" && instance) {
        applyOverrides(o, value, kp);
      } else {
        throw RoomError(file, kp, "unknown key '" + key + "'");
      }
    }
  }

  void addComponent(SceneObject& o, const Json& d, const std::string& jp) {
    const std::string& file = ctx_.file;
    if (!d.is_object() || !d.contains("type"))
      throw RoomError(file, jp, "a component needs a \"type\"");
    const std::string typeName = readString(d["type"], file, jp + "/type");
    const TypeInfo* type = Registry::instance().find(typeName);
    // A type that is registered without a create function cannot be placed from a file and is
    // reported just like a name nobody registered.
    if (!type || !type->create)
      throw RoomError(file, jp + "/type", "unknown component type '" + typeName + "'");
    auto c = type->create();
    o.attachComponent(c);
    // Recorded before its fields are loaded, with the place it was written, so that checkAll() can
    // see values that overrides and references set later.
    ctx_.built.push_back({c, file, jp, ctx_.instance});
    for (const auto& [key, value] : d.items()) {
      if (key == "type") continue;
      const std::string kp = jp + "/" + key;
      if (key == "enabled") {
        if (!value.is_boolean()) throw RoomError(file, kp, "expected true or false");
        c->setEnabled(value.get<bool>());
        continue;
      }
      loadField(*type, *c, key, value, kp);
    }
  }

  void loadField(const TypeInfo& type, Component& c, const std::string& field, const Json& value,
                 const std::string& jp) {
    // Set before the loader runs, because resolveLater() and resolveLaterInto() copy it into the
    // references that the field asks for.
    ctx_.jsonPath = jp;
    try {
      type.loadField(c, field, value, ctx_);
    } catch (const FieldError& e) {
      throw RoomError(ctx_.file, jp, e.what());
    }
  }

  // "Child/Path:Type.field" (or ":Type.field" for the instance itself) = value;
  // "Child/Path:active" = true or false.
  void applyOverrides(SceneObject& o, const Json& set, const std::string& jp) {
    const std::string& file = ctx_.file;
    if (!set.is_object()) throw RoomError(file, jp, "expected an object of overrides");
    for (const auto& [key, value] : set.items()) {
      const std::string kp = jp + "/" + key;
      // Split at the first colon, then at the first dot after it: "Lamp/Bulb:Light.range" gives
      // the child path "Lamp/Bulb", the type "Light" and the field "range".
      const auto colon = key.find(':');
      if (colon == std::string::npos)
        throw RoomError(file, kp, "an override is \"Path:Type.field\" or \"Path:active\"");
      const std::string path = key.substr(0, colon);
      const std::string prop = key.substr(colon + 1);
      SceneObject* target = path.empty() ? &o : o.findChild(path);
      if (!target) throw RoomError(file, kp, "no child '" + path + "' in the prefab");
      if (prop == "active") {
        if (!value.is_boolean()) throw RoomError(file, kp, "expected true or false");
        target->setActive(value.get<bool>());
        continue;
      }
      if (prop == "position") {
        // Replaces the prefab's position as a whole. With [x, y] the z becomes 0 and is not taken
        // from the prefab.
        target->transform.localPosition = readVec3(value, {}, file, kp);
        continue;
      }
      const auto dot = prop.find('.');
      if (dot == std::string::npos) throw RoomError(file, kp, "expected Type.field after ':'");
      const std::string typeName = prop.substr(0, dot);
      Component* c = target->getComponent(typeName);
      // Named from the instance: the objects above it may not have their names yet.
      if (!c)
        throw RoomError(
            file, kp, "'" + (path.empty() ? o.name : o.name + "/" + path) + "' has no " + typeName);
      // Goes through the same loader as the component's own fields, so an override obeys the same
      // rules, and a "./" reference in it starts at the instance.
      loadField(*c->typeInfo(), *c, prop.substr(dot + 1), value, kp);
    }
  }

  BuildContext& ctx_;
  std::function<Json(const std::string&)> prefab_;
  std::filesystem::path prefabDir_;
};

}  // namespace

// Scanning at construction may write to the world's log, so the log has to be usable by then.
Rooms::Rooms(World& world, std::filesystem::path contentDir)
    : world_(world), contentDir_(std::move(contentDir)) {
  scan();
}

// Rebuilds the catalogue from nothing and leaves it empty if there is no rooms folder. Entry
// pointers handed out by find() do not outlive a call. The prefab cache is not touched.
void Rooms::scan() {
  catalogue_.clear();
  const auto dir = contentDir_ / "rooms";
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) return;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
    const std::string fname = e.path().filename().string();
    // <index>-<Name>.json
    const auto dash = fname.find('-');
    // The 5 is the length of ".json", and at least one character must stand between it and the
    // dash: "3-.json" has 7 characters, 1 + 1 + 5 is 7, so it is passed over. Files that do not
    // match are skipped without a message.
    if (dash == 0 || dash == std::string::npos || !fname.ends_with(".json") ||
        fname.size() <= dash + 1 + 5 ||
        !std::all_of(fname.begin(), fname.begin() + static_cast<std::ptrdiff_t>(dash),
                     [](char c) { return c >= '0' && c <= '9'; }))
      continue;
    int index = 0;
    // The digits are already checked, so what can fail is a number too large for int. Leading
    // zeros are accepted, and "007-Hall.json" has index 7.
    const auto [end, err] = std::from_chars(fname.data(), fname.data() + dash, index);
    if (err != std::errc() || end != fname.data() + dash) {
      world_.log().refuse("room file " + e.path().string() + " not used: its index does not fit");
      continue;
    }
    catalogue_.push_back({index, e.path().stem().string(), e.path()});
  }
  // Sorted by index, then name, so that which of two rooms with one index is refused never
  // depends on the order the folder lists them in.
  std::sort(catalogue_.begin(), catalogue_.end(), [](const Entry& a, const Entry& b) {
    return a.index != b.index ? a.index < b.index : a.name < b.name;
  });
  // After an erase i stays where it is, since the next entry has moved into its place; three files
  // with one index thus leave just the first by name.
  for (std::size_t i = 1; i < catalogue_.size();) {
    if (catalogue_[i].index != catalogue_[i - 1].index) {
      ++i;
      continue;
    }
    world_.log().refuse("room file " + catalogue_[i].file.string() + " not used: room " +
                        std::to_string(catalogue_[i].index) + " is " +
                        catalogue_[i - 1].file.string());
    catalogue_.erase(catalogue_.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

const Rooms::Entry* Rooms::find(int index) const {
  for (const auto& e : catalogue_)
    if (e.index == index) return &e;
  return nullptr;
}

// Accepts the full stem or the part after the first dash: "12-Hall" and "Hall" both find
// 12-Hall.json. The catalogue is sorted, so if two rooms share the short name, the one with the
// lower index is found.
const Rooms::Entry* Rooms::find(std::string_view name) const {
  for (const auto& e : catalogue_) {
    if (e.name == name) return &e;
    const auto dash = e.name.find('-');
    if (dash != std::string::npos && std::string_view(e.name).substr(dash + 1) == name) return &e;
  }
  return nullptr;
}

std::string Rooms::names() const {
  std::string out;
  for (const auto& e : catalogue_) out.append(out.empty() ? "" : ", ").append(e.name);
  return out.empty() ? "(none)" : out;
}

const Rooms::Entry* Rooms::findOrLog(int index) const {
  const Entry* e = find(index);
  if (!e) world_.log().error("no room with index " + std::to_string(index));
  return e;
}

const Rooms::Entry* Rooms::findOrLog(std::string_view name) const {
  const Entry* e = find(name);
  if (!e) world_.log().error("no room named '" + std::string(name) + "'");
  return e;
}

// Checks the index at once but leaves the switch to applyPendingChange(), so the caller's room is
// still there when this returns. A second call before then replaces the first.
bool Rooms::open(int index) {
  if (!findOrLog(index)) return false;
  pending_ = index;
  return true;
}

bool Rooms::open(std::string_view name) {
  const Entry* e = findOrLog(name);
  if (!e) return false;
  pending_ = e->index;
  return true;
}

// Switches before returning, so a caller inside the current room sees that room cleared under it.
// A file that cannot be read or built leaves the current room alone, because switchTo() is reached
// only with finished roots.
bool Rooms::openNow(int index) {
  const Entry* e = findOrLog(index);
  if (!e) return false;
  if (auto built = takePrepared(index)) return switchTo(index, std::move(*built));
  try {
    auto roots = buildRoom(readJson(e->file), e->file.string());
    announce(roots);  // its pictures are made on the workers while it wakes and starts
    return switchTo(index, std::move(roots));
  } catch (const RoomError& err) {
    world_.log().refuse(std::string("room not opened: ") + err.what());
  } catch (const std::exception& err) {  // anything the parser or a field throws unchecked
    world_.log().refuse("room not opened: " + e->file.string() + ": " + err.what());
  }
  return false;
}

// The caller gets a handle even for an unknown room, already marked failed and not queued.
// Clearing allowActivation on the handle holds the finished room back until it is set again.
std::shared_ptr<RoomLoad> Rooms::loadAsync(int index) {
  auto load = std::make_shared<RoomLoad>();
  load->index_ = index;
  load->allowActivation = true;
  if (!findOrLog(index)) {
    load->failed_ = true;
    return load;
  }
  loads_.push_back(load);
  return load;
}

std::shared_ptr<RoomLoad> Rooms::loadAsync(std::string_view name) {
  const Entry* e = findOrLog(name);
  if (!e) {
    auto load = std::make_shared<RoomLoad>();
    load->failed_ = true;
    return load;
  }
  return loadAsync(e->index);
}

bool Rooms::prepare(std::string_view name) {
  const Entry* e = findOrLog(name);
  if (!e) return false;
  if (std::find(toPrepare_.begin(), toPrepare_.end(), e->index) == toPrepare_.end())
    toPrepare_.push_back(e->index);
  return true;
}

namespace {
std::filesystem::file_time_type writtenAt(const std::filesystem::path& file) {
  std::error_code ec;
  // With an error_code a failure does not throw but yields file_time_type::min(), so a file that
  // has vanished since it was prepared compares as changed.
  return std::filesystem::last_write_time(file, ec);
}
}  // namespace

void Rooms::announce(const std::vector<std::shared_ptr<SceneObject>>& roots) {
  for (const auto& s : world_.systems()) s->prepareRoom(roots);
}

// One room a frame, so that a frame never builds more than one.
void Rooms::prepareNext() {
  constexpr std::size_t kKept = 4;
  if (toPrepare_.empty()) return;
  const int index = toPrepare_.front();
  // Taken off the queue before anything can fail, so a broken room is tried once per request and
  // not on each call.
  toPrepare_.erase(toPrepare_.begin());
  const Entry* e = find(index);
  if (!e || index == activeIndex_) return;
  // Read before the file is, so a write during the build leaves the older time on the entry and
  // takePrepared() will reject it.
  const auto written = writtenAt(e->file);
  for (const auto& p : prepared_)
    if (p.index == index && p.written == written) return;
  std::erase_if(prepared_, [&](const Prepared& p) { return p.index == index; });
  Prepared p{index, written, {}};
  try {
    p.roots = buildRoom(readJson(e->file), e->file.string());
  } catch (const std::exception&) {
    return;  // said when the room is opened, which builds it again
  }
  announce(p.roots);
  // The front is the one prepared longest ago, as new ones go to the back; at most four unopened
  // rooms are held in memory.
  if (prepared_.size() >= kKept) prepared_.erase(prepared_.begin());
  prepared_.push_back(std::move(p));
}

// Removes the entry whether or not it can be used, since its objects can wake only once. A changed
// file gives nullopt and the caller builds afresh. The index must be in the catalogue, because the
// result of find() is used unchecked.
std::optional<std::vector<std::shared_ptr<SceneObject>>> Rooms::takePrepared(int index) {
  const auto p = std::find_if(prepared_.begin(), prepared_.end(),
                              [&](const Prepared& x) { return x.index == index; });
  if (p == prepared_.end()) return std::nullopt;
  auto roots = std::move(p->roots);
  const bool current = p->written == writtenAt(find(index)->file);
  prepared_.erase(p);
  if (!current) return std::nullopt;
  return roots;
}

std::shared_ptr<AsyncOperation> Rooms::unloadUnusedAssets() {
  for (const auto& s : world_.systems()) s->unloadUnusedAssets();
  return std::make_shared<AsyncOperation>();
}

Json Rooms::readJson(const std::filesystem::path& file) const {
  try {
    return readJsonDocument(file);
  } catch (const JsonReadError& e) {
    throw RoomError(file.string(), "", e.what());
  }
}

// Builds the tree without touching the World, so a throw here just drops the half-made objects.
// The order at the end matters: checking before references are resolved would report required
// references as empty.
std::vector<std::shared_ptr<SceneObject>> Rooms::buildRoom(const Json& document,
                                                           const std::string& file) {
  if (!document.is_object() || !document.contains("objects") || !document["objects"].is_array())
    throw RoomError(file, "", "a room file is an object with an \"objects\" array");
  for (const auto& [key, v] : document.items())
    if (key != "objects" && key != "comment") throw RoomError(file, "/" + key, "unknown key");
  BuildContext ctx;
  ctx.file = file;
  ObjectBuilder builder(
      ctx, [this](const std::string& p) { return prefab(p); }, contentDir_ / "prefabs");
  std::vector<std::shared_ptr<SceneObject>> roots;
  const Json& objects = document["objects"];
  for (std::size_t i = 0; i < objects.size(); ++i) {
    auto o = std::make_shared<SceneObject>();
    roots.push_back(o);
    ctx.file = file;
    builder.fill(*o, objects[i], "/objects/" + std::to_string(i), 0);
  }
  ctx.resolveAll(roots);
  ctx.checkAll();
  return roots;
}

std::shared_ptr<SceneObject> Rooms::buildObject(const Json& description, const std::string& file,
                                                const std::string& jsonPath) {
  BuildContext ctx;
  ctx.file = file;
  ObjectBuilder builder(
      ctx, [this](const std::string& p) { return prefab(p); }, contentDir_ / "prefabs");
  auto o = std::make_shared<SceneObject>();
  // Makes "." and "./" work for a description without a prefab too, starting at the object itself.
  // Other paths must begin with this object's own name, since it is the only root.
  ctx.scope = o;
  builder.fill(*o, description, jsonPath, 0);
  ctx.resolveAll({o});
  ctx.checkAll();
  return o;
}

// Only a successful read is cached; a failed one throws first and is tried again next time. A copy
// is returned, so callers cannot alter the cached document.
Json Rooms::prefab(const std::string& path) {
  auto it = prefabCache_.find(path);
  if (it != prefabCache_.end()) return it->second;
  Json j = readJson(contentDir_ / "prefabs" / path);
  prefabCache_[path] = j;
  return j;
}

SceneObject* Rooms::instantiatePrefab(const std::string& path, SceneObject* parent) {
  try {
    if (!safeRelative(path))
      throw RoomError(path, "", "prefab path must stay inside content/prefabs");
    // Wrapping the path in a one-key description sends it through the same placement code as a
    // room's prefabs, depth and object limits included. Errors then name the place as
    // "(instantiate) /".
    auto o = buildObject(Json{{"prefab", path}}, "(instantiate)", "");
    return &world_.adopt(o, parent);
  } catch (const std::exception& e) {
    world_.log().refuse(std::string("prefab not built: ") + e.what());
    return nullptr;
  }
}

void Rooms::advanceLoads() {
  prepareNext();
  for (auto& load : loads_) {
    if (load->done_ || load->failed_) continue;
    const Entry* e = find(load->index_);
    try {
      // One stage per call, so a load needs three calls to reach stage 3: read, build, then one
      // more before it is ready. There it waits for applyPendingChange(), with progress at 0.9
      // until it is activated.
      switch (load->stage_) {
        case 0:
          load->document = readJson(e->file);
          load->progress_ = 0.3f;
          load->stage_ = 1;
          break;
        case 1:
          // A prepared copy that is still current replaces the build, and the document read in
          // stage 0 is then dropped unused.
          if (auto built = takePrepared(load->index_))
            load->built = std::move(*built);
          else
            load->built = buildRoom(load->document, e->file.string());
          load->document = Json();
          announce(load->built);
          load->progress_ = 0.6f;
          load->stage_ = 2;
          break;
        case 2:
          load->progress_ = 0.9f;
          load->stage_ = 3;
          break;
        default:
          break;
      }
    } catch (const RoomError& err) {
      world_.log().refuse(std::string("room not loaded: ") + err.what());
      load->failed_ = true;
    } catch (const std::exception& err) {
      world_.log().refuse("room not loaded: " + e->file.string() + ": " + err.what());
      load->failed_ = true;
    }
  }
  // Only the queue lets go of a failed load; the caller's handle stays valid and shows the
  // failure.
  std::erase_if(loads_, [](const auto& l) { return l->failed_; });
}

bool Rooms::switchTo(int index, std::vector<std::shared_ptr<SceneObject>> roots) {
  const Entry* e = find(index);
  // The old room goes while it is still the active one; the new one wakes as the active room, so
  // what its objects do as they wake (an event naming its room) names the right one.
  world_.clearRoom();
  activeIndex_ = index;
  activeName_ = e ? e->name : std::to_string(index);
  world_.replaceRoom(std::move(roots));
  ++changes_;
  world_.log().info("room opened: " + activeName_);
  return true;
}

void Rooms::applyPendingChange() {
  if (pending_) {
    const int index = *pending_;
    // Cleared before opening, so a failed room is not retried each time, and an open() made by
    // objects as they wake is kept for the next call.
    pending_.reset();
    if (openNow(index)) {
      // Reached only when the switch worked; if it failed, loads under way carry on.
      for (auto& l : loads_) l->failed_ = true;  // a load overtaken by another change
      loads_.clear();
    }
    return;
  }
  // The first load in the queue that is ready and allowed wins, and the others are marked failed,
  // as one room replaces another.
  for (auto& load : loads_) {
    if (load->stage_ != 3 || !load->allowActivation) continue;
    auto roots = std::move(load->built);
    load->built.clear();
    load->done_ = true;
    load->progress_ = 1.0f;
    // Copied out because clearing loads_ ends the life of the reference load. The list is emptied
    // before the switch, so a loadAsync() made by waking objects lands in the new list and
    // survives.
    const int index = load->index_;
    for (auto& other : loads_)
      if (other != load) other->failed_ = true;
    loads_.clear();
    switchTo(index, std::move(roots));
    return;
  }
}

}  // namespace engine
