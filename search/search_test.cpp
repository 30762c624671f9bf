// The desktop's search, from the shared table tests/cases/search.json: first the terms read and
// answered in-process, then the real service on a private session bus (dbus-daemon, started here),
// activated by its service file and called with gdbus as GNOME Shell and KRunner call it.
#include "cli/saved_record.h"
#include "search/search_answers.h"
#include "search/search_terms.h"
#include "search/variant_texts.h"
#include "services/icu_locale.h"
#include "tests/support/cases.h"
#include "tests/support/files.h"
#include "tests/support/scratch_folder.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace cambrel::search {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// Wall-clock time, not a steady clock, because recordText turns it into calendar time stamps.
std::int64_t nowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// The table's record with "{{hoursAgo:N}}" filled in.
std::string recordText(const Json& table, std::int64_t now) {
  // Works on the dumped text rather than the JSON tree, so a mark is found at whatever depth it
  // stands. The search restarts from the beginning after each replacement and ends because the
  // inserted time holds no mark.
  std::string text = table["record"].dump();
  const std::string mark = "{{hoursAgo:";
  for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark)) {
    const auto end = text.find("}}", at);
    // For "{{hoursAgo:2}}" the mark is 11 characters long, so the substring is "2", and 7,200,000
    // ms are taken from now before the division to seconds. That division drops the milliseconds,
    // which is why the format below writes them as a fixed ".000".
    const std::time_t seconds = (now - std::stoll(text.substr(at + mark.size(), end - at - mark.size())) * 3600000LL) / 1000;
    std::tm tm{};
    // UTC, to agree with the "Z" that the format appends. The result is 24 characters and a
    // terminator, which fits the buffer.
    gmtime_r(&seconds, &tm);
    char iso[32];
    std::strftime(iso, sizeof iso, "%Y-%m-%dT%H:%M:%S.000Z", &tm);
    text.replace(at, end + 2 - at, iso);
  }
  return text;
}

// The terms before the overlong one contain ASCII digits, so their refusal has to come from the
// length, a control or separator character, or the encoding, and not from a missing digit. The
// second term is 161 bytes, one past kMaxTermBytes. The one with a NUL passes its length of 7,
// since a plain C string would end at "100".
std::vector<std::string> hostileTerms() {
  return {"1" + std::string(5000, '0'),
          std::string(kMaxTermBytes, '1') + "1",
          "\x1b[2J100",
          "100\x07",
          std::string("100\0eur", 7),
          "100\u2028eur",
          "100 \xff\xfe eur",
          "100 \xe2\x82 eur",  // a cut-off three-byte sequence
          "\xc0\xb1\xc0\xb0\xc0\xb0"};  // "100" in overlong forms
}

TEST(SearchTerms, EveryCaseOfTheTable) {
  const Json table = testing::loadCases("search.json");
  // One instant serves the time stamps, the record and the answers, so nothing that depends on the
  // record's age can shift while the cases run.
  const std::int64_t now = nowMs();
  IcuLocaleService locale("en-US");
  const cli::SavedRecord record(recordText(table, now), locale, now);
  for (const Json& c : table["cases"]) {
    const std::string term = c["term"];
    SCOPED_TRACE(term);
    std::vector<std::string> names;
    const auto query = readSearchTerms(term, record.state(), locale);
    // A refused term and a query without answers both become an empty list, so a case that expects
    // no names accepts either.
    const auto results = query ? answerQuery(*query, record.state(), locale, now) : std::vector<SearchResult>{};
    for (const SearchResult& r : results) {
      names.push_back(r.name);
      EXPECT_EQ(r.description, c["description"].get<std::string>());
      // The identifier brings back the same one result.
      const auto again = queryOfResult(r.id);
      ASSERT_TRUE(again.has_value());
      const auto one = answerQuery(*again, record.state(), locale, now);
      ASSERT_EQ(one.size(), 1u);
      EXPECT_EQ(one.front(), r);
    }
    // Compares the whole list in order. This also catches missing results, for which the loop
    // above would simply check less.
    EXPECT_EQ(names, c["names"].get<std::vector<std::string>>());
  }
}

