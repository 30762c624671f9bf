/*
 * Performs one blocking GET through a curl easy handle and sorts its outcome into a response or an
 * HttpsError. A Transfer on httpsGet's stack is shared with the curl callbacks, which gather the
 * body, report progress, poll for cancellation and vet each address before a socket is opened. A
 * callback can only make curl stop, so it leaves the reason in a flag that httpsGet reads before
 * curl's own code. Redirects are followed by curl, or hop by hop in httpsGet when they must stay
 * on one origin.
 */
#include "net/https_get.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>

#include <arpa/inet.h>
#include <cstring>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>

namespace cambrel::net {
namespace {

struct Transfer {
  CURL* curl = nullptr;
  const HttpsGetRequest* request = nullptr;
  const HttpsProgress* progress = nullptr;
  HttpsResponse response;
  // Both this and successStatus describe the current hop and are reset before the next one.
  bool started = false;
  bool successStatus = false;
  bool overCap = false;
  bool addressRefused = false;
  std::string literalHost;  // the first URL's host when it is an address
};

// Called at the first chunk, when the status and headers are known, and again after the last hop.
// The flag makes the second call harmless, so progress.started fires at most once.
void startIfNeeded(Transfer& t) {
  if (t.started) return;
  t.started = true;
  long status = 0;
  curl_easy_getinfo(t.curl, CURLINFO_RESPONSE_CODE, &status);
  t.successStatus = status >= 200 && status <= 299;
  if (!t.successStatus || !t.progress->started) return;
  // curl reports -1 when the length is unknown, which becomes an empty optional; a declared 0 is
  // passed on as 0.
  curl_off_t length = -1;
  curl_easy_getinfo(t.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  t.progress->started(length >= 0 ? std::optional<std::uint64_t>(static_cast<std::uint64_t>(length)) : std::nullopt);
}

std::size_t onData(char* data, std::size_t size, std::size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  const std::size_t length = size * count;
  startIfNeeded(t);
  // Tested before appending, so the body never exceeds the cap: with 65536 allowed and 65000 held,
  // a chunk of 536 fits and one of 537 ends the transfer.
  if (t.response.body.size() + length > t.request->limits.maxBytes) {
    t.overCap = true;
    return 0;  // makes curl stop with a write error
  }
  t.response.body.append(data, length);
  // The body of an error status is kept for the caller but not reported as progress.
  if (t.successStatus && t.progress->chunk) t.progress->chunk(length);
  return length;
}

// A non-zero return makes curl end with CURLE_ABORTED_BY_CALLBACK, which httpsGet turns into
// Cancelled.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const auto& t = *static_cast<Transfer*>(user);
  return t.request->cancelled && t.request->cancelled() ? 1 : 0;
}

bool publicIpv4(std::uint32_t a) {
  struct Range {
    std::uint32_t base;
    int bits;
  };
  static constexpr Range kSpecial[] = {
      {0x00000000, 8},  {0x0A000000, 8},  {0x64400000, 10}, {0x7F000000, 8},  {0xA9FE0000, 16}, {0xAC100000, 12},
      {0xC0000000, 24}, {0xC0000200, 24}, {0xC0A80000, 16}, {0xC6120000, 15}, {0xC6336400, 24}, {0xCB007100, 24},
      {0xE0000000, 4},  {0xF0000000, 4},
  };
  for (const Range& r : kSpecial) {
    if ((a >> (32 - r.bits)) == (r.base >> (32 - r.bits))) return false;
  }
  return true;
}

// Refuses the connection (curl then fails to connect) when the policy forbids the address.
curl_socket_t openSocket(void* user, curlsocktype, struct curl_sockaddr* address) {
  auto& t = *static_cast<Transfer*>(user);
  const auto* where = &address->addr;
  if (!isPublicAddress(where)) {
    char text[INET6_ADDRSTRLEN] = {};
    if (where->sa_family == AF_INET) {
      ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(where)->sin_addr, text, sizeof text);
    } else if (where->sa_family == AF_INET6) {
      ::inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(where)->sin6_addr, text, sizeof text);
    }
    // The exemption compares text, so both sides must be in inet_ntop's form. The test for empty
    // matters because text stays empty for a family other than the two above, and would otherwise
    // equal an unset literalHost.
    if (t.literalHost.empty() || t.literalHost != text) {
      // curl would report only a failed connection; the flag lets httpsGet name the address as the
      // cause.
      t.addressRefused = true;
      return CURL_SOCKET_BAD;
    }
  }
  return ::socket(address->family, address->socktype, address->protocol);
}

struct UrlFree {
  void operator()(CURLU* u) const { curl_url_cleanup(u); }
};

