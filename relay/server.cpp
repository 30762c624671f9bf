/*
 * Serves the published folder through libmicrohttpd. Connection callbacks count and track sockets;
 * the request callback checks the framing, turns the path into a route and answers from ready-made
 * cached responses or with a health document. State holds what those threads share, under three
 * mutexes: one for tracked connections and the watchdog's flag, one for cached files, one for the
 * results of rounds. listen opens the folder and sets the limits before it starts the daemon,
 * since callbacks may run from that moment, and the destructor stops the daemon before the
 * watchdog.
 */
#include "relay/server.h"

#include "relay/folder.h"
#include "relay/merge.h"
#include "relay/publish.h"
#include "relay/routes.h"
#include "rates/timestamp.h"

#include <microhttpd.h>
#include <nlohmann/json.hpp>
#include <sodium.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <limits>
#include <unordered_set>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace cambrel::relay {
namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

// A published file is a few kilobytes; anything far larger is not ours to serve.
constexpr std::size_t kMaxServedBytes = 4 * 1024 * 1024;
// Beyond this many cached files (a long history browsed through), the cache starts again.
constexpr std::size_t kMaxCachedFiles = 512;

// What is remembered of a source between rounds. updatedMs keeps the time from its last answer
// even while it fails, and failingSinceMs covers a run of stale answers as well as missing ones.
struct SourceHealth {
  std::string state = "unknown";  // "ok", "stale", "failing"
  std::string message;
  std::optional<std::int64_t> updatedMs;
  std::optional<std::int64_t> failingSinceMs;
};

// Deadlines use the steady clock, so that setting the system time neither cuts connections early
// nor keeps late ones open.
std::int64_t steadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The largest value, so the watchdog's comparison with the current time passes over a connection
// that is not waiting for a request.
constexpr std::int64_t kNoDeadline = std::numeric_limits<std::int64_t>::max();

// A connection and the time by which its next request must have come whole.
struct Tracked {
  MHD_Connection* connection;
  // Written by the library's threads and by the watchdog without a common lock, hence atomic.
  std::atomic<std::int64_t> deadlineMs;
};

// Drops only our own reference. libmicrohttpd counts references, so a response already queued on a
// connection stays alive until it is sent, even if the cache lets go of it meanwhile.
struct ResponseFree {
  void operator()(MHD_Response* r) const { MHD_destroy_response(r); }
};
using ResponsePtr = std::unique_ptr<MHD_Response, ResponseFree>;

// One version of one file, with its answers made once: slot 0 for a request without an allowed
// Origin, slot i + 1 for allowOrigins[i]; each a 200 and a 304.
struct CachedFile {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  struct timespec modified {};
  std::string etag;
  std::vector<ResponsePtr> ok, notModified;

  // A file replaced by rename shows up as another inode, one rewritten in place as another size or
  // modification time. The check needs only an fstat, so an unchanged file is not read or hashed
  // again.
  bool same(const struct stat& info) const {
    return info.st_dev == device && info.st_ino == inode && info.st_size == size &&
           info.st_mtim.tv_sec == modified.tv_sec && info.st_mtim.tv_nsec == modified.tv_nsec;
  }
};

// A matching If-None-Match names the current tag (weakly or not) or "*".
bool matches(const char* ifNoneMatch, const std::string& etag) {
  if (!ifNoneMatch) return false;
  std::string_view list(ifNoneMatch);
  while (!list.empty()) {
    const std::size_t comma = list.find(',');
    // Without a comma, find gives npos and substr takes the whole rest. For the header "a", W/"b"
    // the passes look at "a" and then "b", with blanks and the W/ mark removed.
    std::string_view item = list.substr(0, comma);
    while (!item.empty() && (item.front() == ' ' || item.front() == '\t')) item.remove_prefix(1);
    while (!item.empty() && (item.back() == ' ' || item.back() == '\t')) item.remove_suffix(1);
    if (item.starts_with("W/")) item.remove_prefix(2);
    if (item == "*" || item == etag) return true;
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return false;
}

// Builds the tag from the content alone, so a file published again with the same bytes keeps its
// tag and clients still get a 304. The first 16 of the 32 digest bytes give 32 hex digits, 34
// characters with the quotes that belong to the tag.
std::string strongTag(const std::string& bytes) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  static constexpr char kHex[] = "0123456789abcdef";
  std::string tag = "\"";
  for (int i = 0; i < 16; ++i) {
    // High half first: the byte 0xAF adds "a", then "f".
    tag += kHex[digest[i] >> 4];
    tag += kHex[digest[i] & 15];
  }
  return tag + "\"";
}