TEST(SearchTerms, HostileTermsAreNotForCambrel) {
  IcuLocaleService locale("en-US");
  // Built without a saved record, so the refusals here do not depend on the contents of the shared
  // table.
  const cli::SavedRecord record(std::nullopt, locale, nowMs());
  for (const std::string& term : hostileTerms()) {
    SCOPED_TRACE(term.substr(0, 20));
    EXPECT_FALSE(mayBeCalculation(term));
    EXPECT_FALSE(readSearchTerms(term, record.state(), locale).has_value());
  }
  // Identifiers with fields missing or empty, and one with an escape character in its expression.
  // The last literal is in two pieces because a hex escape takes as many hex digits as follow it:
  // "\x1b100" would be a single escape.
  for (std::string_view id : {"", "EUR", "EUR;USD", "EUR;USD;", ";USD;100", "EUR;;100", "EUR;USD;\x1b" "100"}) {
    EXPECT_FALSE(queryOfResult(id).has_value()) << id;
  }
}

TEST(SearchTerms, CurrencyWords) {
  IcuLocaleService locale("en-US");
  const cli::SavedRecord record(std::nullopt, locale, nowMs());
  // An empty code means that the word names no currency. "e" shows that the beginning of a name is
  // not enough, and "1eur" that a glued amount is not split at this level; readSearchTerms does
  // that before it asks.
  const std::map<std::string, std::string> words{{"eur", "EUR"},   {"Euros", "EUR"},  {"yen", "JPY"},   {"£", "GBP"},
                                                 {"$", "USD"},     {"dollar", "USD"}, {"CHF", "CHF"},   {"swiss franc", "CHF"},
                                                 {"pounds", "GBP"}, {"xyz", ""},      {"e", ""},        {"1eur", ""}};
  for (const auto& [word, code] : words) {
    EXPECT_EQ(currencyNamedBy(word, record.state(), locale).value_or(""), code) << word;
  }
}

// ---- The service on a private session bus ----

struct CommandRun {
  // Stays -1 when the program could not be started or was ended by a signal, so 0 means a normal
  // exit with success.
  int status = -1;
  std::string out;
};

// Runs a program to its end and collects its standard output. env is the child's whole
// environment, not an addition to the test's own.
CommandRun runCommand(const std::vector<std::string>& words, const std::vector<std::string>& env) {
  std::vector<char*> argv;
  // A copy, because argv wants pointers to writable characters. It has to live until the spawn
  // returns, as argv points into it; the same holds for e and envp.
  std::vector<std::string> a = words;
  for (auto& w : a) argv.push_back(w.data());
  argv.push_back(nullptr);
  std::vector<std::string> e = env;
  std::vector<char*> envp;
  for (auto& v : e) envp.push_back(v.data());
  envp.push_back(nullptr);
  gchar* out = nullptr;
  gint status = 0;
  CommandRun run;
  // No shell is involved, so quotes, spaces and control characters in the words reach the program
  // unchanged.
  if (g_spawn_sync(nullptr, argv.data(), envp.data(), static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDERR_TO_DEV_NULL), nullptr, nullptr,
                   &out, nullptr, &status, nullptr)) {
    // status is a wait status, and its exit code has a meaning only after a normal exit.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = out ? out : "";
  }
  g_free(out);
  return run;
}

// Stands in for the desktop's notification service and KDE's clipboard (Klipper) on the private bus,
// on a thread of its own, and remembers what it was asked.
class DesktopServices {
 public:
  explicit DesktopServices(const std::string& address) {
    // serve() runs the whole life of the connection on this thread. The constructor returns once
    // the objects are registered and the names have been requested, so a test can call the service
    // right after it.
    thread_ = std::thread([this, address] { serve(address); });
    std::unique_lock lock(mutex_);
    // The predicate covers spurious wake-ups and the case where serve() was ready before this wait
    // began.
    ready_.wait(lock, [&] { return ready; });
  }
  ~DesktopServices() {
    // Quitting the loop lets serve() run its clean-up, and the join waits for that. The fields
    // must outlive the thread, because the registered objects hold a pointer to this one.
    g_main_loop_quit(loop_);
    thread_.join();
  }
  std::vector<std::string> notices() {
    // Returns a copy made under the lock, since onCall may append on the other thread.
    std::lock_guard lock(mutex_);
    return notices_;
  }
  std::vector<std::string> copies() {
    std::lock_guard lock(mutex_);
    return copies_;
  }

