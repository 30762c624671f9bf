// The host's copy of the record through its commands, and the look at the web view's storage that
// decides whether the page takes the copy: damaged databases are moved aside, healthy ones left be.
#include "host/page_storage.h"
#include "host/record_commands.h"
#include "host/record_copy.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <fstream>
#include <functional>

namespace cambrel::host {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// mkdtemp fills in the X's inside dir's own buffer and creates the folder, so each call gives a
// test a folder of its own.
fs::path scratch() {
  std::string dir = (fs::temp_directory_path() / "page-storage-XXXXXX").string();
  return ::mkdtemp(dir.data());
}

// A database as the web view writes it: the item table with the record as UTF-16 text.
fs::path makeStorage(const fs::path& data) {
  fs::create_directories(data / "localstorage");
  const fs::path file = data / "localstorage" / "cambrel_localhost_0.localstorage";
  sqlite3* db = nullptr;
  // SQLite creates the file when it is absent. The second-database test relies on this to build a
  // new one after the first was moved away.
  EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db,
                         "PRAGMA journal_mode=WAL;"
                         "CREATE TABLE ItemTable (key TEXT UNIQUE ON CONFLICT REPLACE, value BLOB NOT NULL ON CONFLICT FAIL);"
                         "INSERT INTO ItemTable VALUES ('cambrel', CAST('{\"version\":1}' AS BLOB));",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  // Enough rows for several pages, so that damage in the middle lands on one.
  for (int i = 0; i < 200; ++i) {
    const std::string sql = "INSERT INTO ItemTable VALUES ('k" + std::to_string(i) + "', CAST('" + std::string(100, 'v') + "' AS BLOB));";
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  }
  // Closing the last connection folds the write-ahead log into the main file, so the damage done
  // later hits a file that holds all the rows.
  sqlite3_close(db);
  return file;
}

// Overwrites count bytes from offset at with a fixed pattern, so a failing case fails the same way
// on each run.
void overwrite(const fs::path& file, std::size_t at, std::size_t count) {
  // Opening for both input and output keeps the rest of the file; output alone would truncate it.
  std::fstream out(file, std::ios::in | std::ios::out | std::ios::binary);
  out.seekp(static_cast<std::streamoff>(at));
  // The pattern starts 13, 252, 235, since 7919 adds 239 modulo 256 at each step.
  for (std::size_t i = 0; i < count; ++i) out.put(static_cast<char>((i * 7919 + 13) & 0xFF));
}

// Each case builds a good database, harms it in one way and runs the check. The header case covers
// SQLite's 100-byte file header. The pages case writes bytes 4296 to 10295, leaving that header
// intact, so a look at the header alone would not notice it. SQLite opens an empty file as a new
// database, and the other-schema file is well formed, so those two cases require the check to look
// for the expected table.
TEST(PageStorage, DamagedDatabasesAreMovedAsideAndHealthyOnesStay) {
  struct {
    const char* name;
    std::function<void(const fs::path&)> harm;
    bool healthy;
  } cases[] = {
      {"untouched", [](const fs::path&) {}, true},
      {"truncated", [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) / 2); }, false},
      {"random bytes in the header", [](const fs::path& f) { overwrite(f, 0, 100); }, false},
      {"random bytes in the pages", [](const fs::path& f) { overwrite(f, 4096 + 200, 6000); }, false},
      {"empty", [](const fs::path& f) { fs::resize_file(f, 0); }, false},
      {"another schema",
       [](const fs::path& f) {
         sqlite3* db = nullptr;
         sqlite3_open(f.c_str(), &db);
         sqlite3_exec(db, "DROP TABLE ItemTable; CREATE TABLE Other (x);", nullptr, nullptr, nullptr);
         sqlite3_close(db);
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder per case keeps files moved aside by one case from changing the names the next
    // one gets.
    const fs::path data = scratch();
    const fs::path file = makeStorage(data);
    c.harm(file);
    const PageStorageCheck check = checkPageStorage(data);
    if (c.healthy) {
      EXPECT_TRUE(check.movedAside.empty());
      // A healthy database must report its write time, because the keeper compares the copy
      // against it.
      EXPECT_TRUE(check.lastWrite);
      EXPECT_TRUE(fs::exists(file));
    } else {
      // Asserted rather than expected, because the next lines index the first element.
      ASSERT_EQ(check.movedAside.size(), 1u);
      EXPECT_EQ(check.movedAside[0].filename(), "cambrel_localhost_0.localstorage.damaged");
      EXPECT_TRUE(fs::exists(check.movedAside[0]));
      EXPECT_FALSE(fs::exists(file));
      // The time of a database that was moved away must not count, or the page could be told to
      // trust a storage that is gone.
      EXPECT_FALSE(check.lastWrite);
    }
  }
}

// The same file name is damaged twice in one folder, so the second move meets the name taken by
// the first and must pick another.
TEST(PageStorage, ASecondDamagedDatabaseDoesNotReplaceTheFirst) {
  const fs::path data = scratch();
  overwrite(makeStorage(data), 0, 100);
  checkPageStorage(data);
  // This works only because the check above moved the first file away; otherwise makeStorage would
  // open the damaged one.
  overwrite(makeStorage(data), 0, 100);
  const PageStorageCheck check = checkPageStorage(data);
  ASSERT_EQ(check.movedAside.size(), 1u);
  EXPECT_EQ(check.movedAside[0].filename(), "cambrel_localhost_0.localstorage.damaged-2");
  EXPECT_TRUE(fs::exists(data / "localstorage" / "cambrel_localhost_0.localstorage.damaged"));
}

// Sends one command as the main window with the router's own key and folds the reply into one JSON
// value that tests compare whole.
json invoke(CommandRouter& router, const std::string& command, json args = json::object()) {
  CommandReply got;
  // The reply is captured by reference and read right after dispatch, so the handlers must respond
  // before dispatch returns.
  router.dispatch(InvokeRequest{command, router.key().text(), std::move(args), "main"}, [&](CommandReply r) { got = std::move(r); });
  return json{{"ok", got.ok}, {"value", got.value}};
}

// Follows one keeper through a start, a write and a page reload, then through refused writes. The
// order matters, because the first read uses up the preference.
TEST(RecordCommands, WriteThenReadWithTheFirstReadPreferringANewerCopy) {
  const fs::path data = scratch();
  const fs::path copy = recordCopyPath(data);
  ASSERT_TRUE(writeRecordCopy(copy, R"({"version":1,"old":true})"));
  PageStorageCheck storage;
  storage.lastWrite = fs::last_write_time(copy) - std::chrono::seconds(1);  // the storage's last commit came first

  // The keeper takes the copy's time here, so the old copy has to exist before this line.
  RecordCopyKeeper keeper(copy, storage);
  CommandRouter router(InvokeKey::generate(), PermissionTable::forMainWindow());
  installRecordCommands(router, keeper);
  EXPECT_EQ(invoke(router, "plugin:record|read"),
            (json{{"ok", true}, {"value", {{"text", R"({"version":1,"old":true})"}, {"preferred", true}}}}));
  // A successful write carries no value, which shows up as null.
  EXPECT_EQ(invoke(router, "plugin:record|write", {{"text", R"({"version":1})"}}), (json{{"ok", true}, {"value", nullptr}}));
  // After a reload of the page its storage is the newer one.
  EXPECT_EQ(invoke(router, "plugin:record|read"),
            (json{{"ok", true}, {"value", {{"text", R"({"version":1})"}, {"preferred", false}}}}));
  EXPECT_EQ(readRecordCopy(copy), R"({"version":1})");

  // Four refusals follow: a text of the wrong type, arguments that are no object, a text one byte
  // over the 4 MiB limit, and a good text with a bad screen. The last read shows that none of them
  // changed the copy.
  EXPECT_FALSE(invoke(router, "plugin:record|write", {{"text", 5}})["ok"]);
  EXPECT_FALSE(invoke(router, "plugin:record|write", json::array())["ok"]);
  EXPECT_FALSE(invoke(router, "plugin:record|write", {{"text", std::string((4u << 20) + 1, 'x')}})["ok"]);
  EXPECT_FALSE(invoke(router, "plugin:record|write", {{"text", "{}"}, {"screen", 5}})["ok"]);
  EXPECT_EQ(readRecordCopy(copy), R"({"version":1})");
}

// The first write stores text and screen together. The second changes only the text, so the screen
// file remains but is no longer offered.
TEST(RecordCommands, TheScreenGoesWithTheTextItWasDrawnFrom) {
  const fs::path data = scratch();
  RecordCopyKeeper keeper(recordCopyPath(data), PageStorageCheck{});
  keeper.keepScreen(data / "screen.html", "build");
  CommandRouter router(InvokeKey::generate(), PermissionTable::forMainWindow());
  installRecordCommands(router, keeper);
  EXPECT_TRUE(invoke(router, "plugin:record|write", {{"text", R"({"version":1})"}, {"screen", "<p>1</p>"}})["ok"]);
  EXPECT_EQ(keeper.screenOfCopy(), "<p>1</p>");
  EXPECT_TRUE(invoke(router, "plugin:record|write", {{"text", R"({"version":1,"expr":"2"})"}})["ok"]);
  // The key is computed from the text now in the copy, and the stored screen was keyed by the
  // previous one.
  EXPECT_FALSE(keeper.screenOfCopy());
}

// Builds a keeper for each state of copy and storage and looks only at its first read. Without a
// copy there is nothing to prefer, even when the storage was damaged.
TEST(RecordCommands, TheCopyIsPreferredOnlyWhenTheStorageLostOrTrailsIt) {
  const fs::path data = scratch();
  const fs::path copy = recordCopyPath(data);
  struct {
    const char* name;
    bool copyExists;
    std::optional<int> storageAgeSeconds;  // relative to the copy; none for no storage
    bool damaged;
    bool wantPreferred;
  } cases[] = {
      {"no copy", false, std::nullopt, true, false},
      {"no storage", true, std::nullopt, false, true},
      {"damaged storage", true, std::nullopt, true, true},
      {"storage written after the copy", true, -1, false, false},
      {"storage written before the copy", true, 1, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes what the previous case left; removing a missing file is no error.
    fs::remove(copy);
    if (c.copyExists) {
      ASSERT_TRUE(writeRecordCopy(copy, "{}"));
    }
    PageStorageCheck storage;
    // The keeper looks only at whether the list is empty, so this path need not exist.
    if (c.damaged) storage.movedAside.push_back(data / "x.damaged");
    if (c.storageAgeSeconds) {
      // A positive age puts the storage before the copy: 1 gives a time one second earlier, -1 one
      // second later. Cases without a copy must leave the age unset, because this call throws on a
      // missing file.
      storage.lastWrite = fs::last_write_time(copy) - std::chrono::seconds(*c.storageAgeSeconds);
    }
    RecordCopyKeeper keeper(copy, storage);
    EXPECT_EQ(keeper.read()["preferred"], c.wantPreferred);
  }
}

// The keeper's false must reach the page as a failed reply with a message, not as a success.
TEST(RecordCommands, AFailedWriteIsReported) {
  const fs::path data = scratch();
  // The data folder is a file: nothing can be written under it, not even by root.
  std::ofstream(data / "folder") << "x";
  // Construction succeeds even so: the copy's time cannot be read, and the keeper just prefers
  // nothing.
  RecordCopyKeeper keeper(recordCopyPath(data / "folder"), PageStorageCheck{});
  CommandRouter router(InvokeKey::generate(), PermissionTable::forMainWindow());
  installRecordCommands(router, keeper);
  EXPECT_EQ(invoke(router, "plugin:record|write", {{"text", "{}"}}),
            (json{{"ok", false}, {"value", "The copy of the saved record could not be written"}}));
}

}  // namespace
}  // namespace cambrel::host
