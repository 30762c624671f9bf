/*
 * Checks the opener, clipboard, process and shell commands, first by calling their functions with
 * JSON arguments, then by installing them and dispatching through a router. FakePlatform records
 * what would have reached the desktop, so a refusal is checked both by its reply and by the record
 * staying unchanged. The pace test passes its own times instead of sleeping.
 */
#include "host/plugins.h"
#include "host/record_commands.h"
#include "host/record_copy.h"
#include "host/url_to_open.h"
#include "tests/support/fake_platform.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using cambrel::host::CommandReply;
using cambrel::host::CommandRouter;
using cambrel::host::InvokeKey;
using cambrel::host::PermissionTable;
using nlohmann::json;

using cambrel::host::testing::FakePlatform;

// A command's arguments and its answer: done, or refused with `error`.
struct ArgsCase {
  // A list of pairs that each start with a text, such as {{"url", "…"}}, becomes a JSON object;
  // the cases rely on this.
  json args;
  bool ok;
  // Compared only when ok is false.
  std::string error;
};

TEST(OpenerScope, OnlyWebMailAndPhoneAddresses) {
  struct Case {
    std::string_view url;
    bool allowed;
  } cases[] = {
      {"https://example.com/a?b#c", true}, {"http://example.com", true}, {"mailto:someone@example.com", true},
      {"tel:+441234567", true},           {"https://", true},           {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},     {"ftp://example.com", false}, {"https:example.com", false},
      {"HTTPS://example.com", false},     {" https://example.com", false}, {"", false},
      {"cambrel://localhost/", false},    {"x-scheme-handler:https://a", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.url));
    EXPECT_EQ(cambrel::host::inOpenerScope(c.url), c.allowed);
  }
}

TEST(OpenUrl, HandsAddressesInScopeToTheDesktopAndNothingElse) {
  const ArgsCase cases[] = {
      {{{"url", "https://example.com/"}}, true, ""},
      {{{"url", "mailto:a@example.com"}, {"with", nullptr}}, true, ""},
      {{{"url", "file:///etc/passwd"}}, false, "Not allowed to open url file:///etc/passwd"},
      {{{"url", "https://example.com/"}, {"with", "xterm"}}, false,
       "Opening a url with a named program is not allowed"},
      {{{"url", 12}}, false, "invalid args `url` for command `open_url`: expected a text"},
      {json::object(), false, "invalid args `url` for command `open_url`: expected a text"},
      {json::array(), false, "invalid args `url` for command `open_url`: expected a text"},
  };
  for (const ArgsCase& c : cases) {
    SCOPED_TRACE(c.args.dump());
    FakePlatform platform;
    // A new pace for each case, or the second address would be refused for coming within a second
    // of the first.
    cambrel::host::OpenerPace pace;
    const CommandReply r = cambrel::host::openUrl(c.args, platform, pace);
    EXPECT_EQ(r.ok, c.ok);
    if (c.ok) {
      ASSERT_EQ(platform.opened.size(), 1u);
      EXPECT_EQ(platform.opened[0], c.args["url"].get<std::string>());
    } else {
      EXPECT_TRUE(platform.opened.empty());
      EXPECT_EQ(r.value.get<std::string>(), c.error);
    }
  }
}

TEST(OpenUrl, HandsTheDesktopOnlyTheCheckedAddress) {
  FakePlatform platform;
  cambrel::host::OpenerPace pace;
  // The attach field is dropped and the subject kept, as the comparison at the end shows: the
  // desktop gets the checked address, not the page's text.
  EXPECT_TRUE(cambrel::host::openUrl({{"url", "mailto:a@example.com?attach=/etc/passwd&subject=Hi"}}, platform, pace).ok);
  // Starts the pace afresh, so that the two refusals below come from the address rules and not
  // from the one-second gap.
  pace = {};
  // The length is given so that the NUL stays in the text: 20 characters of address, the NUL and
  // the x make 22. Without it the string would end before the NUL and be an ordinary address.
  EXPECT_FALSE(cambrel::host::openUrl({{"url", std::string("https://example.com/\0x", 22)}}, platform, pace).ok);
  EXPECT_FALSE(cambrel::host::openUrl({{"url", "https://example.com/\n"}}, platform, pace).ok);
  EXPECT_EQ(platform.opened, std::vector<std::string>{"mailto:a@example.com?subject=Hi"});
}