 private:
  void serve(const std::string& address) {
    GMainContext* context = g_main_context_new();
    // GDBus delivers method calls to the context that is the thread's default when an object is
    // registered. The push therefore has to come before the registrations, or onCall would not be
    // run by the loop below.
    g_main_context_push_thread_default(context);
    loop_ = g_main_loop_new(context, FALSE);
    GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
        address.c_str(), static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                           G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    // GDBus checks incoming calls against this description and answers unknown methods or wrong
    // argument types itself. onCall relies on that: it unpacks without checking, and takes what is
    // not "Notify" to be setClipboardContents.
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(R"xml(<node>
      <interface name="org.freedesktop.Notifications"><method name="Notify">
        <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/><arg type="s" direction="in"/>
        <arg type="s" direction="in"/><arg type="as" direction="in"/><arg type="a{sv}" direction="in"/><arg type="i" direction="in"/>
        <arg type="u" direction="out"/></method></interface>
      <interface name="org.kde.klipper.klipper"><method name="setClipboardContents"><arg type="s" direction="in"/></method></interface>
    </node>)xml", nullptr);
    static const GDBusInterfaceVTable vtable = {&DesktopServices::onCall, nullptr, nullptr, {}};
    // The objects are registered before the names are requested, so a caller that finds a name
    // also finds its object.
    g_dbus_connection_register_object(connection, "/org/freedesktop/Notifications", node->interfaces[0], &vtable, this, nullptr, nullptr);
    g_dbus_connection_register_object(connection, "/klipper", node->interfaces[1], &vtable, this, nullptr, nullptr);
    for (const char* name : {"org.freedesktop.Notifications", "org.kde.klipper"}) {
      g_autoptr(GVariant) reply = g_dbus_connection_call_sync(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                              "org.freedesktop.DBus", "RequestName", g_variant_new("(su)", name, 4u),
                                                              nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    }
    {
      // Set under the mutex so that the constructor cannot miss it between testing the flag and
      // going to sleep. The same lock makes loop_, written earlier on this thread, visible to the
      // destructor.
      std::lock_guard lock(mutex_);
      ready = true;
    }
    ready_.notify_all();
    // Blocks until the destructor quits the loop; the lines after it release what this function
    // created, on the thread that created it.
    g_main_loop_run(loop_);
    g_dbus_node_info_unref(node);
    g_dbus_connection_close_sync(connection, nullptr, nullptr);
    g_object_unref(connection);
    g_main_loop_unref(loop_);
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
  }

  // Static because GDBus takes a plain function pointer; data is the object given at registration.
  // It runs on the thread of serve(), hence the lock around both lists.
  static void onCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method, GVariant* parameters,
                     GDBusMethodInvocation* invocation, gpointer data) {
    auto* self = static_cast<DesktopServices*>(data);
    std::lock_guard lock(self->mutex_);
    if (std::string_view(method) == "Notify") {
      const gchar* summary = nullptr;
      // Child 3 is the fourth argument, the summary. "&s" borrows the text from parameters, and
      // emplace_back makes the copy that outlives the call.
      g_variant_get_child(parameters, 3, "&s", &summary);
      self->notices_.emplace_back(summary);
      // The reply has to match the declared "u" result. The clipboard method declares none, so its
      // reply below is null, an empty tuple.
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", 1u));
    } else {
      const gchar* text = nullptr;
      g_variant_get_child(parameters, 0, "&s", &text);
      self->copies_.emplace_back(text);
      g_dbus_method_invocation_return_value(invocation, nullptr);
    }
  }

  // Started in the constructor's body, when the mutex and the other fields declared after it
  // already exist for serve() to use.
  std::thread thread_;
  GMainLoop* loop_ = nullptr;
  std::mutex mutex_;
  std::condition_variable ready_;
  bool ready = false;
  std::vector<std::string> notices_;
  std::vector<std::string> copies_;
};

// The name is the one in the service file that SetUp writes. The paths are the same identifier
// with slashes for dots, and KRunner's adds "/Runner".
constexpr const char* kBusName = "app.cambrel.cambrel.SearchProvider";
constexpr const char* kProviderPath = "/app/cambrel/cambrel/SearchProvider";
constexpr const char* kRunnerPath = "/app/cambrel/cambrel/SearchProvider/Runner";

