// The shell core as a platform backend drives it: command messages as the bridge sends them (and as
// hostile page script could), navigation requests, the entry document, closing the window while the
// page still holds a record, and a page process that keeps crashing.
#include "host/shell_core.h"

#include "host/desktop_manners.h"
#include "host/host_plugins.h"
#include "host/record_copy.h"
#include "host/screen_snapshot.h"
#include "tests/support/fake_platform.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace cambrel::host {
// Declared outside the unnamed namespace on purpose: inside it the function would get internal
// linkage, and the call in context() could not link to the site's table.
const AssetTable& testSite();

namespace {

using nlohmann::json;
using testing::FakePlatform;

namespace fs = std::filesystem;

// The fixture builds its core with this key and message() puts it first, so the tests can also
// search replies and page scripts for it.
constexpr std::string_view kKey = "00112233445566778899aabbccddeeff";
constexpr std::string_view kApp = "cambrel://localhost/";

// mkdtemp overwrites the six X characters in place, so it needs a writable string rather than a
// constant. Each call makes a new directory, which the test that asked for it removes.
fs::path scratch() {
  std::string dir = (fs::temp_directory_path() / "shell-core-XXXXXX").string();
  return ::mkdtemp(dir.data());
}

// Uses EXPECT because the ASSERT macros return without a value, which a function that returns a
// context cannot do.
HostContext context() {
  auto built = buildHostContext(testSite());
  EXPECT_TRUE(built.ok());
  return std::move(built).value();
}

// GoogleTest builds a new fixture object for each test, so the data folder, the recorded platform
// calls and the crash count never carry over from one test to the next.
class ShellCoreTest : public ::testing::Test {
 protected:
  // This body runs before the members are destroyed, so the workers are stopped before their
  // folder disappears. The core's own destructor then closes a second time, which close() allows.
  ~ShellCoreTest() override {
    core_.close();
    fs::remove_all(data_);
  }
  // Static because it runs while the fixture's members are still being initialised. The key is
  // fixed here so that message() can match it; the close tests send no command message and
  // generate theirs.
  static AppBuilder builder(const fs::path& data) {
    return AppBuilder{InvokeKey::fromText(std::string(kKey)), hostPlugins(), data};
  }

  // The reply text, parsed, of a message answered at once.
  json send(std::string_view message, std::string_view document = kApp) {
    // A list rather than one string, so that a missing reply and a second one both fail the count.
    // The callback refers to this local, so only commands that answer before handleCommand returns
    // may be sent through here.
    std::vector<std::string> replies;
    core_.handleCommand(document, message, "main", [&](std::string text) { replies.push_back(std::move(text)); });
    EXPECT_EQ(replies.size(), 1u) << message.substr(0, 80);
    if (replies.empty()) return nullptr;
    // With exceptions turned off, a reply that is not JSON becomes a discarded value, which the
    // object check then reports together with the raw text.
    const json parsed = json::parse(replies[0], nullptr, false);
    EXPECT_TRUE(parsed.is_object()) << replies[0];
    return parsed;
  }
  // As the bridge writes it: the name quoted.
  static std::string message(std::string_view command, std::string_view args, std::string_view key = kKey) {
    // The name goes between the quotes without any JSON escaping, so a test can place a stray
    // quote, a backslash or an invalid byte in it. For example, message("greet", "") ends in the
    // quoted name, a line feed and nothing more.
    return std::string(key) + "\n\"" + std::string(command) + "\"\n" + std::string(args);
  }

