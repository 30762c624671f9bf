// RelayServer on loopback, asked with libcurl as a CDN or the program's web view would.
#include "relay/server.h"

#include "rates/built_in_rates.h"
#include "relay/merge.h"
#include "relay/publish.h"

#include <curl/curl.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <future>
#include <thread>

namespace cambrel::relay {
namespace {

namespace fs = std::filesystem;

// status stays 0 when the transfer itself failed, which no test expects. A header sent twice keeps
// its last value.
struct Answer {
  long status = 0;
  std::string body;
  std::map<std::string, std::string> headers;  // lower-case names
};

std::size_t onBody(char* data, std::size_t size, std::size_t n, void* out) {
  static_cast<std::string*>(out)->append(data, size * n);
  return size * n;
}

// libcurl calls this once per header line. The status line and the closing blank line have no
// colon and are skipped; a line ETag: "ab" is stored under etag with the quotes kept and the line
// end cut off. Returning less than the full byte count would abort the transfer.
std::size_t onHeader(char* data, std::size_t size, std::size_t n, void* out) {
  std::string line(data, size * n);
  const std::size_t colon = line.find(':');
  if (colon != std::string::npos) {
    std::string name = line.substr(0, colon);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string value = line.substr(colon + 1);
    value.erase(0, value.find_first_not_of(' '));
    value.erase(value.find_last_not_of("\r\n") + 1);
    (*static_cast<std::map<std::string, std::string>*>(out))[name] = value;
  }
  return size * n;
}

// Runs the server on a thread of its own with its own main context, as serve runs it on the main one.
class ServerThread {
 public:
  ServerThread(RelayConfig config, fs::path dir) {
    std::promise<int> port;
    auto ready = port.get_future();
    thread_ = std::thread([this, config = std::move(config), dir = std::move(dir), &port]() mutable {
      // Pushing also acquires the context for this thread. From here on, g_main_context_invoke on
      // the test's thread queues its callback instead of running it at once on the caller, even if
      // the loop has not started yet. The server listens on the thread-default context, so this
      // must come before listen.
      g_main_context_push_thread_default(context_);
      {
        // The inner block destroys the server while its context is still this thread's default.
        RelayServer server(std::move(config), std::move(dir), [] { return wallClockMs(); });
        server_ = &server;
        // Port 0 gives a free port, so test runs side by side do not clash. The constructor waits
        // for this value, so the socket is listening before a test can send a request.
        port.set_value(server.listen({"127.0.0.1", 0, "", ""}).value());
        g_main_loop_run(loop_);
        server_ = nullptr;
      }
      g_main_context_pop_thread_default(context_);
    });
    port_ = ready.get();
  }
  ~ServerThread() {
    // The quit is queued to the server's thread, and the loop and context are released only after
    // that thread has ended.
    g_main_context_invoke(context_, [](gpointer loop) { g_main_loop_quit(static_cast<GMainLoop*>(loop)); return G_SOURCE_REMOVE; }, loop_);
    thread_.join();
    g_main_loop_unref(loop_);
    g_main_context_unref(context_);
  }

  // Runs recordRound between requests on the server's thread, as State has no lock. call and done
  // live on this stack frame, so the wait must last until the callback has used them.
  void record(const RoundReport& report) {
    std::promise<void> done;
    struct Call {
      ServerThread* self;
      const RoundReport* report;
      std::promise<void>* done;
    } call{this, &report, &done};
    g_main_context_invoke(context_, [](gpointer data) {
      auto* c = static_cast<Call*>(data);
      c->self->server_->recordRound(*c->report);
      c->done->set_value();
      return G_SOURCE_REMOVE;
    }, &call);
    done.get_future().wait();
  }

