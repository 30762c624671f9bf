/*
 * Runs the address check mostly over tables of accepted, refused and rewritten addresses. opened()
 * turns each result into one string, the address itself or "refused: " and the reason, so a table
 * row needs just an input and the expected text. The last test ties the page's click script to the
 * opener's schemes, so that the two cannot drift apart unnoticed.
 */
#include "host/url_to_open.h"

#include "host/bridge_script.h"
#include "tests/support/text_cases.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace cambrel::host {
namespace {

constexpr std::string_view kControl = "refused: Not allowed to open url: it holds control characters";
// Written out instead of built from kOpenerSchemes, so a change to the scheme list shows up here
// as a failure.
constexpr std::string_view kMalformed =
    "refused: Not allowed to open url: it is not an absolute http, https, mailto or tel address";

std::string opened(std::string_view url) { return testing::givenOrRefused(urlToOpen(url)); }

TEST(UrlToOpen, OpensWellFormedAddressesOfTheFourSchemesAsTheyAre) {
  // Each of these must come back character for character. Between them they cover the optional
  // parts: port, user, IPv6 host, escapes, query and fragment.
  for (std::string_view url : {
           "https://example.com",
           "https://example.com/",
           "http://example.com:8080/a/b?c=d&e=f#g",
           "https://user:pw@example.com/",
           "https://[2001:db8::1]:443/x",
           "https://example.com/a%20b?q=%C3%BC",
           "https://example.com/?q=a+b&r=(1)*2;x=y,z!$'~",
           "https://example.com#frag/with?marks",
           "tel:+44-20-1234-5678",
           "tel:+1234;ext=5",
           "mailto:someone@example.com",
           "mailto:a@example.com,b@example.com",
       }) {
    EXPECT_EQ(opened(url), url);
  }
}

TEST(UrlToOpen, RefusesControlCharactersAnywhere) {
  using namespace std::string_literals;
  // The s suffix keeps the length, so a "\0" stays inside the string; made from a plain literal
  // pointer, the text would end there and the address could look well formed.
  for (const std::string& url : {
           "https://example.com/\n"s,
           "https://example.com/a\nb"s,
           "https://example.com/\r\nX-Header: 1"s,
           "https://example.com/\0evil"s,
           "https://example.com\0"s,
           "https://example.com/\tx"s,
           "https://example.com/\x1b[31m"s,
           "https://example.com/\x7f"s,
           "https://example.com/\xc2\x85"s,  // NEL
           "https://example.com/\xc2\x9f"s,
           "mailto:a@example.com?subject=\n"s,
           "tel:+1\x00"s,
       }) {
    EXPECT_EQ(opened(url), kControl) << ::testing::PrintToString(url);
  }
}

TEST(UrlToOpen, RefusesWhatDoesNotParseAsAnAbsoluteAddress) {
  // Every row starts with a scheme in scope and holds no control character, so it gets past the
  // earlier checks and the grammar has to refuse it.
  for (std::string_view url : {
           "https://",
           "http://",
           "https:///path",
           "https://:443/",
           "https://a@b@example.com/",
           "https://example.com:80a/",
           "https://[::1/",
           "https://[]/",
           "https://[zz::1]/",
           "https://example.com\\@evil.example/",
           "https://exa mple.com/",
           "https://example.com/a b",
           "https://example.com/<script>",
           "https://example.com/\"",
           "https://example.com/{x}",
           "https://example.com/%zz",
           "https://example.com/%4",
           "https://example.com/a#b#c",
           "https://example.com/[x]",
           "https://ex\xc3\xa4mple.com/",
           "tel:",
           "tel:+1 234",
           "tel:+1#2",
           "mailto:a@example.com#x",
           "mailto:a b@example.com",
           "mailto:a@example.com?subject=a b",
       }) {
    EXPECT_EQ(opened(url), kMalformed) << url;
  }
}

TEST(UrlToOpen, OutsideTheScopeKeepsTheOpenersRefusal) {
  // Schemes not on the list, a capital scheme, a leading line break, empty text, and "https:"
  // without its slashes. The line break gets this text, not the control character one, because the
  // scope is tested first.
  for (std::string_view url : {"file:///etc/passwd", "javascript:alert(1)", "HTTPS://example.com", "\nhttps://a.example",
                               "", "https:example.com", "smb://host/share"}) {
    EXPECT_EQ(opened(url), "refused: Not allowed to open url " + std::string(url));
  }
}

TEST(UrlToOpen, MailLinksKeepOnlySubjectBodyAndCc) {
  // Input on the left, expected result on the right. When no header is kept, the '?' goes too.
  const testing::TextCase cases[] = {
      {"mailto:a@example.com?attach=/etc/passwd", "mailto:a@example.com"},
      {"mailto:a@example.com?subject=Hi&attach=%2Fetc%2Fpasswd&body=Text%0D%0Amore&cc=b@example.com",
       "mailto:a@example.com?subject=Hi&body=Text%0D%0Amore&cc=b@example.com"},
      {"mailto:a@example.com?bcc=spy@example.com&to=c@example.com&attachment=x&in-reply-to=%3Cid%3E",
       "mailto:a@example.com"},
      // Header names as the mail program reads them: any case, escapes decoded.
      {"mailto:a@example.com?SUBJECT=Hi&%61ttach=/etc/passwd&%53ubject=Again", "mailto:a@example.com?subject=Hi&subject=Again"},
      {"mailto:a@example.com?subject", "mailto:a@example.com"},
      {"mailto:a@example.com?&&subject=x&", "mailto:a@example.com?subject=x"},
      {"mailto:?subject=Hello%20there", "mailto:?subject=Hello%20there"},
      {"mailto:a@example.com?", "mailto:a@example.com"},
      // The value's own escapes stay as they are; only a raw "&" ends a header.
      {"mailto:a@example.com?subject=a%26attach%3D%2Fetc%2Fpasswd", "mailto:a@example.com?subject=a%26attach%3D%2Fetc%2Fpasswd"},
      {"mailto:a@example.com?subject=x=y", "mailto:a@example.com?subject=x=y"},
  };
  testing::expectEachGives(cases, opened);
}

TEST(UrlToOpen, LimitsTheLength) {
  const std::string base = "https://example.com/";
  // The base has 20 characters, so 8172 are added to reach exactly 8192, the last length accepted;
  // one more is refused.
  const std::string longest = base + std::string(kMaxOpenUrlLength - base.size(), 'a');
  EXPECT_EQ(opened(longest), longest);
  EXPECT_EQ(opened(longest + "a"), "refused: Not allowed to open url: longer than 8192 characters");
}

// The link click script asks to open exactly the opener's schemes, each of which its scope takes.
TEST(UrlToOpen, TheLinkClickScriptSendsTheOpenersSchemes) {
  const std::string script = linkClickScript();
  // 8 is the length of "new Set(". The text from there to the next ')' is the script's scheme
  // list, a JSON array.
  const std::size_t from = script.find("new Set(") + 8;
  const auto sent = nlohmann::json::parse(script.substr(from, script.find(')', from) - from));
  EXPECT_EQ(sent, nlohmann::json({"http:", "https:", "mailto:", "tel:"}));
  for (const auto& protocol : sent) {
    // Web schemes need an authority; for mailto and tel a single allowed character is enough.
    const std::string url = protocol.get<std::string>() + (protocol == "http:" || protocol == "https:" ? "//example.com" : "x");
    EXPECT_TRUE(inOpenerScope(url)) << url;
    EXPECT_TRUE(urlToOpen(url).ok()) << url;
  }
}

}  // namespace
}  // namespace cambrel::host
