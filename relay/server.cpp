/*
 * Answers HTTP requests from a folder of published files and a record of past rounds. libsoup
 * calls onRequest, which passes to State::handle; handle sets the CORS headers, filters path and
 * method, then goes to serveFile for the table files or to health for the status JSON. serveFile
 * draws on a cache keyed by path and checked against stat on each call, while health combines the
 * published table with what recordRound stored. Both sides share one State without a lock, so
 * requests and recordRound must run on the same thread.
 */
#include "relay/server.h"

#include "relay/merge.h"
#include "relay/publish.h"
#include "rates/timestamp.h"

#include <libsoup/soup.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>
#include <sys/stat.h>

namespace cambrel::relay {
namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

struct CachedFile {
  struct stat info {};
  std::string bytes;
  std::string etag;
};

// What is known of one source across rounds. updatedMs keeps the time from the last answer even
// while later rounds fail, and failingSinceMs is set exactly while state is "stale" or "failing".
struct SourceHealth {
  std::string state = "unknown";  // "ok", "stale", "failing"
  std::string message;
  std::optional<std::int64_t> updatedMs;
  std::optional<std::int64_t> failingSinceMs;
};

bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_ino == b.st_ino && a.st_dev == b.st_dev && a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
         a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// A matching If-None-Match names the current tag (weakly or not) or "*".
bool matches(const char* ifNoneMatch, const std::string& etag) {
  if (!ifNoneMatch) return false;
  std::string_view list(ifNoneMatch);
  while (!list.empty()) {
    const std::size_t comma = list.find(',');
    std::string_view item = list.substr(0, comma);
    while (!item.empty() && (item.front() == ' ' || item.front() == '\t')) item.remove_prefix(1);
    while (!item.empty() && (item.back() == ' ' || item.back() == '\t')) item.remove_suffix(1);
    // The comparison is weak, so W/ is dropped: for the tag "ab", the list "x", W/"ab" fails on
    // its first item and matches on its second.
    if (item.starts_with("W/")) item.remove_prefix(2);
    if (item == "*" || item == etag) return true;
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return false;
}

}  // namespace

struct RelayServer::State {
  RelayConfig config;
  fs::path dir;
  NowFunction now;
  SoupServer* server = nullptr;
  std::map<std::string, CachedFile> files;
  std::map<std::string, SourceHealth> sources;
  std::optional<RoundReport> lastRound;
  // Start of the first round in the current run of rounds that published nothing; empty again once
  // a round publishes.
  std::optional<std::int64_t> nothingPublishedSinceMs;

  // The file's bytes and tag, read again only when the file changed.
  const CachedFile* file(const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > 4 * 1024 * 1024) return nullptr;
    // This may add an empty entry, whose empty etag keeps it from counting as a hit if the read
    // below fails. Map nodes do not move, so the returned pointer survives later insertions.
    CachedFile& cached = files[path.string()];
    if (!cached.etag.empty() && sameFile(cached.info, info)) return &cached;
    std::ifstream in(path, std::ios::binary);
    if (!in) return nullptr;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    cached.bytes = bytes.str();
    // The stat is older than the bytes, so a file replaced between the two steps fails sameFile
    // next time and is read again.
    cached.info = info;
    g_autofree char* digest = g_compute_checksum_for_data(
        G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(cached.bytes.data()), cached.bytes.size());
    // The first 32 hex digits of the SHA-256, in quotes. The tag depends on the bytes alone, so a
    // file rewritten with the same content keeps its tag and clients still get a 304.
    cached.etag = "\"" + std::string(digest).substr(0, 32) + "\"";
    return &cached;
  }

