// The updater's commands through the router and the built updater module, against a loopback HTTPS
// server with releases signed by the minisign program; the fake platform stands in for the main loop,
// the page and the installer.
#include "host/updater_plugin.h"

#include "base/version.h"

#include "host/record_commands.h"
#include "host/record_copy.h"
#include "host/updater/minisign.h"
#include "tests/support/fake_platform.h"
#include "tests/support/https_server.h"

#include "tests/support/files.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <fstream>

namespace cambrel::host {
namespace {

using cambrel::testing::readFile;
using updater::encodeBase64;

namespace fs = std::filesystem;
using nlohmann::json;

// Each test starts from a folder, key pair, signed package, manifest and server of its own, then
// sends commands through the router as the page does. workers_ and services_ are built on
// platform_, so they have to stay declared after it: members are destroyed in reverse order.
class UpdaterPlugin : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs that run at the same time apart. Tests within one process
    // share the name, so TearDown has to clear the folder for the next.
    root_ = fs::temp_directory_path() / ("cambrel-plugin-" + std::to_string(::getpid()));
    fs::create_directories(root_);
    // The server appends every request it gets here.
    ::setenv("CAMBREL_SERVER_LOG", (root_ / "requests.log").c_str(), 1);
    // -W makes a key without a password; otherwise minisign would ask for one, here and again when
    // signing.
    shell("minisign -G -W -p k.pub -s k.key");
    // The opening bytes are those of an ar archive whose first member is debian-binary, as in a
    // real .deb. The temporary stream closes at the end of the statement, so the whole file is on
    // disk before minisign signs it.
    std::ofstream(root_ / "cambrel.deb", std::ios::binary) << "!<arch>\ndebian-binary   version 0.3.0";
    shell("minisign -S -s k.key -m cambrel.deb -x cambrel.sig -t 'timestamp:1\tfile:cambrel.deb\tversion:0.3.0'");
    server_ = std::make_unique<cambrel::testing::TestHttpsServer>(root_);
    // Written once the server exists, because the package address needs its url. The signature
    // field is the whole .sig file in base64.
    std::ofstream(root_ / "latest.json")
        << json{{"version", "0.3.0"},
                {"notes", "Better"},
                {"platforms",
                 {{"linux-x86_64-deb",
                   {{"url", server_->url("/files/cambrel.deb")}, {"signature", encodeBase64(readFile(root_ / "cambrel.sig"))}}}}}}
               .dump();
    settings_.endpoints = {server_->url("/files/latest.json")};
    settings_.pubkey = encodeBase64(readFile(root_ / "k.pub"));
    settings_.caBundle = server_->caBundle();
    router_.emplace(key_, PermissionTable::forMainWindow());
    // Built once settings_ is filled. The services refer to settings_ itself, so a test can change
    // a setting between two calls, as the one that clears pubkey does.
    services_.emplace(PluginServices{platform_, resources_, settings_, workers_, record_});
    plugin_.install(*router_, *services_);
  }
  void TearDown() override {
    // The server works on files under root_, so it stops before the folder goes.
    server_.reset();
    ::unsetenv("CAMBREL_SERVER_LOG");
    fs::remove_all(root_);
  }
  // A failed command is a fatal failure: SetUp still runs to its end, but googletest then skips
  // the test body.
  void shell(const std::string& command) {
    ASSERT_EQ(std::system(("cd '" + root_.string() + "' && " + command + " >/dev/null 2>&1").c_str()), 0) << command;
  }

  // Sends a command as the page would and runs the main loop until it is answered.
  CommandReply call(const std::string& command, json args) {
    std::optional<CommandReply> reply;
    router_->dispatch({command, key_.text(), std::move(args), "main"}, [&](CommandReply r) { reply = std::move(r); });
    // EXPECT, because ASSERT cannot be used in a function that returns a value. Without an answer
    // the caller gets a failure reply.
    EXPECT_TRUE(platform_.runUntil([&] { return reply.has_value(); })) << command << " was never answered";
    return reply.value_or(CommandReply::failure("no answer"));
  }

