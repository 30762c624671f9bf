// The check and the download against a real HTTPS server on loopback, with releases signed here by
// the minisign program.
#include "host/updater/update_check.h"

#include "host/updater/minisign.h"
#include "tests/support/minisign_keys.h"

#include <gtest/gtest.h>

namespace cambrel::updater {
namespace {

using cambrel::testing::readFile;

// The keys tried for this target are linux-x86_64-deb, then linux-x86_64, so a manifest holding
// both must resolve to the first.
const UpdateTarget kLinux{"linux", "x86_64", "deb"};

// The served folder and the key pairs a and b are shared by the whole suite. Files that one test
// writes stay there for the next, so each test writes the JSON it requests itself and does not
// depend on the order of the tests.
class UpdateCheck : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    files_ = std::make_unique<testing::ServedFolder>("cambrel-releases");
    testing::makeMinisignKey(*files_, "a");
    testing::makeMinisignKey(*files_, "b");
    files_->write("release.deb", "!<arch>\ndebian-binary   the new release");
    // Same length as release.deb and different only in the last byte, so a size check cannot tell
    // them apart and the signature has to.
    files_->write("tampered.deb", "!<arch>\ndebian-binary   the new releasf");
  }
  static void TearDownTestSuite() { files_.reset(); }

  // Base64 of release.deb's signature by `key` with the trusted comment `comment`.
  static std::string sign(const std::string& key, const std::string& comment) {
    // The signature covers release.deb whatever file the caller serves later, which gives the
    // tampered case a genuine signature that does not fit its bytes.
    return testing::minisignSignature(*files_, key, "release.deb", comment);
  }
  // Joined without JSON escaping: `version` must hold no quotes or backslashes, and `platforms`
  // must already be object members separated by commas.
  static std::string manifest(const std::string& version, const std::string& platforms) {
    return R"({"version":")" + version + R"(","notes":"New","pub_date":"2026-12-01T10:00:00Z","platforms":{)" +
           platforms + "}}";
  }
  static std::string platform(const std::string& key, const std::string& url, const std::string& signature) {
    return "\"" + key + R"(":{"url":")" + url + R"(","signature":")" + signature + "\"}";
  }
  static UpdaterSettings settings(std::vector<std::string> endpoints) {
    UpdaterSettings s;
    s.endpoints = std::move(endpoints);
    // Key a is the trusted one, so what b signs must be refused.
    s.pubkey = testing::minisignPublicKey(*files_, "a");
    s.caBundle = files_->caBundle();
    s.checkTimeoutSeconds = 3;
    return s;
  }
  static inline std::unique_ptr<testing::ServedFolder> files_;
};

TEST_F(UpdateCheck, FindsOnlyANewerReleaseAndPrefersThePackageKind) {
  const std::string sig = sign("a", "version:0.3.0");
  const std::string deb = files_->url("/files/release.deb");
  // The general key comes first in the document, so taking the first entry would pick
  // /files/plain; only the order of the fallback keys leads to the deb entry.
  files_->write("both.json", manifest("0.3.0", platform("linux-x86_64", files_->url("/files/plain"), sig) + "," +
                                           platform("linux-x86_64-deb", deb, sig)));
  files_->write("same.json", manifest("0.2.0", platform("linux-x86_64", deb, sig)));
  files_->write("older.json", manifest("0.1.5", platform("linux-x86_64", deb, sig)));
  files_->write("http.json", manifest("0.3.0", platform("linux-x86_64", "http://127.0.0.1/files/release.deb", sig)));

  auto found = checkForUpdate(settings({files_->url("/files/both.json")}), {}, "0.2.0", kLinux);
  ASSERT_TRUE(found.ok()) << found.error().message;
  ASSERT_TRUE(found->has_value());
  EXPECT_EQ((*found)->download.platformKey, "linux-x86_64-deb");
  EXPECT_EQ((*found)->manifest.notes, "New");

  // No content, an equal version and a lower one: each is a successful answer with an empty
  // optional, not an error.
  for (const char* none : {"/status/204", "/files/same.json", "/files/older.json"}) {
    SCOPED_TRACE(none);
    auto result = checkForUpdate(settings({files_->url(none)}), {}, "0.2.0", kLinux);
    ASSERT_TRUE(result.ok()) << result.error().message;
    EXPECT_FALSE(result->has_value());
  }
  // A failing endpoint hands over to the next one.
  auto second = checkForUpdate(settings({files_->url("/status/503"), files_->url("/files/both.json")}), {}, "0.2.0", kLinux);
  ASSERT_TRUE(second.ok());
  EXPECT_TRUE(second->has_value());
}

TEST_F(UpdateCheck, FailsWithTheRightMessage) {
  files_->write("http.json", manifest("0.3.0", platform("linux-x86_64", "http://127.0.0.1/files/release.deb", "s")));
  // The numbers in the texts come from the settings: the default manifest cap is 64 * 1024 = 65536
  // bytes, which 70000 exceeds, and settings() sets the 3 s.
  struct Case {
    const char* name;
    std::vector<std::string> endpoints;
    std::string error;  // a part of the message
  } cases[] = {
      {"plain download address", {files_->url("/files/http.json")},
       "the update download URL http://127.0.0.1/files/release.deb does not use the `https` protocol"},
      {"every endpoint refused", {files_->url("/status/503"), files_->url("/status/404")},
       "Could not fetch a valid release JSON from the remote"},
      {"oversize manifest", {files_->url("/big?bytes=70000")}, "larger than the 65536 bytes allowed"},
      {"slow server", {files_->url("/slow")}, "timed out after 3 s"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto result = checkForUpdate(settings(c.endpoints), {}, "0.2.0", kLinux);
    ASSERT_FALSE(result.ok());
    EXPECT_NE(result.error().message.find(c.error), std::string::npos) << result.error().message;
  }
}

TEST_F(UpdateCheck, DownloadsOnlyWhatTheTrustedKeySignedForThisVersion) {
  // The version stands last among tab-separated fields here, so it has to be found within the
  // trusted comment, not only as the whole of it.
  const std::string good = sign("a", "timestamp:1\tfile:release.deb\tversion:0.3.0");
  // Builds what a check would have found, without running one. The parse result is dereferenced
  // unchecked, so the arguments must give a valid manifest. Its version is fixed at 0.3.0, which
  // is what the signed version is held against.
  const auto found = [&](const std::string& file, const std::string& signature) {
    return FoundUpdate{*parseUpdateManifest(manifest("0.3.0", platform("linux-x86_64", files_->url(file), signature))),
                       {"linux-x86_64", {files_->url(file), signature}}};
  };
  std::optional<std::uint64_t> length;
  std::size_t received = 0;
  bool finished = false;
  // The first callback gets the announced length, the second the size of each chunk, which is
  // summed here, and the third marks the end.
  HttpsProgress progress{[&](auto n) { length = n; }, [&](std::size_t n) { received += n; }, [&] { finished = true; }};
  auto bytes = downloadUpdate(settings({}), found("/files/release.deb", good), {}, "0.2.0", progress);
  ASSERT_TRUE(bytes.ok()) << bytes.error().message;
  EXPECT_EQ(std::string(bytes->begin(), bytes->end()), readFile(*files_ / "release.deb"));
  // Also fails when no length was announced, since an empty optional equals no number.
  EXPECT_EQ(length, bytes->size());
  EXPECT_EQ(received, bytes->size());
  EXPECT_TRUE(finished);

  // Each case departs from the good download in one respect, so the message shows which check
  // refused it. The case without a version relies on requireSignedVersion being true by default.
  struct Case {
    const char* name;
    FoundUpdate update;
    std::string error;
  } cases[] = {
      {"tampered bytes", found("/files/tampered.deb", good), "does not match the downloaded file"},
      {"wrong key", found("/files/release.deb", sign("b", "version:0.3.0")), "signed with another key"},
      {"no version", found("/files/release.deb", sign("a", "timestamp:1\tfile:release.deb")),
       "does not specify the version it was signed for"},
      {"other version", found("/files/release.deb", sign("a", "version:0.3.1")), "signed for version 0.3.1"},
      {"malformed Base64", found("/files/release.deb", "%%%"), "could not be decoded"},
      {"missing file", found("/files/gone.deb", good), "Download request failed with status: 404"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto result = downloadUpdate(settings({}), c.update, {}, "0.2.0", {});
    ASSERT_FALSE(result.ok());
    EXPECT_NE(result.error().message.find(c.error), std::string::npos) << result.error().message;
  }
}

TEST(HeaderLines, RefuseHeaderInjection) {
  EXPECT_TRUE(headerLines({{"X-Channel", "beta"}}).ok());
  // Written out as it stands, this value would end the X-A line and begin a second header, X-Evil.
  EXPECT_FALSE(headerLines({{"X-A", "b\r\nX-Evil: 1"}}).ok());
  EXPECT_FALSE(headerLines({{"Bad Name", "v"}}).ok());
  EXPECT_FALSE(headerLines({{"", "v"}}).ok());
}

}  // namespace
}  // namespace cambrel::updater