  void allowOrigin(SoupServerMessage* message) {
    SoupMessageHeaders* in = soup_server_message_get_request_headers(message);
    SoupMessageHeaders* out = soup_server_message_get_response_headers(message);
    // Added even when no Origin came or it is refused, so that a shared cache does not hand an
    // answer made for one origin to another.
    soup_message_headers_append(out, "Vary", "Origin");
    const char* origin = soup_message_headers_get_one(in, "Origin");
    if (!origin) return;
    const auto& allowed = config.allowOrigins;
    if (std::find(allowed.begin(), allowed.end(), origin) == allowed.end()) return;
    soup_message_headers_replace(out, "Access-Control-Allow-Origin", origin);
    soup_message_headers_replace(out, "Access-Control-Allow-Methods", "GET, HEAD");
    soup_message_headers_replace(out, "Access-Control-Max-Age", "86400");
  }

  // A null type sends no body, as for 204 and 304. SOUP_MEMORY_COPY lets the caller pass a string
  // that is gone after the call, such as the one made by health.
  void reply(SoupServerMessage* message, int status, const char* type, const std::string& body) {
    soup_server_message_set_status(message, static_cast<guint>(status), nullptr);
    if (type) soup_server_message_set_response(message, type, SOUP_MEMORY_COPY, body.data(), body.size());
  }

  void serveFile(SoupServerMessage* message, const fs::path& path) {
    const CachedFile* file = this->file(path);
    if (!file) return reply(message, SOUP_STATUS_NOT_FOUND, "text/plain", "Not found\n");
    SoupMessageHeaders* out = soup_server_message_get_response_headers(message);
    // Set before the 304 test, so that a 304 carries the tag and the cache rule too.
    soup_message_headers_replace(out, "ETag", file->etag.c_str());
    soup_message_headers_replace(out, "Cache-Control", "no-cache");
    SoupMessageHeaders* in = soup_server_message_get_request_headers(message);
    if (matches(soup_message_headers_get_one(in, "If-None-Match"), file->etag)) {
      return reply(message, SOUP_STATUS_NOT_MODIFIED, nullptr, {});
    }
    reply(message, SOUP_STATUS_OK, "application/json", file->bytes);
  }

  void handle(SoupServerMessage* message, const char* path) {
    allowOrigin(message);
    const std::string method = soup_server_message_get_method(message);
    const std::string p = path ? path : "";
    static const std::regex historyPath("^/history/[0-9]{4}-[0-9]{2}-[0-9]{2}\\.json$");
    // The pattern admits just digits, hyphens and fixed text, so no extra slash or dot segment
    // from the request can reach the file path built at the end. This test precedes the method
    // tests, so an unknown path is 404 whatever its method.
    const bool known = p == "/latest.json" || p == "/healthz" || std::regex_match(p, historyPath);
    if (!known) return reply(message, SOUP_STATUS_NOT_FOUND, "text/plain", "Not found\n");
    if (method == "OPTIONS") return reply(message, SOUP_STATUS_NO_CONTENT, nullptr, {});
    if (method != "GET" && method != "HEAD") {
      soup_message_headers_replace(soup_server_message_get_response_headers(message), "Allow", "GET, HEAD, OPTIONS");
      return reply(message, SOUP_STATUS_METHOD_NOT_ALLOWED, "text/plain", "Method not allowed\n");
    }
    if (p == "/healthz") {
      soup_message_headers_replace(soup_server_message_get_response_headers(message), "Cache-Control", "no-store");
      const std::string body = health();
      const bool serving = fs::exists(dir / "latest.json");
      // The HTTP code depends only on latest.json being there: a stale or degraded table still
      // answers 200, and the status member tells more.
      return reply(message, serving ? SOUP_STATUS_OK : SOUP_STATUS_SERVICE_UNAVAILABLE, "application/json", body);
    }
    // The leading slash has to go, because joining dir with an absolute path would discard dir.
    serveFile(message, dir / p.substr(1));
  }

