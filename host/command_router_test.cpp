/*
 * Checks the order of refusals in CommandRouter::dispatch, then the main window's grants and the
 * pattern matching on their own. The router cases run through makeRouter, which sets up a known
 * key and two handlers, and call, which turns the callback into a return value.
 */
#include "host/command_router.h"

#include <gtest/gtest.h>

namespace cambrel::host {
namespace {

using nlohmann::json;

// Fixed, so that the cases can use near misses: one with only the last character changed, one with
// two characters appended.
constexpr std::string_view kKey = "00112233445566778899aabbccddeeff";

// Echoing the arguments lets the success case prove that they reached the handler.
CommandRouter makeRouter() {
  CommandRouter router(InvokeKey::fromText(std::string(kKey)), PermissionTable::forMainWindow());
  router.handle("plugin:opener|open_url", [](const json& args, auto respond) {
    respond(CommandReply::success(json{{"echo", args}}));
  });
  // Registered although the table does not grant it, so the refusal of exit can only come from the
  // permission check and not from a missing handler.
  router.handle("plugin:process|exit", [](const json&, auto respond) { respond(CommandReply::success()); });
  return router;
}

// The callback writes to locals by reference, so this works only with handlers that answer before
// dispatch returns.
CommandReply call(const CommandRouter& router, InvokeRequest request) {
  std::optional<CommandReply> got;
  int calls = 0;
  router.dispatch(request, [&](CommandReply r) {
    got = std::move(r);
    ++calls;
  });
  EXPECT_EQ(calls, 1);
  // With no reply the count check has already failed; the stand-by failure avoids reading an empty
  // optional.
  return got.value_or(CommandReply::failure("no reply"));
}

TEST(CommandRouter, RefusesInOrderKeyThenPermissionThenHandler) {
  const CommandRouter router = makeRouter();
  struct Case {
    std::string_view command, key, window;
    bool ok;
    std::string want;
  } cases[] = {
      {"plugin:opener|open_url", kKey, "main", true, R"({"echo":{"url":"https://a.example"}})"},
      {"plugin:opener|open_url", "", "main", false, std::string(cambrel::host::kInvalidKeyMessage)},
      {"plugin:opener|open_url", "00112233445566778899aabbccddeefe", "main", false,
       std::string(cambrel::host::kInvalidKeyMessage)},
      {"plugin:opener|open_url", "00112233445566778899aabbccddeeff00", "main", false,
       std::string(cambrel::host::kInvalidKeyMessage)},
      // A key check comes first, even for names that do not exist.
      {"nothing", "wrong", "main", false, std::string(cambrel::host::kInvalidKeyMessage)},
      // Handled, but not granted: the table leaves the process module's exit out.
      {"plugin:process|exit", kKey, "main", false, "Command plugin:process|exit not allowed by ACL"},
      {"plugin:opener|open_url", kKey, "settings", false, "Command plugin:opener|open_url not allowed by ACL"},
      {"plugin:nobody|nothing", kKey, "main", false, "Command plugin:nobody|nothing not allowed by ACL"},
      // Granted but never used by the interface, so nothing handles it.
      {"plugin:app|version", kKey, "main", false, "Command plugin:app|version not found"},
      {"greet", kKey, "main", false, "Command greet not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + std::string(c.key) + " " + std::string(c.window));
    // The fields follow InvokeRequest's order: command, key, args, windowLabel. The nested braces
    // with a string first make a JSON object, {"url": ...}, not an array.
    const CommandReply r = call(router, {std::string(c.command), std::string(c.key),
                                         json{{"url", "https://a.example"}}, std::string(c.window)});
    EXPECT_EQ(r.ok, c.ok);
    // A failure holds a JSON string, so it is read with get; dump would add quotes and miss the
    // expected text.
    EXPECT_EQ(r.ok ? r.value.dump() : r.value.get<std::string>(), c.want);
    // The refusal must never tell the page this launch's key.
    EXPECT_EQ(r.value.dump().find(kKey), std::string::npos);
  }
}

// The names below are a sample; the size check also catches a grant added or dropped outside it.
TEST(PermissionTable, GrantsTheMainWindowItsCommands) {
  const PermissionTable table = PermissionTable::forMainWindow();
  // The hundred of the shell's default sets, the clipboard write and the two of the record copy.
  EXPECT_EQ(table.size(), 103u);
  for (std::string_view command :
       {"plugin:opener|open_url", "plugin:updater|check", "plugin:updater|download", "plugin:updater|install",
        "plugin:updater|download_and_install", "plugin:process|restart", "plugin:resources|close",
        "plugin:window|start_dragging", "plugin:window|internal_toggle_maximize", "plugin:clipboard|write_text",
        "plugin:record|read", "plugin:record|write"}) {
    SCOPED_TRACE(std::string(command));
    EXPECT_TRUE(table.allows(command, "main"));
    // A label that merely begins with "main" must not inherit its grants.
    EXPECT_FALSE(table.allows(command, "main2"));
  }
  // Each has a granted neighbour in the same module: restart beside exit, write_text beside the
  // two clipboard reads.
  for (std::string_view command : {"plugin:process|exit", "plugin:clipboard|read_text", "plugin:clipboard|read_image"}) {
    EXPECT_FALSE(table.allows(command, "main")) << command;
  }
}

TEST(MatchesPattern, StarMatchesAnyRest) {
  using cambrel::host::matchesPattern;
  EXPECT_TRUE(matchesPattern("main", "main"));
  EXPECT_FALSE(matchesPattern("main", "mainx"));
  EXPECT_TRUE(matchesPattern("https://*", "https://"));
  EXPECT_TRUE(matchesPattern("https://*", "https://a/b?c"));
  EXPECT_FALSE(matchesPattern("https://*", "http://a"));
  // The first star takes "xx" and the second "xx" between a and b; in the next case the final x
  // follows the b, where no star can take it.
  EXPECT_TRUE(matchesPattern("*a*b", "xxaxxb"));
  EXPECT_FALSE(matchesPattern("*a*b", "xxaxxbx"));
}

}  // namespace
}  // namespace cambrel::host
