#include "host/record_copy.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace cambrel::host {
namespace {

std::filesystem::path scratch() {
  std::string dir = (std::filesystem::temp_directory_path() / "record-copy-XXXXXX").string();
  return ::mkdtemp(dir.data());
}

TEST(RecordCopy, WritesReplacesAndReadsBack) {
  const auto file = recordCopyPath(scratch() / "app.example.cambrel");
  EXPECT_FALSE(readRecordCopy(file));
  ASSERT_TRUE(writeRecordCopy(file, R"({"version":1})"));
  ASSERT_TRUE(writeRecordCopy(file, R"({"version":1,"expr":"12"})"));
  EXPECT_EQ(readRecordCopy(file), R"({"version":1,"expr":"12"})");
  // No temporary file is left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file.parent_path()), {}), 1);
}

TEST(RecordCopy, FailedWriteKeepsTheOldCopy) {
  const auto file = recordCopyPath(scratch());
  ASSERT_TRUE(writeRecordCopy(file, "old"));
  // A folder in the way of the rename fails even for root, who may write into read-only folders.
  const auto blocked = file.parent_path() / "blocked.json";
  std::filesystem::create_directories(blocked / "inside");
  EXPECT_FALSE(writeRecordCopy(blocked, "new"));
  EXPECT_EQ(readRecordCopy(file), "old");
  // A folder that is a file.
  EXPECT_FALSE(writeRecordCopy(file / "state.json", "new"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file.parent_path()), {}), 2);
}

TEST(RecordCopy, RefusesOversizeCopies) {
  const auto file = recordCopyPath(scratch());
  ASSERT_TRUE(writeRecordCopy(file, std::string(100, 'x')));
  EXPECT_FALSE(readRecordCopy(file, 99));
  EXPECT_TRUE(readRecordCopy(file, 100));
}

TEST(RecordCopy, DataFolderFollowsXdg) {
  ::setenv("XDG_DATA_HOME", "/x/data", 1);
  EXPECT_EQ(dataFolderOf("a.b.c"), "/x/data/a.b.c");
  ::setenv("XDG_DATA_HOME", "relative", 1);  // ignored, as GLib ignores it
  ::setenv("HOME", "/home/u", 1);
  EXPECT_EQ(dataFolderOf("a.b.c"), "/home/u/.local/share/a.b.c");
}

}  // namespace
}  // namespace cambrel::host