// curl allocates the text, so it is copied and then released with curl_free.
std::optional<std::string> part(CURLU* url, CURLUPart which, unsigned flags = 0) {
  char* text = nullptr;
  if (curl_url_get(url, which, &text, flags) != CURLUE_OK) return std::nullopt;
  std::string out(text);
  curl_free(text);
  return out;
}

// "https://Host:443" of an absolute URL; none when it does not parse.
std::optional<std::string> originOf(const std::string& address) {
  std::unique_ptr<CURLU, UrlFree> url(curl_url());
  if (!url || curl_url_set(url.get(), CURLUPART_URL, address.c_str(), 0) != CURLUE_OK) return std::nullopt;
  auto scheme = part(url.get(), CURLUPART_SCHEME);
  auto host = part(url.get(), CURLUPART_HOST);
  // The default port is filled in so that an address without a port and the same one with :443
  // compare equal.
  auto port = part(url.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
  if (!scheme || !host || !port) return std::nullopt;
  // Host names ignore case, so a redirect that only changes case stays on the same origin.
  for (char& c : *host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return *scheme + "://" + *host + ":" + *port;
}

// The URL's host when it is an IP address ("127.0.0.1", "::1"), else empty.
std::string literalHostOf(const std::string& address) {
  std::unique_ptr<CURLU, UrlFree> url(curl_url());
  if (!url || curl_url_set(url.get(), CURLUPART_URL, address.c_str(), 0) != CURLUE_OK) return {};
  std::string host = part(url.get(), CURLUPART_HOST).value_or("");
  // curl returns an IPv6 host in brackets, which inet_pton does not accept: "[::1]" becomes "::1".
  if (host.size() > 2 && host.front() == '[') host = host.substr(1, host.size() - 2);
  unsigned char buffer[sizeof(in6_addr)];
  if (::inet_pton(AF_INET, host.c_str(), buffer) == 1) return host;
  if (::inet_pton(AF_INET6, host.c_str(), buffer) == 1) {
    // Rewritten in the form openSocket will produce, so "0:0:0:0:0:0:0:1" matches as "::1".
    char canonical[INET6_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET6, buffer, canonical, sizeof canonical);
    return canonical;
  }
  return {};
}

// Prefers curl's detailed text and falls back to the generic wording when the buffer is empty.
// Size, cancellation and time-out codes are handled by httpsGet before it gets here.
HttpsError transportError(CURLcode code, const char* errorText) {
  const std::string message = errorText[0] ? std::string(errorText) : std::string(curl_easy_strerror(code));
  TransportCause cause = TransportCause::Other;
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: cause = TransportCause::Resolve; break;
    case CURLE_COULDNT_CONNECT: cause = TransportCause::Connect; break;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS: cause = TransportCause::Tls; break;
    case CURLE_TOO_MANY_REDIRECTS:
    // A plain-HTTP redirect ends with this code, but so does a first URL that is not HTTPS.
    case CURLE_UNSUPPORTED_PROTOCOL: cause = TransportCause::Redirect; break;
    default: break;
  }
  return HttpsError{HttpsFailure::Transport, message, cause};
}

}  // namespace

bool isPublicAddress(const struct sockaddr* address) {
  if (address->sa_family == AF_INET) {
    // The socket structure holds network byte order, while publicIpv4 shifts a host-order number.
    return publicIpv4(ntohl(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr));
  }
  // Unknown families count as not public, so openSocket refuses them too.
  if (address->sa_family != AF_INET6) return false;
  const unsigned char* b = reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr.s6_addr;
  static constexpr unsigned char kMapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
  // Only the mapped form is judged by its IPv4 part; twelve leading zero bytes are refused
  // whatever follows, which covers :: and ::1.
  if (std::memcmp(b, kMapped, 12) == 0 || std::all_of(b, b + 12, [](unsigned char x) { return x == 0; })) {
    // v4-mapped, or the old v4-compatible form (and :: and ::1)
    return std::memcmp(b, kMapped, 12) == 0 && publicIpv4(static_cast<std::uint32_t>(b[12]) << 24 | b[13] << 16 | b[14] << 8 | b[15]);
  }
  if ((b[0] & 0xfe) == 0xfc) return false;                      // unique local fc00::/7
  // The mask keeps the top two bits of the second byte, so fe80 through febf match.
  if (b[0] == 0xfe && (b[1] & 0xc0) == 0x80) return false;      // link-local fe80::/10
  if (b[0] == 0xfe && (b[1] & 0xc0) == 0xc0) return false;      // site-local fec0::/10
  if (b[0] == 0xff) return false;                               // multicast
  if (b[0] == 0x20 && b[1] == 0x01 && b[2] == 0x0d && b[3] == 0xb8) return false;  // documentation
  // Refused without reading the inner address: 64:ff9b::a00:1 would lead to 10.0.0.1.
  if (b[0] == 0x00 && b[1] == 0x64 && b[2] == 0xff && b[3] == 0x9b) return false;  // NAT64: a v4 address inside
  return true;
}