bool isTokenChar(unsigned char c) {
  // The unsigned parameter matters because isalnum is undefined for negative values. strchr also
  // finds the string's closing NUL, so zero would count as a token character; noteHeader does not
  // pass one, as it stops at strlen.
  return std::isalnum(c) || std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
}

bool sameName(const char* a, const char* b) { return ::strcasecmp(a, b) == 0; }

// What framing the request's headers declare; anything a proxy in front might read otherwise is bad.
struct Framing {
  int contentLengths = 0;
  std::string contentLength;
  bool conflictingLengths = false;
  int transferEncodings = 0;
  std::string transferEncoding;
  bool badName = false;
};

// Called by the library once for each header, adding to the Framing behind data. An empty name or
// one with a character outside the token set settles the verdict, so MHD_NO ends the walk there.
MHD_Result noteHeader(void* data, MHD_ValueKind, const char* key, const char* value) {
  auto& f = *static_cast<Framing*>(data);
  if (!key || !*key || !std::all_of(key, key + std::strlen(key), [](char c) { return isTokenChar(static_cast<unsigned char>(c)); })) {
    f.badName = true;
    return MHD_NO;
  }
  const std::string text = value ? value : "";
  if (sameName(key, MHD_HTTP_HEADER_CONTENT_LENGTH)) {
    // The first length has nothing to be compared with. Repeats are compared as text with the one
    // before: "5" and "5" agree, while "5" and "05" conflict although the numbers are equal.
    if (f.contentLengths++ > 0 && text != f.contentLength) f.conflictingLengths = true;
    f.contentLength = text;
  } else if (sameName(key, MHD_HTTP_HEADER_TRANSFER_ENCODING)) {
    ++f.transferEncodings;
    f.transferEncoding = text;
  }
  return MHD_YES;
}

bool ambiguous(MHD_Connection* connection) {
  Framing f;
  MHD_get_connection_values(connection, MHD_HEADER_KIND, noteHeader, &f);
  if (f.badName || f.conflictingLengths) return true;
  if (f.transferEncodings == 0) return false;
  // With a Transfer-Encoding present, the one accepted form is a single header saying "chunked",
  // in any case, and no Content-Length beside it.
  return f.contentLengths > 0 || f.transferEncodings > 1 || ::strcasecmp(f.transferEncoding.c_str(), "chunked") != 0;
}

// libmicrohttpd's own words on a connection it refused or a client that went wrong: at most one line
// a second, so that a flood cannot fill the journal.
void logRarely(void*, const char* format, va_list args) {
  static std::atomic<std::int64_t> last{0};
  const std::int64_t now =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
  std::int64_t before = last.load();
  // Several threads may arrive in the same second; the exchange lets one of them move last forward
  // and print, and the others drop their line.
  if (now == before || !last.compare_exchange_strong(before, now)) return;
  std::fputs("cambrel-relay: ", stderr);
  std::vfprintf(stderr, format, args);
  std::fflush(stderr);
}

// The library cannot go on (a lock or a thread it relies on failed): exit so the service manager
// starts the relay again, rather than stay up and answer nothing.
void onPanic(void*, const char* file, unsigned int line, const char* reason) {
  std::fprintf(stderr, "cambrel-relay: the HTTP server cannot go on (%s at %s:%u)\n", reason ? reason : "?",
               file ? file : "?", line);
  // _Exit runs no destructors or exit handlers, which might wait on the very lock or thread that
  // failed.
  std::_Exit(70);
}

std::optional<std::string> readWhole(const fs::path& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return std::nullopt;
  std::string bytes;
  char buffer[8192];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
  // fread returns 0 both at the end of the file and on an error; ferror tells them apart, so a
  // partly read certificate or key is not taken as whole.
  const bool failed = std::ferror(f);
  std::fclose(f);
  if (failed) return std::nullopt;
  return bytes;
}

}  // namespace

// The callbacks and the watchdog hold a raw pointer to this object, so it must stay at one address
// and outlive both the daemon and the watchdog thread.
struct RelayServer::State {
  RelayConfig config;
  fs::path dir;
  NowFunction now;
  Fd folder;
  MHD_Daemon* daemon = nullptr;
  unsigned limit = 0;
  // Connections between their STARTED and CLOSED notices; onAccept compares this with limit.
  std::atomic<unsigned> open{0};