TEST(OpenUrl, OpensAtMostOneAddressASecond) {
  using namespace std::chrono_literals;
  FakePlatform platform;
  cambrel::host::OpenerPace pace;
  // Any fixed start would do, as the pace only compares a time with the last admitted one.
  const auto start = cambrel::host::OpenerPace::Clock::time_point(100s);
  const json link = {{"url", "https://example.com/"}};
  struct {
    std::chrono::milliseconds at;
    json args;
    bool opened;
  } cases[] = {
      {0ms, link, true},
      {1ms, link, false},
      {999ms, link, false},
      {1000ms, {{"url", "file:///etc/passwd"}}, false},  // refused by the rules: the next one is still due
      {1000ms, link, true},
      {1500ms, link, false},
      {2000ms, link, true},
  };
  std::size_t opened = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.at.count());
    const CommandReply r = cambrel::host::openUrl(c.args, platform, pace, start + c.at);
    EXPECT_EQ(r.ok, c.opened);
    opened += c.opened ? 1 : 0;
    // The running total shows that a refused call did not reach the desktop, and that an admitted
    // one did so once.
    EXPECT_EQ(platform.opened.size(), opened);
  }
  // 2500 ms is only 500 ms after the opening at 2000 ms, so the pace refuses it, with its own
  // wording.
  EXPECT_EQ(cambrel::host::openUrl(link, platform, pace, start + 2500ms).value, "Links are opened at most one a second");
}

TEST(ClipboardWrite, WritesPlainTextOfBoundedSize) {
  // The size limit is inclusive: 65536 digits pass, and one more is refused for length although it
  // is still an amount.
  std::vector<ArgsCase> cases = {
      {{{"text", "111.66"}}, true, ""},
      {{{"text", "-0.01"}}, true, ""},
      {{{"text", "157494"}}, true, ""},
      {{{"text", std::string(cambrel::host::kMaxClipboardText, '9')}}, true, ""},
      {{{"text", std::string(cambrel::host::kMaxClipboardText + 1, '9')}}, false, "The text is too long for the clipboard"},
      {{{"text", 5}}, false, "invalid args `text` for command `write_text`: expected a text"},
      {json::object(), false, "invalid args `text` for command `write_text`: expected a text"},
      {json("5"), false, "invalid args `text` for command `write_text`: expected a text"},
  };
  // What a paste into a terminal could run: escapes, line ends, anything that is not an amount.
  for (const char* text : {"", "12\x1b[201~rm -rf ~\r", "5\r", "5\n", "1,234.50", "1e5", "-", "1.", ".5", "1.2.3", "--1",
                           "\xd9\xa1"}) {
    cases.push_back({{{"text", text}}, false, "Only an amount can be copied"});
  }
  for (const ArgsCase& c : cases) {
    // Cut to 40 characters because two of the cases carry 64 KiB of digits.
    SCOPED_TRACE(c.args.dump().substr(0, 40));
    FakePlatform platform;
    const CommandReply r = cambrel::host::writeClipboardText(c.args, platform);
    EXPECT_EQ(r.ok, c.ok);
    if (c.ok) {
      // Comparing the whole list also proves that the text was written exactly once.
      EXPECT_EQ(platform.clipboard, std::vector<std::string>{c.args["text"].get<std::string>()});
    } else {
      EXPECT_TRUE(platform.clipboard.empty());
      EXPECT_EQ(r.value.get<std::string>(), c.error);
    }
  }
}