  fs::path root_;
  std::unique_ptr<cambrel::testing::TestHttpsServer> server_;
  updater::UpdaterSettings settings_;
  InvokeKey key_ = InvokeKey::generate();
  testing::FakePlatform platform_;
  ResourceTable resources_;
  Workers workers_{platform_};
  std::optional<CommandRouter> router_;
  RecordCopyKeeper record_{recordCopyPath(fs::temp_directory_path() / "no-such-folder"), PageStorageCheck{}};
  std::optional<PluginServices> services_;
  Plugin plugin_ = updaterPlugin(updaterModule(CAMBREL_UPDATER_MODULE));
};

TEST_F(UpdaterPlugin, ChecksDownloadsAndInstallsAVerifiedRelease) {
  const CommandReply checked = call("plugin:updater|check", json::object());
  ASSERT_TRUE(checked.ok) << checked.value;
  EXPECT_EQ(checked.value["currentVersion"], kProgramVersion);
  EXPECT_EQ(checked.value["version"], "0.3.0");
  EXPECT_EQ(checked.value["body"], "Better");
  EXPECT_FALSE(checked.value.contains("date"));
  EXPECT_EQ(checked.value["rawJson"]["notes"], "Better");

  // The check keeps the update under this id. Download names it and answers with a second id for
  // the bytes; install needs both.
  const json rid = checked.value["rid"];
  const CommandReply downloaded = call("plugin:updater|download", {{"rid", rid}, {"onEvent", "__CHANNEL__:77"}});
  ASSERT_TRUE(downloaded.ok) << downloaded.value;
  // Started, a Progress per chunk, Finished and the end marker, numbered in order.
  platform_.runUntil([&] { return !platform_.pageCalls().empty() && json::parse(platform_.pageCalls().back().second).contains("end"); });
  // The smallest run is Started, one Progress, Finished and the end marker, hence four. The index
  // counts from 0 across all of them, the end marker included.
  const auto calls = platform_.pageCalls();
  ASSERT_GE(calls.size(), 4u);
  for (std::size_t i = 0; i < calls.size(); ++i) {
    EXPECT_EQ(calls[i].first, 77u);
    EXPECT_EQ(json::parse(calls[i].second)["index"], i);
  }
  const json started = json::parse(calls.front().second)["message"];
  EXPECT_EQ(started["event"], "Started");
  EXPECT_EQ(started["data"]["contentLength"], readFile(root_ / "cambrel.deb").size());
  // The last call is the end marker, so Finished is the one before it, index 2 when there are four
  // calls.
  EXPECT_EQ(json::parse(calls[calls.size() - 2].second)["message"]["event"], "Finished");

  const CommandReply installed = call("plugin:updater|install", {{"updateRid", rid}, {"bytesRid", downloaded.value}});
  ASSERT_TRUE(installed.ok) << installed.value;
  ASSERT_EQ(platform_.installers.size(), 1u);
  EXPECT_EQ(platform_.installers[0].first, "/usr/bin/pkexec");
  ASSERT_EQ(platform_.installers[0].second.size(), 4u);
  EXPECT_EQ(platform_.installers[0].second[0], "/usr/lib/cambrel/cambrel-install-update");
  // The helper gets the signature and version to check the package again as root.
  EXPECT_EQ(platform_.installers[0].second[2], encodeBase64(readFile(root_ / "cambrel.sig")));
  EXPECT_EQ(platform_.installers[0].second[3], "0.3.0");
  EXPECT_EQ(platform_.installedBytes[0], readFile(root_ / "cambrel.deb"));
  EXPECT_FALSE(fs::exists(platform_.installers[0].second[1])) << "the private copy is removed afterwards";
  // The bytes were used up by the install.
  EXPECT_FALSE(call("plugin:updater|install", {{"updateRid", rid}, {"bytesRid", downloaded.value}}).ok);
}

