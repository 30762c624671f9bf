// RelayServer on loopback, asked with libcurl as a CDN or the program's web view would.
#include "relay/server.h"

#include "rates/built_in_rates.h"
#include "relay/merge.h"
#include "relay/publish.h"

#include <curl/curl.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace cambrel::relay {
namespace {

namespace fs = std::filesystem;

// What one request brought back. The status stays 0 when the transfer itself fails, so a lost
// connection can't pass for an HTTP answer.
struct Answer {
  long status = 0;
  std::string body;
  std::map<std::string, std::string> headers;  // lower-case names
};

// libcurl's write callback, handed the body in pieces that are not null-terminated. Returning any
// count but size * n would make libcurl abort the transfer.
std::size_t onBody(char* data, std::size_t size, std::size_t n, void* out) {
  static_cast<std::string*>(out)->append(data, size * n);
  return size * n;
}

// libcurl hands over one header line at a time, the status line and the closing blank line among
// them; having no colon, those two are skipped. `ETag: "a"` is stored under etag as "a" with its
// quotes. A header sent twice keeps its last value.
std::size_t onHeader(char* data, std::size_t size, std::size_t n, void* out) {
  std::string line(data, size * n);
  const std::size_t colon = line.find(':');
  if (colon != std::string::npos) {
    std::string name = line.substr(0, colon);
    // tolower is undefined for negative values, which a plain char can hold, hence the cast to
    // unsigned char first.
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string value = line.substr(colon + 1);
    value.erase(0, value.find_first_not_of(' '));
    // Drops the line ending. For an empty value find_last_not_of gives npos, and npos + 1 wraps to
    // 0, so the whole string is erased as it should be.
    value.erase(value.find_last_not_of("\r\n") + 1);
    (*static_cast<std::map<std::string, std::string>*>(out))[name] = value;
  }
  return size * n;
}

// The server as serve runs it, on its own threads, asked with libcurl as a CDN or the web view would.
class ServerThread {
 public:
  // By default it listens on a free loopback port with two threads, so tests don't compete for a
  // fixed port. A test that needs other limits passes its own options.
  ServerThread(RelayConfig config, fs::path dir, ListenOptions options = {"127.0.0.1", 0, "", "", 2})
      : server_(std::move(config), std::move(dir), [] { return wallClockMs(); }) {
    port_ = server_.listen(options).value();
  }

  void record(const RoundReport& report) { server_.recordRound(report); }
  int port() const { return port_; }

  // Uses a new libcurl handle per call, so each request comes on a connection of its own. `from`
  // picks the client's address, which matters where the server counts connections per address.
  Answer get(const std::string& path, std::vector<std::string> headers = {}, const char* method = "GET",
             const char* from = nullptr) const {
    Answer answer;
    CURL* curl = curl_easy_init();
    const std::string url = "http://127.0.0.1:" + std::to_string(port_) + path;
    curl_slist* list = nullptr;
    // Append returns the head of the list, which must be kept. libcurl reads the list during the
    // transfer without copying it, so it is freed after the perform.
    for (const auto& h : headers) list = curl_slist_append(list, h.c_str());
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // NOBODY makes libcurl send HEAD and expect no body. Setting HEAD as a custom method would
    // leave it waiting for the bytes that Content-Length announces.
    if (std::string_view(method) == "HEAD") {
      curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    } else {
      curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method);
    }
    // Without this libcurl resolves dot segments itself: /history/../relay.json would leave as
    // /relay.json and the server would not see the path under test.
    curl_easy_setopt(curl, CURLOPT_PATH_AS_IS, 1L);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer.body);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &answer.headers);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 10L);
    // The host! prefix makes libcurl read the string as an address to bind to and not as an
    // interface name.
    if (from) curl_easy_setopt(curl, CURLOPT_INTERFACE, (std::string("host!") + from).c_str());
    if (curl_easy_perform(curl) == CURLE_OK) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answer.status);
    curl_slist_free_all(list);
    curl_easy_cleanup(curl);
    return answer;
  }

 private:
  RelayServer server_;
  int port_ = 0;
};