  // The idle timeout resets with every byte, so a client that trickles its headers a byte at a time
  // would hold its connection for ever: a watchdog closes any whose request is late.
  std::int64_t requestMs = 10000;
  std::mutex trackedMutex;
  std::unordered_set<Tracked*> tracked;
  std::condition_variable watchdogWake;
  bool stopping = false;
  std::thread watchdog;

  // Runs on its own thread and holds trackedMutex except while waiting, so no entry can be freed
  // during a pass. Passes come about 250 ms apart: with requestMs at 10000, a connection whose
  // headers are not complete is cut roughly 10 to 10.25 seconds after it opened.
  void watch() {
    std::unique_lock lock(trackedMutex);
    while (!watchdogWake.wait_for(lock, std::chrono::milliseconds(250), [&] { return stopping; })) {
      const std::int64_t now = steadyMs();
      for (Tracked* t : tracked) {
        if (t->deadlineMs.load(std::memory_order_relaxed) > now) continue;
        // The library closes a connection only after telling onConnection, which waits for this
        // lock: the descriptor is still this connection's.
        const MHD_ConnectionInfo* info = MHD_get_connection_info(t->connection, MHD_CONNECTION_INFO_CONNECTION_FD);
        // Shuts the socket down without closing it, because the library owns the descriptor. The
        // library then notices the end of the stream, closes the connection itself and reports
        // that to onConnection.
        if (info) ::shutdown(info->connect_fd, SHUT_RDWR);
        // Keeps the next pass from shutting down the same socket again while the library is still
        // closing it.
        t->deadlineMs.store(kNoDeadline, std::memory_order_relaxed);
      }
    }
  }

  // The socket context is the pointer onConnection stored when the connection started. It belongs
  // to the connection, unlike the per-request context that onRequest uses.
  static Tracked* trackedOf(MHD_Connection* connection) {
    const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    return info ? static_cast<Tracked*>(info->socket_context) : nullptr;
  }

  std::mutex filesMutex;
  // Keyed by the route's relative file name. Shared pointers let a thread finish with an entry
  // that another thread has just replaced or cleared from the map.
  std::map<std::string, std::shared_ptr<const CachedFile>> files;

  mutable std::mutex healthMutex;
  std::map<std::string, SourceHealth> sources;
  std::optional<RoundReport> lastRound;
  // The start of the first round in the current run of rounds that published nothing; empty again
  // once one publishes.
  std::optional<std::int64_t> nothingPublishedSinceMs;

