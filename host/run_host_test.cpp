#include "host/run_host.h"

#include <gtest/gtest.h>

namespace {

// Start-up fails before any window exists when the context cannot be built: one line on standard
// error and status 101.
TEST(RunHost, ContextFailureIsFatalWithStatus101) {
  const cambrel::host::AssetTable noEntryDocument{};
  testing::internal::CaptureStderr();
  const int status = cambrel::host::runHost(noEntryDocument, {});
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, 101);
  EXPECT_EQ(err, "the generated context panicked during creation: the embedded assets hold no /index.html\n");
}

}  // namespace