  Answer get(const std::string& path, std::vector<std::string> headers = {}, const char* method = "GET") const {
    Answer answer;
    CURL* curl = curl_easy_init();
    const std::string url = "http://127.0.0.1:" + std::to_string(port_) + path;
    curl_slist* list = nullptr;
    for (const auto& h : headers) list = curl_slist_append(list, h.c_str());
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // As a custom request, HEAD would leave libcurl waiting for a body that never comes; NOBODY
    // makes it expect none.
    if (std::string_view(method) == "HEAD") {
      curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    } else {
      curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method);
    }
    // Without this, libcurl would shorten /history/../relay.json to /relay.json before sending,
    // and the server would never receive the dots.
    curl_easy_setopt(curl, CURLOPT_PATH_AS_IS, 1L);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer.body);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &answer.headers);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 10L);
    if (curl_easy_perform(curl) == CURLE_OK) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answer.status);
    curl_slist_free_all(list);
    curl_easy_cleanup(curl);
    return answer;
  }

 private:
  GMainContext* context_ = g_main_context_new();
  GMainLoop* loop_ = g_main_loop_new(context_, FALSE);
  RelayServer* server_ = nullptr;
  std::thread thread_;
  int port_ = 0;
};

class Server : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at once apart; remove_all clears what an
    // earlier run with the same id may have left.
    dir_ = fs::temp_directory_path() / ("cambrel-serve-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    // The history file takes its name from the publish time passed here, not from the updatedAt of
    // the rates, which lies on another day.
    ASSERT_TRUE(publish(dir_, *builtInRates(), 1797552151000).ok());
    config_.sources.push_back({});
    // health looks sources up by name, so this must equal the name in the reports that the last
    // test records.
    config_.sources[0].name = "ecb";
    config_.allowOrigins = {"cambrel://localhost"};
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
  RelayConfig config_;
};

TEST_F(Server, ServesTheTableWithAStrongTagAndRevalidation) {
  ServerThread server(config_, dir_);
  const Answer first = server.get("/latest.json");
  ASSERT_EQ(first.status, 200);
  EXPECT_EQ(first.body, publishedText(*builtInRates()));
  EXPECT_EQ(first.headers.at("content-type"), "application/json");
  EXPECT_EQ(first.headers.at("cache-control"), "no-cache");
  const std::string etag = first.headers.at("etag");
  ASSERT_TRUE(etag.size() > 2 && etag.front() == '"' && etag.back() == '"') << etag;

  // The exact, weak, listed and wildcard forms must all give 304 without a body; a foreign tag
  // alone gets the full text. The current tag comes back either way.
  struct {
    std::string ifNoneMatch;
    long status;
  } cases[] = {
      {etag, 304}, {"W/" + etag, 304}, {"\"other\", " + etag, 304}, {"*", 304}, {"\"other\"", 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ifNoneMatch);
    const Answer again = server.get("/latest.json", {"If-None-Match: " + c.ifNoneMatch});
    EXPECT_EQ(again.status, c.status);
    EXPECT_EQ(again.headers.at("etag"), etag);
    EXPECT_EQ(again.body.empty(), c.status == 304);
  }

  // The server runs on with the first version cached. It must notice the new file by stat alone,
  // so the old tag now brings 200, a new tag and the new text.
  RatesDocument newer = *builtInRates();
  newer.updatedAt = "2026-12-18T00:02:31.000Z";
  ASSERT_TRUE(publish(dir_, newer, 1797552151000).ok());
  const Answer changed = server.get("/latest.json", {"If-None-Match: " + etag});
  EXPECT_EQ(changed.status, 200);
  EXPECT_NE(changed.headers.at("etag"), etag);
  EXPECT_EQ(changed.body, publishedText(newer));
  EXPECT_EQ(server.get("/history/2026-12-18.json").body, publishedText(newer));
}

TEST_F(Server, LetsOnlyTheAllowedOriginsReadAcrossOrigins) {
  ServerThread server(config_, dir_);
  struct {
    const char* origin;
    const char* allowed;  // nullptr: no header
  } cases[] = {
      {"cambrel://localhost", "cambrel://localhost"},
      {"https://evil.example", nullptr},
      {"null", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.origin);
    for (const char* method : {"GET", "OPTIONS"}) {
      const Answer answer = server.get("/latest.json", {std::string("Origin: ") + c.origin}, method);
      EXPECT_EQ(answer.status, std::string(method) == "GET" ? 200 : 204);
      EXPECT_EQ(answer.headers.contains("access-control-allow-origin"), c.allowed != nullptr);
      if (c.allowed) {
        EXPECT_EQ(answer.headers.at("access-control-allow-origin"), c.allowed);
      }
      // Vary is expected for refused origins too, as handle sets it before it looks at the origin.
      EXPECT_EQ(answer.headers.at("vary"), "Origin");
    }
  }
  EXPECT_FALSE(server.get("/latest.json").headers.contains("access-control-allow-origin"));
}

