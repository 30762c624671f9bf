/*
 * Sends one GET and puts its answer through the status, size, JSON and document checks in that
 * order, so the first failed check names the error.
 */
#include "rates/fetch_rates.h"

#include "rates/json_input.h"

#include <utility>

namespace cambrel {

Result<RatesDocument> ratesFromResponse(int status, std::string_view body) {
  if (status < 200 || status > 299) return Error{"Rates request failed (" + std::to_string(status) + ")"};
  // Tested apart from parseJsonInput, which gives no reason for a refusal: an oversized body would
  // otherwise be reported as not JSON.
  if (body.size() > kMaxRatesBytes) return Error{"Rates response is too large"};
  const auto parsed = parseJsonInput(body, {kMaxRatesBytes});
  if (!parsed) return Error{"Rates response is not JSON"};
  auto document = ratesDocumentFromJson(*parsed);
  if (!document) return Error{"Rates file is invalid"};
  return std::move(*document);
}

void fetchRates(HttpClient& http, const std::string& url, std::function<void(Result<RatesDocument>)> done) {
  http.get(url, [done = std::move(done)](Result<HttpResponse> response) {
    if (!response) {
      done(response.error());
      return;
    }
    done(ratesFromResponse(response->status, response->body));
  });
}

}  // namespace cambrel
