/*
 * Store keeps typed values under string keys in an SQLite file; writes queue in memory until a
 * flush, or until the store closes or is replaced. Most tests write through one store, let it go,
 * then open the same file again to see what really reached the disk. Others use a raw SQLite
 * connection to lock the file, plant foreign data or check it from outside. Tests that change
 * limits or users, or kill the writer, fork a child and learn its findings through a pipe. All
 * stores made by the fixture's open() log to one list, so tests clear or count it with care.
 */
#include "engine/store/store.h"

#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/store/data_dir.h"

namespace engine {
namespace {

using ::testing::HasSubstr;
namespace fs = std::filesystem;

// Binary and unformatted, so the bytes can be compared exactly. A file that cannot be opened reads
// as an empty string.
std::string readBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each test gets a folder of its own, so tests can count the files in it and find strays.
class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::path(::testing::TempDir()) / "store-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs a writable buffer, and pattern holds the real
    // name only afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    file_ = dir_ / "store.db";
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Can be called several times in a test, also while another store is open: each call makes a new
  // store on the same file.
  Store open() {
    return Store(file_, [this](const std::string& line) { log_.push_back(line); });
  }

  fs::path dir_;
  fs::path file_;
  std::vector<std::string> log_;
};

TEST_F(StoreTest, TypedValuesRoundTripAndReadAsAnotherTypeGiveTheDefault) {
  {
    Store store = open();
    store.setInt("stars", 42);
    store.setFloat("volume", 0.75f);
    store.setString("name", "Mia");
    store.setString("empty", "");
    store.setInt("kind", 3);
    store.setString("kind", "now a string");  // replaces the int
    store.flush();
  }
  // A fresh store, so the values below come from the file and not from the first store's memory.
  Store store = open();
  EXPECT_EQ(store.getInt("stars"), 42);
  EXPECT_EQ(store.getFloat("volume"), 0.75f);
  EXPECT_EQ(store.getString("name"), "Mia");
  EXPECT_TRUE(store.hasKey("empty"));
  // A default other than "" tells a stored empty string from a missing key.
  EXPECT_EQ(store.getString("empty", "default"), "");
  EXPECT_EQ(store.getString("kind"), "now a string");
  // Setting the string took the int's place: a key holds one value of one type.
  EXPECT_EQ(store.getInt("kind", -1), -1);

  // Missing keys and keys of another type give the default.
  EXPECT_EQ(store.getInt("missing"), 0);
  EXPECT_EQ(store.getInt("missing", 7), 7);
  EXPECT_EQ(store.getFloat("missing", 1.5f), 1.5f);
  EXPECT_EQ(store.getString("missing", "none"), "none");
  // An int is not converted to a float either; the type must match.
  EXPECT_EQ(store.getFloat("stars", -1.0f), -1.0f);
  EXPECT_EQ(store.getString("stars", "x"), "x");
  EXPECT_EQ(store.getInt("volume", -1), -1);
  EXPECT_EQ(store.getInt("name", -1), -1);
  EXPECT_TRUE(log_.empty());
}

TEST_F(StoreTest, ExtremeNumbersRoundTrip) {
  const std::vector<int> ints = {std::numeric_limits<int>::min(), -1, 0,
                                 std::numeric_limits<int>::max()};
  const std::vector<float> floats = {
      std::numeric_limits<float>::lowest(),     -0.0f,
      std::numeric_limits<float>::denorm_min(), 0.1f,
      std::numeric_limits<float>::max(),        std::numeric_limits<float>::infinity()};
  {
    // There is no flush in this block: the queue is saved when the store is destroyed at its end.
    Store store = open();
    for (size_t i = 0; i < ints.size(); ++i) store.setInt("i" + std::to_string(i), ints[i]);
    for (size_t i = 0; i < floats.size(); ++i) store.setFloat("f" + std::to_string(i), floats[i]);
  }
  Store store = open();
  for (size_t i = 0; i < ints.size(); ++i)
    EXPECT_EQ(store.getInt("i" + std::to_string(i)), ints[i]);
  for (size_t i = 0; i < floats.size(); ++i) {
    // 99 is not among the values, so a lost key cannot pass for a stored one.
    EXPECT_EQ(store.getFloat("f" + std::to_string(i), 99.0f), floats[i]) << i;
  }
  // -0.0f equals 0.0f, so the comparison above cannot see a lost sign. The key f1 holds -0.0f.
  EXPECT_TRUE(std::signbit(store.getFloat("f1")));
}

TEST_F(StoreTest, NanIsRefusedAndLogged) {
  Store store = open();
  store.setFloat("volume", 0.5f);
  store.setFloat("volume", std::nanf(""));
  // The refused write leaves the earlier value in place instead of removing the key.
  EXPECT_EQ(store.getFloat("volume"), 0.5f);
  ASSERT_EQ(log_.size(), 1u);
  EXPECT_THAT(log_[0], HasSubstr("volume"));
  EXPECT_THAT(log_[0], HasSubstr("NaN"));
}

TEST_F(StoreTest, DeleteKeyAndDeleteAllPersist) {
  {
    Store store = open();
    store.setInt("a", 1);
    store.setInt("b", 2);
    store.setString("c", "three");
    store.flush();
    // The key is already in the file by now, so the deletion has to reach the file too, not just
    // drop a queued write.
    store.deleteKey("a");
    EXPECT_FALSE(store.hasKey("a"));
    EXPECT_EQ(store.getInt("a", -1), -1);
    EXPECT_TRUE(store.hasKey("b"));
    store.deleteKey("never-there");
  }
  {
    Store store = open();
    EXPECT_FALSE(store.hasKey("a"));
    EXPECT_EQ(store.getInt("b"), 2);
    // Cleared and written again in the same frame: only the new write survives.
    store.deleteAll();
    // b came from the file and no flush has run since deleteAll, so reads must already hide stored
    // rows.
    EXPECT_FALSE(store.hasKey("b"));
    EXPECT_FALSE(store.hasKey("c"));
    store.setInt("after", 5);
  }
  Store store = open();
  // Comparing the whole content shows that nothing else survived.
  EXPECT_EQ(store.toJson(), nlohmann::json({{"after", 5}}));
}

TEST_F(StoreTest, OnlyFlushedWritesReachTheFile) {
  Store writer = open();
  writer.setInt("stars", 1);
  writer.setString("name", "Leo");
  EXPECT_TRUE(writer.hasPendingWrites());
  EXPECT_FALSE(open().hasKey("stars"));  // a second connection sees only the file

  writer.flush();
  EXPECT_FALSE(writer.hasPendingWrites());
  {
    Store reader = open();
    EXPECT_EQ(reader.getInt("stars"), 1);
    EXPECT_EQ(reader.getString("name"), "Leo");
  }

  writer.setInt("stars", 2);
  EXPECT_EQ(writer.getInt("stars"), 2);  // reads see queued writes at once
  // The 2 is still queued in writer, so a new connection finds the 1 of the last flush.
  EXPECT_EQ(open().getInt("stars"), 1);
}

TEST_F(StoreTest, FailedFlushLogsOnceKeepsTheQueueAndRetries) {
  // The store is opened before the lock is taken, so that flushing is what fails and not opening.
  Store store = open();
  store.setInt("stars", 9);

  // Another connection holding the write lock makes the flush fail the way a locked or full disk
  // would.
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(file_.c_str(), &raw), SQLITE_OK);
  // Closes the connection, and so drops its lock, also when an ASSERT leaves the test early.
  std::unique_ptr<sqlite3, decltype(&sqlite3_close)> other(raw, &sqlite3_close);
  // IMMEDIATE takes the write lock at once; a plain BEGIN would wait for the first statement that
  // needs it.
  ASSERT_EQ(sqlite3_exec(other.get(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

  store.flush();
  store.flush();
  // Two failed flushes, one line: the second failure is counted but not logged again.
  ASSERT_EQ(log_.size(), 1u);
  EXPECT_THAT(log_[0], HasSubstr(file_.string()));
  EXPECT_THAT(log_[0], HasSubstr("locked"));
  EXPECT_TRUE(store.hasPendingWrites());

  ASSERT_EQ(sqlite3_exec(other.get(), "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
  store.flush();
  EXPECT_FALSE(store.hasPendingWrites());
  ASSERT_EQ(log_.size(), 2u);
  // The count covers both failures, the silent one included.
  EXPECT_THAT(log_[1], HasSubstr("saved after 2 failed"));
  EXPECT_EQ(open().getInt("stars"), 9);
}

TEST_F(StoreTest, KeysAndValuesAreDataNotSql) {
  // The length 10 is needed for the last text: 3 letters, the nul and 6 more. Without it the
  // string would end at "nul".
  const std::vector<std::string> texts = {"'; DROP TABLE kv; --",
                                          "\"quoted\"",
                                          "it's",
                                          "a = 1 OR 1 = 1",
                                          "?1",
                                          "",
                                          "tab\tnew\nline",
                                          "smile \xF0\x9F\x98\x80",
                                          std::string("nul\0inside", 10)};
  {
    Store store = open();
    for (const std::string& text : texts) store.setString(text, text + "!");
  }
  Store store = open();
  for (const std::string& text : texts) EXPECT_EQ(store.getString(text), text + "!") << text;
  // An equal count means that no two keys ran together and none was cut short.
  EXPECT_EQ(store.toJson().size(), texts.size());
}

TEST_F(StoreTest, ToJsonIsSortedAndTyped) {
  Store store = Store::inMemory();
  store.setString("b", "two");
  store.setFloat("c", 0.1f);
  store.setInt("a", 1);
  // The float must print as 0.1; widened to double as it is, 0.1f would print as
  // 0.10000000149011612.
  EXPECT_EQ(store.toJson().dump(), R"({"a":1,"b":"two","c":0.1})");
}

TEST_F(StoreTest, InMemoryStoreKeepsValuesThroughFlushAndHasNoFile) {
  Store store = Store::inMemory();
  store.setInt("stars", 3);
  store.flush();
  EXPECT_FALSE(store.hasPendingWrites());
  EXPECT_EQ(store.getInt("stars"), 3);
  EXPECT_TRUE(store.file().empty());
}

TEST_F(StoreTest, MoveAssignmentSavesTheReplacedStoresQueue) {
  Store store = open();
  store.setInt("stars", 4);
  // The old store has an unsaved write, which must reach the file before the assignment drops that
  // store.
  store = Store::inMemory();
  EXPECT_FALSE(store.hasKey("stars"));
  EXPECT_EQ(open().getInt("stars"), 4);
}

TEST_F(StoreTest, NotADatabaseIsRefusedAndLeftUntouched) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  std::string noise(5000, '\0');
  // The fixed seed gives the same noise in every run.
  std::mt19937 rng(7);
  for (char& c : noise) c = static_cast<char>(rng());
  // The last case starts with the 16 bytes that open every SQLite file, its closing nul included,
  // so a check of these bytes alone would accept it.
  const std::vector<Case> cases = {
      {"noise", noise},
      {"short text", "hello"},
      {"damaged header", std::string("SQLite format 3\0", 16) + std::string(200, '\x7f')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      std::ofstream out(file_, std::ios::binary | std::ios::trunc);
      out << c.bytes;
    }
    try {
      Store store = open();
      ADD_FAILURE() << "opened a file that is not a database";
    } catch (const StoreError& error) {
      EXPECT_THAT(error.what(), HasSubstr(file_.string()));
      EXPECT_THAT(error.what(), HasSubstr("not a database"));
    }
    EXPECT_EQ(readBytes(file_), c.bytes);
    // One entry in the folder: no journal was left and the file was not set aside, unlike a
    // damaged store.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
  }
}

// Runs SQL on the file through a connection of its own, as another program would.
void execSql(const fs::path& file, const char* sql) {
  sqlite3* raw = nullptr;
  // A failed ASSERT returns from this helper only; the calling test goes on with its failure
  // recorded.
  ASSERT_EQ(sqlite3_open(file.c_str(), &raw), SQLITE_OK);
  std::unique_ptr<sqlite3, decltype(&sqlite3_close)> db(raw, &sqlite3_close);
  ASSERT_EQ(sqlite3_exec(db.get(), sql, nullptr, nullptr, nullptr), SQLITE_OK)
      << sqlite3_errmsg(db.get());
}

// Sorted because a directory is listed in no fixed order and callers compare whole lists or use
// positions. Holds bare names without the folder.
std::vector<std::string> filesIn(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(StoreTest, DatabaseOfAnotherProgramIsRefusedBeforeAnythingTouchesIt) {
  // The last case has a table named kv, as a store has, so finding that table is not enough to
  // accept a file.
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"rollback journal",
       "CREATE TABLE scores (who TEXT, points INT); INSERT INTO scores "
       "VALUES ('x', 1)"},
      {"write-ahead log", "PRAGMA journal_mode=WAL; CREATE TABLE scores (who TEXT)"},
      {"a kv table and more", "CREATE TABLE kv (key TEXT PRIMARY KEY, value); CREATE TABLE t (x)"},
  };
  for (const auto& [name, sql] : cases) {
    SCOPED_TRACE(name);
    // Otherwise the next case's SQL would add its tables to the previous case's database.
    fs::remove(file_);
    execSql(file_, sql);
    // The connection is closed by now, so in the write-ahead log case the log has been merged and
    // these bytes are the whole database.
    const std::string bytes = readBytes(file_);
    try {
      Store store = open();
      ADD_FAILURE() << "opened another program's database";
    } catch (const StoreError& error) {
      EXPECT_THAT(error.what(), HasSubstr(file_.string()));
      EXPECT_THAT(error.what(), HasSubstr("another program"));
    }
    EXPECT_EQ(readBytes(file_), bytes);  // not even switched to the write-ahead log
    EXPECT_EQ(filesIn(dir_), std::vector<std::string>{"store.db"});
  }
}

// A store of a few pages, so that damage can hit one in the middle.
void fillStore(Store& store, int keys) {
  // 300 keys make about 60,000 bytes of values. The stars value of 7 is what later tests expect to
  // read back.
  for (int i = 0; i < keys; ++i) store.setString("key" + std::to_string(i), std::string(200, 'v'));
  store.setInt("stars", 7);
}

TEST_F(StoreTest, DamagedStoreIsSetAsideReportedOnceAndPlayGoesOn) {
  struct Case {
    const char* name;
    std::function<void(std::string&)> damage;
  };
  const std::vector<Case> cases = {
      {"truncated", [](std::string& bytes) { bytes.resize(bytes.size() / 2); }},
      {"page overwritten",
       [](std::string& bytes) {
         // With pages of 4096 bytes, 8192 is where the third page begins. The header in the first
         // page stays intact, so the file still looks like a database.
         std::fill(bytes.begin() + 8192, bytes.begin() + 8192 + 600, 'Z');
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes the file set aside in the previous case; the count of two files below depends on it.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    {
      Store store = open();
      fillStore(store, 300);
    }
    std::string bytes = readBytes(file_);
    // Makes sure the overwritten range, 8192 to 8792, lies inside the file.
    ASSERT_GT(bytes.size(), 16384u);
    c.damage(bytes);
    // The temporary stream is closed at the end of this statement, so the bytes are on disk before
    // the store opens.
    std::ofstream(file_, std::ios::binary | std::ios::trunc) << bytes;

    log_.clear();
    {
      Store store = open();
      // Checked before any read: the damage is found and reported while opening.
      ASSERT_EQ(log_.size(), 1u) << "one line for the damage, none per key";
      EXPECT_THAT(log_[0], HasSubstr("damaged"));
      EXPECT_THAT(log_[0], HasSubstr(file_.string() + ".damaged-"));
      store.setInt("new", 1);
    }
    // The damaged file is kept as it was, beside a new store that works.
    const std::vector<std::string> files = filesIn(dir_);
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0], "store.db");
    // "store.db" sorts before any longer name that begins with it, so the second entry is the file
    // set aside.
    EXPECT_EQ(readBytes(dir_ / files[1]), bytes);
    log_.clear();
    Store again = open();
    EXPECT_EQ(again.getInt("new"), 1);
    // The second opening finds a sound file and reports nothing more.
    EXPECT_TRUE(log_.empty());
  }
}

// Runs `check` in a child process, so that what it changes of the process (its user, its limits)
// ends with it; the child's findings come back as text (empty: all held).
std::string inChildProcess(const std::function<std::string()>& check) {
  int fds[2];
  if (pipe(fds) != 0) return "no pipe";
  const pid_t pid = fork();
  if (pid < 0) return "no fork";
  // The child has to leave through _exit in every case. Returning would run the rest of the test
  // twice and let the child's TearDown delete the folder under the parent.
  if (pid == 0) {
    close(fds[0]);
    std::string found;
    try {
      // A gtest failure recorded in the child would be lost with it, so the check returns text
      // instead.
      found = check();
    } catch (const std::exception& e) {
      found = std::string("threw: ") + e.what();
    }
    if (!found.empty() && write(fds[1], found.data(), found.size()) < 0) _exit(3);
    _exit(0);
  }
  // While the parent holds a write end itself, read never sees the end of the pipe and the loop
  // below would hang.
  close(fds[1]);
  std::string found;
  char buffer[512];
  ssize_t n;
  // Reads to the end before waiting: a child blocked on a full pipe could not exit, and both would
  // wait forever.
  while ((n = read(fds[0], buffer, sizeof buffer)) > 0)
    found.append(buffer, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  // A child that crashed without a word would otherwise look like one that found nothing.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) found += " (the child did not end well)";
  return found;
}

// What a store opened on a disk that takes no writes must do: read what is there, say so in one
// line, keep new writes in memory and leave no file behind.
std::string readsStoredAndKeepsWritesInMemory(const fs::path& file, const fs::path& dir,
                                              const std::vector<std::string>& filesBefore,
                                              int storedStars) {
  // Declared outside the block, so the log is judged after the store has closed and a second line
  // from its last attempt to save would count.
  std::vector<std::string> log;
  {
    Store store(file, [&log](const std::string& line) { log.push_back(line); });
    if (store.getInt("stars") != storedStars)
      return "stars read as " + std::to_string(store.getInt("stars"));
    store.setInt("stars", 99);
    // Two flushes, because the one log line must not be repeated with each of them.
    store.flush();
    store.flush();
    if (store.getInt("stars") != 99) return "the new write is not kept in memory";
  }
  if (log.size() != 1) return std::to_string(log.size()) + " log lines";
  if (log[0].find("in memory") == std::string::npos) return "log line: " + log[0];
  if (filesIn(dir) != filesBefore) return "files left behind, log line: " + log[0];
  return {};
}

TEST_F(StoreTest, ReadOnlyFolderStillReadsWhatIsStored) {
  {
    Store store = open();
    fillStore(store, 3);
  }
  // Others may read too: the check may run as another user, who could not even reach the file in
  // the private folder mkdtemp makes.
  const fs::perms readable = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  const fs::perms exec = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
  for (const bool fileWritable : {false, true}) {
    SCOPED_TRACE(fileWritable ? "writable file in a read-only folder"
                              : "read-only file and folder");
    fs::permissions(file_, fileWritable ? fs::perms::all : readable);
    // Without write permission on the folder SQLite cannot create its journal files there, even
    // when the database file itself is writable.
    fs::permissions(dir_, readable | exec);
    const std::vector<std::string> before = filesIn(dir_);
    // The group is changed first, since a process that has given up root may no longer change it.
    // An empty answer means that all held.
    EXPECT_EQ(inChildProcess([&]() -> std::string {
                // Root writes anywhere: the check runs as a plain user.
                if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
                  return "cannot drop root";
                return readsStoredAndKeepsWritesInMemory(file_, dir_, before, 7);
              }),
              "");
    // Gives the folder back its write permission, without which TearDown could not remove the
    // file.
    fs::permissions(dir_, fs::perms::owner_all | readable | exec);
  }
  // The 99 set in the child must not have got here.
  EXPECT_EQ(open().getInt("stars"), 7);  // the file is as it was
}

// A full disk, as a limit on the size of files this process may write: the store file is already
// larger, so nothing it writes fits.
TEST_F(StoreTest, FullDiskStillReadsWhatIsStoredAndLeavesNoStrayFile) {
  {
    Store store = open();
    fillStore(store, 3);
  }
  struct Case {
    const char* name;
    fs::path file;
    int stars;
  };
  // The new store has no file yet, so stars reads as the default 0. Its name is not in the list
  // taken before, so a new.db left behind fails the check.
  const std::vector<Case> cases = {{"stored progress", file_, 7},
                                   {"a new store", dir_ / "new.db", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> before = filesIn(dir_);
    EXPECT_EQ(inChildProcess([&]() -> std::string {
                // By default this signal ends the process; ignored, a write beyond the limit fails
                // with an error that the store can handle.
                signal(SIGXFSZ, SIG_IGN);
                // One byte, as both soft and hard limit. It applies to files, so the child can
                // still report through the pipe.
                const rlimit limit{1, 1};
                if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return "cannot limit file sizes";
                return readsStoredAndKeepsWritesInMemory(c.file, dir_, before, c.stars);
              }),
              "");
  }
  EXPECT_EQ(open().getInt("stars"), 7);
}

TEST_F(StoreTest, UnopenablePathNamesTheFile) {
  fs::create_directories(file_);  // a folder where the file should be
  try {
    Store store = open();
    ADD_FAILURE() << "opened a folder as a store";
  } catch (const StoreError& error) {
    EXPECT_THAT(error.what(), HasSubstr(file_.string()));
  }
}

TEST_F(StoreTest, ValuesOfOtherTypesInTheFileAreReportedAndLeftAlone) {
  // The temporary store closes at once, so the raw connection below finds the file free.
  open();  // creates the table
  {
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(file_.c_str(), &raw), SQLITE_OK);
    std::unique_ptr<sqlite3, decltype(&sqlite3_close)> db(raw, &sqlite3_close);
    // A blob matches none of the store's types, and 1099511627776 is 2 to the power of 40, far
    // beyond an int.
    ASSERT_EQ(sqlite3_exec(db.get(),
                           "INSERT INTO kv VALUES ('blob', x'0102'), ('huge', 1099511627776), "
                           "('fine', 5)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
  }
  {
    Store store = open();
    EXPECT_EQ(store.getInt("fine"), 5);
    EXPECT_FALSE(store.hasKey("blob"));
    EXPECT_EQ(store.getInt("huge", -1), -1);
    ASSERT_EQ(log_.size(), 2u);
    EXPECT_THAT(log_[0], HasSubstr("\"blob\""));
    EXPECT_THAT(log_[1], HasSubstr("\"huge\""));
    // Queues a write that is saved on closing, to show that saving does not sweep out the rows the
    // store could not read.
    store.setInt("fine", 6);
  }
  log_.clear();
  open();
  EXPECT_EQ(log_.size(), 2u);  // still in the file
}

// The child process of the crash test: opens the store and writes frames until it is killed,
// reporting each frame number through the pipe after its flush returned. Never returns into gtest.
[[noreturn]] void writeFramesUntilKilled(const fs::path& file, int reportFd) {
  try {
    Store store(file, [](const std::string&) {});
    // Goes on from the stored frame, so the numbers keep rising from one killed child to the next.
    int frame = store.getInt("frame");
    // An end of its own, should the parent die before it sends the kill.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < giveUp) {
      ++frame;
      store.setInt("frame", frame);
      store.setInt("copy", frame);
      store.setFloat("half", static_cast<float>(frame) / 2.0f);
      store.setString("label", "frame " + std::to_string(frame));
      // The length runs from 0 to 2999 and starts again, so frames differ in size: frame 3001
      // writes a single x.
      store.setString("padding", std::string(static_cast<size_t>(frame % 3000), 'x'));
      store.setInt("f" + std::to_string(frame), frame);  // one key of its own: kept for good
      store.flush();
      // The exit codes tell the parent what went wrong: 2 for an exception, 3 for a flush that
      // left writes queued, 4 for a failed report.
      if (store.hasPendingWrites()) _exit(3);
      // Reported after the flush, never before: the parent takes each number as a promise that the
      // frame is stored. So small a write to a pipe goes in whole or not at all.
      if (write(reportFd, &frame, sizeof frame) != sizeof frame) _exit(4);
    }
    _exit(0);
  } catch (...) {
    _exit(2);
  }
}

// SQLite's own check of the whole file: "ok", or its first finding. Opened for writing, as the
// game opens it: a kill can leave a write-ahead log without its index, which only a writer
// rebuilds.
std::string integrityCheck(const fs::path& file) {
  sqlite3* raw = nullptr;
  // Without the CREATE flag a missing file is an error; with it, SQLite would make an empty
  // database that passes the check.
  sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
  std::unique_ptr<sqlite3, decltype(&sqlite3_close)> db(raw, &sqlite3_close);
  std::string result;
  char* error = nullptr;
  const int rc = sqlite3_exec(
      db.get(), "PRAGMA integrity_check",
      [](void* out, int, char** values, char**) {
        *static_cast<std::string*>(out) = values[0] != nullptr ? values[0] : "";
        return 0;
      },
      &result, &error);
  // An empty result means that no row came back, which must not pass for a good file.
  if (rc != SQLITE_OK || result.empty())
    result = "cannot check: " + std::string(error != nullptr ? error : sqlite3_errmsg(db.get()));
  // Freed after its text was copied into the result; SQLite allocated it, and freeing null does
  // nothing.
  sqlite3_free(error);
  return result;
}

// Hundreds of hard kills at random moments of opening and writing (SUNNY_KILL_RUNS, default 300,
// within SUNNY_KILL_SECONDS, default 20): the file always passes SQLite's integrity check, holds
// whole frames only, and every frame whose flush returned reads back.
TEST_F(StoreTest, KillDuringWritesKeepsWholeFramesAndEveryReportedOne) {
  const char* runsText = std::getenv("SUNNY_KILL_RUNS");
  const char* secondsText = std::getenv("SUNNY_KILL_SECONDS");
  // Text that is not a number becomes 0, so no run takes place and the check for committed frames
  // at the end fails.
  const int runs = runsText != nullptr ? std::atoi(runsText) : 300;
  // Looked at between runs only, so a run that has begun is always finished.
  const auto until = std::chrono::steady_clock::now() +
                     std::chrono::seconds(secondsText != nullptr ? std::atoi(secondsText) : 20);
  const int seed = ::testing::UnitTest::GetInstance()->random_seed();
  // Printed with any failure, so the same delays can be drawn again, though the exact moment of a
  // kill still varies.
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(static_cast<unsigned>(seed));
  std::uniform_int_distribution<int> delayMs(1, 40);
  // Carried over from run to run, as the file is never reset: every run builds on what the earlier
  // ones left.
  int lastSeen = 0;
  int run = 0;
  for (; run < runs && std::chrono::steady_clock::now() < until; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      writeFramesUntilKilled(file_, fds[1]);
    }
    // Needed so that reading the pipe ends once the child is dead.
    close(fds[1]);
    // The short delays tend to hit the child while it is still opening the store, the longer ones
    // while it writes.
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(rng)));
    kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // The child must have died by the signal; an exit of its own means that it hit an error or its
    // time limit.
    ASSERT_TRUE(WIFSIGNALED(status)) << "child ended on its own with code " << WEXITSTATUS(status);

    // Starts from the earlier frames: a child killed before its first report must not have lost
    // them.
    int reported = lastSeen;
    int frame = 0;
    while (read(fds[0], &frame, sizeof frame) == sizeof frame) reported = frame;
    close(fds[0]);

    // A very early kill can come before the file exists.
    if (fs::exists(file_)) {
      // Comes before open(), which could set a damaged file aside and start a new one, hiding the
      // damage.
      ASSERT_EQ(integrityCheck(file_), "ok");
    }
    Store store = open();
    const int stored = store.getInt("frame");
    // Stored may be ahead of reported: a kill between flush and report leaves, say, 58 stored and
    // 57 reported. The other way round is a lost frame.
    ASSERT_GE(stored, reported);
    EXPECT_EQ(store.getInt("copy"), stored);
    EXPECT_EQ(store.getFloat("half"), static_cast<float>(stored) / 2.0f);
    // The default fits a store without any frame, where stored is 0.
    EXPECT_EQ(store.getString("label", "frame 0"), "frame " + std::to_string(stored));
    EXPECT_EQ(store.getString("padding").size(), static_cast<size_t>(stored % 3000));
    // Goes through every frame since the first run, not just those of the last child.
    for (int f = 1; f <= stored; ++f)
      ASSERT_EQ(store.getInt("f" + std::to_string(f), -1), f) << "frame " << f << " lost";
    // A key of the next frame without its frame number would mean that half a frame was saved.
    ASSERT_FALSE(store.hasKey("f" + std::to_string(stored + 1)));
    lastSeen = stored;
  }
  std::cout << run << " kills, " << lastSeen << " frames committed\n";
  EXPECT_GT(lastSeen, 0) << "no child got as far as a flush";
  // Lines from the parent's own stores: reopening after a kill must count as normal and not as
  // damage.
  EXPECT_TRUE(log_.empty());
}

// Sets or clears an environment variable for a test's length.
class EnvOverride {
 public:
  // Keeps the name as a pointer, so it must outlive the object; literals do. The old value is
  // copied, as setenv may invalidate what getenv returned. A null value clears the variable, while
  // "" sets it to empty.
  EnvOverride(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~EnvOverride() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  // A copy would restore the variable a second time, perhaps in the middle of another override.
  EnvOverride(const EnvOverride&) = delete;
  EnvOverride& operator=(const EnvOverride&) = delete;

 private:
  const char* name_;
  // Empty when the variable was not set before, in which case the destructor clears it.
  std::optional<std::string> old_;
};

TEST_F(StoreTest, DataAndConfigFoldersFollowXdgThenHome) {
  const std::string home = (dir_ / "home").string();
  const std::string xdg = (dir_ / "xdg").string();
  struct Case {
    const char* xdgValue;
    fs::path data;
    fs::path config;
  };
  // An absolute path is used as given. Unset, empty and relative values all fall back to the
  // folders under HOME.
  const std::vector<Case> cases = {
      {xdg.c_str(), fs::path(xdg) / "sunny-hospital", fs::path(xdg) / "sunny-hospital"},
      {nullptr, fs::path(home) / ".local/share/sunny-hospital",
       fs::path(home) / ".config/sunny-hospital"},
      {"", fs::path(home) / ".local/share/sunny-hospital",
       fs::path(home) / ".config/sunny-hospital"},
      {"relative/dir", fs::path(home) / ".local/share/sunny-hospital",
       fs::path(home) / ".config/sunny-hospital"},
  };
  EnvOverride homeVar("HOME", home.c_str());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xdgValue != nullptr ? c.xdgValue : "(unset)");
    EnvOverride dataVar("XDG_DATA_HOME", c.xdgValue);
    EnvOverride configVar("XDG_CONFIG_HOME", c.xdgValue);
    EXPECT_EQ(defaultDataDir(), c.data);
    // Asking for the data folder also creates it; for the config folder just the path is checked.
    EXPECT_TRUE(fs::is_directory(c.data));
    EXPECT_EQ(defaultConfigDir(), c.config);
  }
}

TEST_F(StoreTest, DataFolderThatCannotBeCreatedIsNamed) {
  std::ofstream(dir_ / "blocker") << "a file, not a folder";
  // The temporary path may go after this line, because setenv copies the value.
  EnvOverride dataVar("XDG_DATA_HOME", (dir_ / "blocker").c_str());
  try {
    defaultDataDir();
    ADD_FAILURE() << "made a folder under a file";
  } catch (const StoreError& error) {
    // The message must name the full folder that was wanted, not just the file in its way.
    EXPECT_THAT(error.what(), HasSubstr((dir_ / "blocker" / "sunny-hospital").string()));
  }
}

}  // namespace
}  // namespace engine
