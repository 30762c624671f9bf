/*
 * Runs prepareInstaller on small made-up inputs that carry little more than the marks the detector
 * looks at. The expected results are those of a build that installs Debian packages. Successful
 * cases leave a real folder in the temporary directory and remove it themselves; the refused ones
 * fail before a folder is made.
 */
#include "host/updater/install_file.h"

#include "tests/support/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>


namespace cambrel::updater {
namespace {

namespace fs = std::filesystem;
using cambrel::testing::readFile;

// Enough to be recognised as a Debian package, though not one that could be installed.
const std::string kDeb = "!<arch>\ndebian-binary   2.0\n";

std::vector<std::uint8_t> bytes(std::string_view s) { return {s.begin(), s.end()}; }

// A ZIP archive in memory holding the given files.
std::vector<std::uint8_t> zipOf(const std::vector<std::pair<std::string, std::string>>& files) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* out = zip_source_buffer_create(nullptr, 0, 0, &error);
  // Closing the archive drops its reference to the source; this extra one keeps the buffer
  // readable afterwards.
  zip_source_keep(out);
  zip_t* archive = zip_open_from_source(out, ZIP_TRUNCATE, &error);
  for (const auto& [name, content] : files) {
    // The final 1 in zip_source_buffer hands the copy to libzip, which releases it with free, so
    // it has to come from malloc.
    char* copy = static_cast<char*>(malloc(content.size()));
    memcpy(copy, content.data(), content.size());
    zip_file_add(archive, name.c_str(), zip_source_buffer(archive, copy, content.size(), 1), 0);
  }
  // libzip writes the archive into the buffer only on closing, so the reading has to come after
  // this.
  zip_close(archive);
  zip_source_open(out);
  // The position at the end gives the size for the vector; the second seek goes back to read from
  // the start.
  zip_source_seek(out, 0, SEEK_END);
  std::vector<std::uint8_t> data(static_cast<std::size_t>(zip_source_tell(out)));
  zip_source_seek(out, 0, SEEK_SET);
  zip_source_read(out, data.data(), data.size());
  zip_source_close(out);
  zip_source_free(out);
  return data;
}

TEST(PrepareInstaller, WritesTheVerifiedBytesIntoAPrivateFolder) {
  auto prepared = prepareInstaller(bytes(kDeb), "0.3.0");
  ASSERT_TRUE(prepared.ok()) << prepared.error().message;
  struct stat info;
  ASSERT_EQ(::stat(prepared->directory.c_str(), &info), 0);
  // The mask leaves out the file type bits that st_mode also holds.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_EQ(prepared->file.filename(), "Cambrel-0.3.0-installer.deb");
  // Only the beginning can be compared, as mkdtemp picks the last six characters.
  EXPECT_TRUE(prepared->directory.filename().string().starts_with("Cambrel-0.3.0-updater-"));
  EXPECT_EQ(readFile(prepared->file), kDeb);
  // The signature is passed on unchecked at this stage, so any text will do.
  EXPECT_EQ(installCommand(*prepared, {}, "c2ln", "0.3.0").joinedArguments(),
            "/usr/lib/cambrel/cambrel-install-update " + prepared->file.string() + " c2ln 0.3.0");
  fs::remove_all(prepared->directory);
}

// The text file comes first to show that entries with other endings are skipped.
TEST(PrepareInstaller, TakesThePackageOutOfAnArchive) {
  auto prepared = prepareInstaller(zipOf({{"README.txt", "hello"}, {"cambrel_0.3.0_amd64.deb", kDeb}}), "0.3.0");
  ASSERT_TRUE(prepared.ok()) << prepared.error().message;
  EXPECT_EQ(readFile(prepared->file), kDeb);
  fs::remove_all(prepared->directory);
}

// The package that lies passes the name filter as "x.deb" and fails only when its content is
// examined. The setup program is recognised, but is of a kind for another platform.
TEST(PrepareInstaller, RefusesWhatItCannotInstall) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> data;
    const char* error;
  } cases[] = {
      {"unknown bytes", bytes("#!/bin/sh\nrm -rf /"), "invalid updater binary format"},
      {"archive without package", zipOf({{"README.txt", "hello"}}), "binary for the current target not found in the archive"},
      {"package that lies about itself", zipOf({{"x.deb", "MZ not a deb"}}), "the update's installer is not one this system can run"},
      {"windows setup program", bytes("MZ\x90"), "the update's installer is not one this system can run"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto prepared = prepareInstaller(c.data, "0.3.0");
    ASSERT_FALSE(prepared.ok());
    EXPECT_EQ(prepared.error().message, c.error);
  }
}

}  // namespace
}  // namespace cambrel::updater
