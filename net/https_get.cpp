/*
 * Performs one blocking curl transfer and turns its outcome into a response or a typed failure. A
 * Transfer on the stack of httpsGet links that function with the C callbacks, which get it back
 * through their user pointer: onData fills the body and reports progress, onProgress polls for
 * cancellation. After the transfer, the flags the callbacks left behind are read together with
 * curl's own code.
 */
#include "net/https_get.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace cambrel::net {
namespace {

// Borrows the handle, request and progress for the length of one httpsGet call and owns only the
// response.
struct Transfer {
  CURL* curl = nullptr;
  const HttpsGetRequest* request = nullptr;
  const HttpsProgress* progress = nullptr;
  HttpsResponse response;
  bool started = false;
  bool successStatus = false;
  bool overCap = false;
};

// Runs its body once, at the first data or after an empty transfer, because the status is known by
// then. A status outside 200 to 299 leaves successStatus false, which silences both progress
// callbacks while the body is still collected.
void startIfNeeded(Transfer& t) {
  if (t.started) return;
  t.started = true;
  long status = 0;
  curl_easy_getinfo(t.curl, CURLINFO_RESPONSE_CODE, &status);
  t.successStatus = status >= 200 && status <= 299;
  if (!t.successStatus || !t.progress->started) return;
  curl_off_t length = -1;
  curl_easy_getinfo(t.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  // curl reports -1 when the length is unknown, and that becomes an empty optional. A declared
  // length of 0 stays 0.
  t.progress->started(length >= 0 ? std::optional<std::uint64_t>(static_cast<std::uint64_t>(length)) : std::nullopt);
}

std::size_t onData(char* data, std::size_t size, std::size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  const std::size_t length = size * count;
  startIfNeeded(t);
  // Tested before appending, so the body never grows past the cap. With a cap of 65536 and 65000
  // bytes held, a chunk of 536 still fits and one of 537 ends the transfer.
  if (t.response.body.size() + length > t.request->limits.maxBytes) {
    t.overCap = true;
    return 0;  // makes curl stop with a write error
  }
  t.response.body.append(data, length);
  if (t.successStatus && t.progress->chunk) t.progress->chunk(length);
  return length;
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const auto& t = *static_cast<Transfer*>(user);
  // A non-zero return makes curl end with CURLE_ABORTED_BY_CALLBACK, which httpsGet reports as
  // Cancelled.
  return t.request->cancelled && t.request->cancelled() ? 1 : 0;
}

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
  // curl keeps a pointer to this list without copying it, so the list has to live until the
  // transfer is over.
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headerList(headers, &curl_slist_free_all);

  const HttpsLimits& limits = request.limits;
  Transfer transfer{curl.get(), &request, &progress, {}, false, false, false};
  char errorText[CURL_ERROR_SIZE] = {};
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
  // Plain HTTP is refused, before the first request and on every redirect.
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, limits.maxRedirects);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  // The value 2 requires the certificate to match the host name; VERIFYPEER alone checks only the
  // chain of trust.
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  if (request.caBundle) curl_easy_setopt(c, CURLOPT_CAINFO, request.caBundle->c_str());
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, limits.timeoutMs);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, limits.connectTimeoutMs);
  // Lets curl give up early when the server declares too large a body. A body of undeclared length
  // is caught by the count in onData.
  curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBytes));
  // Keeps curl from using signals for its timeouts, which would be unsuitable in a program with
  // several threads.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_USERAGENT, request.userAgent.c_str());
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headerList.get());
  curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &onData);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);
  if (request.cancelled) {
    // curl leaves the progress callback off by default, so it has to be switched on for
    // cancellation to be polled.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &onProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &transfer);
  }

  const CURLcode code = curl_easy_perform(c);
  // overCap comes first because the stop in onData reaches us as a plain write error, which would
  // otherwise be reported as Transport.
  if (transfer.overCap || code == CURLE_FILESIZE_EXCEEDED) return HttpsError{HttpsFailure::TooLarge, {}};
  if (code == CURLE_ABORTED_BY_CALLBACK) return HttpsError{HttpsFailure::Cancelled, {}};
  if (code == CURLE_OPERATION_TIMEDOUT) return HttpsError{HttpsFailure::TimedOut, {}};
  if (code != CURLE_OK) {
    // curl does not fill the buffer for every error; the general text for the code stands in then.
    const std::string message = errorText[0] ? std::string(errorText) : std::string(curl_easy_strerror(code));
    return HttpsError{HttpsFailure::Transport, message};
  }
  startIfNeeded(transfer);  // an empty body never reached the data callback
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &transfer.response.status);
  return std::move(transfer.response);
}

}  // namespace cambrel::net
