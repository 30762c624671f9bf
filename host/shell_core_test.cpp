// The shell core as a platform backend drives it: command messages as the bridge sends them (and as
// hostile page script could), navigation requests, and closing with work still running.
#include "host/shell_core.h"

#include "host/updater_plugin.h"
#include "tests/support/fake_platform.h"

#include <gtest/gtest.h>

namespace cambrel::host {
// Declared outside the unnamed namespace: inside it, this would name a different function with
// internal linkage.
const AssetTable& testSite();

namespace {

using nlohmann::json;
using testing::FakePlatform;

// A fixed key instead of a generated one, so that the tests can build valid messages and search
// replies and scripts for it.
constexpr std::string_view kKey = "00112233445566778899aabbccddeeff";
constexpr std::string_view kApp = "cambrel://localhost/";

// GoogleTest builds a new fixture for each test, so the list of opened addresses starts empty and
// the core starts with no state from another test.
class ShellCoreTest : public ::testing::Test {
 protected:
  static AppBuilder builder() {
    return AppBuilder{InvokeKey::fromText(std::string(kKey)), hostPlugins()};
  }
  static HostContext context() {
    auto built = buildHostContext(testSite());
    // EXPECT and not ASSERT, because ASSERT leaves with a plain return, which a function returning
    // a value cannot contain.
    EXPECT_TRUE(built.ok());
    return std::move(built).value();
  }

  // The reply text, parsed, of a message answered at once.
  json send(std::string_view message, std::string_view document = kApp) {
    std::vector<std::string> replies;
    core_.handleCommand(document, message, "main", [&](std::string text) { replies.push_back(std::move(text)); });
    // The count is taken as soon as handleCommand returns, so a command that answers later from a
    // worker would fail here. The text is cut to 80 bytes because some messages run to hundreds of
    // thousands.
    EXPECT_EQ(replies.size(), 1u) << message.substr(0, 80);
    if (replies.empty()) return nullptr;
    // With exceptions off, a reply that is not JSON becomes a discarded value, which the object
    // check below reports as an ordinary failure.
    const json parsed = json::parse(replies[0], nullptr, false);
    EXPECT_TRUE(parsed.is_object()) << replies[0];
    return parsed;
  }
  // As the bridge writes it: the name quoted.
  static std::string message(std::string_view command, std::string_view args, std::string_view key = kKey) {
    // message("greet", "") gives the key, a line feed, "greet" in quotes and a line feed, with
    // nothing after it: a command with empty arguments. The name is not escaped, so tests can put
    // a quote or a backslash into it.
    return std::string(key) + "\n\"" + std::string(command) + "\"\n" + std::string(args);
  }

