/*
 * Pins the policy text that parsing, closing the fallbacks and merging a response's sources
 * produce. Apart from the refusals, which check only that parsing fails, results are compared as
 * whole strings, so the order of directives and the spacing count as much as the content.
 */
#include "host/page_policy.h"

#include "tests/support/text_cases.h"

#include <gtest/gtest.h>

namespace cambrel::host {
namespace {

TEST(PagePolicy, ParsesAndWritesBackInOrder) {
  const testing::TextCase cases[] = {
      {"default-src 'self'", "default-src 'self'"},
      {"  default-src   'self' ;img-src 'self'  data: ; ", "default-src 'self'; img-src 'self' data:"},
      {"Connect-Src 'self' ipc:", "connect-src 'self' ipc:"},
      {"upgrade-insecure-requests; default-src 'none'", "upgrade-insecure-requests; default-src 'none'"},
  };
  testing::expectEachGives(cases, [](std::string_view in) {
    const auto p = PagePolicy::parse(in);
    // A refusal is turned into text as well, so a case that fails to parse shows its message in
    // the mismatch.
    return p.ok() ? p->text() : "refused: " + p.error().message;
  });
}

TEST(PagePolicy, RefusesPoliciesThatWouldReadDifferently) {
  // " ; ;" has separators but no directive, so it is as empty as "".
  for (std::string_view in : {"", " ; ;", "script-src 'self'; script-src 'unsafe-inline'"}) {
    SCOPED_TRACE(std::string(in));
    EXPECT_FALSE(PagePolicy::parse(in).ok());
  }
}

TEST(ResponsePolicy, LeavesAPolicyWithoutNoncesOrHashesAlone) {
  const auto p = PagePolicy::parse("default-src 'self'; style-src 'self' 'unsafe-inline'").value();
  // Browsers ignore 'unsafe-inline' once its directive holds a nonce or hash, so a response with
  // neither must keep style-src as configured.
  EXPECT_EQ(responsePolicy(p, {}), "default-src 'self'; style-src 'self' 'unsafe-inline'");
}

TEST(ResponsePolicy, KeepsOneSelfAndAppendsNoncesBeforeHashes) {
  const auto p = PagePolicy::parse("script-src 'self' 'wasm-unsafe-eval'").value();
  const std::string_view hashes[] = {"'sha256-a'", "'sha256-b'"};
  ResponseSources sources;
  sources.scriptHashes = hashes;
  sources.scriptNonces = {"7"};
  // The nonce "7" gets its quotes and prefix here, while the hashes arrive already quoted.
  EXPECT_EQ(responsePolicy(p, sources), "script-src 'self' 'wasm-unsafe-eval' 'nonce-7' 'sha256-a' 'sha256-b'");
}

TEST(PagePolicy, ClosesBaseObjectAndFormTargetsUnlessNamed) {
  struct Case {
    std::string_view in, want;
  } cases[] = {
      {"default-src 'self'", "default-src 'self'; base-uri 'none'; object-src 'none'; form-action 'none'"},
      {"default-src 'self'; base-uri 'self'; form-action https://a.example",
       "default-src 'self'; base-uri 'self'; form-action https://a.example; object-src 'none'"},
      {"object-src 'none'; base-uri 'none'; form-action 'none'", "object-src 'none'; base-uri 'none'; form-action 'none'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.in));
    // Missing directives go to the end: the second case names two of the three and gains only
    // object-src.
    EXPECT_EQ(cambrel::host::withClosedFallbacks(PagePolicy::parse(c.in).value()).text(), c.want);
  }
}

}  // namespace
}  // namespace cambrel::host