  // 0: no CORS; i + 1: allowOrigins[i].
  std::size_t originSlot(MHD_Connection* connection) const {
    const char* origin = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_ORIGIN);
    if (!origin) return 0;
    const auto& allowed = config.allowOrigins;
    // An exact, case-sensitive comparison of the whole Origin. With two allowed origins the result
    // is 0, 1 or 2, which is also the index into a CachedFile's answers.
    const auto it = std::find(allowed.begin(), allowed.end(), origin);
    return it == allowed.end() ? 0 : static_cast<std::size_t>(it - allowed.begin()) + 1;
  }

  void addCors(MHD_Response* response, std::size_t slot) const {
    // Sent for slot 0 too: a shared cache must not hand an answer made without CORS headers to a
    // page from an allowed origin.
    MHD_add_response_header(response, "Vary", "Origin");
    if (slot == 0) return;
    MHD_add_response_header(response, "Access-Control-Allow-Origin", config.allowOrigins[slot - 1].c_str());
    MHD_add_response_header(response, "Access-Control-Allow-Methods", "GET, HEAD");
    MHD_add_response_header(response, "Access-Control-Max-Age", "86400");
  }

  ResponsePtr make(const std::string& body, const char* type, std::size_t slot) const {
    // The library takes its own copy because the body is often a temporary, and cached responses
    // outlive the buffer the file was read into.
    ResponsePtr response(MHD_create_response_from_buffer(body.size(), const_cast<char*>(body.data()),
                                                         MHD_RESPMEM_MUST_COPY));
    if (!response) return nullptr;
    if (type) MHD_add_response_header(response.get(), MHD_HTTP_HEADER_CONTENT_TYPE, type);
    addCors(response.get(), slot);
    return response;
  }

  MHD_Result send(MHD_Connection* connection, unsigned status, const ResponsePtr& response) {
    if (!response) return MHD_NO;  // out of memory: the connection is dropped
    // Queueing takes a reference of its own, so the caller may release the response as soon as
    // this returns.
    return MHD_queue_response(connection, status, response.get());
  }

  MHD_Result sendText(MHD_Connection* connection, unsigned status, const std::string& body, const char* type,
                      std::size_t slot, const char* cacheControl = nullptr, bool close = false) {
    ResponsePtr response = make(body, type, slot);
    if (response && cacheControl) MHD_add_response_header(response.get(), MHD_HTTP_HEADER_CACHE_CONTROL, cacheControl);
    if (response && status == MHD_HTTP_METHOD_NOT_ALLOWED) MHD_add_response_header(response.get(), "Allow", "GET, HEAD, OPTIONS");
    if (response && close) MHD_add_response_header(response.get(), MHD_HTTP_HEADER_CONNECTION, "close");
    return send(connection, status, response);
  }

  // The file's answers, made again only when the file changed.
  std::shared_ptr<const CachedFile> file(const Route& route) {
    // Opened before anything is checked, so that the size, the identity and the bytes all come
    // from one descriptor, even if the name is pointed at a new file meanwhile.
    Fd fd = openRegularBeneath(folder.get(), route.file);
    if (!fd) return nullptr;
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0 || static_cast<std::size_t>(info.st_size) > kMaxServedBytes) return nullptr;
    {
      std::lock_guard lock(filesMutex);
      const auto it = files.find(route.file);
      if (it != files.end() && it->second->same(info)) return it->second;
    }
    std::string bytes;
    bytes.resize(static_cast<std::size_t>(info.st_size));
    std::size_t got = 0;
    while (got < bytes.size()) {
      const ssize_t n = ::pread(fd.get(), bytes.data() + got, bytes.size() - got, static_cast<off_t>(got));
      if (n < 0 && errno == EINTR) continue;
      // Zero here means the file became shorter after fstat. Giving up avoids caching a body
      // padded with the zero bytes that resize put there.
      if (n <= 0) return nullptr;
      got += static_cast<std::size_t>(n);
    }
    auto cached = std::make_shared<CachedFile>();
    cached->device = info.st_dev;
    cached->inode = info.st_ino;
    cached->size = info.st_size;
    cached->modified = info.st_mtim;
    cached->etag = strongTag(bytes);
    // Slot 0 plus one for each allowed origin: two origins make three slots and six responses. A
    // 304 has no body and no content type, but carries the same tag and cache rule as its 200.
    for (std::size_t slot = 0; slot <= config.allowOrigins.size(); ++slot) {
      ResponsePtr ok = make(bytes, "application/json", slot);
      ResponsePtr notModified = make({}, nullptr, slot);
      if (!ok || !notModified) return nullptr;
      for (MHD_Response* r : {ok.get(), notModified.get()}) {
        MHD_add_response_header(r, MHD_HTTP_HEADER_ETAG, cached->etag.c_str());
        MHD_add_response_header(r, MHD_HTTP_HEADER_CACHE_CONTROL, route.cacheControl);
      }
      cached->ok.push_back(std::move(ok));
      cached->notModified.push_back(std::move(notModified));
    }
    // The lock was not held while reading and hashing, so that a slow disk does not stall hits on
    // other files. Two threads may therefore build the same entry; the later one replaces the
    // earlier, and both remain usable.
    std::lock_guard lock(filesMutex);
    // Emptied as a whole, with no record of use: with 512 entries present, the next store leaves
    // just one, and the other files are read again when asked for.
    if (files.size() >= kMaxCachedFiles) files.clear();
    files[route.file] = cached;
    return cached;
  }

  static bool takesNoBody(std::string_view method) { return method == "GET" || method == "HEAD" || method == "OPTIONS"; }

  // Decides on the headers alone whether onRequest must answer before any body arrives. A GET with
  // "Content-Length: 0" keeps its connection; one with length 5, or with any Transfer-Encoding,
  // does not.
  bool needsClose(MHD_Connection* connection, const char* method) const {
    if (!takesNoBody(method) || ambiguous(connection)) return true;
    if (MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_TRANSFER_ENCODING)) return true;
    const char* length = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH);
    return length && std::string_view(length) != "0";
  }

  // The order of the tests decides the status. Bad framing gives 400 before the path is looked at;
  // then POST to an unknown path gives 404, POST to /latest.json gives 405, and a GET that
  // announces a body gives 400. close is true when the call comes from the headers-only stage.
  MHD_Result handle(MHD_Connection* connection, const char* url, const char* method, bool close) {
    const std::size_t slot = originSlot(connection);
    if (ambiguous(connection)) {
      return sendText(connection, MHD_HTTP_BAD_REQUEST, "Bad request\n", "text/plain", slot, nullptr, true);
    }
    const auto route = routeFor(url ? url : "", now());
    if (!route) return sendText(connection, MHD_HTTP_NOT_FOUND, "Not found\n", "text/plain", slot, nullptr, close);
    const std::string_view m = method;
    if (m == "OPTIONS") return sendText(connection, MHD_HTTP_NO_CONTENT, {}, nullptr, slot, nullptr, close);
    if (m != "GET" && m != "HEAD") {
      return sendText(connection, MHD_HTTP_METHOD_NOT_ALLOWED, "Method not allowed\n", "text/plain", slot, nullptr,
                      close);
    }
    if (close) return sendText(connection, MHD_HTTP_BAD_REQUEST, "Bad request\n", "text/plain", slot, nullptr, true);
    if (route->kind == Route::Kind::Health) {
      // Only the presence of latest.json decides between 200 and 503. A body that says "stale" or
      // "degraded" still goes out with 200 as long as the file is there.
      const bool serving = ::faccessat(folder.get(), "latest.json", F_OK, AT_SYMLINK_NOFOLLOW) == 0;
      return sendText(connection, serving ? MHD_HTTP_OK : MHD_HTTP_SERVICE_UNAVAILABLE, health(), "application/json",
                      slot, route->cacheControl);
    }
    const auto cached = file(*route);
    if (!cached) return sendText(connection, MHD_HTTP_NOT_FOUND, "Not found\n", "text/plain", slot);
    if (matches(MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_IF_NONE_MATCH), cached->etag)) {
      return send(connection, MHD_HTTP_NOT_MODIFIED, cached->notModified[slot]);
    }
    // HEAD takes the same response; libmicrohttpd sends its headers, with the length of the body,
    // and leaves the body out.
    return send(connection, MHD_HTTP_OK, cached->ok[slot]);
  }

  std::string health() const {
    const std::int64_t nowMs = now();
    Json out = Json::object();
    // Read before healthMutex is taken, so that recordRound does not wait for the disk.
    auto served = readPublished(dir);
    std::lock_guard lock(healthMutex);
    std::string status = served ? "ok" : "empty";
    if (served) {
      out["updatedAt"] = served->updatedAt;
      if (auto t = parseTimestamp(served->updatedAt)) out["ageSeconds"] = (nowMs - *t) / 1000;
      out["source"] = served->source.value_or("");
      out["codes"] = served->rates ? served->rates->size() : 0;
    }
    if (nothingPublishedSinceMs) {
      out["nothingPublishedSince"] = isoTime(*nothingPublishedSinceMs);
      if (served) status = "stale";
    }
    Json list = Json::array();
    for (const SourceConfig& source : config.sources) {
      const auto it = sources.find(source.name);
      // A configured source that no round has reported on yet appears as "unknown".
      const SourceHealth h = it == sources.end() ? SourceHealth{} : it->second;
      Json entry = {{"name", source.name}, {"kind", kindName(source.kind)}, {"state", h.state}};
      if (!h.message.empty()) entry["message"] = h.message;
      if (h.updatedMs) entry["updatedAt"] = isoTime(*h.updatedMs);
      if (h.failingSinceMs) entry["failingSince"] = isoTime(*h.failingSinceMs);
      // Only "ok" is lowered to "degraded", so a "stale" set above stays. One source that is not
      // ok is enough.
      if (h.state != "ok" && status == "ok") status = "degraded";
      list.push_back(std::move(entry));
    }
    // Before the first round is recorded, this overrides whatever was worked out above: "starting"
    // if an earlier run left a published file, otherwise "empty".
    if (!lastRound) status = served ? "starting" : "empty";
    out["status"] = status;
    if (lastRound) {
      Json round = {{"startedAt", isoTime(lastRound->startedMs)}, {"endedAt", isoTime(lastRound->endedMs)},
                    {"published", lastRound->published}};
      if (!lastRound->refusal.empty()) round["refusal"] = lastRound->refusal;
      if (!lastRound->notes.empty()) round["notes"] = lastRound->notes;
      out["lastRound"] = std::move(round);
      out["keptCodes"] = lastRound->keptCodes;
      out["heldCodes"] = lastRound->heldCodes;
      out["droppedRates"] = lastRound->droppedRates;
    }
    out["sources"] = std::move(list);
    return out.dump(2) + "\n";
  }
};

