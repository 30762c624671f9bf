/*
 * Checks the built configuration against the values the shell relies on, and the worker thread
 * that runs a job on a larger stack. The context tests each build their own context, most from the
 * shared test site and one from an empty table, so they share no state and can run in any order.
 */
#include "base/version.h"
#include "host/context_worker.h"
#include "host/bridge_script.h"
#include "host/host_context.h"

#include <algorithm>

#include <gtest/gtest.h>
#include <pthread.h>

namespace cambrel::host {
// Declared by hand in the named namespace; the tests below sit in an unnamed one and so call it by
// its full name.
const AssetTable& testSite();
}

namespace {

using cambrel::host::buildHostContext;

TEST(HostContext, HoldsTheOneMainWindowAndTheIdentity) {
  auto built = buildHostContext(cambrel::host::testSite());
  ASSERT_TRUE(built.ok()) << built.error().message;
  const auto& context = built.value();
  ASSERT_EQ(context.windows.size(), 1u);
  const auto& w = context.windows[0];
  EXPECT_EQ(w.label, "main");
  EXPECT_EQ(w.title, "Cambrel");
  EXPECT_EQ(w.entry, "index.html");
  EXPECT_EQ(std::make_pair(w.width, w.height), std::make_pair(420, 780));
  EXPECT_EQ(std::make_pair(w.minWidth, w.minHeight), std::make_pair(360, 620));
  EXPECT_TRUE(w.centred && w.resizable && w.maximizable && w.closable && w.decorations && !w.devtools);
  const auto& v = context.identity.version;
  // Ties the three version numbers to the version string, so changing one without the other fails
  // here.
  EXPECT_EQ(std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.patch),
            cambrel::kProgramVersion);
  EXPECT_TRUE(context.identity.identifier.ends_with(".cambrel"));
  EXPECT_EQ(context.identity.productName, "Cambrel");
  // An exact count: adding or removing a permission must change this number too.
  EXPECT_EQ(context.permissions.size(), 103u);
}

TEST(HostContext, ConfiguredPolicyLoosensScriptsOnlyForWebAssembly) {
  const auto context = buildHostContext(cambrel::host::testSite()).value();
  const std::string policy = context.policy.text();
  for (const auto& d : context.policy.directives) {
    SCOPED_TRACE(d.name);
    if (d.name == "script-src") {
      // The whole list is compared, so one more script source, or another order, fails.
      EXPECT_EQ(d.sources, (std::vector<std::string>{"'self'", "'wasm-unsafe-eval'"}));
    }
    if (d.name == "connect-src") {
      ASSERT_GE(d.sources.size(), 5u);
      EXPECT_EQ(d.sources[0], "'self'");
      EXPECT_EQ(d.sources[1], "ipc:");
      // The first two sources are fixed above; from index 2 on, each must be an https address.
      for (std::size_t i = 2; i < d.sources.size(); ++i) EXPECT_TRUE(d.sources[i].starts_with("https://"));
    }
  }
  // "wasm-" and the opening quote's place matter: the first "unsafe-eval'" must start five
  // characters after "wasm-unsafe-eval'", as its tail. An earlier plain 'unsafe-eval' would be
  // found first and break the equality. If neither is present, npos + 5 wraps to 4 and the test
  // still fails.
  EXPECT_EQ(policy.find("unsafe-eval'"), policy.find("wasm-unsafe-eval'") + 5);
  EXPECT_NE(policy.find("default-src 'self'"), std::string::npos);
  for (std::string_view closed : {"base-uri 'none'", "object-src 'none'", "form-action 'none'"}) {
    EXPECT_NE(policy.find(closed), std::string::npos) << closed;
  }
}

TEST(HostContext, HandsThePageTheRelayItsPolicyAllows) {
  const auto context = buildHostContext(cambrel::host::testSite()).value();
  ASSERT_TRUE(context.ratesUrl.starts_with("https://")) << context.ratesUrl;
  const std::string origin = context.ratesUrl.substr(0, context.ratesUrl.find('/', 8));
  bool allowed = false;
  for (const auto& d : context.policy.directives) {
    if (d.name == "connect-src") allowed = std::find(d.sources.begin(), d.sources.end(), origin) != d.sources.end();
  }
  EXPECT_TRUE(allowed) << origin;
  const std::string script = cambrel::host::pageSettingsScript("cambrel://localhost", context.ratesUrl);
  EXPECT_NE(script.find("\"" + context.ratesUrl + "\""), std::string::npos);
  EXPECT_NE(script.find("Object.freeze"), std::string::npos);
  // A quote in a setting stays inside its string.
  EXPECT_NE(cambrel::host::pageSettingsScript("o", "https://a\"b").find(R"("https://a\"b")"), std::string::npos);
}

TEST(HostContext, FailsWithoutAnEntryDocument) {
  // The policy is parsed before the assets are looked at, so this message also shows that the
  // configured policy parses.
  const cambrel::host::AssetTable empty{};
  auto built = buildHostContext(empty);
  ASSERT_FALSE(built.ok());
  EXPECT_EQ(built.error().message, "the embedded assets hold no /index.html");
}

TEST(ContextWorker, RunsOnANamedThreadWithAnEightMebibyteStack) {
  std::size_t stack = 0;
  char name[32] = {};
  bool otherThread = false;
  const pthread_t caller = pthread_self();
  // The job may write to these locals by reference because the call returns only after the thread
  // has ended.
  ASSERT_TRUE(cambrel::host::runOnContextWorker([&] {
    pthread_attr_t attr;
    // Asks for the running thread's real attributes, not the ones it was requested with.
    pthread_getattr_np(pthread_self(), &attr);
    pthread_attr_getstacksize(&attr, &stack);
    pthread_attr_destroy(&attr);
    pthread_getname_np(pthread_self(), name, sizeof name);
    otherThread = !pthread_equal(caller, pthread_self());
  }));
  EXPECT_TRUE(otherThread);
  EXPECT_GE(stack, cambrel::host::kContextWorkerStack);
  // These 15 characters are the most a Linux thread name can hold beside its closing null.
  EXPECT_STREQ(name, "cambrel-context");
}

}  // namespace