// Gives a test its own folder, bus and service. SetUp writes the files and starts the bus; the
// first call() to the provider's name makes the bus launch the service, which finds the record
// through the environment it inherits from the bus. Replies come back through gdbus as text and
// are parsed into GVariants.
class SearchService : public ::testing::Test {
 protected:
  void SetUp() override {
    table_ = testing::loadCases("search.json");
    fs::create_directories(root_ / "data/app.cambrel.cambrel");
    fs::create_directories(root_ / "services");
    fs::create_directories(root_ / "flags");
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // bus starts. The same goes for the files below.
    std::ofstream(root_ / "data/app.cambrel.cambrel/state.json") << recordText(table_, nowMs());
    // The one picture in the folder. A result with another flag has none, which the fallback to
    // the program's icon is tested with.
    std::ofstream(root_ / "flags/eu.svg") << "<svg xmlns='http://www.w3.org/2000/svg'/>";
    // What "open in Cambrel" starts: here a script that writes down its words.
    std::ofstream(root_ / "program") << "#!/bin/sh\nprintf '%s\\n' \"$@\" > " << (root_ / "opened").string() << "\n";
    // Sets the execute permission, without which the script could not be started as a program.
    fs::permissions(root_ / "program", fs::perms::owner_all);
    // The bus starts Exec when a message arrives for a name that nobody owns. Two idle seconds
    // instead of the default 60 let the test of leaving finish quickly.
    std::ofstream(root_ / "services" / (std::string(kBusName) + ".service"))
        << "[D-BUS Service]\nName=" << kBusName << "\nExec=" << CAMBREL_SEARCH_PROVIDER << " --idle-seconds 2 --program "
        << (root_ / "program").string() << " --flags " << (root_ / "flags").string() << "\n";
    std::ofstream(root_ / "bus.conf") << "<busconfig><type>session</type><listen>unix:dir=" << root_.path().string()
                                      << "</listen><servicedir>" << (root_ / "services").string()
                                      << "</servicedir><policy context='default'><allow send_destination='*'/>"
                                         "<allow receive_sender='*'/><allow own='*'/></policy></busconfig>";
    startBus();
    // Read before the first call, when no service has been started yet, to compare with after the
    // searches.
    before_ = testing::readFile(root_ / "data/app.cambrel.cambrel/state.json");
  }

  void TearDown() override {
    // bus_ is -1 when the fork did not happen, and kill(-1) would signal every process the user
    // may signal, so the test must stay.
    if (bus_ > 0) {
      ::kill(bus_, SIGTERM);
      ::waitpid(bus_, nullptr, 0);
    }
  }

