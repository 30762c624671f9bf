// Keys and signatures are made here with the minisign program, so the verifier is held to what the
// signing tool really writes.
#include "host/updater/minisign.h"

#include "tests/support/minisign_keys.h"

#include <gtest/gtest.h>

namespace cambrel::updater {
namespace {

// Shares one scratch folder between the tests, with key pairs a and b and one release file, so the
// keys are made once per suite. Tests must leave the files in it unchanged; release() hands out a
// fresh copy of the bytes that can be altered freely.
class Minisign : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = std::make_unique<testing::ScratchFolder>("cambrel-minisign");
    testing::makeMinisignKey(*dir_, "a");
    testing::makeMinisignKey(*dir_, "b");
    dir_->write("release.deb", "!<arch>\ndebian-binary   release bytes");
  }
  static void TearDownTestSuite() { dir_.reset(); }

  // Signs the shared release with the named key. The comment becomes the trusted comment, and
  // flags lets a test ask for the legacy form with -l.
  static std::string sign(const std::string& key, const std::string& comment, const std::string& flags = "") {
    return testing::minisignSignature(*dir_, key, "release.deb", comment, flags);
  }
  static std::string publicKey(const std::string& key) { return testing::minisignPublicKey(*dir_, key); }
  static std::vector<std::uint8_t> release() {
    const std::string text = testing::readFile(*dir_ / "release.deb");
    return {text.begin(), text.end()};
  }

  // A pointer, so that the folder comes into being in SetUpTestSuite and goes away in
  // TearDownTestSuite rather than with the program's other statics.
  static inline std::unique_ptr<testing::ScratchFolder> dir_;
};

// The whole trusted comment comes back on success, not just its version. A leading v in the signed
// version makes no difference.
TEST_F(Minisign, AcceptsAReleaseSignedForItsVersion) {
  const auto signature = sign("a", "timestamp:1\tfile:release.deb\tversion:0.3.0");
  auto ok = verifyRelease(release(), publicKey("a"), signature, "0.3.0");
  ASSERT_TRUE(ok.ok()) << ok.error().message;
  EXPECT_EQ(*ok, "timestamp:1\tfile:release.deb\tversion:0.3.0");
  EXPECT_TRUE(verifyRelease(release(), publicKey("a"), sign("a", "version:v0.3.0"), "0.3.0").ok());
}

// Starts from inputs that would pass and spoils them one way per case. The full error text is
// compared, so a case that fails at some other check than the intended one is caught.
TEST_F(Minisign, RefusesEveryTamperedCase) {
  const auto good = sign("a", "version:0.3.0");
  auto tampered = release();
  // Flips a single bit and keeps the length, so only the hash can tell the difference.
  tampered.back() ^= 1;
  // A trusted comment edited after signing: the global signature no longer covers it.
  std::string altered = *decodeBase64(good);
  altered.replace(altered.find("version:0.3.0"), 13, "version:0.3.1");

  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    std::string key;
    std::string signature;
    std::string version;
    std::string error;
  } cases[] = {
      {"tampered bytes", tampered, publicKey("a"), good, "0.3.0",
       "the update signature does not match the downloaded file"},
      {"wrong key", release(), publicKey("b"), good, "0.3.0", "the update was signed with another key than the trusted one"},
      {"altered comment", release(), publicKey("a"), encodeBase64(altered), "0.3.1",
       "the update signature's trusted comment has been altered"},
      {"legacy signature", release(), publicKey("a"), sign("a", "version:0.3.0", "-l"), "0.3.0",
       "the update signature uses the legacy minisign format, which is not accepted; sign it prehashed"},
      {"no version field", release(), publicKey("a"), sign("a", "timestamp:1\tfile:release.deb"), "0.3.0",
       "The update signature does not specify the version it was signed for, which `requireSignedVersion` requires. "
       "Re-sign and re-publish this release, or disable `requireSignedVersion`."},
      {"other version", release(), publicKey("a"), sign("a", "version:0.3.1"), "0.3.0",
       "The update was signed for version 0.3.1 but the update endpoint announced version 0.3.0. The endpoint "
       "response may have been tampered with to force installing a different release."},
      {"malformed Base64", release(), publicKey("a"), "not*base64!", "0.3.0",
       "The update signature could not be decoded; it must be the contents of the release's .sig file as a string"},
      {"not a signature", release(), publicKey("a"), encodeBase64("hello\n"), "0.3.0", "the update signature is malformed"},
      {"malformed key", release(), encodeBase64("untrusted comment: x\nAAAA\n"), good, "0.3.0",
       "the update public key is malformed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto result = verifyRelease(c.bytes, c.key, c.signature, c.version);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().message, c.error);
  }
}

}  // namespace
}  // namespace cambrel::updater