namespace {

MHD_Result onRequest(void* data, MHD_Connection* connection, const char* url, const char* method, const char*,
                     const char*, size_t* uploadSize, void** context) {
  auto& state = *static_cast<RelayServer::State*>(data);
  // The first call comes with the headers alone. A request that cannot be answered on a kept
  // connection (ambiguous framing, a body, a method that takes one) is answered at once, its body
  // never read, and the connection closed; the rest are answered once the request is complete, so
  // that the connection is kept for the next.
  static int seen;
  // The library starts each request with a null context, so the address of seen marks that the
  // headers have been handled. Its value is not used.
  if (*context == nullptr) {
    *context = &seen;
    // The headers have come whole, so the watchdog must leave this connection alone while it is
    // being answered. onCompleted sets the next deadline.
    if (Tracked* t = RelayServer::State::trackedOf(connection)) t->deadlineMs.store(kNoDeadline, std::memory_order_relaxed);
    if (state.needsClose(connection, method)) return state.handle(connection, url, method, true);
    return MHD_YES;
  }
  // Setting the size to zero tells the library that the data was consumed; the answer waits for
  // the final call, which carries none.
  if (*uploadSize != 0) {
    *uploadSize = 0;
    return MHD_YES;
  }
  return state.handle(connection, url, method, false);
}

// At the limit a new connection is closed at once, rather than left waiting in the listen queue
// until one of the connections already taken (perhaps a whole flood of idle ones) times out.
MHD_Result onAccept(void* data, const sockaddr*, socklen_t) {
  const auto& state = *static_cast<RelayServer::State*>(data);
  // The count rises only later, in onConnection, so several threads accepting at the same moment
  // can go slightly past the limit. The library's own cap, set in listen, bounds that.
  return state.open.load(std::memory_order_relaxed) >= state.limit ? MHD_NO : MHD_YES;
}

void onConnection(void* data, MHD_Connection* connection, void** context, MHD_ConnectionNotificationCode code) {
  auto& state = *static_cast<RelayServer::State*>(data);
  if (code == MHD_CONNECTION_NOTIFY_STARTED) {
    state.open.fetch_add(1, std::memory_order_relaxed);
    // The deadline runs from the moment of connecting, so a client that sends nothing at all is
    // cut off too.
    auto* t = new Tracked{connection, steadyMs() + state.requestMs};
    *context = t;
    std::lock_guard lock(state.trackedMutex);
    state.tracked.insert(t);
  } else if (code == MHD_CONNECTION_NOTIFY_CLOSED) {
    state.open.fetch_sub(1, std::memory_order_relaxed);
    auto* t = static_cast<Tracked*>(*context);
    if (!t) return;
    {
      std::lock_guard lock(state.trackedMutex);
      // Taken out under the lock before it is deleted; otherwise the watchdog could be reading the
      // entry, or using its connection, as it is freed.
      state.tracked.erase(t);
    }
    delete t;
    *context = nullptr;
  }
}

// A request answered: the next on the same connection has the same time to come.
void onCompleted(void* data, MHD_Connection* connection, void**, MHD_RequestTerminationCode) {
  const auto& state = *static_cast<RelayServer::State*>(data);
  if (Tracked* t = RelayServer::State::trackedOf(connection)) {
    t->deadlineMs.store(steadyMs() + state.requestMs, std::memory_order_relaxed);
  }
}

}  // namespace

