/*
 * Checks a web address or a folder and hands it to the desktop's program as a single argument. The
 * ways to open something all end in spawn(), which records the address, holds back in headless
 * runs and keeps the child's pid for endFrame() to reap. The two gated calls check before asking,
 * then go through open() or openFolder() once the gate runs their callback, so the check is made
 * again at that time.
 */
#include "engine/services/url_opener.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cstring>
#include <memory>

#include "engine/net/url_parts.h"
#include "engine/ui/parental_gate.h"

// POSIX leaves this declaration to the program. spawn() passes it on so that the child gets the
// game's environment.
extern char** environ;

namespace engine {

namespace {

// Owns the file actions for one spawn, so each return path frees them. They are destroyed only if
// init succeeded, and copying is barred because two owners would destroy them twice. get() is null
// after a failed init, which posix_spawnp takes as "no actions".
class SpawnActions {
 public:
  SpawnActions() { ok_ = posix_spawn_file_actions_init(&actions_) == 0; }
  ~SpawnActions() {
    if (ok_) posix_spawn_file_actions_destroy(&actions_);
  }
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;
  posix_spawn_file_actions_t* get() { return ok_ ? &actions_ : nullptr; }

 private:
  posix_spawn_file_actions_t actions_{};
  bool ok_ = false;
};

// The bytes that stay as they are in a file address. The slash is among them so that the path
// keeps its separators.
bool unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~' || c == '/';
}

}  // namespace

UrlOpener::UrlOpener(World& world) : System(world) {}

UrlOpener::~UrlOpener() {
  reap();  // what has not finished is left to run on its own
}

std::string UrlOpener::refusal(std::string_view url) {
  if (std::string why = plainAddressRefusal(url, kMaxLength); !why.empty()) return why;
  constexpr std::string_view kScheme = "https://";
  for (std::size_t i = 0; i < kScheme.size(); ++i)
    if (i >= url.size() || std::tolower(static_cast<unsigned char>(url[i])) != kScheme[i])
      return "only https addresses are opened";
  if (url.size() == kScheme.size() || url[kScheme.size()] == '/') return "the address has no host";
  CurlUrl parsed(curl_url());
  if (!parsed) return "the address cannot be read";
  // curl needs a terminated string, which a string_view does not promise.
  const std::string text(url);
  if (curl_url_set(parsed.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK)
    return "not a well-formed address";
  const CurlString scheme = urlPart(parsed.get(), CURLUPART_SCHEME);
  if (!scheme || std::strcmp(scheme.get(), "https") != 0) return "only https addresses are opened";
  const CurlString host = urlPart(parsed.get(), CURLUPART_HOST);
  if (!host || !*host) return "the address has no host";
  return {};
}

std::string UrlOpener::folderAddress(const std::filesystem::path& dir, std::string& error) {
  if (!dir.is_absolute()) {
    error = "the folder's path is not absolute";
    return {};
  }
  // A trailing slash makes an empty last part, so "/home/kid/" is refused where "/home/kid"
  // passes.
  for (const auto& part : dir.relative_path()) {
    if (part == "." || part == ".." || part.empty()) {
      error = "the folder's path has a '.' or '..' part";
      return {};
    }
  }
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) {
    error = "no such folder";
    return {};
  }
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string address = "file://";
  // Works byte by byte: a space becomes "%20", and a two-byte UTF-8 letter becomes two escapes,
  // such as "%C3%A9". The byte must be unsigned, or the shift below could give a negative index
  // into kHex.
  for (const char ch : dir.string()) {
    const auto c = static_cast<unsigned char>(ch);
    if (unreserved(c)) {
      address += ch;
    } else {
      address += '%';
      address += kHex[c >> 4];
      address += kHex[c & 0xf];
    }
  }
  if (address.size() > kMaxLength) {
    error = "the folder's path is too long";
    return {};
  }
  return address;
}

bool UrlOpener::open(std::string_view url) {
  if (const std::string why = refusal(url); !why.empty()) {
    world_.log().error("url opener: refused '" + std::string(url.substr(0, 200)) + "': " + why);
    return false;
  }
  return spawn(std::string(url));
}

bool UrlOpener::openFolder(const std::filesystem::path& dir) {
  std::string error;
  const std::string address = folderAddress(dir, error);
  if (address.empty()) {
    world_.log().error("url opener: refused folder '" + dir.string() + "': " + error);
    return false;
  }
  return spawn(address);
}

bool UrlOpener::openAfterGate(std::string url, std::string purpose) {
  if (const std::string why = refusal(url); !why.empty()) {
    world_.log().error("url opener: refused '" + url.substr(0, 200) + "': " + why);
    return false;
  }
  auto* gate = world_.system<ParentalGate>();
  // Without a gate nothing is opened: the address is not let through unasked.
  if (!gate) return false;
  // The opener lives as long as the world, and so does the gate that holds this.
  return gate->ask(std::move(purpose), [this, url = std::move(url)] { open(url); });
}

bool UrlOpener::openFolderAfterGate(const std::filesystem::path& dir, std::string purpose) {
  std::string error;
  // The address is built only for the check and thrown away. openFolder() builds it anew after the
  // gate, when the folder may be gone.
  if (folderAddress(dir, error).empty()) {
    world_.log().error("url opener: refused folder '" + dir.string() + "': " + error);
    return false;
  }
  auto* gate = world_.system<ParentalGate>();
  if (!gate) return false;
  // dir is captured by value, since the caller's path may no longer exist when the gate answers.
  return gate->ask(std::move(purpose), [this, dir] { openFolder(dir); });
}

void UrlOpener::setProgram(std::string program) {
  program_ = std::move(program);
  spawnWhenHeadless_ = true;
}

bool UrlOpener::spawn(const std::string& address) {
  // Recorded before the headless test, so such a run lists its addresses too.
  opened_.push_back(address);
  if (world_.options().headless && !spawnWhenHeadless_) {
    world_.log().info("url opener: " + address + " (not opened in a headless run)");
    return true;
  }
  // The child reads nothing of the game's input.
  SpawnActions actions;
  if (actions.get()) posix_spawn_file_actions_addopen(actions.get(), 0, "/dev/null", O_RDONLY, 0);
  // argv wants writable char pointers, so local copies supply them; they must last until
  // posix_spawnp returns.
  std::string program = program_;
  std::string argument = address;
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t pid = 0;
  // The error number is returned, not left in errno, hence strerror(failed). Zero means only that
  // the child was started, not that the page or folder opened.
  const int failed = posix_spawnp(&pid, program.c_str(), actions.get(), nullptr, argv, environ);
  if (failed != 0) {
    world_.log().error("url opener: cannot start " + program_ + " for " + address + ": " +
                       std::strerror(failed));
    return false;
  }
  children_.push_back(pid);
  world_.log().info("url opener: opening " + address);
  return true;
}

void UrlOpener::reap() {
  // With WNOHANG, waitpid gives 0 for a child still running, which is kept, and the pid for one
  // that has ended. An error, as for a child already waited for elsewhere, also drops the entry,
  // or it would be tried every frame. Ended children that nobody waits for would stay as zombies.
  std::erase_if(children_, [](pid_t pid) {
    int status = 0;
    const pid_t r = waitpid(pid, &status, WNOHANG);
    return r == pid || r < 0;
  });
}

void UrlOpener::endFrame() {
  if (!children_.empty()) reap();
}

void UrlOpener::dump(Json& out) const {
  out["urlOpener"] = {{"opened", opened_}};
}

SUNNY_SYSTEM(UrlOpener, UrlOpener);

}  // namespace engine