TEST_F(Server, AnswersNothingElse) {
  // This file exists, so the 404 for /relay.json below comes from the path check and not from a
  // missing file.
  std::ofstream(dir_ / "relay.json") << "{}";
  ServerThread server(config_, dir_);
  // The history path for the day before the publish fits the pattern and fails only for want of a
  // file, while the one with a one-digit month fails the pattern itself.
  struct {
    const char* path;
    const char* method;
    long status;
  } cases[] = {
      {"/", "GET", 404},
      {"/relay.json", "GET", 404},
      {"/latest.json.tmp", "GET", 404},
      {"/history/", "GET", 404},
      {"/history/2026-12-17.json", "GET", 404},
      {"/history/..%2Flatest.json", "GET", 400},  // refused by the HTTP library itself
      {"/history/../relay.json", "GET", 404},
      {"/history/2026-1-1.json", "GET", 404},
      {"/latest.json", "POST", 405},
      {"/latest.json", "HEAD", 200},
      {"/history/2026-12-18.json", "GET", 200},  // the day of the publish in SetUp
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.path);
    EXPECT_EQ(server.get(c.path, {}, c.method).status, c.status);
  }
}

TEST_F(Server, HealthSaysTheTablesAgeAndEachSourcesState) {
  ServerThread server(config_, dir_);
  using Json = nlohmann::json;
  // No round is recorded yet, so the status is "starting" although SetUp has published a table.
  Json before = Json::parse(server.get("/healthz").body);
  EXPECT_EQ(before["status"], "starting");
  EXPECT_EQ(before["updatedAt"], "2026-10-31T00:02:31.000Z");
  EXPECT_GT(before["ageSeconds"].get<std::int64_t>(), 0);

  RoundReport failed;
  failed.startedMs = failed.endedMs = 1797552151000;
  failed.sources = {{"ecb", false, false, false, "HTTP 503", std::nullopt, 0}};
  failed.refusal = "no source answered with fresh rates";
  server.record(failed);
  // Half an hour later (1800000 ms) the same failure comes again; both "since" values must stay at
  // the first round's start.
  failed.startedMs += 1800000;
  server.record(failed);
  const Answer answer = server.get("/healthz");
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.headers.at("cache-control"), "no-store");
  Json health = Json::parse(answer.body);
  // The source is failing as well, but "stale" outranks "degraded".
  EXPECT_EQ(health["status"], "stale");
  EXPECT_EQ(health["nothingPublishedSince"], "2026-12-18T00:02:31.000Z");  // the first of the two rounds
  EXPECT_EQ(health["sources"][0]["state"], "failing");
  EXPECT_EQ(health["sources"][0]["message"], "HTTP 503");
  EXPECT_EQ(health["sources"][0]["failingSince"], "2026-12-18T00:02:31.000Z");
  EXPECT_EQ(health["lastRound"]["refusal"], "no source answered with fresh rates");

  // The copy keeps the later start time. A published round with a fresh answer must clear
  // nothingPublishedSince and bring the source back to "ok".
  RoundReport good = failed;
  good.sources = {{"ecb", true, true, true, "", 1797552151000, 31}};
  good.published = true;
  good.refusal.clear();
  good.keptCodes = {"XAF"};
  server.record(good);
  health = Json::parse(server.get("/healthz").body);
  EXPECT_EQ(health["status"], "ok");
  EXPECT_FALSE(health.contains("nothingPublishedSince"));
  EXPECT_EQ(health["sources"][0]["state"], "ok");
  EXPECT_EQ(health["keptCodes"], Json::array({"XAF"}));

  // The last round was good, yet the status code follows the file alone.
  fs::remove(dir_ / "latest.json");
  EXPECT_EQ(server.get("/healthz").status, 503);
}

}  // namespace
}  // namespace cambrel::relay