  // Starts the daemon with its standard output on a pipe and reads from there the address it
  // chose. --nofork keeps it the direct child, so bus_ is the process that TearDown stops and
  // reaps.
  void startBus() {
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const std::string dataHome = "XDG_DATA_HOME=" + (root_ / "data").string();
    const std::string config = "--config-file=" + (root_ / "bus.conf").string();
    bus_ = ::fork();
    if (bus_ == 0) {
      ::dup2(pipeFds[1], 1);
      ::close(pipeFds[0]);
      // Its complaints (no rights to raise the file limit as a user bus would) are not the test's.
      const int log = ::open((root_ / "bus.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      // Without a log file the daemon simply keeps the test's standard error.
      if (log >= 0) ::dup2(log, 2);
      // The activated service inherits this environment: the test's data folder, no display.
      const char* envp[] = {dataHome.c_str(), "LANG=en_US.UTF-8", "PATH=/usr/bin:/bin", nullptr};
      ::execle("/usr/bin/dbus-daemon", "dbus-daemon", config.c_str(), "--print-address=1", "--nofork", nullptr, envp);
      ::_exit(127);
    }
    ::close(pipeFds[1]);
    // Reads byte by byte up to the newline. If the daemon ends without printing, the read meets
    // end of file, because the parent has closed its own copy of the write end, and the line stays
    // empty.
    std::string line;
    char c = 0;
    while (::read(pipeFds[0], &c, 1) == 1 && c != '\n') line += c;
    ::close(pipeFds[0]);
    ASSERT_FALSE(line.empty()) << "dbus-daemon gave no address";
    address_ = line;
  }

  // gdbus call on the private bus; the reply parsed as GVariant text.
  GVariant* call(const char* path, const std::string& method, const std::vector<std::string>& args) {
    std::vector<std::string> words{"gdbus", "call", "--address", address_, "--dest", kBusName, "--object-path", path,
                                   "--method", method};
    words.insert(words.end(), args.begin(), args.end());
    const CommandRun run = runCommand(words, {"PATH=/usr/bin:/bin", "LC_ALL=C.UTF-8"});
    // EXPECT rather than ASSERT, since a fatal assertion returns without a value and this function
    // has to return one.
    EXPECT_EQ(run.status, 0) << method;
    // With no type given, it is taken from the text itself. Unreadable output gives null;
    // otherwise the caller owns the value, and callers here hold it in a g_autoptr.
    return g_variant_parse(nullptr, run.out.c_str(), nullptr, nullptr, nullptr);
  }

  // Writes the terms as a GVariant text argument: {"84.80", "eur"} becomes @as ['84.80', 'eur'].
  // The "@as" matters for an empty list, since a bare [] does not tell its element type.
  static std::string strv(const std::vector<std::string>& terms) {
    g_autoptr(GPtrArray) items = g_ptr_array_new();
    std::vector<std::string> texts(terms);
    for (auto& t : texts) g_ptr_array_add(items, t.data());
    // The length of -1 below means that the array ends at a null pointer.
    g_ptr_array_add(items, nullptr);
    g_autoptr(GVariant) value = g_variant_ref_sink(g_variant_new_strv(reinterpret_cast<const gchar* const*>(items->pdata), -1));
    g_autofree gchar* text = g_variant_print(value, FALSE);
    return "@as " + std::string(text);
  }

  // Quotes and escapes one string in GVariant notation, so that spaces, quotes and control
  // characters survive the command line of gdbus.
  static std::string text(const std::string& value) {
    g_autoptr(GVariant) v = g_variant_ref_sink(g_variant_new_string(value.c_str()));
    g_autofree gchar* printed = g_variant_print(v, FALSE);
    return printed;
  }

  static std::vector<std::string> words(const std::string& term) {
    std::vector<std::string> out;
    g_auto(GStrv) split = g_strsplit(term.c_str(), " ", -1);
    for (gchar** w = split; *w; ++w) {
      // Consecutive spaces give empty pieces, which are dropped: "100  eur" becomes two terms.
      if (**w) out.emplace_back(*w);
    }
    return out;
  }

  std::vector<std::string> initialResults(const std::vector<std::string>& terms) {
    g_autoptr(GVariant) reply = call(kProviderPath, "org.gnome.Shell.SearchProvider2.GetInitialResultSet", {strv(terms)});
    // A marker instead of an empty list, so that a test expecting no results fails when the
    // service did not answer.
    if (!reply) return {"<no reply>"};
    g_autoptr(GVariant) ids = g_variant_get_child_value(reply, 0);
    return variantTexts(ids);
  }

  struct Meta {
    std::string id, name, description, gicon, clipboardText;
  };
  std::vector<Meta> metas(const std::vector<std::string>& ids) {
    g_autoptr(GVariant) reply = call(kProviderPath, "org.gnome.Shell.SearchProvider2.GetResultMetas", {strv(ids)});
    std::vector<Meta> out;
    if (!reply) return out;
    g_autoptr(GVariant) list = g_variant_get_child_value(reply, 0);
    for (gsize i = 0; i < g_variant_n_children(list); ++i) {
      g_autoptr(GVariant) dict = g_variant_get_child_value(list, i);
      Meta meta;
      // A key that is absent or no string leaves its field empty. The looked-up text is borrowed
      // from dict, and the assignment copies it.
      for (auto [key, field] : {std::pair{"id", &meta.id}, {"name", &meta.name}, {"description", &meta.description},
                                {"gicon", &meta.gicon}, {"clipboardText", &meta.clipboardText}}) {
        const gchar* value = nullptr;
        if (g_variant_lookup(dict, key, "&s", &value)) *field = value;
      }
      out.push_back(meta);
    }
    return out;
  }

  // Asks the bus, not the provider: a call to the provider's own name would start the service
  // again and make the question pointless.
  bool serviceRuns() {
    const CommandRun run = runCommand({"gdbus", "call", "--address", address_, "--dest", "org.freedesktop.DBus", "--object-path",
                                "/org/freedesktop/DBus", "--method", "org.freedesktop.DBus.NameHasOwner", kBusName},
                               {"PATH=/usr/bin:/bin", "LC_ALL=C.UTF-8"});
    return run.out.find("true") != std::string::npos;
  }

  // Declared before the other fields and destroyed after TearDown, so the folder with the socket
  // and the files is still there while the bus shuts down.
  testing::ScratchFolder root_{"cambrel-search"};
  Json table_;
  pid_t bus_ = -1;
  std::string address_;
  std::string before_;
};

TEST_F(SearchService, GnomeShellGetsEveryCaseOfTheTable) {
  for (const Json& c : table_["cases"]) {
    const std::string term = c["term"];
    SCOPED_TRACE(term);
    const auto ids = initialResults(words(term));
    std::vector<std::string> names;
    for (const Meta& meta : metas(ids)) {
      names.push_back(meta.name);
      EXPECT_EQ(meta.description, c["description"].get<std::string>());
    }
    EXPECT_EQ(names, c["names"].get<std::vector<std::string>>());
    // Typing on gives the same answers as a new search for the longer term.
    g_autoptr(GVariant) sub = call(kProviderPath, "org.gnome.Shell.SearchProvider2.GetSubsearchResultSet",
                                   {strv(ids), strv(words(term))});
    ASSERT_NE(sub, nullptr);
    g_autoptr(GVariant) subIds = g_variant_get_child_value(sub, 0);
    // Compares the number of results; the names were checked above for the same terms.
    EXPECT_EQ(g_variant_n_children(subIds), ids.size());
  }
  EXPECT_EQ(testing::readFile(root_ / "data/app.cambrel.cambrel/state.json"), before_) << "the record was written";
}

TEST_F(SearchService, ResultsCarryTheStoredAmountAndTheFlag) {
  const auto found = metas(initialResults({"84.80", "eur"}));
  // One result for each currency of the table's list. A fatal check, because the lines below index
  // into the list.
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[1].name, "84.80 EUR");
  // The clipboard gets the plain amount: no trailing zero here, and no grouping comma for the yen
  // below.
  EXPECT_EQ(found[1].clipboardText, "84.8");
  EXPECT_EQ(found[1].gicon, (root_ / "flags/eu.svg").string());
  EXPECT_EQ(found[2].name, "16,960 JPY");
  EXPECT_EQ(found[2].clipboardText, "16960");
  EXPECT_EQ(found[2].gicon, "cambrel") << "a flag without a picture shows the program's icon";
}

TEST_F(SearchService, ActivatingCopiesAndTellsTheUser) {
  // Created before the first search, so the notification and clipboard names are taken when the
  // service needs them. Being local, it disconnects before TearDown stops the bus.
  DesktopServices desktop(address_);
  const auto ids = initialResults({"100"});
  ASSERT_EQ(ids.size(), 3u);
  g_autoptr(GVariant) activated =
      call(kProviderPath, "org.gnome.Shell.SearchProvider2.ActivateResult", {text(ids[1]), strv({"100"}), "7"});
  // KRunner's default action and its copy action; Klipper is asked to hold the amount.
  g_autoptr(GVariant) ran = call(kRunnerPath, "org.kde.krunner1.Run", {text(ids[2]), "''"});
  // In order of the calls: result 1 was activated through the GNOME Shell interface, result 2
  // through KRunner, and both arrive as bare amounts without a currency or comma.
  EXPECT_EQ(desktop.copies(), (std::vector<std::string>{"80", "16000"}));
  EXPECT_EQ(desktop.notices(), (std::vector<std::string>{"Copied 80.00 EUR", "Copied 16,000 JPY"}));
}

TEST_F(SearchService, OpeningStartsTheWindowWithTheExpressionInItsCurrency) {
  // Each line is one word the program was given; a term that is no sum opens the window as it is.
  struct {
    // A function, so that the call happens inside the loop, after the previous case's file has
    // been removed.
    std::function<GVariant*()> open;
    std::string words;
  } cases[] = {
      {[&] { return call(kProviderPath, "org.gnome.Shell.SearchProvider2.LaunchSearch", {strv({"84.80", "eur"}), "7"}); },
       "--open\n84.80\n--in\nEUR\n"},
      {[&] { return call(kProviderPath, "org.gnome.Shell.SearchProvider2.LaunchSearch", {strv({"120+15%"}), "7"}); },
       "--open\n120+15%\n--in\nUSD\n"},
      {[&] { return call(kRunnerPath, "org.kde.krunner1.Run", {text(initialResults({"5000", "yen"}).front()), "open"}); },
       "--open\n5000\n--in\nJPY\n"},
      {[&] { return call(kProviderPath, "org.gnome.Shell.SearchProvider2.LaunchSearch", {strv({"hello"}), "7"}); }, "\n"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.words);
    // Removed first, so that the file's existence proves that this case started the program.
    fs::remove(root_ / "opened");
    g_autoptr(GVariant) reply = c.open();
    // The program starts on its own and may lag behind the reply, so this waits up to 100 times 20
    // ms, about 2 s.
    for (int i = 0; i < 100 && !fs::exists(root_ / "opened"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The shell creates the file on redirection, before printf has written to it; the short pause
    // gives the words time to arrive. For "hello" the program gets no words, and printf then
    // prints a lone newline.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(testing::readFile(root_ / "opened"), c.words);
  }
}

TEST_F(SearchService, KRunnerMatchesWithTheSameAnswers) {
  for (const Json& c : table_["cases"]) {
    const std::string term = c["term"];
    SCOPED_TRACE(term);
    // KRunner sends the typed text as one string, where the GNOME Shell test sends it split into
    // words.
    g_autoptr(GVariant) reply = call(kRunnerPath, "org.kde.krunner1.Match", {text(term)});
    ASSERT_NE(reply, nullptr);
    g_autoptr(GVariant) list = g_variant_get_child_value(reply, 0);
    std::vector<std::string> names;
    for (gsize i = 0; i < g_variant_n_children(list); ++i) {
      const gchar* name = nullptr;
      g_autoptr(GVariant) properties = nullptr;
      // Null skips a member that is not tested. "&s" borrows the text from list, while "@a{sv}"
      // gives a new reference that the g_autoptr releases.
      g_variant_get_child(list, i, "(&s&s&sid@a{sv})", nullptr, &name, nullptr, nullptr, nullptr, &properties);
      names.emplace_back(name);
      const gchar* subtext = nullptr;
      ASSERT_TRUE(g_variant_lookup(properties, "subtext", "&s", &subtext));
      EXPECT_EQ(std::string(subtext), c["description"].get<std::string>());
    }
    EXPECT_EQ(names, c["names"].get<std::vector<std::string>>());
  }
  g_autoptr(GVariant) actions = call(kRunnerPath, "org.kde.krunner1.Actions", {});
  ASSERT_NE(actions, nullptr);
  g_autofree gchar* printed = g_variant_print(actions, FALSE);
  // Compares the printed reply whole, so the identifiers, labels, icons and order of the two
  // actions are fixed here; "open" is also the action that the opening test passes to Run.
  EXPECT_EQ(std::string(printed), "([('copy', 'Copy the amount', 'edit-copy'), ('open', 'Open in Cambrel', 'cambrel')],)");
}

TEST_F(SearchService, HostileTermsGetNothing) {
  // With a length given, g_utf8_validate refuses a NUL byte as well, so "100\0eur" is skipped
  // along with the broken sequences. The overlong amounts, the escape, the bell and the U+2028
  // term do travel.
  for (const std::string& term : hostileTerms()) {
    // Broken UTF-8 cannot travel on the bus at all: the bus refuses such a message before the service.
    if (!g_utf8_validate(term.data(), static_cast<gssize>(term.size()), nullptr)) continue;
    SCOPED_TRACE(term.substr(0, 20));
    // The term goes as a single string, spaces included, so the service has to cope with a term
    // that is not one word.
    EXPECT_TRUE(initialResults({term}).empty());
    g_autoptr(GVariant) matched = call(kRunnerPath, "org.kde.krunner1.Match", {text(term)});
    ASSERT_NE(matched, nullptr);
    g_autoptr(GVariant) list = g_variant_get_child_value(matched, 0);
    EXPECT_EQ(g_variant_n_children(list), 0u);
  }
  // Identifiers the service never gave have no metas.
  EXPECT_TRUE(metas({"EUR;USD;\x1b[2J1", "nonsense", std::string(4000, '1')}).empty());
}

TEST_F(SearchService, LeavesWhenIdleAndComesBackOnTheNextSearch) {
  // This search makes the bus start the service; its two idle seconds leave room for the check
  // that follows.
  EXPECT_EQ(initialResults({"100"}).size(), 3u);
  EXPECT_TRUE(serviceRuns());
  bool gone = false;
  // Polls for about 6 s, three times the idle time, and stops early once the name has no owner.
  // The polling does not keep the service awake, as the bus itself answers it.
  for (int i = 0; i < 60 && !gone; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    gone = !serviceRuns();
  }
  EXPECT_TRUE(gone) << "still running 6 s after its 2 s idle time";
  EXPECT_EQ(initialResults({"100"}).size(), 3u) << "the bus starts it again";
}

}  // namespace
}  // namespace cambrel::search