  // The status is settled in steps: "ok" or "empty" from the folder, then "stale" in place of "ok"
  // when the last round published nothing, then "degraded" if it is still "ok" but some source is
  // not. A later step does not soften an earlier one, so "stale" hides "degraded".
  std::string health() {
    const std::int64_t nowMs = now();
    Json out = Json::object();
    auto served = readPublished(dir);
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
      const SourceHealth& h = sources[source.name];
      Json entry = {{"name", source.name}, {"kind", kindName(source.kind)}, {"state", h.state}};
      if (!h.message.empty()) entry["message"] = h.message;
      if (h.updatedMs) entry["updatedAt"] = isoTime(*h.updatedMs);
      if (h.failingSinceMs) entry["failingSince"] = isoTime(*h.failingSinceMs);
      if (h.state != "ok" && status == "ok") status = "degraded";
      list.push_back(std::move(entry));
    }
    // Before the first round the sources are still "unknown", which the loop has just turned into
    // "degraded" for a served table; this replaces it with "starting".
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
    }
    out["sources"] = std::move(list);
    return out.dump(2) + "\n";
  }
};

namespace {

void onRequest(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*, gpointer data) {
  static_cast<RelayServer::State*>(data)->handle(message, path);
}

}  // namespace

RelayServer::RelayServer(RelayConfig config, fs::path dir, NowFunction now)
    : state_(std::make_unique<State>()) {
  state_->config = std::move(config);
  state_->dir = std::move(dir);
  state_->now = std::move(now);
}

RelayServer::~RelayServer() {
  // The request handler holds a raw pointer to State. The server is disconnected and released
  // here, before state_ is destroyed with the members.
  if (state_->server) {
    soup_server_disconnect(state_->server);
    g_object_unref(state_->server);
  }
}

Result<int> RelayServer::listen(const ListenOptions& options) {
  g_autoptr(GError) error = nullptr;
  GTlsCertificate* certificate = nullptr;
  if (!options.tlsCertificate.empty() || !options.tlsKey.empty()) {
    certificate = g_tls_certificate_new_from_files(options.tlsCertificate.c_str(), options.tlsKey.c_str(), &error);
    if (!certificate) return Error{std::string("cannot read the TLS certificate: ") + error->message};
  }
  state_->server = soup_server_new("server-header", "cambrel-relay", "tls-certificate", certificate, nullptr);
  // The server keeps its own reference, so this one can go; below, the pointer is only compared
  // with null.
  if (certificate) g_object_unref(certificate);
  soup_server_add_handler(state_->server, nullptr, onRequest, state_.get(), nullptr);
  g_autoptr(GInetAddress) address = g_inet_address_new_from_string(options.host.c_str());
  if (!address) return Error{"not an IP address: " + options.host};
  g_autoptr(GSocketAddress) socket = g_inet_socket_address_new(address, static_cast<guint16>(options.port));
  const auto listenFlags = certificate ? SOUP_SERVER_LISTEN_HTTPS : static_cast<SoupServerListenOptions>(0);
  if (!soup_server_listen(state_->server, socket, listenFlags, &error)) {
    return Error{std::string("cannot listen: ") + error->message};
  }
  GSList* uris = soup_server_get_uris(state_->server);
  // With port 0 the system picks the port, and the server's own URIs tell which one it was.
  const int port = uris ? g_uri_get_port(static_cast<GUri*>(uris->data)) : options.port;
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  return port;
}

void RelayServer::recordRound(const RoundReport& report) {
  for (const SourceReport& s : report.sources) {
    SourceHealth& h = state_->sources[s.name];
    if (s.answered) h.updatedMs = s.updatedMs;
    if (s.answered && s.fresh) {
      h.state = "ok";
      h.message.clear();
      h.failingSinceMs.reset();
    } else {
      h.state = s.answered ? "stale" : "failing";
      h.message = s.answered ? "rates too old or ahead of the clock" : s.failure;
      // Only the first bad round sets the time. Rounds at 10:00 and 10:30 that both fail leave
      // 10:00, and moving between "stale" and "failing" does not restart it.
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