  // The order of these three members matters: core_ is built from data_ and platform_, and is
  // destroyed first, while the platform it refers to still exists.
  fs::path data_ = scratch();
  FakePlatform platform_;
  ShellCore core_{builder(data_), context(), platform_};
};

// The refusals come from different steps: a command that is not allowed, names nobody handles, and
// arguments the opener itself turns down. The empty arguments of "greet" are not reported as bad
// JSON; the answer is that the command is unknown.
TEST_F(ShellCoreTest, AnswersTheBridgesMessagesWithResultsAndTheRoutersTexts) {
  EXPECT_EQ(send(message("plugin:opener|open_url", R"({"url":"https://example.com"})")),
            (json{{"ok", true}, {"value", nullptr}}));
  EXPECT_EQ(platform_.opened, std::vector<std::string>{"https://example.com"});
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
  // Still the one address from the successful call, so neither the missing nor the file address
  // reached the platform.
  EXPECT_EQ(platform_.opened.size(), 1u);
}

TEST_F(ShellCoreTest, ChecksTheKeyBeforeReadingAnythingElse) {
  // At 600,000 characters this is well below the message limit, so only checking the key first
  // keeps it from the argument parser. If the order changed, the reply would speak of JSON levels
  // instead of the key.
  const std::string deep = std::string(300000, '[') + std::string(300000, ']');
  const std::string wrongKey = "ffffffffffffffffffffffffffffffff";
  // A wrong or missing key is refused alike, whatever follows it; the answer never holds a key.
  for (const std::string& m : {message("plugin:opener|open_url", deep, wrongKey), message("\xff", "{", wrongKey),
                               std::string("no line feed at all"), std::string(), std::string(kKey),
                               "\n" + message("plugin:opener|open_url", "{}"),
                               message("plugin:opener|open_url", "{}", std::string(kKey) + " ")}) {
    SCOPED_TRACE(m.substr(0, 60));
    // The near misses show that the whole text before the first line feed must equal the key: the
    // right key without a line feed fails, as do an empty first line and a key followed by one
    // space.
    const json reply = send(m);
    EXPECT_EQ(reply, (json{{"ok", false}, {"value", std::string(kInvalidKeyMessage)}}));
    EXPECT_EQ(reply.dump().find(kKey), std::string::npos);
  }
  EXPECT_TRUE(platform_.opened.empty());
}

// Each message in the table carries the right key, so it is the later checks that stop it. The
// limits are tried just beyond their edge: 65 levels against 64, and 16 MiB of spaces that the
// key, the quoted name and two line feeds push 58 bytes over. A name holding a JSON escape is
// refused even though the escape stands for a plain letter.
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
  // Exactly 64 levels pass the parser. The different error proves it: it comes from the close
  // handler, which finds no resource id in an array.
  EXPECT_EQ(send(message("plugin:resources|close", deepest))["value"],
            "invalid args `rid` for command `close`: expected a resource id");
  // Not from the application's document.
  EXPECT_EQ(send(message("plugin:opener|open_url", R"({"url":"https://example.com"})"), "https://example.com/")["value"],
            "Refused: commands come only from the application");
  // The key is right here, so the sender's origin is checked in addition to it. This host begins
  // with "localhost", and a plain prefix comparison would let it in.
  EXPECT_EQ(send(message("plugin:opener|open_url", R"({"url":"https://example.com"})"), "cambrel://localhost.evil/")["value"],
            "Refused: commands come only from the application");
  EXPECT_TRUE(platform_.opened.empty());
}

// The byte 0xFF is not valid UTF-8, and the JSON library's default is to throw when it writes such
// a string. The reply must hold U+FFFD, the bytes EF BF BD, instead. The raw text is compared, so
// the order of the members counts too.
TEST(ReplyText, WritesInvalidTextWithReplacementCharacters) {
  EXPECT_EQ(replyText(CommandReply::failure("Command \xff not found")), "{\"ok\":false,\"value\":\"Command \xEF\xBF\xBD not found\"}");
  EXPECT_EQ(replyText(CommandReply::success(json{{"a", 1}})), R"({"ok":true,"value":{"a":1}})");
}

TEST(DecideNavigation, KeepsTheViewOnTheApplicationOrigin) {
  using Kind = NavigationRequest::Kind;
  using V = NavigationVerdict;
  // A web address reaches the browser only when the gesture and the link flag are both set; a
  // gesture alone leaves it ignored. The last rows set both and are still ignored, because the
  // address itself is not one to open. A new window is refused even for the application's own
  // address.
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
    // The braces fill the request in the order of its fields. The two flags are neighbours of the
    // same type, so swapping them would compile without a warning.
    EXPECT_EQ(decideNavigation({c.uri, c.kind, c.gesture, c.link}), c.want);
  }
}

TEST_F(ShellCoreTest, InjectsTheBridgeFirstAndThePlugInsScriptsAfter) {
  const auto scripts = core_.pageScripts();
  // Stops the test on a wrong count, since the lines below index into the list.
  ASSERT_EQ(scripts.size(), 3u);  // the bridge, the page's settings and the opener's link handler
  EXPECT_NE(scripts[0].find("hostBridge"), std::string::npos);
  EXPECT_NE(scripts[0].find(kKey), std::string::npos);
  EXPECT_NE(scripts[1].find("cambrelSettings"), std::string::npos);
  EXPECT_NE(scripts[2].find("plugin:opener|open_url"), std::string::npos);
  // Starts at 1 because the bridge is the one script that must hold the key; no later script may
  // repeat it.
  for (std::size_t i = 1; i < scripts.size(); ++i) EXPECT_EQ(scripts[i].find(kKey), std::string::npos);

  // Opened on an expression, the window's page gets it last, as a JSON string.
  const auto opened = core_.pageScripts("120 + 15%\"", "EUR");
  // The three scripts from before plus the opening one, which is left out when the expression is
  // empty.
  ASSERT_EQ(opened.size(), 4u);
  EXPECT_NE(opened[3].find(R"(cambrelOpening)"), std::string::npos);
  // The quote that ends the expression must arrive as a backslash and a quote, or it would close
  // the script's string early.
  EXPECT_NE(opened[3].find(R"("120 + 15%\"")"), std::string::npos);
}

// Every plug-in of the one list answers through the core, the record copy's too.
TEST_F(ShellCoreTest, ReachesEveryPlugInOfTheOneList) {
  // The record is JSON carried as a string inside the JSON arguments, so its quotes are escaped
  // once here and appear plain in the file.
  EXPECT_EQ(send(message("plugin:record|write", R"({"text":"{\"version\":1}"})")), (json{{"ok", true}, {"value", nullptr}}));
  // Read straight after the reply, so a successful answer has to mean that the copy is already on
  // disk.
  EXPECT_EQ(readRecordCopy(recordCopyPath(data_)), R"({"version":1})");
  EXPECT_EQ(send(message("plugin:record|read", "{}"))["value"]["text"], R"({"version":1})");
  EXPECT_EQ(send(message("plugin:clipboard|write_text", R"({"text":"12.50"})"))["ok"], true);
  EXPECT_EQ(platform_.clipboard, std::vector<std::string>{"12.50"});
  for (const std::string_view command : {"plugin:opener|open_url", "plugin:process|restart", "plugin:updater|check",
                                         "plugin:record|read", "plugin:record|write"}) {
    // Looked up rather than sent, because a command such as restart may end without the reply that
    // send() insists on.
    EXPECT_TRUE(core_.router().handles(command)) << command;
  }
}

// What the page hands over as the window closes goes into the host's copy before the window goes;
// a page that answers late, wrongly or not at all loses nothing already saved and holds nothing up.
TEST(ShellCoreClose, WritesWhatThePageHasNotSentThenDestroysTheWindowOnce) {
  const std::string screen = "<main><p>12.50</p></main>";
  struct {
    const char* name;
    // The first row answers with a JSON string that is the record itself; other rows use an object
    // with "text" and perhaps "screen". Both forms are accepted.
    std::optional<std::string> answer;  // the page's value as JSON text, or none when it failed
    // Whether the kCloseWait callback runs before the page's answer or after it.
    bool timeOutFirst;
    // What must be left afterwards: the record in the host's copy, and the markup the entry
    // document shows, with none meaning no snapshot at all.
    std::optional<std::string> copy, shown;
  } cases[] = {
      {"a text", R"("{\"version\":2}")", false, R"({"version":2})", std::nullopt},
      {"a text and its screen", json{{"text", R"({"version":2})"}, {"screen", screen}}.dump(), false,
       R"({"version":2})", screen},
      {"a screen that may not be shown", json{{"text", R"({"version":2})"}, {"screen", "<script>1</script>"}}.dump(),
       false, R"({"version":2})", std::nullopt},
      {"nothing unsent", "null", false, R"({"version":1})", std::nullopt},
      {"no text", json{{"screen", screen}}.dump(), false, R"({"version":1})", std::nullopt},
      {"a text of another type", json{{"text", 5}}.dump(), false, R"({"version":1})", std::nullopt},
      {"a failed script", std::nullopt, false, R"({"version":1})", std::nullopt},
      {"no answer in time", R"("{\"version\":2}")", true, R"({"version":1})", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path data = scratch();
    // Seeding version 1 makes the outcome readable: version 2 in the copy means the page's answer
    // was taken, version 1 that it was passed over and the older record survived.
    ASSERT_TRUE(writeRecordCopy(recordCopyPath(data), R"({"version":1})"));
    FakePlatform platform;
    ShellCore core(AppBuilder{InvokeKey::generate(), hostPlugins(), data}, context(), platform);
    core.requestClose();
    // Repeated while the first close is still waiting: there must be neither a second question to
    // the page nor a second timer.
    core.requestClose();
    ASSERT_EQ(platform.evaluations.size(), 1u);
    EXPECT_EQ(platform.evaluations[0].first, kUnsentRecordScript);
    ASSERT_EQ(platform.delayed.size(), 1u);
    EXPECT_EQ(platform.delayed[0].first, kCloseWait);
    EXPECT_EQ(platform.windowsDestroyed, 0);
    // Both callbacks run in every case, only in a different order. Whichever comes first finishes
    // the close, and the other must find nothing left to do, or the window would be destroyed
    // twice. In the timed-out row the late version 2 is not written either.
    if (c.timeOutFirst) platform.delayed[0].second();
    platform.evaluations[0].second(c.answer);
    if (!c.timeOutFirst) platform.delayed[0].second();
    EXPECT_EQ(platform.windowsDestroyed, 1);
    EXPECT_EQ(readRecordCopy(recordCopyPath(data)), c.copy);
    // The next start's entry document shows the screen written with the copy, and only that.
    const auto entry = core.serveAsset("/");
    ASSERT_TRUE(entry.ok());
    // A screen that is turned down costs only itself: in the row with the script element the
    // record still reaches version 2 while the entry document stays bare.
    EXPECT_EQ(entry->body.find("data-snapshot") != std::string::npos, c.shown.has_value());
    if (c.shown) {
      EXPECT_NE(entry->body.find(*c.shown), std::string::npos);
    }
    core.windowClosed();
    // Once the window is gone a new request must not question the page again, so the count stays
    // at one.
    core.requestClose();
    EXPECT_EQ(platform.evaluations.size(), 1u);
    fs::remove_all(data);
  }
}

// The screen is tied to the languages it was drawn in: under others the entry document stays bare.
TEST(ShellCoreClose, TheScreenIsShownOnlyToTheSameBuildAndLanguages) {
  const fs::path data = scratch();
  {
    // The inner scope destroys this core before others open the same folder. The platform keeps
    // its default languages here, and the first list below has to count as the same ones.
    FakePlatform platform;
    ShellCore core(AppBuilder{InvokeKey::generate(), hostPlugins(), data}, context(), platform);
    core.requestClose();
    platform.evaluations[0].second(json{{"text", "{}"}, {"screen", "<p>1</p>"}}.dump());
  }
  for (const auto& [languages, shown] : {std::pair{std::vector<std::string>{"en_GB.UTF-8", "en_GB", "en", "C"}, true},
                                         std::pair{std::vector<std::string>{"de_DE.UTF-8", "de", "C"}, false}}) {
    FakePlatform platform;
    // Set before the core is built, since a core that reads the languages in its constructor would
    // otherwise see the defaults.
    platform.languages = languages;
    ShellCore core(AppBuilder{InvokeKey::generate(), hostPlugins(), data}, context(), platform);
    // "/index.html" must give the same entry document as "/", which the test above asks for.
    EXPECT_EQ(core.serveAsset("/index.html")->body.find("<p>1</p>") != std::string::npos, shown) << languages[0];
    EXPECT_EQ(core.serveAsset("/favicon.svg")->body.find("data-snapshot"), std::string::npos);
  }
  fs::remove_all(data);
}

TEST_F(ShellCoreTest, LoadsACrashedPageAgainAFewTimesOnly) {
  core_.pageProcessEnded(true);  // the platform's own doing
  EXPECT_TRUE(platform_.loaded.empty());
  // Five crashes lead to three loads. The requested end above neither loads the page nor uses up
  // one of the three.
  for (int i = 0; i < kMaxReloads + 2; ++i) core_.pageProcessEnded(false);
  EXPECT_EQ(platform_.loaded, std::vector<std::string>(kMaxReloads, "cambrel://localhost/"));
}

TEST_F(ShellCoreTest, SendsLinksTheUserFollowsOutOfTheViewToTheBrowser) {
  using Kind = NavigationRequest::Kind;
  EXPECT_TRUE(core_.allowNavigation({"cambrel://localhost/", Kind::Navigation, false, false}));
  // A link followed without a user gesture, as a script can do, is kept out of the view and does
  // not reach the browser either.
  EXPECT_FALSE(core_.allowNavigation({"https://example.com/a", Kind::Navigation, false, true}));
  EXPECT_TRUE(platform_.opened.empty());
  // The result speaks only for the view, so it is false here too, although the link has been
  // handed to the desktop.
  EXPECT_FALSE(core_.allowNavigation({"https://example.com/a", Kind::NewWindow, true, true}));
  EXPECT_EQ(platform_.opened, std::vector<std::string>{"https://example.com/a"});
}

TEST_F(ShellCoreTest, CallsThePageOnlyThroughScriptsMadeHere) {
  core_.paste("US$ 99\n");
  platform_.callPage(7, R"({"index":0})");
  ASSERT_EQ(platform_.evaluations.size(), 2u);
  // The clipboard text goes through pastedText first and is then wrapped by pasteScript; it is
  // never evaluated as it came.
  EXPECT_EQ(platform_.evaluations[0].first, pasteScript(pastedText("US$ 99\n")));
  // The "?." turns the delivery into a no-op in a document where the bridge has not defined the
  // function, instead of an error.
  EXPECT_EQ(platform_.evaluations[1].first, R"(window.__cambrelDeliver?.(7,{"index":0}))");
  // What the delivery calls is what the bridge defines.
  EXPECT_NE(core_.pageScripts().front().find(R"(defineProperty(window, "__cambrelDeliver")"), std::string::npos);
}

// Only the first language decides: the German list ends in "C" and is still left alone. An
// encoding or modifier after the C locale's name makes no difference, and an empty list gives no
// replacement rather than English.
TEST(PageLanguages, TheCLocaleBecomesEnglishAndOthersStay) {
  const std::optional<std::vector<std::string>> english = std::vector<std::string>{"en-US"};
  struct {
    std::vector<std::string> desktop;
    std::optional<std::vector<std::string>> want;
  } cases[] = {
      {{"C"}, english},
      {{"C.UTF-8", "C"}, english},
      {{"POSIX"}, english},
      {{"C@euro"}, english},
      {{"de_DE.UTF-8", "de_DE", "de", "C"}, std::nullopt},
      {{"xxxxxxxxxxxxxxxxxxxxxx"}, english},
      {{"ca_ES.UTF-8"}, std::nullopt},
      {{}, std::nullopt},
  };
  for (const auto& c : cases) {
    // The empty row has no first element to print, hence the check before indexing.
    SCOPED_TRACE(c.desktop.empty() ? "none" : c.desktop[0]);
    EXPECT_EQ(pageLanguages(c.desktop), c.want);
  }
}

// Only the top-level index.html shortens to "/"; one inside a folder keeps its full path.
TEST(EntryUri, IsTheEntryAssetOnTheApplicationOrigin) {
  WindowDefinition window;
  window.entry = "index.html";
  EXPECT_EQ(entryUri(window), "cambrel://localhost/");
  window.entry = "guide/index.html";
  EXPECT_EQ(entryUri(window), "cambrel://localhost/guide/index.html");
}

}  // namespace
}  // namespace cambrel::host
