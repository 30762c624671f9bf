/*
 * Checks how a request path becomes a response: which entry is served, with what type, body and
 * policy. Requests run against the one table testSite() returns, while the expected bodies and
 * script hashes are worked out afresh from the files under CAMBREL_TEST_SITE, so table and folder
 * must hold the same content. The last tests call the path decoder and the type lookup directly,
 * without a table. No test changes shared state, so they can run in any order.
 */
#include "host/resolve_asset.h"

#include "tests/support/text_cases.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <fstream>
#include <sstream>

namespace cambrel::host {
// Declared outside the unnamed namespace, since inside it the name would have internal linkage and
// could not link to a definition elsewhere.
const AssetTable& testSite();

namespace {

// Keys start with "/", so the folder and the key are simply joined. Binary mode keeps the bytes
// exact for hashing. A file that cannot be opened gives an empty string, just as an empty file
// does.
std::string readSiteFile(const std::string& key) {
  std::ifstream in(std::string(CAMBREL_TEST_SITE) + key, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Gives a hash as a policy writes it, single quotes included. The 32-byte digest takes 44 base64
// characters with padding, plus the terminating zero, so 64 bytes are enough.
std::string hashOf(const std::string& bytes) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  char b64[64];
  sodium_bin2base64(b64, sizeof b64, digest, sizeof digest, sodium_base64_VARIANT_ORIGINAL);
  return std::string("'sha256-") + b64 + "'";
}

PagePolicy policyOf(std::string_view text) { return PagePolicy::parse(text).value(); }

// Counts up from 1, so that the nonces of a response are predictable.
cambrel::host::NonceSource counter() {
  // The count lives in the closure, so each counter() starts again and its first call gives 1.
  return [n = std::uint64_t{0}]() mutable { return ++n; };
}

TEST(ResolveAsset, MapsPathsToEntriesWithTheirTypes) {
  struct Case {
    std::string_view path, key, type;
    bool page;  // the page's policy; the closed one otherwise
  } cases[] = {
      {"/", "/index.html", "text/html", true},
      {"", "/index.html", "text/html", true},
      {"/index.html", "/index.html", "text/html", true},
      {"/index.html/", "/index.html", "text/html", true},
      {"/no/such/place", "/index.html", "text/html", true},
      {"/settings", "/index.html", "text/html", true},
      {"/docs", "/docs.html", "text/html", true},
      {"/docs/", "/docs.html", "text/html", true},
      {"/guide", "/guide/index.html", "text/html", true},
      {"/guide/", "/guide/index.html", "text/html", true},
      {"/flags/us.svg", "/flags/us.svg", "image/svg+xml", false},
      {"/flags%2Fus.svg", "/flags/us.svg", "image/svg+xml", false},
      {"/%66lags/us.svg", "/flags/us.svg", "image/svg+xml", false},
      {"/a%20b.txt", "/a b.txt", "text/plain", false},
      {"/caf%C3%A9.txt", "/café.txt", "text/plain", false},
      {"/caf%c3%a9.txt", "/café.txt", "text/plain", false},
      {"/café.txt", "/café.txt", "text/plain", false},
      // A lone byte that is not UTF-8 decodes to U+FFFD, so no file matches and the entry document answers.
      {"/caf%E9.txt", "/index.html", "text/html", true},
      {"/assets/index-abc.js", "/assets/index-abc.js", "text/javascript", false},
      {"/assets/index.css", "/assets/index.css", "text/css", false},
      {"/manifest.json", "/manifest.json", "application/json", false},
      {"/core.wasm", "/core.wasm", "application/wasm", false},
      {"/logo", "/logo", "image/png", false},
      {"/font", "/font", "font/woff2", false},
      {"/empty.txt", "/empty.txt", "text/plain", false},
      {"/%zz", "/index.html", "text/html", true},
  };
  const PagePolicy policy = policyOf("default-src 'self'");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path));
    auto r = resolveAsset(testSite(), policy, c.path);
    ASSERT_TRUE(r.ok()) << r.error().message;
    EXPECT_EQ(r->key, c.key);
    EXPECT_EQ(r->contentType, c.type);
    // One comparison covers both kinds: a page must differ from the closed policy, any other file
    // must equal it.
    EXPECT_EQ(r->policy == cambrel::host::kAssetPolicy, !c.page) << r->policy;
    // Holds only for pages that come out byte for byte, so a page with nonce placeholders or bad
    // UTF-8 does not belong in this table.
    EXPECT_EQ(r->body, readSiteFile(std::string(c.key)));
  }
}

TEST(ResolveAsset, EntryPolicyAddsSelfThenOneHashPerScript) {
  const std::string hashes = hashOf(readSiteFile("/assets/core-x.js")) + " " +
                             hashOf(readSiteFile("/assets/index-abc.js"));
  // A missing script-src is appended at the end, and an existing one is extended in place. 'self'
  // is added only where it is absent, after the sources already there.
  struct Case {
    std::string_view configured;
    std::string want;
  } cases[] = {
      {"default-src 'self'; img-src 'self' data:",
       "default-src 'self'; img-src 'self' data:; script-src 'self' " + hashes},
      {"default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; font-src 'self'",
       "default-src 'self'; script-src 'self' 'wasm-unsafe-eval' " + hashes + "; font-src 'self'"},
      {"script-src 'wasm-unsafe-eval'", "script-src 'wasm-unsafe-eval' 'self' " + hashes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.configured));
    auto r = resolveAsset(testSite(), policyOf(c.configured), "/");
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r->policy, c.want);
    EXPECT_EQ(r->policy.find("'nonce-"), std::string::npos);
  }
}

