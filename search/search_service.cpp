/*
 * Answers the desktop's searches on the session bus, for GNOME Shell and KRunner alike. Calls
 * arrive in onCall, which reads the arguments, works out results from the cached state and packs
 * them into the reply. No results are kept between calls: an identifier carries its query, and
 * resultFor works it out again. run blocks in the main loop until the idle timer, the loss of the
 * bus name or a failed registration quits it, and status_ becomes the exit code. The callbacks run
 * in that one loop, so the members need no lock.
 */
#include "search/search_service.h"

#include "search/record_cache.h"
#include "search/search_answers.h"
#include "search/search_terms.h"
#include "search/variant_texts.h"
#include "services/icu_locale.h"

#include <gio/gio.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace cambrel::search {
namespace {

// onBus picks the interfaces by their place, 0 for the shell and 1 for KRunner, so their order
// matters. The types of the out arguments have to match the tuples that ids, metas, matches and
// actions build, because GDBus checks replies against this description.
constexpr const char* kIntrospection = R"xml(<node>
  <interface name="org.gnome.Shell.SearchProvider2">
    <method name="GetInitialResultSet"><arg type="as" name="terms" direction="in"/><arg type="as" name="results" direction="out"/></method>
    <method name="GetSubsearchResultSet"><arg type="as" name="previous_results" direction="in"/><arg type="as" name="terms" direction="in"/><arg type="as" name="results" direction="out"/></method>
    <method name="GetResultMetas"><arg type="as" name="identifiers" direction="in"/><arg type="aa{sv}" name="metas" direction="out"/></method>
    <method name="ActivateResult"><arg type="s" name="identifier" direction="in"/><arg type="as" name="terms" direction="in"/><arg type="u" name="timestamp" direction="in"/></method>
    <method name="LaunchSearch"><arg type="as" name="terms" direction="in"/><arg type="u" name="timestamp" direction="in"/></method>
  </interface>
  <interface name="org.kde.krunner1">
    <method name="Actions"><arg type="a(sss)" name="matches" direction="out"/></method>
    <method name="Match"><arg type="s" name="query" direction="in"/><arg type="a(sssida{sv})" name="matches" direction="out"/></method>
    <method name="Run"><arg type="s" name="matchId" direction="in"/><arg type="s" name="actionId" direction="in"/></method>
    <method name="Teardown"/>
  </interface>
</node>)xml";

constexpr int kExactMatch = 100;  // KRunner's QueryMatch::ExactMatch

// Wall-clock time, since the age of the rates is measured from time stamps and not from the start
// of the process.
std::int64_t nowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// One object serves both interfaces. It keeps only a reference to the options, so they must
// outlive it, and it hands its own address to GIO as callback data, so it must stay in place while
// run is going.
class Service {
 public:
  explicit Service(const ServiceOptions& options)
      : options_(options), locale_(options.localeTag), cache_(options.recordFile, locale_) {}

  int run() {
    g_autoptr(GError) error = nullptr;
    g_autoptr(GDBusNodeInfo) node = g_dbus_node_info_new_for_xml(kIntrospection, &error);
    if (!node) return fail("the interface description", error);
    // Borrowed: node frees the description when run returns, which is after the loop has ended and
    // the last callback has run.
    node_ = node;
    loop_ = g_main_loop_new(nullptr, FALSE);
    // Without queueing, a second instance is told at once through onNameLost that the name is
    // taken, instead of waiting for it. The callbacks come from the main loop, so none of them
    // runs before g_main_loop_run.
    const guint owner = g_bus_own_name(G_BUS_TYPE_SESSION, options_.busName.c_str(), G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE,
                                       &Service::onBus, nullptr, &Service::onNameLost, this, nullptr);
    // Started before the first call, so that a service nobody asks also ends.
    restartIdleTimer();
    g_main_loop_run(loop_);
    g_bus_unown_name(owner);
    g_main_loop_unref(loop_);
    return status_;
  }

 private:
  // Returns 1 so that a caller can report and set the exit code in one step. A null error is
  // allowed and prints "failed".
  static int fail(const char* what, GError* error) {
    std::fprintf(stderr, "cambrel-search-provider: %s: %s\n", what, error ? error->message : "failed");
    return 1;
  }