TEST_F(UpdaterPlugin, RefusesBadRequestsAndReportsFailures) {
  EXPECT_EQ(call("plugin:updater|download", {{"rid", 99}, {"onEvent", "__CHANNEL__:1"}}).value,
            "resource id 99 is not valid");
  EXPECT_FALSE(call("plugin:updater|download", {{"rid", 1}, {"onEvent", "channel"}}).ok);

  platform_.installerError = "The installer did not finish: exited with 126";
  const CommandReply checked = call("plugin:updater|check", json::object());
  const CommandReply downloaded = call("plugin:updater|download", {{"rid", checked.value["rid"]}, {"onEvent", "__CHANNEL__:5"}});
  const CommandReply installed =
      call("plugin:updater|install", {{"updateRid", checked.value["rid"]}, {"bytesRid", downloaded.value}});
  EXPECT_FALSE(installed.ok);
  EXPECT_EQ(installed.value, "The installer did not finish: exited with 126");

  // The plug-in is already installed, so this shows that the key is read when a check is asked for
  // and that an empty one turns updates off.
  settings_.pubkey.clear();
  EXPECT_EQ(call("plugin:updater|check", json::object()).value, "Updates are off: this build has no update key");
}

TEST_F(UpdaterPlugin, PageHeadersNeverReachTheUpdateServer) {
  const json headers = {{"Host", "evil.example"}, {"X-Page", "1"}, {"User-Agent", "forged"}};
  const CommandReply checked = call("plugin:updater|check", {{"headers", headers}});
  ASSERT_TRUE(checked.ok) << checked.value;
  const CommandReply downloaded =
      call("plugin:updater|download", {{"rid", checked.value["rid"]}, {"onEvent", "__CHANNEL__:1"}, {"headers", headers}});
  ASSERT_TRUE(downloaded.ok) << downloaded.value;
  const std::string log = readFile(root_ / "requests.log");
  // Finding both requests first matters: the absence checks below would also pass on an empty log.
  // The text stops at the colon because the port is the server's and not known here.
  EXPECT_NE(log.find("GET /files/latest.json application/json Cambrel-updater/0.2.0 127.0.0.1:"), std::string::npos) << log;
  EXPECT_NE(log.find("GET /files/cambrel.deb application/octet-stream Cambrel-updater/0.2.0 127.0.0.1:"), std::string::npos) << log;
  for (const char* planted : {"evil.example", "x-page", "forged"}) EXPECT_EQ(log.find(planted), std::string::npos) << planted;
}

TEST_F(UpdaterPlugin, RunsOneCheckAndOneDownloadAtATime) {
  // Many overlapping calls: one runs, the others are told so at once and start no thread of their own.
  std::vector<CommandReply> answers;
  // Nothing runs the main loop between these calls, so the first check cannot deliver its answer
  // and still counts as running for the other 49.
  for (int i = 0; i < 50; ++i) {
    router_->dispatch({"plugin:updater|check", key_.text(), json::object(), "main"},
                      [&](CommandReply r) { answers.push_back(std::move(r)); });
  }
  // The 49 refusals arrive inside dispatch, before the loop has turned. The check that runs
  // answers last, so it is answers.back() once the count reaches 50.
  EXPECT_EQ(answers.size(), 49u);
  for (const CommandReply& r : answers) EXPECT_EQ(r.value, "An update check is already running");
  ASSERT_TRUE(platform_.runUntil([&] { return answers.size() == 50; }));
  ASSERT_TRUE(answers.back().ok) << answers.back().value;
  // Once it has answered, the next check runs.
  EXPECT_TRUE(call("plugin:updater|check", json::object()).ok);
}

