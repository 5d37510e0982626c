#include "engine/store/store.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <map>
#include <optional>
#include <system_error>
#include <variant>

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
  std::cerr << line << '\n';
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

  void open() {
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) {
      throw StoreError(where() + ": cannot create its folder " + file.parent_path().string() +
                       ": " + ec.message());
    }
    sqlite3* raw = nullptr;
    const int rc =
        sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    db.reset(raw);  // SQLite hands back a handle to close even when opening fails
    if (rc != SQLITE_OK) {
      if (!db) throw StoreError(where() + ": cannot open: out of memory");
      fail("cannot open");
    }
    sqlite3_extended_result_codes(db.get(), 1);
    sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);

    // Setting the journal mode is the first statement that reads the file, so a file that is not
    // a database is refused here, before anything is written to it.
    const sqlite::Statement journal = prepare("PRAGMA journal_mode=WAL");
    {
      sqlite::StatementUse use(journal.get());
      if (sqlite3_step(journal.get()) != SQLITE_ROW) fail("cannot read it as a database");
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
    load();
  }

  void load() {
    const sqlite::Statement select = prepare(kSelectAll);
    sqlite::StatementUse use(select.get());
    int rc;
    while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
      const auto* keyText = static_cast<const char*>(sqlite3_column_blob(select.get(), 0));
      std::string key(keyText != nullptr ? keyText : "",
                      static_cast<size_t>(sqlite3_column_bytes(select.get(), 0)));
      if (std::optional<Value> value = readValue(select.get(), key)) {
        values.insert_or_assign(std::move(key), std::move(*value));
      }
    }
    if (rc != SQLITE_DONE) fail("cannot read the stored values");
  }

  // A row written by something other than this store may hold a type the store does not have;
  // it is left in the file untouched and reported, and reads of that key give the default.
  std::optional<Value> readValue(sqlite3_stmt* select, const std::string& key) const {
    switch (sqlite3_column_type(select, 1)) {
      case SQLITE_INTEGER: {
        const sqlite3_int64 number = sqlite3_column_int64(select, 1);
        if (number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max())
          return static_cast<int>(number);
        report(where() + ": key \"" + key + "\" holds " + std::to_string(number) +
               ", which does not fit an int; ignored");
        return std::nullopt;
      }
      case SQLITE_FLOAT: {
        const double number = sqlite3_column_double(select, 1);
        if (std::isfinite(number) && std::abs(number) > std::numeric_limits<float>::max()) {
          report(where() + ": key \"" + key + "\" holds " + std::to_string(number) +
                 ", which does not fit a float; ignored");
          return std::nullopt;
        }
        return static_cast<float>(number);
      }
      case SQLITE_TEXT: {
        const auto* text = sqlite3_column_text(select, 1);
        return std::string(reinterpret_cast<const char*>(text),
                           static_cast<size_t>(sqlite3_column_bytes(select, 1)));
      }
      default:
        report(where() + ": key \"" + key + "\" holds a blob or null, not an int, float or " +
               "string; ignored");
        return std::nullopt;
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
  for (const auto& [key, value] : impl_->values) {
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