// A TCP connection to the server from a loopback address of its own choosing.
int connectFrom(int port, const char* from = "127.0.0.1") {
  // Returns a descriptor the caller must close, or -1 if the connection fails. The local port is
  // left at 0, so the kernel picks one and many connections can share an address.
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  ::inet_pton(AF_INET, from, &local.sin_addr);
  ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
  sockaddr_in server{};
  server.sin_family = AF_INET;
  server.sin_port = htons(static_cast<std::uint16_t>(port));
  ::inet_pton(AF_INET, "127.0.0.1", &server.sin_addr);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Whether the server closed the connection within `ms` (after sending whatever it sent).
bool closedWithin(int fd, int ms, std::string* received = nullptr) {
  // The deadline is fixed once, on a clock that doesn't jump, so a server that keeps sending can't
  // stretch the wait.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (true) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    pollfd p{fd, POLLIN, 0};
    // A negative timeout would make poll wait for ever, so time left is held at 0 or more. At 0 it
    // still reports what has already arrived. A timeout or a poll error counts as not closed.
    if (::poll(&p, 1, static_cast<int>(std::max<std::int64_t>(0, left.count()))) <= 0) return false;
    char buffer[16384];
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    // Zero is an orderly close and a negative result a reset; both count as closed. Data before
    // the close has to be read off first, which is why this loops.
    if (n <= 0) return true;
    if (received) received->append(buffer, static_cast<std::size_t>(n));
  }
}

// What a raw exchange showed. If the connection could not be made, the defaults stand: no answers
// and not closed.
struct Exchange {
  int answers = 0;
  std::string firstLine;
  bool closed = false;
};

// Raw bytes sent on one connection, and what came back within a second.
Exchange exchange(int port, const std::string& bytes) {
  Exchange out;
  const int fd = connectFrom(port);
  if (fd < 0) return out;
  ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
  std::string received;
  // When the server keeps the connection open this takes the full second, which also gives a
  // second answer time to arrive.
  out.closed = closedWithin(fd, 1000, &received);
  ::close(fd);
  out.firstLine = received.substr(0, received.find("\r\n"));
  // Counts status lines anywhere in the received bytes, so two answers on one connection give 2.
  // Stepping `at` forward by one keeps find from returning the same match again.
  for (std::size_t at = 0; (at = received.find("HTTP/1.1 ", at)) != std::string::npos; ++at) ++out.answers;
  return out;
}

// Gives each test a published folder and a config with one source and one allowed origin. Tests
// start their own server on these, so they can add files or change options first.
class Server : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's folder; the
    // removal clears what an earlier run under the same id left.
    dir_ = fs::temp_directory_path() / ("cambrel-serve-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    // The time is 2026-12-18T00:02:31Z in milliseconds, which puts the day's copy at
    // history/2026-12-18.json. The table's own updatedAt is an earlier date, so the two must not
    // be mixed up.
    ASSERT_TRUE(publish(dir_, *builtInRates(), 1797552151000).ok());
    config_.sources.push_back({});
    config_.sources[0].name = "ecb";
    config_.allowOrigins = {"cambrel://localhost"};
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
  RelayConfig config_;
};

// Takes the tag from a first answer, offers it back in several forms, then publishes a changed
// table and checks that the old tag no longer matches.
TEST_F(Server, ServesTheTableWithAStrongTagAndRevalidation) {
  ServerThread server(config_, dir_);
  const Answer first = server.get("/latest.json");
  ASSERT_EQ(first.status, 200);
  EXPECT_EQ(first.body, publishedText(*builtInRates()));
  EXPECT_EQ(first.headers.at("content-type"), "application/json");
  EXPECT_EQ(first.headers.at("cache-control"), "no-cache");
  const std::string etag = first.headers.at("etag");
  // A weak tag would start with W/ and fail the first-character check; the size check rules out an
  // empty pair of quotes.
  ASSERT_TRUE(etag.size() > 2 && etag.front() == '"' && etag.back() == '"') << etag;

  struct {
    std::string ifNoneMatch;
    long status;
  } cases[] = {
      {etag, 304}, {"W/" + etag, 304}, {"\"other\", " + etag, 304}, {"*", 304}, {"\"other\"", 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ifNoneMatch);
    // If-None-Match compares weakly, so the W/ form matches too, as does the tag anywhere in a
    // list. The star matches whatever is there.
    const Answer again = server.get("/latest.json", {"If-None-Match: " + c.ifNoneMatch});
    EXPECT_EQ(again.status, c.status);
    EXPECT_EQ(again.headers.at("etag"), etag);
    EXPECT_EQ(again.body.empty(), c.status == 304);
  }

  RatesDocument newer = *builtInRates();
  // Changing this one field changes the published text and so must change the tag. The publish
  // time stays the same, so the same day's history file is replaced, as the last check shows.
  newer.updatedAt = "2026-12-18T00:02:31.000Z";
  ASSERT_TRUE(publish(dir_, newer, 1797552151000).ok());
  const Answer changed = server.get("/latest.json", {"If-None-Match: " + etag});
  EXPECT_EQ(changed.status, 200);
  EXPECT_NE(changed.headers.at("etag"), etag);
  EXPECT_EQ(changed.body, publishedText(newer));
  EXPECT_EQ(server.get("/history/2026-12-18.json").body, publishedText(newer));
}