TEST_F(UpdaterPlugin, ResourceIdsOfAnotherKindAreNotFound) {
  const CommandReply checked = call("plugin:updater|check", json::object());
  // Both ids are live when they are swapped below, so what makes them invalid is their kind, not
  // their absence.
  const json updateRid = checked.value["rid"];
  const CommandReply downloaded = call("plugin:updater|download", {{"rid", updateRid}, {"onEvent", "__CHANNEL__:1"}});
  ASSERT_TRUE(downloaded.ok) << downloaded.value;
  // The bytes' id given where an update is wanted, and the other way round.
  EXPECT_EQ(call("plugin:updater|download", {{"rid", downloaded.value}, {"onEvent", "__CHANNEL__:2"}}).value,
            "resource id " + downloaded.value.dump() + " is not valid");
  EXPECT_EQ(call("plugin:updater|install", {{"updateRid", downloaded.value}, {"bytesRid", updateRid}}).value,
            "the update or its download is not valid");
  EXPECT_TRUE(platform_.installers.empty());
}

// Without its module a check still answers, with the reason; a working module answers afterwards.
TEST_F(UpdaterPlugin, WithoutItsModuleACheckAnswersWhy) {
  std::ofstream(root_ / "not-a-module.so") << "not a shared object";
  // Three ways to have no module: no file at the path, a file the loader rejects, and an empty
  // path.
  for (const fs::path& file : {root_ / "missing.so", root_ / "not-a-module.so", fs::path()}) {
    SCOPED_TRACE(file);
    // A router and plug-in of its own for each path leave the fixture's pair untouched for the
    // last check. call() goes to the fixture's router, so the reply is collected by hand here.
    CommandRouter router(key_, PermissionTable::forMainWindow());
    updaterPlugin(updaterModule(file)).install(router, *services_);
    std::optional<CommandReply> reply;
    router.dispatch({"plugin:updater|check", key_.text(), json::object(), "main"}, [&](CommandReply r) { reply = r; });
    ASSERT_TRUE(platform_.runUntil([&] { return reply.has_value(); }));
    EXPECT_FALSE(reply->ok);
    EXPECT_TRUE(reply->value.get<std::string>().starts_with("The updater is not available: ")) << reply->value;
  }
  // The working module still answers afterwards.
  EXPECT_TRUE(call("plugin:updater|check", json::object()).ok);
}

TEST(UpdaterModule, HandsItsFunctionsOnlyToItsOwnVersionAndOpensOnce) {
  void* module = ::dlopen(CAMBREL_UPDATER_MODULE, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << ::dlerror();
  auto entry = reinterpret_cast<updater::UpdaterModuleEntry>(::dlsym(module, updater::kUpdaterModuleEntry));
  ASSERT_NE(entry, nullptr);
  const std::string version(kProgramVersion);
  EXPECT_NE(entry(version.c_str()), nullptr);
  // A different version, an empty one and null all get null back. The cast gives the null pointer
  // the type of the other elements, without which the list's type could not be deduced.
  for (const char* other : {"0.0.1", "", static_cast<const char*>(nullptr)}) EXPECT_EQ(entry(other), nullptr);
  ::dlclose(module);

  const UpdaterSource source = updaterModule(CAMBREL_UPDATER_MODULE);
  const auto first = source();
  ASSERT_TRUE(first.ok()) << first.error().message;
  // The same pointer from the second call shows that the source keeps what it opened.
  EXPECT_EQ(source().value(), first.value());
  EXPECT_EQ(first.value()->target().installerKind, updater::currentTarget().installerKind);
}

TEST(ChannelId, ReadsOnlyTheChannelForm) {
  EXPECT_EQ(channelId("__CHANNEL__:42"), 42u);
  // In turn: no digits, a letter after the digits, no prefix, a number instead of a string, and a
  // minus sign.
  for (const json& bad : {json("__CHANNEL__:"), json("__CHANNEL__:4x"), json("42"), json(42), json("__CHANNEL__:-1")}) {
    EXPECT_FALSE(channelId(bad).has_value()) << bad;
  }
}

}  // namespace
}  // namespace cambrel::host