  FakePlatform platform_;
  // Declared after platform_, and so destroyed before it: the core's destructor closes the workers
  // while the platform they refer to still exists.
  ShellCore core_{builder(), context(), platform_};
};

TEST_F(ShellCoreTest, AnswersTheBridgesMessagesWithResultsAndTheRoutersTexts) {
  EXPECT_EQ(send(message("plugin:opener|open_url", R"({"url":"https://example.com"})")),
            (json{{"ok", true}, {"value", nullptr}}));
  EXPECT_EQ(platform_.opened, std::vector<std::string>{"https://example.com"});
  // These messages all carry the right key and a well-formed name, so the error comes from behind
  // the core's own checks: the permission list, the command lookup, or the opener's handling of
  // its arguments.
  struct {
    std::string message;
    std::string error;
  } refused[] = {
      {message("plugin:process|exit", "{}"), "Command plugin:process|exit not allowed by ACL"},
      {message("plugin:app|version", "{}"), "Command plugin:app|version not found"},
      {message("greet", ""), "Command greet not found"},
      {message("plugin:opener|open_url", "{}"), "invalid args `url` for command `open_url`: expected a text"},
      {message("plugin:opener|open_url", R"({"url":"file:///etc/passwd"})"), "Not allowed to open url file:///etc/passwd"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(send(c.message), (json{{"ok", false}, {"value", c.error}}));
  }
  // Still the one address from the successful call, so none of the refused ones reached the
  // platform.
  EXPECT_EQ(platform_.opened.size(), 1u);
}

TEST_F(ShellCoreTest, ChecksTheKeyBeforeReadingAnythingElse) {
  // Far deeper than the parser accepts. Sent with a wrong key it must still get the key's error,
  // not the one about JSON levels, which shows that the key is checked before the arguments are
  // parsed.
  const std::string deep = std::string(300000, '[') + std::string(300000, ']');
  const std::string wrongKey = "ffffffffffffffffffffffffffffffff";
  // A wrong or missing key is refused alike, whatever follows it; the answer never holds a key.
  for (const std::string& m : {message("plugin:opener|open_url", deep, wrongKey), message("\xff", "{", wrongKey),
                               std::string("no line feed at all"), std::string(), std::string(kKey),
                               "\n" + message("plugin:opener|open_url", "{}"),
                               message("plugin:opener|open_url", "{}", std::string(kKey) + " ")}) {
    // Some of these messages do contain the right key: alone with no line feed, after an empty
    // first line, or with a space behind it. They fail because the whole first line, up to a line
    // feed that must be there, has to equal the key.
    SCOPED_TRACE(m.substr(0, 60));
    const json reply = send(m);
    EXPECT_EQ(reply, (json{{"ok", false}, {"value", std::string(kInvalidKeyMessage)}}));
    EXPECT_EQ(reply.dump().find(kKey), std::string::npos);
  }
  EXPECT_TRUE(platform_.opened.empty());
}

TEST_F(ShellCoreTest, RefusesMalformedNamesAndArgumentsWithTheKeyWithoutFailing) {
  struct {
    std::string message;
    std::string error;
  } cases[] = {
      // 300 000 levels once killed the host while it copied them.
      {message("plugin:opener|open_url", std::string(300000, '[') + std::string(300000, ']')),
       "Refused: the command's arguments are not JSON of at most 64 levels"},
      {message("plugin:opener|open_url", std::string(65, '[') + std::string(65, ']')),
       "Refused: the command's arguments are not JSON of at most 64 levels"},
      {message("plugin:opener|open_url", "{\"url\":"), "Refused: the command's arguments are not JSON of at most 64 levels"},
      {message("plugin:opener|open_url", "\"\xff\""), "Refused: the command's arguments are not JSON of at most 64 levels"},
      // A name that is not ASCII once aborted the host when its error text was written.
      {message("plugin:opener|\xff", "{}"), "Refused: a command name is printable ASCII text"},
      {message("plugin:opener|open url", "{}"), "Refused: a command name is printable ASCII text"},
      {message("", "{}"), "Refused: a command name is printable ASCII text"},
      {message(std::string(300, 'a'), "{}"), "Refused: a command name is printable ASCII text"},
      {message("plugin:opener|open_url\\u0041", "{}"), "Refused: a command name is printable ASCII text"},
      {message("plugin:opener\"|open_url", "{}"), "Refused: a command name is printable ASCII text"},
      {std::string(kKey) + "\nplugin:opener|open_url\n{}", "Refused: a command name is printable ASCII text"},
      {std::string(kKey) + "\n\"plugin:opener|open_url\n{}", "Refused: a command name is printable ASCII text"},
      {message("plugin:opener|open_url", std::string(kMaxCommandMessage, ' ')), "Refused: the command is too large"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message.substr(0, 60));
    EXPECT_EQ(send(c.message), (json{{"ok", false}, {"value", c.error}}));
  }
  // Within the limit, deep arguments are only the handler's business.
  const std::string deepest = std::string(64, '[') + std::string(64, ']');
  // The counterpart of the 65-level case: 64 levels still parse, and since an array has no `rid`,
  // the handler's own error proves that the arguments got through to it.
  EXPECT_EQ(send(message("plugin:resources|close", deepest))["value"],
            "invalid args `rid` for command `close`: expected a resource id");
  // Not from the application's document.
  EXPECT_EQ(send(message("plugin:opener|open_url", R"({"url":"https://example.com"})"), "https://example.com/")["value"],
            "Refused: commands come only from the application");
  // This address begins with the whole origin text, so a bare prefix test would accept it; the
  // character after the origin must be '/' or the address must end there. Key and command are
  // valid, so the document's address is the sole reason to refuse.
  EXPECT_EQ(send(message("plugin:opener|open_url", R"({"url":"https://example.com"})"), "cambrel://localhost.evil/")["value"],
            "Refused: commands come only from the application");
  EXPECT_TRUE(platform_.opened.empty());
}

TEST(ReplyText, WritesInvalidTextWithReplacementCharacters) {
  // The byte 0xFF cannot occur in UTF-8, and the writer puts U+FFFD, the bytes EF BF BD, in its
  // place where it would otherwise throw.
  EXPECT_EQ(replyText(CommandReply::failure("Command \xff not found")), "{\"ok\":false,\"value\":\"Command \xEF\xBF\xBD not found\"}");
  // A result is nested as JSON, not as a string holding JSON, so the page needs to parse the reply
  // just once.
  EXPECT_EQ(replyText(CommandReply::success(json{{"a", 1}})), R"({"ok":true,"value":{"a":1}})");
}

TEST(DecideNavigation, KeepsTheViewOnTheApplicationOrigin) {
  using Kind = NavigationRequest::Kind;
  using V = NavigationVerdict;
  // For an outside address both flags are needed: a gesture without a followed link is ignored. An
  // application address is allowed before the flags are looked at, so a clicked link to a flag
  // image stays in the view. The same origin in a new window is ignored even when clicked, because
  // Allow is for plain navigation and the opener does not take that scheme. Addresses with an
  // empty host or a space are ignored too, although their scheme is one it opens.
  struct {
    std::string_view uri;
    Kind kind;
    bool gesture, link;
    V want;
  } cases[] = {
      {"cambrel://localhost/", Kind::Navigation, false, false, V::Allow},
      {"cambrel://localhost", Kind::Navigation, false, false, V::Allow},
      {"cambrel://localhost/flags/us.svg", Kind::Navigation, true, true, V::Allow},
      {"cambrel://localhost.evil/", Kind::Navigation, false, false, V::Ignore},
      {"cambrel://localhost/", Kind::NewWindow, true, true, V::Ignore},
      {"https://example.com/", Kind::Navigation, false, false, V::Ignore},
      {"https://example.com/", Kind::Navigation, true, false, V::Ignore},
      {"https://example.com/", Kind::Navigation, true, true, V::OpenInBrowser},
      {"https://example.com/", Kind::NewWindow, true, true, V::OpenInBrowser},
      {"mailto:a@example.com", Kind::Navigation, true, true, V::OpenInBrowser},
      {"file:///etc/passwd", Kind::Navigation, true, true, V::Ignore},
      {"https://", Kind::Navigation, true, true, V::Ignore},
      {"https://exa mple.com/", Kind::Navigation, true, true, V::Ignore},
      {"ipc://localhost/x", Kind::Navigation, true, true, V::Ignore},
      {"", Kind::Navigation, true, true, V::Ignore},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.uri);
    EXPECT_EQ(decideNavigation({c.uri, c.kind, c.gesture, c.link}), c.want);
  }
}

TEST_F(ShellCoreTest, InjectsTheBridgeFirstAndThePlugInsScriptsAfter) {
  const auto scripts = core_.pageScripts();
  // ASSERT, because the lines below index the list. Plug-ins with an empty script add no entry, so
  // a plug-in that gains one changes this count.
  ASSERT_EQ(scripts.size(), 3u);  // the bridge, the page's settings and the opener's link handler
  EXPECT_NE(scripts[0].find("hostBridge"), std::string::npos);
  EXPECT_NE(scripts[0].find(kKey), std::string::npos);
  EXPECT_NE(scripts[1].find("cambrelSettings"), std::string::npos);
  EXPECT_NE(scripts[2].find("plugin:opener|open_url"), std::string::npos);
  // Starts at 1 because the bridge's script has to carry the key to sign its messages; the scripts
  // after it must not contain it.
  for (std::size_t i = 1; i < scripts.size(); ++i) EXPECT_EQ(scripts[i].find(kKey), std::string::npos);
}

}  // namespace
}  // namespace cambrel::host