  // GIO calls this when the connection is there but before it asks for the name, so the objects
  // are in place by the time callers can find the service by its name.
  static void onBus(GDBusConnection* connection, const gchar*, gpointer data) {
    auto* self = static_cast<Service*>(data);
    self->connection_ = connection;
    static const GDBusInterfaceVTable vtable = {&Service::onCall, nullptr, nullptr, {}};
    const std::string runner = self->options_.objectPath + "/Runner";
    // The shell's interface sits at the object path itself and KRunner's one level below it, at
    // /Runner. Both lead to onCall with the same Service.
    for (const auto& [path, index] : {std::pair{self->options_.objectPath, 0}, std::pair{runner, 1}}) {
      g_autoptr(GError) error = nullptr;
      if (!g_dbus_connection_register_object(connection, path.c_str(), self->node_->interfaces[index], &vtable, self,
                                             nullptr, &error)) {
        self->status_ = fail("registering the search objects", error);
        g_main_loop_quit(self->loop_);
      }
    }
  }

  static void onNameLost(GDBusConnection* connection, const gchar* name, gpointer data) {
    auto* self = static_cast<Service*>(data);
    if (connection && g_dbus_connection_is_closed(connection) && self->connection_) {
      // The session ended: nothing is left to answer.
    } else if (!connection) {
      std::fprintf(stderr, "cambrel-search-provider: there is no session bus\n");
      self->status_ = 1;
    } else {
      std::fprintf(stderr, "cambrel-search-provider: the bus name %s is not ours\n", name);
      self->status_ = 1;
    }
    // Without its name the service cannot be found by callers, so the loop ends in each case and
    // only status_ differs.
    g_main_loop_quit(self->loop_);
  }

  static gboolean onIdle(gpointer data) {
    auto* self = static_cast<Service*>(data);
    // Returning G_SOURCE_REMOVE destroys the source. The id is cleared so that restartIdleTimer
    // does not remove a source that is already gone.
    self->idleTimer_ = 0;
    g_main_loop_quit(self->loop_);
    return G_SOURCE_REMOVE;
  }

  // Replaces the running timer by a full new one; 0 means that none is running. onCall does this
  // for each call, so the time counts from the last call.
  void restartIdleTimer() {
    if (idleTimer_) g_source_remove(idleTimer_);
    idleTimer_ = g_timeout_add_seconds(options_.idleSeconds, &Service::onIdle, this);
  }

  std::vector<SearchResult> answer(const std::vector<std::string>& terms) {
    std::string text;
    // The terms are read as one text: "120" and "USD" become "120 USD".
    for (const std::string& term : terms) text += (text.empty() ? "" : " ") + term;
    // Everything that cannot be a sum is answered before the record is looked at.
    if (!mayBeCalculation(text)) return {};
    // One moment serves the state and the age in the description, so the two agree.
    const std::int64_t now = nowMs();
    const AppState& state = cache_.current(now);
    const auto query = readSearchTerms(text, state, locale_);
    return query ? answerQuery(*query, state, locale_, now) : std::vector<SearchResult>{};
  }

  // Works the result out anew from its identifier. The amount therefore follows the record as it
  // is now and can differ from the one listed before, and nothing comes back when the conversion
  // no longer has a value.
  std::optional<SearchResult> resultFor(std::string_view id) {
    const auto query = queryOfResult(id);
    if (!query) return std::nullopt;
    const std::int64_t now = nowMs();
    const auto results = answerQuery(*query, cache_.current(now), locale_, now);
    if (results.empty()) return std::nullopt;
    // The identifier names one target currency, so the first result is the one it stands for.
    return results.front();
  }

