/*
 * Table-driven checks of how an update is recognised by its first bytes and of the command built
 * for each kind of installer. Commands are compared as text and nothing is launched. Expected
 * argument strings are written out whole, so quoting, spacing and order are pinned too.
 */
#include "host/updater/installer.h"

#include <gtest/gtest.h>

namespace cambrel::updater {
namespace {

std::vector<std::uint8_t> bytes(std::string_view text) { return {text.begin(), text.end()}; }

// The sv suffix keeps embedded NUL bytes, so the MZ case really holds four bytes. An ar archive
// counts as Debian only when debian-binary follows its header, and a bare PK is too short for a
// zip.
TEST(Installer, KindByMagicBytes) {
  using namespace std::string_view_literals;
  struct Case {
    std::string_view head;
    std::optional<InstallerKind> kind;
  } cases[] = {
      {"PK\x03\x04rest"sv, InstallerKind::Zip},       {"PK\x05\x06"sv, InstallerKind::Zip},
      {"PK\x07\x08"sv, InstallerKind::Zip},           {"PK00PK\x03\x04"sv, InstallerKind::Zip},
      {"MZ\x90\x00"sv, InstallerKind::Nsis},          {"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"sv, InstallerKind::Msi},
      {"!<arch>\ndebian-binary   "sv, InstallerKind::Deb}, {"!<arch>\nother"sv, std::nullopt},
      {"PK"sv, std::nullopt},                         {""sv, std::nullopt},
      {"#!/bin/sh"sv, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.head));
    const auto data = bytes(c.head);
    auto kind = detectInstallerKind(data);
    if (c.kind) {
      ASSERT_TRUE(kind.ok());
      EXPECT_EQ(*kind, *c.kind);
    } else {
      ASSERT_FALSE(kind.ok());
      EXPECT_EQ(kind.error().message, "invalid updater binary format");
    }
  }
}

// No relaunch value and an empty argument list differ: the first adds nothing, the second still
// adds /ARGS. A quote inside an argument is doubled, so say "hi" becomes "say ""hi""".
TEST(Installer, NsisCommandLines) {
  struct Case {
    InstallMode mode;
    std::optional<std::vector<std::string>> relaunch;
    const char* want;
  } cases[] = {
      {InstallMode::Passive, std::nullopt, "/P /UPDATE --extra"},
      {InstallMode::Quiet, std::nullopt, "/S /UPDATE --extra"},
      {InstallMode::BasicUi, std::nullopt, "/UPDATE --extra"},
      {InstallMode::Passive, std::vector<std::string>{}, "/P /UPDATE /R /ARGS --extra"},
      {InstallMode::BasicUi, std::vector<std::string>{"a b", "say \"hi\""}, "/UPDATE /ARGS \"a b\" \"say \"\"hi\"\"\" --extra"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.want);
    auto command = nsisCommand("C:\\Temp\\Cambrel-0.3.0-installer.exe", c.mode, {"--extra"}, c.relaunch);
    EXPECT_EQ(command.file, "C:\\Temp\\Cambrel-0.3.0-installer.exe");
    EXPECT_EQ(command.joinedArguments(), c.want);
  }
}

// Relaunch arguments are quoted twice: a b and c first join as "a b" c, then the whole property
// value is quoted again with its inner quotes doubled. Without a Windows folder the bare program
// name is used.
TEST(Installer, MsiCommandLines) {
  auto passive = msiCommand("C:\\T\\c.msi", InstallMode::Passive, {}, std::nullopt, std::string("C:\\Windows"));
  EXPECT_EQ(passive.file, "C:\\Windows\\System32\\msiexec.exe");
  EXPECT_EQ(passive.joinedArguments(), "/i C:\\T\\c.msi /passive /promptrestart");

  auto basic = msiCommand("C:\\T\\c.msi", InstallMode::BasicUi, {"X=1"}, std::vector<std::string>{"a b", "c"}, std::nullopt);
  EXPECT_EQ(basic.file, "msiexec.exe");
  EXPECT_EQ(basic.joinedArguments(), "/i C:\\T\\c.msi /qb+ /promptrestart X=1 AUTOLAUNCHAPP=True LAUNCHAPPARGS=\"\"\"a b\"\" c\"");

  // Index 2 is the mode switch, after /i and the package path.
  EXPECT_EQ(msiCommand("c.msi", InstallMode::Quiet, {}, std::nullopt, std::nullopt).arguments[2], "/quiet");
}

TEST(Installer, DebianPackagesGoThroughThePrivilegePromptToTheHelperByAbsolutePaths) {
  // Neither pkexec nor the program it runs is looked up through PATH, which the user controls.
  auto command = debCommand("/tmp/cambrel-0.3.0-updater-x/cambrel-0.3.0-installer.deb", "c2ln", "0.3.0");
  EXPECT_EQ(command.file, "/usr/bin/pkexec");
  EXPECT_EQ(command.joinedArguments(),
            "/usr/lib/cambrel/cambrel-install-update /tmp/cambrel-0.3.0-updater-x/cambrel-0.3.0-installer.deb c2ln 0.3.0");
}

}  // namespace
}  // namespace cambrel::updater
