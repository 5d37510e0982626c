#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/registry.h"

namespace engine {

class World;

// A room file that cannot be built: names the file, the JSON path and what is wrong.
struct RoomError : std::runtime_error {
  RoomError(const std::string& file, const std::string& jsonPath, const std::string& what)
      : std::runtime_error(file + ": " + (jsonPath.empty() ? "/" : jsonPath) + ": " + what) {}
};

// Progress of a background room load, shared with the script that asked for it.
class RoomLoad {
 public:
  float progress() const { return progress_; }  // 0 .. 0.9 while held back, 1 when done
  bool isDone() const { return done_; }
  bool failed() const { return failed_; }
  bool allowActivation = true;
  int roomIndex() const { return index_; }

 private:
  friend class Rooms;
  int index_ = -1;
  int stage_ = 0;
  float progress_ = 0.0f;
  bool done_ = false;
  bool failed_ = false;
  Json document;
  std::vector<std::shared_ptr<SceneObject>> built;
};

// A finished-at-once operation handle (freeing unused assets).
struct AsyncOperation {
  bool isDone = true;
  float progress = 1.0f;
};

// The catalogue of rooms (content/rooms/<index>-<Name>.json) and room changes.
class Rooms {
 public:
  struct Entry {
    int index = 0;
    std::string name;  // the file's stem, e.g. "1-MainMenu"
    std::filesystem::path file;
  };

  Rooms(World& world, std::filesystem::path contentDir);

  const std::vector<Entry>& catalogue() const { return catalogue_; }
  const Entry* find(int index) const;
  const Entry* find(std::string_view name) const;  // by full name or by the part after the index
  // Every room's name, comma-separated, for messages ("(none)" when there is no room).
  std::string names() const;

  // Replaces the room at the end of the frame; an unknown room is logged and ignored.
  bool open(int index);
  bool open(std::string_view name);
  // Opens at once (start-up, tests); false and a logged error when the room cannot be built.
  bool openNow(int index);
  void reload() { open(activeIndex_); }
  // Builds the room in the background; it replaces the current room once activation is allowed.
  std::shared_ptr<RoomLoad> loadAsync(int index);
  std::shared_ptr<RoomLoad> loadAsync(std::string_view name);
  std::shared_ptr<AsyncOperation> unloadUnusedAssets();
  // Builds the room ahead, at the end of a frame after this one, for a change to it that may
  // come: the systems get ready for it meanwhile (pictures made on a worker thread, see
  // System::prepareRoom), and the next opening of it takes what was built. A few rooms are kept
  // built; one whose file changed since is built again. False for an unknown room.
  bool prepare(std::string_view name);
  // Rooms asked for by prepare() and not built yet.
  int preparing() const { return static_cast<int>(toPrepare_.size()); }

  int activeIndex() const { return activeIndex_; }
  const std::string& activeName() const { return activeName_; }
  // Changes since start (every replacement of the room).
  int changes() const { return changes_; }

  // Builds objects from one object description of a room or prefab file (not yet in the world).
  std::shared_ptr<SceneObject> buildObject(const Json& description, const std::string& file,
                                           const std::string& jsonPath);
  // Reads and builds a whole room file; throws RoomError.
  std::vector<std::shared_ptr<SceneObject>> buildRoom(const Json& document,
                                                      const std::string& file);
  Json readJson(const std::filesystem::path& file) const;  // throws RoomError
  // Builds a prefab from content/prefabs/<path> into the world under `parent`.
  SceneObject* instantiatePrefab(const std::string& path, SceneObject* parent = nullptr);

  // World hooks.
  void advanceLoads();
  void applyPendingChange();

 private:
  void scan();
  // The room, or null with the error logged.
  const Entry* findOrLog(int index) const;
  const Entry* findOrLog(std::string_view name) const;
  Json prefab(const std::string& path);
  bool switchTo(int index, std::vector<std::shared_ptr<SceneObject>> roots);
  void prepareNext();
  // The room built ahead, if it still matches its file.
  std::optional<std::vector<std::shared_ptr<SceneObject>>> takePrepared(int index);
  void announce(const std::vector<std::shared_ptr<SceneObject>>& roots);

  struct Prepared {
    int index = 0;
    std::filesystem::file_time_type written;
    std::vector<std::shared_ptr<SceneObject>> roots;
  };

  World& world_;
  std::filesystem::path contentDir_;
  std::vector<Entry> catalogue_;
  std::optional<int> pending_;
  std::vector<std::shared_ptr<RoomLoad>> loads_;
  std::map<std::string, Json> prefabCache_;
  std::vector<int> toPrepare_;
  std::vector<Prepared> prepared_;  // oldest first
  int activeIndex_ = -1;
  std::string activeName_;
  int changes_ = 0;
};

}  // namespace engine