  GVariant* ids(const std::vector<SearchResult>& results) {
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE("as"));
    for (const SearchResult& r : results) g_variant_builder_add(&builder, "s", r.id.c_str());
    // g_variant_new uses the builder up, so it needs no clearing. The tuple has a floating
    // reference, which the return call in onCall takes over; metas and matches work the same way.
    return g_variant_new("(as)", &builder);
  }

  // Gives either the path of a flag file or the name of a themed icon; the text form of a GIcon
  // allows both. The name is used when the code has no flag, no folder is set or the file is
  // missing.
  std::string iconOf(const SearchResult& result) const {
    if (result.flag && !options_.flagsFolder.empty()) {
      const auto file = options_.flagsFolder / (*result.flag + ".svg");
      if (g_file_test(file.c_str(), G_FILE_TEST_IS_REGULAR)) return file.string();
    }
    return "cambrel";
  }

  GVariant* metas(const std::vector<std::string>& identifiers) {
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE("aa{sv}"));
    for (const std::string& id : identifiers) {
      const auto result = resultFor(id);
      // An identifier that gives no result any more is left out, so the reply can hold fewer
      // entries than were asked for.
      if (!result) continue;
      GVariantBuilder meta;
      g_variant_builder_init(&meta, G_VARIANT_TYPE("a{sv}"));
      g_variant_builder_add(&meta, "{sv}", "id", g_variant_new_string(result->id.c_str()));
      g_variant_builder_add(&meta, "{sv}", "name", g_variant_new_string(result->name.c_str()));
      g_variant_builder_add(&meta, "{sv}", "description", g_variant_new_string(result->description.c_str()));
      g_variant_builder_add(&meta, "{sv}", "gicon", g_variant_new_string(iconOf(*result).c_str()));
      // The shell copies this itself when the result is activated.
      g_variant_builder_add(&meta, "{sv}", "clipboardText", g_variant_new_string(result->copyText.c_str()));
      g_variant_builder_add_value(&builder, g_variant_builder_end(&meta));
    }
    return g_variant_new("(aa{sv})", &builder);
  }

  GVariant* matches(const std::string& query) {
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE("a(sssida{sv})"));
    // KRunner sends the whole query as one text, which goes in as a single term.
    const auto results = answer({query});
    // The relevance falls by 0.01 with each place: the first result has 1.0 and the third 0.98.
    for (std::size_t i = 0; i < results.size(); ++i) {
      const SearchResult& r = results[i];
      GVariantBuilder properties;
      g_variant_builder_init(&properties, G_VARIANT_TYPE("a{sv}"));
      g_variant_builder_add(&properties, "{sv}", "subtext", g_variant_new_string(r.description.c_str()));
      // The user's list keeps its order in the runner's list.
      g_variant_builder_add(&builder, "(sssida{sv})", r.id.c_str(), r.name.c_str(), "cambrel", kExactMatch,
                            1.0 - 0.01 * static_cast<double>(i), &properties);
    }
    return g_variant_new("(a(sssida{sv}))", &builder);
  }

  // The trailing comma in the text makes a tuple of one member, the array of actions. The first
  // word of each is the id that comes back in Run.
  static GVariant* actions() {
    return g_variant_new_parsed("([('copy', 'Copy the amount', 'edit-copy'), ('open', 'Open in Cambrel', 'cambrel')],)");
  }

  // Both calls block the main loop, for up to 1 and 2 seconds, and other searches wait meanwhile.
  // A failed or late answer counts as not copied.
  bool klipperCopies(const std::string& text) {
    g_autoptr(GVariant) owner = g_dbus_connection_call_sync(
        connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
        g_variant_new("(s)", "org.kde.klipper"), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, nullptr);
    gboolean has = FALSE;
    if (owner) g_variant_get(owner, "(b)", &has);
    if (!has) return false;
    // Only a running Klipper is wanted: the flag keeps the bus from starting one if it went away
    // after the question above. Success means that the call was answered.
    g_autoptr(GVariant) done = g_dbus_connection_call_sync(
        connection_, "org.kde.klipper", "/klipper", "org.kde.klipper.klipper", "setClipboardContents",
        g_variant_new("(s)", text.c_str()), nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, 2000, nullptr, nullptr);
    return done != nullptr;
  }

  // Sent without waiting: there is no callback, so a missing notification service goes unnoticed.
  // The 0 asks for a new notification instead of replacing one, and 3000 is how long it shows, in
  // milliseconds.
  void notify(const std::string& summary, const std::string& body) {
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&hints, "{sv}", "transient", g_variant_new_boolean(TRUE));
    g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string("cambrel"));
    const gchar* noActions[] = {nullptr};
    g_dbus_connection_call(connection_, "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                           "org.freedesktop.Notifications", "Notify",
                           g_variant_new("(susss^asa{sv}i)", "Cambrel", 0u, "cambrel", summary.c_str(), body.c_str(),
                                         noActions, &hints, 3000),
                           nullptr, G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr, nullptr);
  }

  // `shellCopies`: GNOME Shell copies the result's clipboardText itself.
  void copy(const SearchResult& result, bool shellCopies) {
    // The order matters: Klipper is tried even when the shell copies, and shellCopies then only
    // decides which message appears. The other way round, Klipper would be skipped for the shell.
    if (klipperCopies(result.copyText) || shellCopies) {
      notify("Copied " + result.name, result.description);
    } else {
      notify("Could not copy " + result.name, "No clipboard service answered.");
    }
  }

  void open(const std::optional<SearchQuery>& query) {
    std::vector<std::string> words{options_.program.string()};
    if (query) {
      // No shell is involved, so an expression with spaces or an asterisk reaches the program as
      // one argument and needs no quoting.
      words.insert(words.end(), {"--open", query->expression});
      if (!query->from.empty()) words.insert(words.end(), {"--in", query->from});
    }
    std::vector<char*> argv;
    // The pointers lead into the strings of words, which must not change or grow from here until
    // the spawn. The list has to end with a null.
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    g_autoptr(GError) error = nullptr;
    if (!g_spawn_async(nullptr, argv.data(), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr, &error)) {
      notify("Cambrel could not be opened", error ? error->message : "");
    }
  }

  // The window opens with the query's expression in the currency it was in (the user's active one
  // when the term named none).
  std::optional<SearchQuery> openingQuery(const std::vector<std::string>& terms) {
    // Joined as in answer, so both read the same text from the same terms. When it cannot be a
    // calculation, the caller opens the window without an expression.
    std::string text;
    for (const std::string& term : terms) text += (text.empty() ? "" : " ") + term;
    if (!mayBeCalculation(text)) return std::nullopt;
    const AppState& state = cache_.current(nowMs());
    auto query = readSearchTerms(text, state, locale_);
    if (query && query->from.empty()) query->from = state.active;
    return query;
  }

  static void onCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                     GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
    auto* self = static_cast<Service*>(data);
    // Comes before the work, so that a call of either interface puts off the end.
    self->restartIdleTimer();
    // The method's name alone decides, which works because the two interfaces share none. GDBus
    // has already checked the arguments against the description, so their types are taken as given
    // below.
    const std::string name(method);
    GVariant* reply = nullptr;
    if (name == "GetInitialResultSet") {
      g_autoptr(GVariant) terms = g_variant_get_child_value(parameters, 0);
      reply = self->ids(self->answer(variantTexts(terms)));
    } else if (name == "GetSubsearchResultSet") {
      // The earlier results at index 0 are not used: one more digit changes the amounts, so the
      // terms are answered afresh.
      g_autoptr(GVariant) terms = g_variant_get_child_value(parameters, 1);
      reply = self->ids(self->answer(variantTexts(terms)));
    } else if (name == "GetResultMetas") {
      g_autoptr(GVariant) identifiers = g_variant_get_child_value(parameters, 0);
      reply = self->metas(variantTexts(identifiers));
    } else if (name == "ActivateResult") {
      // "&s" borrows the text from parameters instead of copying it, so it is used before the
      // invocation is answered.
      const gchar* id = nullptr;
      g_variant_get_child(parameters, 0, "&s", &id);
      if (const auto result = self->resultFor(id)) self->copy(*result, true);
    } else if (name == "LaunchSearch") {
      g_autoptr(GVariant) terms = g_variant_get_child_value(parameters, 0);
      self->open(self->openingQuery(variantTexts(terms)));
    } else if (name == "Actions") {
      reply = actions();
    } else if (name == "Match") {
      const gchar* query = nullptr;
      g_variant_get_child(parameters, 0, "&s", &query);
      reply = self->matches(query);
    } else if (name == "Run") {
      const gchar* id = nullptr;
      const gchar* action = nullptr;
      g_variant_get(parameters, "(&s&s)", &id, &action);
      const std::string actionId(action);
      // Only "open" is told apart; another action, an empty one included, copies.
      if (actionId == "open") {
        // Needs no conversion, and an identifier that cannot be read still opens the window, just
        // without an expression.
        auto query = queryOfResult(id);
        self->open(query);
      } else if (const auto result = self->resultFor(id)) {
        self->copy(*result, false);
      }
    }
    // Each call must be answered exactly once, and this line ends all the branches. A null reply
    // stands for an empty one, as for ActivateResult, LaunchSearch, Run and Teardown. The
    // invocation is given away here and must not be used afterwards.
    g_dbus_method_invocation_return_value(invocation, reply);
  }

  const ServiceOptions& options_;
  // Must stay above cache_: members are built in the order they are declared, and the cache is
  // given a reference to this one.
  IcuLocaleService locale_;
  RecordCache cache_;
  GDBusNodeInfo* node_ = nullptr;
  GMainLoop* loop_ = nullptr;
  // Null until onBus sets it. Copying and notifying use it, and they are reached only from onCall,
  // after the objects were registered.
  GDBusConnection* connection_ = nullptr;
  guint idleTimer_ = 0;
  int status_ = 0;
};

}  // namespace

// A D-Bus path allows only ASCII letters, digits and underscores between its slashes. Dots become
// slashes and other characters underscores: "org.example.My-App" gives
// "/org/example/My_App/SearchProvider".
std::string objectPathOf(std::string_view identifier) {
  std::string path = "/";
  for (char c : identifier) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    path += c == '.' ? '/' : plain ? c : '_';
  }
  return path + "/SearchProvider";
}

// Blocks until the service ends; the result is 0 after an idle end and 1 after a failed start.
int runSearchService(const ServiceOptions& options) {
  Service service(options);
  return service.run();
}

}  // namespace cambrel::search
