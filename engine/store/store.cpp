#include "engine/store/store.h"

#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <map>
#include <optional>
#include <system_error>
#include <variant>

#include "engine/core/log.h"
#include "engine/store/sqlite_handle.h"

namespace engine {

namespace {

using Value = std::variant<int, float, std::string>;

// How long a write waits for another connection's lock before the flush gives up until the next
// frame. Short, because it stalls the frame; the queue is kept, so nothing is lost by giving up.
constexpr int kBusyTimeoutMs = 50;

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID";
// The value column has no declared type, so SQLite keeps each value's own type (integer, real,
// text) and the store reads the type back from the row.
constexpr const char* kSelectAll = "SELECT key, value FROM kv";
constexpr const char* kUpsert = "INSERT OR REPLACE INTO kv (key, value) VALUES (?1, ?2)";
constexpr const char* kDelete = "DELETE FROM kv WHERE key = ?1";
constexpr const char* kDeleteAll = "DELETE FROM kv";

void writeToStderr(const std::string& line) {
  std::cerr << printable(line) << '\n';
}

// Floats go into JSON through their shortest decimal form, so a dump shows 0.1 rather than the
// double nearest to the float nearest to 0.1.
double floatForJson(float value) {
  if (!std::isfinite(value)) return value;
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  *result.ptr = '\0';
  return std::strtod(buffer, nullptr);
}

}  // namespace

struct Store::Impl {
  std::filesystem::path file;
  ErrorSink sink;
  // The database is declared before its statements so the statements are finalized first.
  sqlite::Db db;
  sqlite::Statement upsert;
  sqlite::Statement erase;
  sqlite::Statement eraseAll;
  sqlite::Statement begin;
  sqlite::Statement commit;
  sqlite::Statement rollback;

  std::map<std::string, Value, std::less<>> values;
  // The queue: since the last commit, either everything was deleted (clearAll) and/or these keys
  // were set (a value) or deleted (nullopt). Later writes to a key replace earlier ones.
  bool clearAll = false;
  std::map<std::string, std::optional<Value>, std::less<>> changes;

  std::string lastFlushError;
  int failedFlushes = 0;

  // Which of SQLite's files beside the store were there before this run opened it.
  struct Sidecars {
    bool store = false;
    bool wal = false;
    bool shm = false;
  };
  static std::filesystem::path walOf(const std::filesystem::path& f) { return f.string() + "-wal"; }
  static std::filesystem::path shmOf(const std::filesystem::path& f) { return f.string() + "-shm"; }

  void report(const std::string& line) const {
    if (sink) sink(line);
  }

  std::string where() const { return "store file " + file.string(); }

  [[noreturn]] void fail(const std::string& doing) const {
    throw StoreError(where() + ": " + doing + ": " + sqlite::errorText(db.get()));
  }

