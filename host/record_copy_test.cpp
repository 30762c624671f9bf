#include "host/record_copy.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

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

// A failing disk or a file that is no file reads as no copy, never as an exception or a wait, and
// the file stays where it is.
TEST(RecordCopy, AnythingThatFailsToReadIsNoCopy) {
  const auto folder = scratch();
  ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
  std::filesystem::create_directory(folder / "folder");
  ASSERT_TRUE(writeRecordCopy(folder / "large", std::string(5u << 20, 'x')));
  ASSERT_TRUE(writeRecordCopy(folder / "locked", "{}"));
  std::filesystem::permissions(folder / "locked", std::filesystem::perms::none);
  struct {
    const char* name;
    std::filesystem::path target;
  } cases[] = {
      {"EIO", "/proc/self/mem"},   {"EINVAL", "/proc/self/pagemap"}, {"endless", "/dev/zero"},
      {"FIFO", folder / "fifo"},   {"folder", folder / "folder"},   {"oversize", folder / "large"},
      {"missing", folder / "none"}, {"loop", folder / "loop.json"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto link = folder / (std::string(c.name) + ".json");
    std::filesystem::create_symlink(c.target, link);
    EXPECT_EQ(readRecordCopy(link), std::nullopt);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
  }
  // Root reads any file whatever its mode; anyone else is refused.
  if (::geteuid() != 0) {
    EXPECT_EQ(readRecordCopy(folder / "locked"), std::nullopt);
  }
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