TEST(ResolveAsset, EveryNoncePlaceholderGetsItsOwnNonce) {
  const std::string hashes = hashOf(readSiteFile("/assets/core-x.js")) + " " +
                             hashOf(readSiteFile("/assets/index-abc.js"));
  auto r = resolveAsset(testSite(), policyOf("default-src 'self'; style-src 'self' 'unsafe-inline'"), "/nonce.html",
                        counter());
  ASSERT_TRUE(r.ok());
  // Numbers follow the kind of placeholder: the scripts take 1 and 2, the style takes 3, although
  // style-src comes first in the policy. Nonces stand before the hashes.
  EXPECT_EQ(r->policy, "default-src 'self'; style-src 'self' 'unsafe-inline' 'nonce-3'; script-src 'self' "
                        "'nonce-1' 'nonce-2' " + hashes);
  EXPECT_NE(r->body.find("<script nonce=\"1\" src=\"/assets/index-abc.js\">"), std::string::npos);
  EXPECT_NE(r->body.find("<script nonce=\"2\" src=\"/assets/core-x.js\">"), std::string::npos);
  EXPECT_NE(r->body.find("<style nonce=\"3\">"), std::string::npos);
  EXPECT_EQ(r->body.find("__CAMBREL_"), std::string::npos);

  // Fresh nonces on every response: nothing is cached.
  auto again = resolveAsset(testSite(), policyOf("default-src 'self'"), "/nonce.html");
  // Both calls use the default random source; with counter() each would start at 1 and the bodies
  // would be equal.
  auto third = resolveAsset(testSite(), policyOf("default-src 'self'"), "/nonce.html");
  EXPECT_NE(again->body, third->body);
}

TEST(ResolveAsset, InlineScriptsOfADocumentAddTheirHashes) {
  auto r = resolveAsset(testSite(), policyOf("default-src 'self'"), "/inline.html");
  ASSERT_TRUE(r.ok());
  // The hash covers the exact text between the script tags, so a changed space in the document
  // breaks the match.
  EXPECT_NE(r->policy.find(hashOf("document.title = \"x\";")), std::string::npos) << r->policy;
}

TEST(ResolveAsset, HtmlIsReadAsUtf8WithReplacements) {
  auto r = resolveAsset(testSite(), policyOf("default-src 'self'"), "/bad.html");
  ASSERT_TRUE(r.ok());
  // The space after the last \xBD also ends that escape; a hex digit there would be read as part
  // of it.
  EXPECT_EQ(r->body, "<!doctype html><p>bad \xEF\xBF\xBD\xEF\xBF\xBD byte</p>\n");
}

TEST(ResolveAsset, FailsWhenNotEvenTheEntryDocumentExists) {
  const AssetTable empty{};
  auto r = resolveAsset(empty, policyOf("default-src 'self'"), "/flags/us.svg");
  ASSERT_FALSE(r.ok());
  // The message names the decoded path that was asked for, not the entry document.
  EXPECT_EQ(r.error().message, "asset not found: flags/us.svg");
}

TEST(ResolveAsset, TheGeneratedTableHashesEveryScriptAndFindsEveryKey) {
  const AssetTable& site = testSite();
  EXPECT_EQ(site.scriptHashes.size(), 2u);
  // Comparing addresses shows that find returns this very entry, so a duplicate key would fail
  // here.
  for (const auto& entry : site.entries) EXPECT_EQ(site.find(entry.key), &entry) << entry.key;
  // The table matches whole keys only; trying other names is left to resolveAsset.
  EXPECT_EQ(site.find("/index"), nullptr);
  EXPECT_TRUE(site.hashesOf("/index.html").empty());
}

// The trailing slash goes before decoding: "/%2F" has none, decodes to "//" and loses the leading
// one, leaving "/". "//" ends up empty, unlike "/", which becomes index.html. A sequence cut
// short, as in "/%E2%82", gives one U+FFFD, while the surrogate "/%ED%A0%80" gives one for each of
// its three bytes.
TEST(DecodeAssetPath, DecodesOnceAndTrimsOneSlashEachEnd) {
  const testing::TextCase cases[] = {
      {"", "index.html"},
      {"/", "index.html"},
      {"//", ""},
      {"/a/", "a"},
      {"/a//", "a/"},
      {"/%2F", "/"},
      {"/%252F", "%2F"},
      {"/%41%42c", "ABc"},
      {"/%4", "%4"},
      {"/100%", "100%"},
      {"/%E2%82%AC", "\xE2\x82\xAC"},
      {"/%E2%82", "\xEF\xBF\xBD"},
      {"/%FF%FE", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"/%ED%A0%80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"/%F0%9F%98x", "\xEF\xBF\xBDx"},
      {"/%F0%9F%98%80", "\xF0\x9F\x98\x80"},
      {"/%C0%AF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  testing::expectEachGives(cases, decodeAssetPath);
}

TEST(ContentType, FallsBackToLeadingBytesThenOctetStream) {
  // The extension is compared without regard to case, and it decides even when there are no bytes.
  EXPECT_EQ(contentTypeFor("/INDEX.HTML", ""), "text/html");
  EXPECT_EQ(contentTypeFor("/fonts/inter.woff2", ""), "font/woff2");
  EXPECT_EQ(contentTypeFor("/a.dat", "\x89PNG\r\n\x1A\nrest"), "image/png");
  EXPECT_EQ(contentTypeFor("/a.dat", "plain"), "application/octet-stream");
  // The dot belongs to a folder name, so this key has no extension.
  EXPECT_EQ(contentTypeFor("/dir.v2/file", "plain"), "application/octet-stream");
}

}  // namespace
}  // namespace cambrel::host