  sqlite::Statement prepare(const char* sql) const {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db.get(), sql, -1, &raw, nullptr) != SQLITE_OK) {
      sqlite::Statement owner(raw);
      fail(std::string("cannot prepare \"") + sql + "\"");
    }
    return sqlite::Statement(raw);
  }

  // Runs a statement that returns no rows we need (or one, which is ignored); true on success.
  static bool run(sqlite3_stmt* statement) {
    sqlite::StatementUse use(statement);
    int rc = sqlite3_step(statement);
    while (rc == SQLITE_ROW) rc = sqlite3_step(statement);
    return rc == SQLITE_DONE;
  }

  // Opens the file for reading and writing; when the disk refuses writes (read-only, full), reads
  // what is stored and keeps this run's writes in memory. A damaged file is set aside, never
  // taken as empty. Throws for a file that is not a store: that one is left untouched.
  void open() {
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) {
      throw StoreError(where() + ": cannot create its folder " + file.parent_path().string() +
                       ": " + ec.message());
    }
    if (std::filesystem::exists(file, ec) && !std::filesystem::is_regular_file(file, ec))
      throw StoreError(where() + ": not a regular file");
    if (!std::filesystem::exists(std::filesystem::symlink_status(file, ec))) makeNew();
    checkItIsAStore();

    const Sidecars before = sidecars();
    std::string damage;
    try {
      openReadWrite(damage);
    } catch (const StoreError& e) {
      closeAll();
      std::optional<StoreError> unreadable;
      try {
        readOnlyFallback(e.what());
      } catch (const StoreError& f) {
        unreadable = f;
      }
      removeLeftovers(before);
      if (unreadable) throw *unreadable;
      return;
    }
    if (!damage.empty()) setAside(damage, before);
  }

  // A first run's store is made whole under a temporary name, synced once and renamed into
  // place. Made by the usual opening, a new file syncs the disk seven times (journal, folder,
  // header, log) before the first frame can be drawn: tens of milliseconds on a busy disk. A
  // crash meanwhile leaves no half store at the path. Nothing is made when any step fails: the
  // usual opening then makes the file, or says why it cannot.
  void makeNew() const {
    const std::filesystem::path temp = file.string() + ".new" + std::to_string(::getpid());
    bool ok = false;
    {
      sqlite3* raw = nullptr;
      const int rc =
          sqlite3_open_v2(temp.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
      sqlite::Db fresh(raw);
      ok = rc == SQLITE_OK &&
           sqlite3_exec(fresh.get(), "PRAGMA synchronous=OFF; PRAGMA journal_mode=WAL;", nullptr,
                        nullptr, nullptr) == SQLITE_OK &&
           sqlite3_exec(fresh.get(), kCreateTable, nullptr, nullptr, nullptr) == SQLITE_OK;
    }  // closing folds the log into the file and removes it
    std::error_code ec;
    ok = ok && syncPath(temp, O_RDWR) && !std::filesystem::exists(walOf(temp), ec);
    if (ok) {
      std::filesystem::rename(temp, file, ec);
      ok = !ec;
    }
    if (!ok) {
      for (const auto& f : {temp, walOf(temp), shmOf(temp)}) std::filesystem::remove(f, ec);
      return;
    }
    syncPath(file.has_parent_path() ? file.parent_path() : ".", O_RDONLY | O_DIRECTORY);
  }

  static bool syncPath(const std::filesystem::path& path, int flags) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
  }

  // Reads the schema from the main file alone (no locks, no journal or WAL files made), so a file
  // of another program is refused before this store writes a byte to it.
  void checkItIsAStore() {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec) || std::filesystem::file_size(file, ec) == 0) return;
    sqlite3* raw = nullptr;
    const std::string uri = "file:" + uriPath(file) + "?immutable=1";
    const int rc =
        sqlite3_open_v2(uri.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    sqlite::Db probe(raw);
    if (rc != SQLITE_OK) {
      if (!probe) throw StoreError(where() + ": cannot open: out of memory");
      throw StoreError(where() + ": cannot open: " + sqlite::errorText(probe.get()));
    }
    sqlite3_extended_result_codes(probe.get(), 1);
    sqlite3_stmt* rawStatement = nullptr;
    if (sqlite3_prepare_v2(probe.get(), "SELECT name FROM sqlite_schema", -1, &rawStatement,
                           nullptr) != SQLITE_OK) {
      sqlite::Statement owner(rawStatement);
      // A damaged store is dealt with once it is open; anything else is not ours to touch.
      if ((sqlite3_errcode(probe.get()) & 0xff) == SQLITE_CORRUPT) return;
      throw StoreError(where() +
                       ": cannot read it as a database: " + sqlite::errorText(probe.get()));
    }
    const sqlite::Statement schema(rawStatement);
    int step;
    while ((step = sqlite3_step(schema.get())) == SQLITE_ROW) {
      const auto* name = sqlite3_column_text(schema.get(), 0);
      const std::string table = name != nullptr ? reinterpret_cast<const char*>(name) : "";
      if (table != "kv") {
        throw StoreError(where() + ": holds \"" + table +
                         "\", so it belongs to another program; left untouched");
      }
    }
    if (step != SQLITE_DONE && (sqlite3_errcode(probe.get()) & 0xff) != SQLITE_CORRUPT)
      throw StoreError(where() +
                       ": cannot read it as a database: " + sqlite::errorText(probe.get()));
  }

  void openConnection(const std::string& name, int flags) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(name.c_str(), &raw, flags, nullptr);
    db.reset(raw);  // SQLite hands back a handle to close even when opening fails
    if (rc != SQLITE_OK) {
      if (!db) throw StoreError(where() + ": cannot open: out of memory");
      fail("cannot open");
    }
    sqlite3_extended_result_codes(db.get(), 1);
    sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
  }

  // The normal open. `damage` says what the integrity check found, empty when the file is sound;
  // a damaged file is only read (its readable values are kept in `values`), never written.
  void openReadWrite(std::string& damage) {
    openConnection(file.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    damage = integrityProblem();
    if (!damage.empty()) {
      salvage();
      return;
    }
    const sqlite::Statement journal = prepare("PRAGMA journal_mode=WAL");
    {
      sqlite::StatementUse use(journal.get());
      if (sqlite3_step(journal.get()) != SQLITE_ROW) fail("cannot switch to the write-ahead log");
      const auto* mode = sqlite3_column_text(journal.get(), 0);
      const std::string modeName = mode != nullptr ? reinterpret_cast<const char*>(mode) : "";
      if (modeName != "wal") {
        // Still safe (a rollback journal is as atomic), only slower; worth a line in the log.
        report(where() + ": write-ahead log unavailable, using journal mode \"" + modeName + "\"");
      }
    }
    // FULL: every commit is synced to the disk before flush() returns, so a power cut cannot take
    // back a frame that was committed. NORMAL would only be safe against the process dying.
    if (!run(prepare("PRAGMA synchronous=FULL").get())) fail("cannot set synchronous mode");
    if (!run(prepare(kCreateTable).get())) fail("cannot create the key-value table");

    upsert = prepare(kUpsert);
    erase = prepare(kDelete);
    eraseAll = prepare(kDeleteAll);
    // IMMEDIATE takes the write lock at the start, so a busy database fails the flush up front
    // rather than after some of the frame's statements have run.
    begin = prepare("BEGIN IMMEDIATE");
    commit = prepare("COMMIT");
    rollback = prepare("ROLLBACK");
    if (!load(true)) fail("cannot read the stored values");
  }

  // The first finding of SQLite's integrity check, or empty when it says "ok".
  std::string integrityProblem() {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db.get(), "PRAGMA integrity_check(1)", -1, &raw, nullptr) != SQLITE_OK) {
      sqlite::Statement owner(raw);
      if ((sqlite3_errcode(db.get()) & 0xff) == SQLITE_CORRUPT) return sqlite::errorText(db.get());
      fail("cannot check it");
    }
    const sqlite::Statement check(raw);
    const int rc = sqlite3_step(check.get());
    if (rc == SQLITE_ROW) {
      const auto* text = sqlite3_column_text(check.get(), 0);
      const std::string finding = text != nullptr ? reinterpret_cast<const char*>(text) : "";
      return finding == "ok" ? std::string() : finding;
    }
    const int code = sqlite3_errcode(db.get()) & 0xff;
    if (code == SQLITE_CORRUPT || code == SQLITE_NOTADB) return sqlite::errorText(db.get());
    fail("cannot check it");
  }

  // What can still be read out of a damaged file, quietly: a damaged page gives nonsense rows.
  // Rows up to the damage are kept; the rest is lost with the damaged pages.
  void salvage() {
    values.clear();
    load(false);
  }

  // The file was found damaged: it is moved aside under a name of its own (with its write-ahead
  // log), and a new store starts at the path with what could still be read from the old one.
  void setAside(const std::string& damage, const Sidecars& before) {
    closeAll();
    removeLeftovers(before);
    std::map<std::string, Value, std::less<>> readable = std::move(values);
    values.clear();
    const std::filesystem::path aside = asideName();
    std::error_code ec;
    std::filesystem::rename(file, aside, ec);
    if (!ec && std::filesystem::exists(walOf(file))) {
      std::error_code walError;
      std::filesystem::rename(walOf(file), walOf(aside), walError);
    }
    if (ec) {
      values = std::move(readable);
      report(where() + ": damaged (" + damage + ") and cannot be moved aside (" + ec.message() +
             "); keeping the " + std::to_string(values.size()) +
             " readable value(s) and new progress in memory for this run");
      return;
    }
    report(where() + ": damaged (" + damage + "); kept as " + aside.string() +
           ", starting a new store with the " + std::to_string(readable.size()) +
           " value(s) that could still be read");
    std::string fresh;
    openReadWrite(fresh);
    if (!fresh.empty()) fail("the new store is damaged too: " + fresh);
    for (auto& [key, value] : readable) set(key, std::move(value));
  }

  std::filesystem::path asideName() const {
    const auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
    for (int n = 0;; ++n) {
      std::filesystem::path aside = file;
      aside += ".damaged-" + std::to_string(stamp) + (n > 0 ? "-" + std::to_string(n) : "");
      std::error_code ec;
      if (!std::filesystem::exists(aside, ec)) return aside;
    }
  }

  // The disk would not take writes: read what is there through a read-only connection (first
  // one that sees the write-ahead log, then the main file alone), and keep this run's writes in
  // memory. One line in the log says so.
  void readOnlyFallback(const std::string& why) {
    std::error_code ec;
    const bool stored =
        std::filesystem::exists(file, ec) && std::filesystem::file_size(file, ec) > 0;
    bool read = !stored;
    for (const char* mode : {"?mode=ro", "?immutable=1"}) {
      if (read) break;
      try {
        openConnection("file:" + uriPath(file) + mode, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
        values.clear();
        read = load(true);
      } catch (const StoreError&) {
        read = false;
      }
      closeAll();
    }
    if (!read) throw StoreError(why);
    report(why + "; " +
           (stored ? "reading the " + std::to_string(values.size()) +
                         " stored value(s), keeping new progress in memory"
                   : "keeping progress in memory") +
           " for this run");
  }

  Sidecars sidecars() const {
    std::error_code ec;
    return {std::filesystem::exists(file, ec), std::filesystem::exists(walOf(file), ec),
            std::filesystem::exists(shmOf(file), ec)};
  }
  // After a failed start: the index file this run made is dropped (a half-made one stops any
  // later reader), and so are a log and a store file it made that hold nothing.
  void removeLeftovers(const Sidecars& before) const {
    std::error_code ec;
    if (!before.store && std::filesystem::exists(file, ec) &&
        std::filesystem::file_size(file, ec) == 0)
      std::filesystem::remove(file, ec);
    if (!before.wal && std::filesystem::exists(walOf(file), ec) &&
        std::filesystem::file_size(walOf(file), ec) == 0)
      std::filesystem::remove(walOf(file), ec);
    if (!before.shm && !std::filesystem::exists(walOf(file), ec))
      std::filesystem::remove(shmOf(file), ec);
  }

  void closeAll() {
    upsert.reset();
    erase.reset();
    eraseAll.reset();
    begin.reset();
    commit.reset();
    rollback.reset();
    db.reset();
  }

  // A path in an SQLite URI: the characters URIs give a meaning to are escaped.
  static std::string uriPath(const std::filesystem::path& path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char c : std::filesystem::absolute(path).string()) {
      if (c == '%' || c == '?' || c == '#' || c < 0x20 || c >= 0x7f) {
        out += '%';
        out += kHex[c >> 4];
        out += kHex[c & 0xf];
      } else {
        out += static_cast<char>(c);
      }
    }
    return out;
  }

  // Reads every row into `values`; false when reading stopped on an error. A store that has no
  // table yet (a new file opened read-only) holds nothing.
  bool load(bool reportOddValues) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db.get(), kSelectAll, -1, &raw, nullptr) != SQLITE_OK) {
      sqlite::Statement owner(raw);
      return std::string_view(sqlite3_errmsg(db.get())).starts_with("no such table");
    }
    const sqlite::Statement select(raw);
    sqlite::StatementUse use(select.get());
    int rc;
    while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
      const auto* keyText = static_cast<const char*>(sqlite3_column_blob(select.get(), 0));
      std::string key(keyText != nullptr ? keyText : "",
                      static_cast<size_t>(sqlite3_column_bytes(select.get(), 0)));
      if (std::optional<Value> value = readValue(select.get(), key, reportOddValues)) {
        values.insert_or_assign(std::move(key), std::move(*value));
      }
    }
    return rc == SQLITE_DONE;
  }

  // A row written by something other than this store may hold a type the store does not have;
  // it is left in the file untouched and reported, and reads of that key give the default.
  std::optional<Value> readValue(sqlite3_stmt* select, const std::string& key,
                                 bool reportOdd) const {
    const auto odd = [&](const std::string& what) {
      if (reportOdd) report(where() + ": key \"" + key + "\" holds " + what + "; ignored");
      return std::nullopt;
    };
    switch (sqlite3_column_type(select, 1)) {
      case SQLITE_INTEGER: {
        const sqlite3_int64 number = sqlite3_column_int64(select, 1);
        if (number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max())
          return static_cast<int>(number);
        return odd(std::to_string(number) + ", which does not fit an int");
      }
      case SQLITE_FLOAT: {
        const double number = sqlite3_column_double(select, 1);
        if (std::isfinite(number) && std::abs(number) > std::numeric_limits<float>::max())
          return odd(std::to_string(number) + ", which does not fit a float");
        return static_cast<float>(number);
      }
      case SQLITE_TEXT: {
        const auto* text = sqlite3_column_text(select, 1);
        return std::string(reinterpret_cast<const char*>(text),
                           static_cast<size_t>(sqlite3_column_bytes(select, 1)));
      }
      default:
        return odd("a blob or null, not an int, float or string");
    }
  }

  static bool bindValue(sqlite3_stmt* statement, const Value& value) {
    const int rc = std::visit(
        [statement](const auto& v) {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, int>) return sqlite3_bind_int(statement, 2, v);
          if constexpr (std::is_same_v<T, float>) return sqlite3_bind_double(statement, 2, v);
          if constexpr (std::is_same_v<T, std::string>) return sqlite::bindText(statement, 2, v);
        },
        value);
    return rc == SQLITE_OK;
  }

  bool writeChange(const std::string& key, const std::optional<Value>& value) const {
    sqlite3_stmt* statement = value ? upsert.get() : erase.get();
    sqlite::StatementUse use(statement);
    if (sqlite::bindText(statement, 1, key) != SQLITE_OK) return false;
    if (value && !bindValue(statement, *value)) return false;
    return sqlite3_step(statement) == SQLITE_DONE;
  }

  // Commits the queue in one transaction; returns the error, or empty on success.
  std::string commitQueue() {
    if (!run(begin.get())) return sqlite::errorText(db.get());
    bool ok = !clearAll || run(eraseAll.get());
    for (auto it = changes.begin(); ok && it != changes.end(); ++it) {
      ok = writeChange(it->first, it->second);
    }
    if (ok && run(commit.get())) return {};
    std::string error = sqlite::errorText(db.get());  // taken before ROLLBACK replaces it
    if (sqlite3_get_autocommit(db.get()) == 0) run(rollback.get());
    return error;
  }

  void flush() {
    if (!clearAll && changes.empty()) return;
    if (db) {
      std::string error = commitQueue();
      if (!error.empty()) {
        ++failedFlushes;
        // One line per distinct fault: a lasting one (a full disk) would otherwise fill the log
        // once a frame.
        if (error != lastFlushError) {
          report(where() + ": cannot save " + std::to_string(changes.size() + (clearAll ? 1 : 0)) +
                 " queued change(s), keeping them to retry: " + error);
          lastFlushError = std::move(error);
        }
        return;
      }
      if (failedFlushes > 0) {
        report(where() + ": queued changes saved after " + std::to_string(failedFlushes) +
               " failed attempt(s)");
      }
    }
    failedFlushes = 0;
    lastFlushError.clear();
    clearAll = false;
    changes.clear();
  }

  template <typename T>
  T get(std::string_view key, T defaultValue) const {
    const auto it = values.find(key);
    if (it == values.end()) return defaultValue;
    const T* value = std::get_if<T>(&it->second);
    return value != nullptr ? *value : defaultValue;
  }

  void set(std::string_view key, Value value) {
    changes.insert_or_assign(std::string(key), value);
    values.insert_or_assign(std::string(key), std::move(value));
  }
};