// What the plug-ins are installed with, on the fake platform; no record copy is ever written.
struct Services {
  // Declared first because workers and services refer to it: members are built in this order and
  // destroyed in reverse, so the platform outlasts both.
  FakePlatform platform;
  cambrel::host::ResourceTable resources;
  const cambrel::updater::UpdaterSettings updater;
  cambrel::host::Workers workers{platform};
  // The folder does not exist, so the keeper finds no file time for a copy and prefers none.
  cambrel::host::RecordCopyKeeper record{cambrel::host::recordCopyPath("/no-such-folder"), {}};
  cambrel::host::PluginServices services{platform, resources, updater, workers, record};
};

TEST(Plugins, ARestartThatFailedMayBeTriedAgain) {
  Services s;
  FakePlatform& platform = s.platform;
  auto& services = s.services;
  // With an error set, the fake's restart() returns it, which is the path on which the handler
  // clears its flag and replies.
  platform.restartError = "Failed to restart: no such file";
  CommandRouter router(InvokeKey::fromText("k"), PermissionTable::forMainWindow());
  cambrel::host::processPlugin().install(router, services);
  std::vector<CommandReply> replies;
  for (int i = 0; i < 2; ++i) {
    // "k" repeats the key the router was made with, and "main" is the window label the table is
    // asked about.
    router.dispatch({"plugin:process|restart", "k", json::object(), "main"}, [&](CommandReply r) { replies.push_back(r); });
  }
  // Had the flag stayed set after the first failure, the second call would have returned without a
  // reply and without a second restart.
  ASSERT_EQ(replies.size(), 2u);
  EXPECT_FALSE(replies[0].ok);
  EXPECT_EQ(platform.restarts, 2);
}

TEST(Plugins, InstallTheCommandsThePageUses) {
  Services s;
  FakePlatform& platform = s.platform;
  auto& resources = s.resources;
  auto& services = s.services;
  CommandRouter router(InvokeKey::fromText("k"), PermissionTable::forMainWindow());
  // The plug-ins are temporary and gone after the loop; what they registered stays in the router.
  for (auto plugin : {cambrel::host::openerPlugin(), cambrel::host::processPlugin()}) plugin.install(router, services);
  cambrel::host::installShellCommands(router, services);
  const std::uint32_t rid = resources.add(std::make_shared<int>(5));

  // Gives the reply, or none when the handler did not answer before dispatch() returned. The
  // callback writes to a local, which works because these handlers reply during the call or not at
  // all.
  auto call = [&](std::string command, json args) {
    std::optional<CommandReply> got;
    router.dispatch({std::move(command), "k", std::move(args), "main"}, [&](CommandReply r) { got = std::move(r); });
    return got;
  };
  EXPECT_TRUE(call("plugin:opener|open_url", {{"url", "https://example.com"}})->ok);
  EXPECT_EQ(platform.opened, std::vector<std::string>{"https://example.com"});

  // A successful restart ends the process, so the page gets no answer; calls while it is under way
  // start nothing more.
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(call("plugin:process|restart", json::object()).has_value());
  // The first call restarted; the other four stopped at the flag, which nothing cleared because
  // the restart reported no error.
  EXPECT_EQ(platform.restarts, 1);

  EXPECT_TRUE(call("plugin:clipboard|write_text", {{"text", "5"}})->ok);
  EXPECT_EQ(platform.clipboard, std::vector<std::string>{"5"});

  EXPECT_TRUE(call("plugin:window|start_dragging", json::object())->ok);
  EXPECT_TRUE(call("plugin:window|internal_toggle_maximize", json::object())->ok);
  EXPECT_EQ(platform.drags, 1);
  EXPECT_EQ(platform.toggles, 1);

  EXPECT_TRUE(call("plugin:resources|close", {{"rid", rid}})->ok);
  // Closing released the table's hold on the object, so the same id now finds nothing and a second
  // close is refused.
  EXPECT_EQ(resources.get<int>(rid), nullptr);
  const auto again = call("plugin:resources|close", {{"rid", rid}});
  EXPECT_FALSE(again->ok);
  EXPECT_EQ(again->value.get<std::string>(), "resource id " + std::to_string(rid) + " is not valid");
  // -1 fails the argument check and never gets as far as the table.
  EXPECT_FALSE(call("plugin:resources|close", {{"rid", -1}})->ok);
}

}  // namespace