// Only stores its arguments. The folder, the socket and the threads wait for listen, which can
// report a failure.
RelayServer::RelayServer(RelayConfig config, fs::path dir, NowFunction now) : state_(std::make_unique<State>()) {
  state_->config = std::move(config);
  state_->dir = std::move(dir);
  state_->now = std::move(now);
}

RelayServer::~RelayServer() {
  // Stopping the daemon closes the remaining connections, and their onConnection calls still need
  // the tracked set and its mutex. Afterwards no callback can touch State, and the watchdog can be
  // ended.
  if (state_->daemon) MHD_stop_daemon(state_->daemon);
  if (state_->watchdog.joinable()) {
    {
      std::lock_guard lock(state_->trackedMutex);
      // Set under the mutex so that the wake-up cannot fall between the watchdog's check of the
      // flag and its wait.
      state_->stopping = true;
    }
    state_->watchdogWake.notify_all();
    state_->watchdog.join();
  }
}

unsigned RelayServer::connectionLimit() const { return state_->limit; }

// Each step that fails returns an Error before the daemon exists, so the destructor then has
// neither a daemon to stop nor a watchdog to join. The watchdog starts only once the daemon is
// running.
Result<int> RelayServer::listen(const ListenOptions& options) {
  // A result of 1 means the library was already initialised, which is fine; only a negative one is
  // a failure.
  if (sodium_init() < 0) return Error{"cannot start the hash library"};
  state_->folder = Fd(::open(state_->dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!state_->folder) return Error{"cannot open " + state_->dir.string() + ": " + std::strerror(errno)};

  const unsigned threads =
      options.threads ? options.threads : std::max(1u, std::min(64u, std::thread::hardware_concurrency()));
  // Every connection is a descriptor: take what the hard limit allows, keep room for the rounds
  // (files, upstream sockets) and the threads' own, and never accept past the rest, so that running
  // out of descriptors cannot stop the listener.
  struct rlimit files {};
  ::getrlimit(RLIMIT_NOFILE, &files);
  if (files.rlim_cur < files.rlim_max) {
    struct rlimit raised = files;
    raised.rlim_cur = std::min<rlim_t>(files.rlim_max, 1 << 20);
    // files takes the raised value only if the call succeeded, so the sums below work with the
    // limit really in force.
    if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) files = raised;
  }
  const rlim_t reserve = 16 + 4 * static_cast<rlim_t>(threads);
  // With 8 threads the reserve is 16 + 32 = 48, and 80 descriptors or fewer are refused. This also
  // keeps the subtraction below from wrapping.
  if (files.rlim_cur <= reserve + 4 * threads) {
    return Error{"too few descriptors to serve (" + std::to_string(files.rlim_cur) + "; raise ulimit -n)"};
  }
  // The library's own cap (split between the threads) sits above ours, so that ours decides.
  const auto libraryLimit = static_cast<unsigned>(files.rlim_cur - reserve);
  // With 1024 descriptors and 8 threads the library may have 976, and three quarters of that is
  // 732; a lower maxConnections wins. The limit is at least one connection per thread.
  state_->limit = std::max(threads, std::min(options.maxConnections, libraryLimit * 3 / 4));

  sockaddr_storage address{};
  const bool v6 = options.host.find(':') != std::string::npos;
  if (v6) {
    auto* a = reinterpret_cast<sockaddr_in6*>(&address);
    a->sin6_family = AF_INET6;
    a->sin6_port = htons(static_cast<std::uint16_t>(options.port));
    // inet_pton takes numeric addresses only, so a host name such as "localhost" ends in this
    // error and no lookup is made.
    if (::inet_pton(AF_INET6, options.host.c_str(), &a->sin6_addr) != 1) return Error{"not an IP address: " + options.host};
  } else {
    auto* a = reinterpret_cast<sockaddr_in*>(&address);
    a->sin_family = AF_INET;
    a->sin_port = htons(static_cast<std::uint16_t>(options.port));
    if (::inet_pton(AF_INET, options.host.c_str(), &a->sin_addr) != 1) return Error{"not an IP address: " + options.host};
  }

  std::optional<std::string> certificate, key;
  // Either option turns TLS on, so giving only one of them ends in an error instead of serving
  // plain HTTP.
  const bool tls = !options.tlsCertificate.empty() || !options.tlsKey.empty();
  if (tls) {
    if (MHD_is_feature_supported(MHD_FEATURE_TLS) != MHD_YES) return Error{"this libmicrohttpd has no TLS"};
    certificate = readWhole(options.tlsCertificate);
    key = readWhole(options.tlsKey);
    if (!certificate || !key) return Error{"cannot read the TLS certificate or key"};
  }

  MHD_set_panic_func(onPanic, nullptr);
  state_->requestMs = static_cast<std::int64_t>(options.requestSeconds) * 1000;
  // One thread polls: this libmicrohttpd's epoll loop without a pool answers a few hundred requests a
  // second on a hundred kept connections, where poll() answers tens of thousands.
  unsigned flags = (threads > 1 ? MHD_USE_EPOLL_INTERNAL_THREAD : MHD_USE_POLL_INTERNAL_THREAD) | MHD_USE_ERROR_LOG;
  if (v6) flags |= MHD_USE_IPv6;
  if (tls) flags |= MHD_USE_TLS;
  // Read by MHD_start_daemon up to the MHD_OPTION_END entry, which therefore has to be added last,
  // after the optional TLS pair. One thread means a pool size of 0, that is, no pool.
  std::vector<MHD_OptionItem> items = {
      {MHD_OPTION_EXTERNAL_LOGGER, reinterpret_cast<intptr_t>(&logRarely), nullptr},
      {MHD_OPTION_SOCK_ADDR, 0, &address},
      {MHD_OPTION_THREAD_POOL_SIZE, threads > 1 ? threads : 0, nullptr},
      {MHD_OPTION_CONNECTION_LIMIT, std::min(libraryLimit, state_->limit * 2), nullptr},
      {MHD_OPTION_NOTIFY_CONNECTION, reinterpret_cast<intptr_t>(&onConnection), state_.get()},
      {MHD_OPTION_NOTIFY_COMPLETED, reinterpret_cast<intptr_t>(&onCompleted), state_.get()},
      {MHD_OPTION_PER_IP_CONNECTION_LIMIT, options.maxPerAddress, nullptr},
      {MHD_OPTION_CONNECTION_TIMEOUT, options.idleTimeoutSeconds, nullptr},
      {MHD_OPTION_LISTEN_BACKLOG_SIZE, options.listenBacklog, nullptr},
      {MHD_OPTION_CONNECTION_MEMORY_LIMIT, 32 * 1024, nullptr},
      {MHD_OPTION_STRICT_FOR_CLIENT, 1, nullptr},
  };
  if (tls) {
    items.push_back({MHD_OPTION_HTTPS_MEM_CERT, 0, certificate->data()});
    items.push_back({MHD_OPTION_HTTPS_MEM_KEY, 0, key->data()});
  }
  items.push_back({MHD_OPTION_END, 0, nullptr});
  state_->daemon = MHD_start_daemon(flags, static_cast<std::uint16_t>(options.port), onAccept, state_.get(), onRequest,
                                    state_.get(), MHD_OPTION_ARRAY, items.data(), MHD_OPTION_END);
  if (!state_->daemon) return Error{"cannot listen on " + options.host + ":" + std::to_string(options.port)};
  state_->watchdog = std::thread([state = state_.get()] { state->watch(); });
  const MHD_DaemonInfo* info = MHD_get_daemon_info(state_->daemon, MHD_DAEMON_INFO_BIND_PORT);
  // With port 0 the system picks a free one, so the port actually bound is asked for; the
  // requested number is the fallback.
  return info && info->port ? static_cast<int>(info->port) : options.port;
}

