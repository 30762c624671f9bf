// The privileged install step against Debian packages built by dpkg-deb and signed by the minisign
// program, with dpkg -i stood in for by a recorder: the file the caller names can be swapped, linked
// or replaced, and only a signed, newer package of this program ever reaches dpkg, and then only as
// root's own copy.
#include "host/updater/privileged_install.h"

#include "host/updater/minisign.h"
#include "tests/support/minisign_keys.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

namespace cambrel::updater {
namespace {

using cambrel::testing::readFile;
namespace fs = std::filesystem;

class PrivilegedInstall : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir_ / "staging");
    testing::makeMinisignKey(dir_, "k");
    deb("cambrel.deb", "cambrel", "0.3.0");
    deb("other.deb", "cambrel", "0.1.0");
    dir_.write("not-a-deb", "MZ setup program");
    signature_ = sign("cambrel.deb", "0.3.0");
    settings_.publicKeyBase64 = testing::minisignPublicKey(dir_, "k");
    settings_.installedVersion = "0.2.0";
    settings_.stagingRoot = dir_ / "staging";
    // The bytes and the folder's mode are taken during the call, because the private copy is gone
    // once installVerifiedPackage returns. dpkgError_ is read at each call, so a test can make a
    // later install fail.
    settings_.runDpkg = [this](const fs::path& copy) -> std::optional<std::string> {
      struct stat info {};
      ::lstat(copy.parent_path().c_str(), &info);
      ran_.push_back({copy, readFile(copy), info.st_mode & 0777});
      return dpkgError_;
    };
  }
  // A real package as dpkg-deb builds it, with the control data given.
  void deb(const std::string& name, const std::string& package, const std::string& version) {
    // Each package has a build root of its own, so files of one do not end up in another.
    const fs::path root = dir_ / ("root-" + name);
    fs::create_directories(root / "DEBIAN");
    // The stream is a temporary that closes at the end of this statement, so the control file is
    // complete before dpkg-deb reads it.
    std::ofstream(root / "DEBIAN/control") << "Package: " << package << "\nVersion: " << version
                                           << "\nArchitecture: all\nMaintainer: Test <test@example.com>\n"
                                              "Description: a test package\n";
    dir_.run("dpkg-deb --root-owner-group --build '" + root.string() + "' " + name);
  }
  // The version signed here is independent of the one in the package's control data, which lets
  // tests sign a package as something it is not.
  std::string sign(const std::string& name, const std::string& version) {
    return testing::minisignSignature(dir_, "k", name, "timestamp:1\tfile:" + name + "\tversion:" + version);
  }
  Result<std::string> install(const fs::path& package, const std::string& signature, const std::string& version) {
    return installVerifiedPackage({package, signature, version}, settings_);
  }

  struct Run {
    fs::path copy;
    std::string bytes;
    unsigned mode;
  };
  testing::ScratchFolder dir_{"cambrel-privileged"};
  std::string signature_;
  PrivilegedInstallSettings settings_;
  std::vector<Run> ran_;
  std::optional<std::string> dpkgError_;
};

// Covers a good install and one where dpkg reports an error. Both must leave the staging folder
// without the private copy, and the error text must reach the caller unchanged.
TEST_F(PrivilegedInstall, RunsDpkgOnItsOwnVerifiedCopyAndRemovesIt) {
  auto installed = install(dir_ / "cambrel.deb", signature_, "0.3.0");
  ASSERT_TRUE(installed.ok()) << installed.error().message;
  ASSERT_EQ(ran_.size(), 1u);
  EXPECT_EQ(ran_[0].bytes, readFile(dir_ / "cambrel.deb"));
  // Two levels up from the copy: first its own new folder, then the staging root.
  EXPECT_EQ(ran_[0].copy.parent_path().parent_path(), dir_ / "staging");
  EXPECT_EQ(ran_[0].mode, 0700u);
  EXPECT_FALSE(fs::exists(ran_[0].copy.parent_path())) << "the private copy is removed afterwards";

  dpkgError_ = "dpkg did not install the update";
  EXPECT_EQ(install(dir_ / "cambrel.deb", signature_, "0.3.0").error().message, "dpkg did not install the update");
  EXPECT_TRUE(fs::is_empty(dir_ / "staging"));
}