// Tries each origin with a plain GET and with the OPTIONS a browser sends as a preflight. A
// refused origin still gets the normal status; the missing header is what makes the browser
// withhold the answer.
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
      // Expected for refused origins too: without it a shared cache could hand an answer stored
      // without the CORS header to the allowed origin.
      EXPECT_EQ(answer.headers.at("vary"), "Origin");
    }
  }
  EXPECT_FALSE(server.get("/latest.json").headers.contains("access-control-allow-origin"));
}

TEST_F(Server, AnswersNothingElse) {
  // The file really exists in the served folder, so a 404 for it shows the route being refused and
  // not a file being absent.
  std::ofstream(dir_ / "relay.json") << "{}";
  ServerThread server(config_, dir_);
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
      {"/history/..%2Flatest.json", "GET", 404},
      {"/history/%2E%2E/relay.json", "GET", 404},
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

// Walks the health answer through its states in order: no round yet, two failed rounds, a good
// round, then no table at all. Each step builds on the rounds recorded before it.
TEST_F(Server, HealthSaysTheTablesAgeAndEachSourcesState) {
  ServerThread server(config_, dir_);
  using Json = nlohmann::json;
  Json before = Json::parse(server.get("/healthz").body);
  EXPECT_EQ(before["status"], "starting");
  // This is the date inside the table, not the time it was published in SetUp.
  EXPECT_EQ(before["updatedAt"], "2026-10-31T00:02:31.000Z");
  EXPECT_GT(before["ageSeconds"].get<std::int64_t>(), 0);

  RoundReport failed;
  failed.startedMs = failed.endedMs = 1797552151000;
  failed.sources = {{"ecb", false, false, false, "HTTP 503", std::nullopt, 0}};
  failed.refusal = "no source answered with fresh rates";
  server.record(failed);
  // Thirty minutes later. The since fields must keep the first failure: taken from this round's
  // start they would read 00:32:31 and not 00:02:31.
  failed.startedMs += 1800000;
  server.record(failed);
  const Answer answer = server.get("/healthz");
  // A stale table is still served, so health stays at 200 and tells of the trouble in its body;
  // the 503 comes at the end, when latest.json is gone.
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.headers.at("cache-control"), "no-store");
  Json health = Json::parse(answer.body);
  EXPECT_EQ(health["status"], "stale");
  EXPECT_EQ(health["nothingPublishedSince"], "2026-12-18T00:02:31.000Z");  // the first of the two rounds
  EXPECT_EQ(health["sources"][0]["state"], "failing");
  EXPECT_EQ(health["sources"][0]["message"], "HTTP 503");
  EXPECT_EQ(health["sources"][0]["failingSince"], "2026-12-18T00:02:31.000Z");
  EXPECT_EQ(health["lastRound"]["refusal"], "no source answered with fresh rates");

  RoundReport good = failed;
  good.sources = {{"ecb", true, true, true, "", 1797552151000, 31}};
  good.published = true;
  good.refusal.clear();
  good.keptCodes = {"XAF"};
  server.record(good);
  health = Json::parse(server.get("/healthz").body);
  EXPECT_EQ(health["status"], "ok");
  // One published round must clear the mark, or health would go on reporting an outage that is
  // over.
  EXPECT_FALSE(health.contains("nothingPublishedSince"));
  EXPECT_EQ(health["sources"][0]["state"], "ok");
  EXPECT_EQ(health["keptCodes"], Json::array({"XAF"}));

  fs::remove(dir_ / "latest.json");
  EXPECT_EQ(server.get("/healthz").status, 503);
}

}  // namespace
}  // namespace cambrel::relay