namespace {

// curl_easy_init would do it too, but not safely while another thread does the same.
void initialiseCurl() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

Result<HttpsResponse, HttpsError> httpsGet(const HttpsGetRequest& request, const HttpsProgress& progress) {
  initialiseCurl();
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
  if (!curl) return HttpsError{HttpsFailure::CannotStart, {}};
  curl_slist* headers = nullptr;
  for (const std::string& header : request.headers) headers = curl_slist_append(headers, header.c_str());
  // curl keeps a pointer to the list rather than a copy, so it has to outlive every perform. The
  // same holds for transfer and errorText.
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headerList(headers, &curl_slist_free_all);

  const HttpsLimits& limits = request.limits;
  // The values are positional and must follow the order of Transfer's fields.
  Transfer transfer{curl.get(), &request, &progress, {}, false, false, false, false, {}};
  char errorText[CURL_ERROR_SIZE] = {};
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
  // Plain HTTP is refused, before the first request and on every redirect.
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  const bool sameOrigin = request.redirects == RedirectPolicy::SameOrigin;
  // Same-origin redirects are followed here, one by one, so that each target is checked first.
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, sameOrigin ? 0L : 1L);
  // Counts only when curl follows redirects itself; the same-origin loop applies the limit through
  // hop.
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, limits.maxRedirects);
  if (request.addresses == AddressPolicy::PublicOnly) {
    // Taken from the first URL only, so a redirect cannot earn an exemption for another address.
    transfer.literalHost = literalHostOf(request.url);
    curl_easy_setopt(c, CURLOPT_OPENSOCKETFUNCTION, &openSocket);
    curl_easy_setopt(c, CURLOPT_OPENSOCKETDATA, &transfer);
  }
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  if (request.caBundle) curl_easy_setopt(c, CURLOPT_CAINFO, request.caBundle->c_str());
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, limits.timeoutMs);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, limits.connectTimeoutMs);
  // Stops early when the declared length is too large; onData catches bodies that declare none.
  curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBytes));
  // Keeps curl from using signals for its time-outs, which is unsafe in a program with several
  // threads.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_USERAGENT, request.userAgent.c_str());
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headerList.get());
  curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &onData);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);
  if (request.cancelled) {
    // curl leaves the progress callback off by default.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &onProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &transfer);
  }

  const auto origin = originOf(request.url);
  std::string next;
  for (long hop = 0;; ++hop) {
    const CURLcode code = curl_easy_perform(c);
    // A stop by onData surfaces as a write error, so the flag has to be tested before the general
    // check on code.
    if (transfer.overCap || code == CURLE_FILESIZE_EXCEEDED) return HttpsError{HttpsFailure::TooLarge, {}};
    if (code == CURLE_ABORTED_BY_CALLBACK) return HttpsError{HttpsFailure::Cancelled, {}};
    if (code == CURLE_OPERATION_TIMEDOUT) return HttpsError{HttpsFailure::TimedOut, {}};
    // Tested before the code, so one refused address fails the request even if curl connected
    // through another.
    if (transfer.addressRefused) {
      return HttpsError{HttpsFailure::Transport, "the address is not a public one", TransportCause::Address};
    }
    if (code != CURLE_OK) return transportError(code, errorText);
    if (!sameOrigin) break;
    long status = 0;
    char* location = nullptr;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_getinfo(c, CURLINFO_REDIRECT_URL, &location);
    // A 3xx without a target, such as 304, is an ordinary response.
    if (status < 300 || status > 399 || !location) break;
    // Copied because the text belongs to the handle, which is about to be changed.
    next = location;
    // With a limit of 10, hops 0 to 9 may each follow a redirect and an eleventh is refused. A
    // target that does not parse has no origin and so never matches.
    if (hop >= limits.maxRedirects || !origin || originOf(next) != origin) {
      return HttpsError{HttpsFailure::Transport, "redirected away from " + origin.value_or(request.url),
                        TransportCause::Redirect};
    }
    curl_easy_setopt(c, CURLOPT_URL, next.c_str());
    // The redirect's own body was collected too; left in place it would precede the real one and
    // count towards the cap.
    transfer.response.body.clear();
    transfer.started = transfer.successStatus = false;
  }
  startIfNeeded(transfer);  // an empty body never reached the data callback
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &transfer.response.status);
  // A member is not moved implicitly, so without std::move the body would be copied.
  return std::move(transfer.response);
}

}  // namespace cambrel::net