// Each case must be refused with the expected reason, and dpkg must not have been called for any
// of them.
TEST_F(PrivilegedInstall, RefusesWhatTheUnprivilegedSideCouldHaveSwappedOrForged) {
  // The verified file replaced while the administrator's prompt was open.
  dir_.write("swapped.deb", "!<arch>\ndebian-binary   a package of the attacker's");
  // Points at the good package with its good signature, so being a link is the one reason to
  // refuse it.
  fs::create_symlink(dir_ / "cambrel.deb", dir_ / "link.deb");
  const std::string older = sign("other.deb", "0.1.0");
  // Properly signed as 0.3.0, so it passes the signature check and must be stopped by the check of
  // the file's kind.
  const std::string notADeb = sign("not-a-deb", "0.3.0");
  // Packages signed with the maker's key as 0.3.0 that dpkg would install as something else.
  deb("impostor.deb", "not-cambrel", "9.9.9");
  // Its signature will say 0.3.0 while its control data says 0.1.0, so only reading the control
  // data reveals the downgrade.
  deb("downgrade.deb", "cambrel", "0.1.0");
  // An epoch or a revision makes a different Debian version, so 1:0.3.0 and 0.3.0-1 must not pass
  // as 0.3.0.
  deb("epoch.deb", "cambrel", "1:0.3.0");
  deb("revision.deb", "cambrel", "0.3.0-1");
  // Starts like a Debian package and is signed as well, so it gets as far as dpkg-deb, which
  // cannot read it.
  dir_.write("broken.deb", "!<arch>\ndebian-binary   no members after this");
  const auto signedAs030 = [&](const char* name) { return sign(name, "0.3.0"); };
  struct {
    fs::path package;
    std::string signature, version, error;
  } cases[] = {
      {dir_ / "swapped.deb", signature_, "0.3.0", "signature"},
      {dir_ / "link.deb", signature_, "0.3.0", "cannot be opened"},
      {dir_ / "staging", signature_, "0.3.0", "not a plain file"},
      {dir_ / "missing.deb", signature_, "0.3.0", "cannot be opened"},
      {dir_ / "cambrel.deb", signature_, "0.3.1", "signed for version 0.3.0"},
      // Downgrades and re-installs are no update, however well signed.
      {dir_ / "other.deb", older, "0.1.0", "not newer than the installed version"},
      {dir_ / "cambrel.deb", signature_, "0.2.0", "not newer than the installed version"},
      {dir_ / "cambrel.deb", signature_, "vv0.3.0", "not a semantic version"},
      {dir_ / "not-a-deb", notADeb, "0.3.0", "not a Debian package"},
      {dir_ / "cambrel.deb", "bm90IGEgc2lnbmF0dXJl", "0.3.0", "signature"},
      {dir_ / "impostor.deb", signedAs030("impostor.deb"), "0.3.0", "the package not-cambrel, not cambrel"},
      {dir_ / "downgrade.deb", signedAs030("downgrade.deb"), "0.3.0", "holds version 0.1.0, not the signed 0.3.0"},
      {dir_ / "epoch.deb", signedAs030("epoch.deb"), "0.3.0", "holds version 1:0.3.0"},
      {dir_ / "revision.deb", signedAs030("revision.deb"), "0.3.0", "holds version 0.3.0-1"},
      {dir_ / "broken.deb", signedAs030("broken.deb"), "0.3.0", "control data cannot be read"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.package.string() + " " + c.version);
    auto installed = install(c.package, c.signature, c.version);
    ASSERT_FALSE(installed.ok());
    // Looks for part of the message only, since some messages also carry names and versions.
    EXPECT_NE(installed.error().message.find(c.error), std::string::npos) << installed.error().message;
  }
  // Checked after the whole table, so a single case that reached dpkg or left its copy behind
  // fails the test.
  EXPECT_TRUE(ran_.empty());
  EXPECT_TRUE(fs::is_empty(dir_ / "staging"));

  // With no key there is nothing to verify against, so even the good package must be refused.
  settings_.publicKeyBase64.clear();
  EXPECT_FALSE(install(dir_ / "cambrel.deb", signature_, "0.3.0").ok());
  EXPECT_TRUE(ran_.empty());
}

}  // namespace
}  // namespace cambrel::updater
