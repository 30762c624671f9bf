#include "rates/rates_document.h"

#include "base/fields_json.h"
#include "rates/json_input.h"

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace cambrel {
namespace {

using Json = nlohmann::ordered_json;

const std::vector<std::pair<std::string, double>> kBuiltInRates = {
    {"USD", 1}, {"AED", 3.6725}, {"AFN", 64.951887}, {"ALL", 81.523194}, {"AMD", 359.976328},
    {"ANG", 1.79}, {"AOA", 931.539645}, {"ARS", 1537.3487}, {"AUD", 1.422347}, {"AWG", 1.79},
    {"AZN", 1.699521}, {"BAM", 1.751616}, {"BBD", 2}, {"BDT", 124.138021}, {"BGN", 1.751616},
    {"BHD", 0.376}, {"BIF", 3006.167953}, {"BMD", 1}, {"BND", 1.278236}, {"BOB", 12.009185},
    {"BRL", 5.397239}, {"BSD", 1}, {"BTN", 95.07332}, {"BWP", 14.237394}, {"BYN", 2.938734},
    {"BZD", 2}, {"CAD", 1.396601}, {"CDF", 2309.264981}, {"CHF", 0.824518}, {"CLF", 0.024951},
    {"CLP", 986.21231}, {"CNH", 6.653158}, {"CNY", 6.669566}, {"COP", 3164.0729}, {"CRC", 454.483277},
    {"CUP", 24}, {"CVE", 98.751877}, {"CZK", 21.799179}, {"DJF", 177.721}, {"DKK", 6.697934},
    {"DOP", 60.962862}, {"DZD", 135.236218}, {"EGP", 56.028238}, {"ERN", 15}, {"ETB", 161.523503},
    {"EUR", 0.895588}, {"FJD", 2.24515}, {"FKP", 0.747085}, {"FOK", 6.695104}, {"GBP", 0.747088},
    {"GEL", 2.596257}, {"GGP", 0.747085}, {"GHS", 11.670731}, {"GIP", 0.747085}, {"GMD", 74.649397},
    {"GNF", 8842.525308}, {"GTQ", 7.639913}, {"GYD", 209.451503}, {"HKD", 7.845318}, {"HNL", 26.840906},
    {"HRK", 6.747799}, {"HTG", 131.052528}, {"HUF", 327.410555}, {"IDR", 18132.701322}, {"ILS", 3.133259},
    {"IMP", 0.747085}, {"INR", 95.073571}, {"IQD", 1516.785969}, {"IRR", 1817442.674815}, {"ISK", 121.824912},
    {"JEP", 0.747085}, {"JMD", 158.636588}, {"JOD", 0.709}, {"JPY", 157.494371}, {"KES", 129.900612},
    {"KGS", 87.459989}, {"KHR", 4066.448942}, {"KID", 1.422347}, {"KMF", 440.599817}, {"KRW", 1334.506872},
    {"KWD", 0.310855}, {"KYD", 0.833333}, {"KZT", 453.346876}, {"LAK", 22308.569959}, {"LBP", 89500},
    {"LKR", 332.294274}, {"LRD", 170.152948}, {"LSL", 16.672305}, {"LYD", 6.430128}, {"MAD", 9.843162},
    {"MDL", 17.983192}, {"MGA", 4571.395511}, {"MKD", 55.304824}, {"MMK", 2098.005744}, {"MNT", 3610.804102},
    {"MOP", 8.080678}, {"MRU", 40.275183}, {"MUR", 47.642022}, {"MVR", 15.442417}, {"MWK", 1745.155442},
    {"MXN", 18.824005}, {"MYR", 4.057099}, {"MZN", 63.759219}, {"NAD", 16.672305}, {"NGN", 1345.473177},
    {"NIO", 36.781493}, {"NOK", 9.212225}, {"NPR", 152.117311}, {"NZD", 1.775495}, {"OMR", 0.384497},
    {"PAB", 1}, {"PEN", 3.460617}, {"PGK", 4.476122}, {"PHP", 63.711946}, {"PKR", 276.777696},
    {"PLN", 3.94112}, {"PYG", 5811.082579}, {"QAR", 3.64}, {"RON", 4.781546}, {"RSD", 105.378606},
    {"RUB", 80.408916}, {"RWF", 1479.119459}, {"SAR", 3.75}, {"SBD", 7.943672}, {"SCR", 14.018169},
    {"SDG", 510.451542}, {"SEK", 9.827337}, {"SGD", 1.278237}, {"SHP", 0.747085}, {"SLE", 22.869551},
    {"SLL", 22869.551065}, {"SOS", 571.41559}, {"SRD", 37.684272}, {"SSP", 6049.021215}, {"STN", 21.941876},
    {"SYP", 121.821553}, {"SZL", 16.672305}, {"THB", 33.744351}, {"TJS", 9.210069}, {"TMT", 3.499649},
    {"TND", 3.010713}, {"TOP", 2.383886}, {"TRY", 49.953883}, {"TTD", 6.721137}, {"TVD", 1.422347},
    {"TWD", 32.618741}, {"TZS", 2638.183013}, {"UAH", 45.401326}, {"UGX", 4288.88617}, {"UYU", 40.190485},
    {"UZS", 11994.641538}, {"VES", 889.5754}, {"VND", 25802.15324}, {"VUV", 119.430543}, {"WST", 2.734184},
    {"XAF", 587.466423}, {"XCD", 2.7}, {"XCG", 1.79}, {"XDR", 0.736569}, {"XOF", 587.466423},
    {"XPF", 106.872163}, {"YER", 236.04152}, {"ZAR", 16.672388}, {"ZMW", 20.247795}, {"ZWG", 26.5714},
    {"ZWL", 26.5714},
};

std::optional<std::string> optionalString(const Json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

}  // namespace

const RatesDocumentPtr& builtInRates() {
  static const RatesDocumentPtr document = std::make_shared<const RatesDocument>(RatesDocument{
      "USD",
      "2026-10-31T00:02:31.000Z",
      "Exchange Rate API",
      "https://www.exchangerate-api.com",
      std::make_shared<const RatesMap>(kBuiltInRates),
  });
  return document;
}

bool isValidRates(const Json& value) {
  if (!value.is_object()) return false;
  auto base = value.find("base");
  if (base == value.end() || !base->is_string() || base->get_ref<const std::string&>() != "USD") return false;
  auto updatedAt = value.find("updatedAt");
  if (updatedAt == value.end() || !updatedAt->is_string()) return false;
  auto rates = value.find("rates");
  if (rates == value.end() || !rates->is_object() || rates->size() > kMaxRatesEntries) return false;
  auto usd = rates->find("USD");
  if (usd == rates->end() || !usd->is_number() || usd->get<double>() != 1.0) return false;
  for (const auto& [code, rate] : rates->items()) {
    if (!rate.is_number()) return false;
    const double x = rate.get<double>();
    if (!std::isfinite(x) || !(x > 0)) return false;
  }
  return true;
}

std::optional<RatesDocument> ratesDocumentFromJson(const Json& value) {
  if (!isValidRates(value)) return std::nullopt;
  const Json& rates = value.at("rates");
  std::vector<std::pair<std::string, double>> pairs;
  pairs.reserve(rates.size());
  for (const auto& [code, rate] : rates.items()) pairs.emplace_back(code, rate.get<double>());
  return RatesDocument{
      value.at("base").get<std::string>(),
      value.at("updatedAt").get<std::string>(),
      optionalString(value, "source"),
      optionalString(value, "sourceUrl"),
      std::make_shared<const RatesMap>(pairs),
  };
}

// Whole rates come out as JSON integers ("1", not "1.0"), as the relay writes them.
Json toJson(const RatesDocument& document) { return fieldsJson(document); }

Result<RatesDocument> ratesFromResponse(int status, std::string_view body) {
  if (status < 200 || status > 299) return Error{"Rates request failed (" + std::to_string(status) + ")"};
  if (body.size() > kMaxRatesBytes) return Error{"Rates response is too large"};
  const auto parsed = parseJsonInput(body, {kMaxRatesBytes});
  if (!parsed) return Error{"Rates response is not JSON"};
  auto document = ratesDocumentFromJson(*parsed);
  if (!document) return Error{"Rates file is invalid"};
  return std::move(*document);
}

namespace {
std::string& endpointSlot() {
  static std::string endpoint = std::string(CAMBREL_RATES_URL) + "/latest.json";
  return endpoint;
}
}  // namespace

const std::string& ratesEndpoint() { return endpointSlot(); }

bool setRatesAddress(std::string_view address) {
  constexpr std::string_view scheme = "https://";
  while (address.ends_with('/')) address.remove_suffix(1);
  if (!address.starts_with(scheme) || address.size() == scheme.size()) return false;
  const std::string_view rest = address.substr(scheme.size());
  if (rest.find_first_of("?#\\ \t\r\n") != std::string_view::npos || rest.front() == '/') return false;
  endpointSlot() = std::string(address) + "/latest.json";
  return true;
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