// Called after a round, from the schedule's thread, while requests may be reading the same fields
// in health; healthMutex keeps a reader from seeing half a round.
void RelayServer::recordRound(const RoundReport& report) {
  std::lock_guard lock(state_->healthMutex);
  for (const SourceReport& s : report.sources) {
    SourceHealth& h = state_->sources[s.name];
    // A stale answer still moves the time on, while a source that did not answer keeps the time of
    // its last one.
    if (s.answered) h.updatedMs = s.updatedMs;
    if (s.answered && s.fresh) {
      h.state = "ok";
      h.message.clear();
      h.failingSinceMs.reset();
    } else {
      h.state = s.answered ? "stale" : "failing";
      h.message = s.failure.empty() ? "stale" : s.failure;
      // Only the first bad round sets this. If a source is ok at 10:00, stale at 10:10 and failing
      // at 10:20, it stays at 10:10 until a fresh answer clears it.
      if (!h.failingSinceMs) h.failingSinceMs = report.startedMs;
    }
  }
  if (report.published) {
    state_->nothingPublishedSinceMs.reset();
  } else if (!state_->nothingPublishedSinceMs) {
    state_->nothingPublishedSinceMs = report.startedMs;
  }
  state_->lastRound = report;
}

std::string RelayServer::healthJson() const { return state_->health(); }

}  // namespace cambrel::relay
