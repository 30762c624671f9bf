// Against a real HTTPS server on loopback whose certificate comes from a CA made for the test.
#include "host/updater/https_get.h"

#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <chrono>

namespace cambrel::updater {
namespace {

// The tests share one server, so they may change their own request but not the served folder.
class HttpsGet : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    files_ = std::make_unique<testing::ServedFolder>("cambrel-files");
    files_->write("latest.json", R"({"version":"0.3.0"})");
  }
  static void TearDownTestSuite() { files_.reset(); }
  // Gives a request that succeeds for a served path, trusting the test's own CA. Each failure test
  // then spoils one thing in it.
  static HttpsRequest request(const std::string& path) {
    HttpsRequest r;
    r.url = files_->url(path);
    r.caBundle = files_->caBundle();
    r.userAgent = "cambrel-updater/0.2.0";
    r.headers = {"Accept: application/json"};
    return r;
  }
  static inline std::unique_ptr<testing::ServedFolder> files_;
};

TEST_F(HttpsGet, ReadsABodyAndReportsProgress) {
  std::optional<std::uint64_t> length;
  std::size_t chunks = 0;
  // The callbacks are given by position: the announced length first, then the size of each chunk.
  // The second adds up bytes, not calls, so both results must equal the 19 bytes of the body.
  auto response = httpsGet(request("/files/latest.json"),
                           {[&](auto n) { length = n; }, [&](std::size_t n) { chunks += n; }, {}});
  ASSERT_TRUE(response.ok()) << response.error().message;
  EXPECT_EQ(response->status, 200);
  EXPECT_EQ(response->body, R"({"version":"0.3.0"})");
  EXPECT_EQ(length, response->body.size());
  EXPECT_EQ(chunks, response->body.size());
}

// A 503 still counts as a successful call, so callers must look at the status themselves. Progress
// starts for a 204 without a body but stays silent for a failure status.
TEST_F(HttpsGet, AnyStatusIsAResponse) {
  bool started = false;
  auto response = httpsGet(request("/status/204"), {[&](auto) { started = true; }, {}, {}});
  ASSERT_TRUE(response.ok());
  EXPECT_EQ(response->status, 204);
  EXPECT_TRUE(started);
  auto missing = httpsGet(request("/status/503"), {[&](auto) { FAIL() << "no progress for a failure status"; }, {}, {}});
  ASSERT_TRUE(missing.ok());
  EXPECT_EQ(missing->status, 503);
}

TEST_F(HttpsGet, RefusesWhatAnUpdateMustNotAccept) {
  // The 70,000-byte body exceeds the default limit of 64 * 1024 = 65,536 bytes, which that row
  // leaves unchanged.
  struct Case {
    const char* name;
    HttpsRequest request;
    std::string error;  // a part of the message
  } cases[] = {
      {"plain http", request(""), "Protocol"},
      {"redirect to http", request("/redirect?to=http://127.0.0.1:1/latest.json"), "Protocol"},
      {"untrusted certificate", request("/files/latest.json"), "certificate"},
      {"larger than allowed", request("/big?bytes=70000"), "larger than the 65536 bytes allowed"},
      {"too slow", request("/slow"), "timed out after 2 s"},
  };
  // These adjustments go by row number, so they must move along when the table is reordered. The
  // first replaces an address that was only a placeholder.
  cases[0].request.url = "http://127.0.0.1:" + std::to_string(files_->port()) + "/files/latest.json";
  // Without the bundle the system's CAs apply, and they do not know the one made for this test.
  cases[2].request.caBundle.reset();
  cases[4].request.timeoutSeconds = 2;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto response = httpsGet(c.request);
    ASSERT_FALSE(response.ok()) << response->status;
    EXPECT_NE(response.error().message.find(c.error), std::string::npos) << response.error().message;
  }
}

TEST_F(HttpsGet, StopsASlowTransferWhenCancelled) {
  // /slow sends a byte a second and never ends; without the cancellation this would run into the time limit.
  HttpsRequest r = request("/slow");
  // Far beyond the 1.5 s at which cancellation begins, so the time limit cannot be what ends the
  // transfer.
  r.timeoutSeconds = 60;
  const auto start = std::chrono::steady_clock::now();
  r.cancelled = [&] { return std::chrono::steady_clock::now() - start > std::chrono::milliseconds(1500); };
  auto response = httpsGet(r);
  ASSERT_FALSE(response.ok());
  // The exact text tells a cancellation from a timeout, which would fail as well.
  EXPECT_EQ(response.error().message, "the request was cancelled");
}

}  // namespace
}  // namespace cambrel::updater