namespace cambrel::relay {
namespace {

// Each bad case puts a second request behind the first, where a proxy and the server could
// disagree on whether it is body or a new request. One answer and a close show that those bytes
// were not served as a request.
TEST_F(Server, RefusesAmbiguousFramingAndClosesTheConnection) {
  ServerThread server(config_, dir_);
  const std::string hidden = "GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n";
  struct {
    const char* what;
    std::string request;
    const char* firstLine;
    int answers;
    bool closed;
  } cases[] = {
      {"Content-Length and Transfer-Encoding",
       "GET /latest.json HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n" + hidden,
       "HTTP/1.1 400 Bad Request", 1, true},
      {"a space before the colon",
       "GET /latest.json HTTP/1.1\r\nHost: x\r\nTransfer-Encoding : chunked\r\n\r\n0\r\n\r\n" + hidden,
       "HTTP/1.1 400 Bad Request", 1, true},
      {"two lengths", "GET /latest.json HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\nContent-Length: 37\r\n\r\n" + hidden,
       "HTTP/1.1 400 Bad Request", 1, true},
      {"an unknown coding", "GET /latest.json HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: gzip\r\n\r\n" + hidden,
       "HTTP/1.1 400 Bad Request", 1, true},
      {"a body to a GET", "GET /latest.json HTTP/1.1\r\nHost: x\r\nContent-Length: 37\r\n\r\n" + hidden,
       "HTTP/1.1 400 Bad Request", 1, true},
      {"a POST's body is never read", "POST /latest.json HTTP/1.1\r\nHost: x\r\nContent-Length: 37\r\n\r\n" + hidden,
       "HTTP/1.1 405 Method Not Allowed", 1, true},
      {"two plain requests on a kept connection", "GET /latest.json HTTP/1.1\r\nHost: x\r\n\r\n" + hidden,
       "HTTP/1.1 200 OK", 2, false},
  };
  // The last case is the control: the same trailing request after a plain GET must get its own
  // answer on an open connection, which proves that a second answer would be seen.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Exchange e = exchange(server.port(), c.request);
    EXPECT_EQ(e.firstLine, c.firstLine);
    EXPECT_EQ(e.answers, c.answers);
    EXPECT_EQ(e.closed, c.closed);
  }
}

TEST_F(Server, ServesPastDaysAndSeriesButNoLinkOrSpecialFile) {
  // A sibling of the served folder and not inside it, so TearDown doesn't remove it and the test
  // has to.
  const fs::path outside = dir_.string() + "-outside";
  fs::create_directories(outside / "EUR");
  std::ofstream(outside / "secret.json") << "{\"secret\":1}";
  std::ofstream(outside / "EUR" / "2025.json") << "{\"secret\":2}";
  // The link has a valid day name and a readable target, so a 404 can come just from refusing
  // links.
  fs::create_symlink(outside / "secret.json", dir_ / "history" / "2026-12-01.json");
  ::mkfifo((dir_ / "history" / "2026-12-02.json").c_str(), 0644);
  fs::create_directories(dir_ / "series" / "EUR");
  std::ofstream(dir_ / "series" / "EUR" / "2025.json") << "{\"code\":\"EUR\"}";
  std::ofstream(dir_ / "series" / "EUR" / "weekly.json") << "{\"code\":\"EUR\"}";
  // Here the link is a folder in the middle of the path and the last part is a regular file; a
  // check of the last part alone would let it through.
  fs::create_symlink(outside, dir_ / "series" / "GBP");
  ServerThread server(config_, dir_);
  struct {
    const char* path;
    long status;
    const char* cacheControl;
  } cases[] = {
      {"/series/EUR/2025.json", 200, "public, max-age=31536000, immutable"},
      {"/series/EUR/weekly.json", 200, "no-cache"},
      {"/history/2026-12-18.json", 200, "immutable"},  // a closed day by now
      {"/history/2026-12-01.json", 404, nullptr},      // a link to a file outside
      {"/history/2026-12-02.json", 404, nullptr},      // a FIFO: refused, not waited on
      {"/series/GBP/2025.json", 404, nullptr},         // a linked folder
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const Answer answer = server.get(c.path, {"Origin: cambrel://localhost"});
    EXPECT_EQ(answer.status, c.status);
    // Must come before the header checks: the refused cases carry a null cacheControl, which find
    // can't take.
    if (c.status != 200) {
      EXPECT_EQ(answer.body.find("secret"), std::string::npos);
      continue;
    }
    // Looks for a part of the value, so the history case asks for immutable and leaves the other
    // directives open.
    EXPECT_NE(answer.headers.at("cache-control").find(c.cacheControl), std::string::npos);
    EXPECT_EQ(answer.headers.at("access-control-allow-origin"), "cambrel://localhost");
    EXPECT_EQ(server.get(c.path, {"If-None-Match: " + answer.headers.at("etag")}).status, 304);
  }
  fs::remove_all(outside);
}

// Idle connections past the per-address cap are closed at once, the rest after the idle timeout;
// a client from elsewhere is answered all along.
TEST_F(Server, AnIdleFloodNeitherStopsNorOutlivesTheServer) {
  ListenOptions options{"127.0.0.1", 0, "", "", 1};  // one thread: the poll() loop
  options.maxPerAddress = 16;
  options.idleTimeoutSeconds = 1;
  ServerThread server(config_, dir_, options);
  std::vector<int> flood;
  for (int i = 0; i < 200; ++i) {
    // The kernel completes a connection from the listen backlog before the server accepts it, so
    // one past the cap still connects here and is closed afterwards.
    const int fd = connectFrom(server.port());
    if (fd >= 0) flood.push_back(fd);
  }
  EXPECT_EQ(server.get("/latest.json", {}, "GET", "127.0.0.2").status, 200);
  int closedAtOnce = 0;
  for (int fd : flood) closedAtOnce += closedWithin(fd, 1, nullptr) ? 1 : 0;
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  for (int fd : flood) closedAtOnce += closedWithin(fd, 1, nullptr) ? 1 : 0;
  EXPECT_GE(closedAtOnce, 200 - 16);
  int closedLater = 0;
  for (int fd : flood) closedLater += closedWithin(fd, 3000, nullptr) ? 1 : 0;
  // A socket found closed earlier reads as closed again, so the expected count is the whole flood.
  // Three seconds leaves room for the one-second idle timeout.
  EXPECT_EQ(closedLater, static_cast<int>(flood.size()));
  for (int fd : flood) ::close(fd);
  // The library gives an address's slots back on its loop's next turn after closing, which a client
  // may beat by a moment; the server must answer again soon, not at once.
  long status = 0;
  // This request comes from the flood's own address, so it needs one of the slots being given
  // back. The first try goes out at once, the others 50 ms apart.
  for (int i = 0; i < 40 && status != 200; ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    status = server.get("/latest.json").status;
  }
  EXPECT_EQ(status, 200);
}

// The idle timeout resets with every byte: a request trickled in a byte at a time is closed once it
// is late, while a kept connection whose requests each come whole stays.
TEST_F(Server, ATrickledRequestIsClosedOnceLate) {
  ListenOptions options{"127.0.0.1", 0, "", "", 2};
  // Longer than the request limit and than the whole trickle, so a close of the slow connection
  // must come from requestSeconds.
  options.idleTimeoutSeconds = 5;
  options.requestSeconds = 1;
  ServerThread server(config_, dir_, options);
  const int slow = connectFrom(server.port());
  const int kept = connectFrom(server.port());
  // 91 bytes long, while the loop sends 40 at most, so the slow request can't complete and be
  // answered.
  const std::string request = "GET /latest.json HTTP/1.1\r\nHost: x\r\nX-Padding: " + std::string(40, 'a') + "\r\n\r\n";
  bool slowClosed = false;
  int answers = 0;
  for (std::size_t i = 0; i < 40 && !slowClosed; ++i) {  // 40 bytes over 4 s at most
    // A failed send means the connection is already gone. Otherwise the 100 ms wait both watches
    // for the close and paces the bytes.
    slowClosed = ::send(slow, request.data() + i, 1, MSG_NOSIGNAL) != 1 || closedWithin(slow, 100);
    if (i % 6 == 0) {
      std::string answer;
      ::send(kept, request.data(), request.size(), MSG_NOSIGNAL);
      // Returning false is the wanted result: the wait runs out with the connection open, having
      // gathered the answer on the way.
      EXPECT_FALSE(closedWithin(kept, 100, &answer));
      answers += answer.starts_with("HTTP/1.1 200") ? 1 : 0;
    }
  }
  EXPECT_TRUE(slowClosed);
  // The whole requests go out at i = 0 and i = 6, about 0.7 s in, so two are answered before the
  // slow connection reaches its one-second limit.
  EXPECT_GE(answers, 2);
  ::close(slow);
  ::close(kept);
}

// The real program under a descriptor limit of 64: connections past what it can take are refused,
// clients that close kept connections leave nothing behind, and it answers again once the flood ends.
TEST_F(Server, RecoversFromRunningOutOfDescriptors) {
  const fs::path config = dir_ / "relay-config.json";
  std::ofstream(config) << R"({"sources":[{"name":"a","kind":"json","url":"https://127.0.0.1:1/x","timeoutMs":200}]})";
  // Starts the program in a child process and returns its id; *output receives the read end of a
  // pipe carrying its stdout and stderr, which the caller must close.
  auto start = [&](rlim_t descriptors, int port, int* output) {
    int pipeEnds[2];
    EXPECT_EQ(::pipe(pipeEnds), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
      // Sets the soft and the hard limit alike, so the program can't simply raise its own limit
      // again.
      const rlimit limit{descriptors, descriptors};
      ::setrlimit(RLIMIT_NOFILE, &limit);
      ::dup2(pipeEnds[1], 1);
      ::dup2(pipeEnds[1], 2);
      // Port 0 lets the program choose. The cap per address is turned off below, since the whole
      // flood comes from one address and the descriptor limit is what should refuse it.
      const std::string listen = "127.0.0.1:" + std::to_string(port);
      ::execl(CAMBREL_RELAY_BINARY, CAMBREL_RELAY_BINARY, "serve", "--config", config.c_str(), "--dir", dir_.c_str(),
              "--listen", listen.c_str(), "--threads", "2", "--max-per-address", "0", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(pipeEnds[1]);
    *output = pipeEnds[0];
    return pid;
  };
  // Too few to serve at all: it says so and exits non-zero rather than stay up deaf.
  int output = -1;
  pid_t pid = start(24, 0, &output);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ::close(output);
  // Status 1 is the program's own refusal; a failed exec would give 127 and not pass for it.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);

  pid = start(64, 0, &output);
  FILE* lines = ::fdopen(output, "r");
  char line[256] = {};
  int port = 0;
  // Blocks until the program prints its first line, so the test waits for it to be listening and
  // learns the chosen port from the same line.
  ASSERT_TRUE(std::fgets(line, sizeof line, lines));
  ASSERT_EQ(std::sscanf(line, "listening on http://127.0.0.1:%d", &port), 1) << line;
  CURL* kept = curl_easy_init();  // a client whose connection was taken before the flood
  // A handle passed in keeps its connection open between calls; without one, the cleanup closes
  // the connection after the answer.
  auto ask = [&](CURL* reuse = nullptr) {
    CURL* curl = reuse ? reuse : curl_easy_init();
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/latest.json";
    std::string body;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
    // Set again on each call, because it points at a local that is gone once the call returns.
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 5L);
    long code = 0;
    if (curl_easy_perform(curl) == CURLE_OK) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
    if (!reuse) curl_easy_cleanup(curl);
    return code;
  };
  // Kept connections the client closes, far more than the limit, one after another.
  for (int i = 0; i < 300; ++i) ASSERT_EQ(ask(), 200) << "request " << i;
  // Opens the kept connection now, while descriptors are still free.
  ASSERT_EQ(ask(kept), 200);
  std::vector<int> flood;
  for (int i = 0; i < 200; ++i) {
    const int fd = connectFrom(port);
    if (fd >= 0) flood.push_back(fd);
  }
  int refused = 0;
  for (int fd : flood) refused += closedWithin(fd, 20, nullptr) ? 1 : 0;
  // With 64 descriptors in all, at least 136 of 200 connections can't be held; asking for more
  // than 100 leaves a margin.
  EXPECT_GT(refused, 100);
  long keptCode = 0;
  curl_easy_getinfo(kept, CURLINFO_NUM_CONNECTS, &keptCode);
  EXPECT_EQ(ask(kept), 200);
  // libcurl reports how many new connections the last transfer needed. A quiet reconnect would
  // still give 200 but count 1 here.
  curl_easy_getinfo(kept, CURLINFO_NUM_CONNECTS, &keptCode);
  EXPECT_EQ(keptCode, 0);  // answered on its kept connection
  curl_easy_cleanup(kept);
  for (int fd : flood) ::close(fd);
  long code = 0;
  // The server needs a moment to notice the closed flood and free its descriptors, so it gets up
  // to 50 tries, 100 ms apart.
  for (int attempt = 0; attempt < 50 && code != 200; ++attempt) {
    code = ask();
    if (code != 200) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_EQ(code, 200);
  // With WNOHANG, waitpid returns 0 while the child runs and its id once it has exited.
  EXPECT_EQ(::waitpid(pid, &status, WNOHANG), 0);  // still running
  ::kill(pid, SIGTERM);
  ::waitpid(pid, &status, 0);
  std::fclose(lines);
  // Death by the signal itself would fail WIFEXITED, so this requires the program to handle
  // SIGTERM and exit with 0.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
}  // namespace cambrel::relay