Store::Store(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Store::Store(const std::filesystem::path& file, ErrorSink sink) : impl_(std::make_unique<Impl>()) {
  impl_->file = file;
  impl_->sink = sink ? std::move(sink) : ErrorSink(writeToStderr);
  impl_->open();
}

Store::~Store() {
  if (impl_) impl_->flush();
}

Store::Store(Store&& other) noexcept = default;

Store& Store::operator=(Store&& other) noexcept {
  if (this != &other) {
    if (impl_) impl_->flush();
    impl_ = std::move(other.impl_);
  }
  return *this;
}

Store Store::inMemory() {
  auto impl = std::make_unique<Impl>();
  impl->sink = writeToStderr;
  return Store(std::move(impl));
}

int Store::getInt(std::string_view key, int defaultValue) const {
  return impl_->get(key, defaultValue);
}

float Store::getFloat(std::string_view key, float defaultValue) const {
  return impl_->get(key, defaultValue);
}

std::string Store::getString(std::string_view key, std::string_view defaultValue) const {
  const auto it = impl_->values.find(key);
  if (it != impl_->values.end()) {
    if (const auto* value = std::get_if<std::string>(&it->second)) return *value;
  }
  return std::string(defaultValue);
}

void Store::setInt(std::string_view key, int value) {
  impl_->set(key, value);
}

void Store::setFloat(std::string_view key, float value) {
  // SQLite stores NaN as NULL, so it would read back as missing after a restart.
  if (std::isnan(value)) {
    impl_->report((impl_->db ? impl_->where() : std::string("in-memory store")) + ": key \"" +
                  std::string(key) + "\" not set: NaN cannot be stored");
    return;
  }
  impl_->set(key, value);
}

void Store::setString(std::string_view key, std::string_view value) {
  impl_->set(key, std::string(value));
}

bool Store::hasKey(std::string_view key) const {
  return impl_->values.contains(key);
}

void Store::deleteKey(std::string_view key) {
  if (const auto it = impl_->values.find(key); it != impl_->values.end()) impl_->values.erase(it);
  impl_->changes.insert_or_assign(std::string(key), std::nullopt);
}

void Store::deleteAll() {
  impl_->values.clear();
  impl_->changes.clear();
  impl_->clearAll = true;
}

void Store::flush() {
  impl_->flush();
}

bool Store::hasPendingWrites() const {
  return impl_->clearAll || !impl_->changes.empty();
}

nlohmann::json Store::toJson() const {
  nlohmann::json dump = nlohmann::json::object();
  for (const auto& entry : impl_->values) {
    const auto& key = entry.first;  // named, not bound: clang 14 cannot capture a binding
    const auto& value = entry.second;
    std::visit(
        [&dump, &key](const auto& v) {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, float>) {
            dump[key] = floatForJson(v);
          } else {
            dump[key] = v;
          }
        },
        value);
  }
  return dump;
}

void Store::setErrorSink(ErrorSink sink) {
  impl_->sink = std::move(sink);
}

const std::filesystem::path& Store::file() const {
  return impl_->file;
}

}  // namespace engine
