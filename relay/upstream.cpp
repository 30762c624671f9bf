/*
 * Turns the body of one upstream answer into rates per 1 USD. parseUpstream checks the size and
 * picks the adapter; the adapter checks the outer form of its format, reads the time and gathers
 * rates per one unit of the source's base. All of them end in rebased, which divides by the USD
 * rate and builds the table. A wrong form, time or base fails the whole answer with an Error,
 * while a single unusable rate is just left out.
 */
#include "relay/upstream.h"

#include "base/currency_code.h"
#include "rates/timestamp.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace cambrel::relay {
namespace {

using Json = nlohmann::json;

constexpr const char* kEcbNamespace = "http://www.ecb.int/vocabulary/2002-08-01/eurofxref";

// NaN, infinities, zero and negative numbers fail, so a rate that passed can serve as a divisor.
bool usable(double rate) { return std::isfinite(rate) && rate > 0; }

// Rates per one unit of `base` turned into rates per 1 USD; the base itself counts 1.
Result<UpstreamTable> rebased(std::string_view base, std::map<std::string, double> perBase, std::int64_t updatedMs) {
  if (!isIsoCurrencyCode(base)) return Error{"the base is not a currency code"};
  // Replaces whatever rate the answer gave for its own base. With USD as the base it also makes
  // the lookup below find 1, so those rates pass through unchanged.
  perBase[std::string(base)] = 1;
  auto usd = perBase.find("USD");
  if (usd == perBase.end()) return Error{"no USD rate to rebase the table on"};
  // Never zero: the callers put only usable rates into perBase, and the base was just set to 1.
  const double perUsdOfBase = usd->second;
  UpstreamTable table{updatedMs, {}};
  for (const auto& [code, rate] : perBase) {
    // With base EUR and USD at 1.0437, EUR becomes 1 / 1.0437, which is rounded below to
    // 0.95812973. USD is set to 1 outright, not divided.
    double x = code == "USD" ? 1.0 : rate / perUsdOfBase;
    // A quotient's last digits are noise of the division: eight significant digits are more than any
    // source gives.
    if (base != "USD" && code != "USD") {
      char text[32];
      std::snprintf(text, sizeof text, "%.8g", x);
      x = std::strtod(text, nullptr);
    }
    // Checked again because dividing two usable rates can still overflow to infinity or sink to
    // zero.
    if (usable(x)) table.perUsd.emplace(code, x);
  }
  // USD itself is in the table by now, so fewer than two entries means that no other currency is
  // left.
  if (table.perUsd.size() < 2) return Error{"the table holds no rates"};
  return table;
}

// Expects a JSON object, which both callers check first. A rate written as text is not a number
// here and is dropped like an unusable one.
std::map<std::string, double> ratesOf(const Json& rates) {
  std::map<std::string, double> out;
  for (const auto& [code, rate] : rates.items()) {
    if (isIsoCurrencyCode(code) && rate.is_number() && usable(rate.get<double>())) out.emplace(code, rate.get<double>());
  }
  return out;
}

// "Sat, 19 Dec 2026 00:02:31 +0000"
std::optional<std::int64_t> parseHttpDate(const std::string& text) {
  static constexpr std::string_view kMonths = "JanFebMarAprMayJunJulAugSepOctNovDec";
  char month[4] = {};
  int day = 0, year = 0, h = 0, m = 0, s = 0;
  // The weekday is skipped and what follows the seconds is not read; the time is taken as UTC, as
  // the Z below says. Six fields must be filled, the skipped one not counting.
  if (std::sscanf(text.c_str(), "%*3s, %d %3s %d %d:%d:%d", &day, month, &year, &h, &m, &s) != 6) return std::nullopt;
  // The place in the packed names gives the month: "Dec" is found at 33, and 33 / 3 + 1 = 12. A
  // hit that is not a multiple of 3 lies across two names, such as "anF" at 1, and is refused.
  const std::size_t at = kMonths.find(month);
  if (at == std::string_view::npos || at % 3 != 0) return std::nullopt;
  char iso[40];
  std::snprintf(iso, sizeof iso, "%04d-%02d-%02dT%02d:%02d:%02dZ", year, static_cast<int>(at / 3 + 1), day, h, m, s);
  return parseTimestamp(iso);
}

// A number is Unix seconds (or milliseconds when it is that large); a text is ISO 8601.
std::optional<std::int64_t> timeOf(const Json& value) {
  if (value.is_number()) {
    const double x = value.get<double>();
    if (!std::isfinite(x) || x <= 0) return std::nullopt;
    // Both units end as milliseconds: 1800000000 is multiplied to 1800000000000, while
    // 1800000000000 is above the limit and stays as it is.
    return static_cast<std::int64_t>(x > 1e11 ? x : x * 1000);
  }
  if (value.is_string()) return parseTimestamp(value.get_ref<const std::string&>());
  return std::nullopt;
}

Result<Json> parseJson(std::string_view body) {
  // The last argument turns exceptions off, so broken text comes back as a discarded value and
  // becomes an Error.
  Json parsed = Json::parse(body.begin(), body.end(), nullptr, false);
  if (parsed.is_discarded()) return Error{"the answer is not JSON"};
  if (!parsed.is_object()) return Error{"the answer is not a JSON object"};
  return parsed;
}

struct XmlDocFree {
  void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};

// Compares the namespace's URI and not its prefix, which a document may choose freely.
bool isEcbCube(const xmlNode* node) {
  return node->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(node->name), "Cube") == 0 &&
         node->ns && std::strcmp(reinterpret_cast<const char*>(node->ns->href), kEcbNamespace) == 0;
}

// A missing attribute and an empty one both give an empty string. libxml2 hands out its own copy,
// which has to be released with xmlFree once the text is in the std::string.
std::string attribute(const xmlNode* node, const char* name) {
  xmlChar* value = xmlGetNoNsProp(node, reinterpret_cast<const xmlChar*>(name));
  if (!value) return {};
  std::string out(reinterpret_cast<const char*>(value));
  xmlFree(value);
  return out;
}

// The daily cube: the first Cube with a time attribute, under any depth of Cubes.
const xmlNode* findDay(const xmlNode* node) {
  for (; node; node = node->next) {
    if (!isEcbCube(node)) continue;
    if (!attribute(node, "time").empty()) return node;
    // Goes down before moving on to the next sibling, so the first dated cube in document order
    // wins.
    if (const xmlNode* inner = findDay(node->children)) return inner;
  }
  return nullptr;
}

}  // namespace

Result<UpstreamTable> parseEcbXml(std::string_view body) {
  if (body.empty()) return Error{"the answer is empty"};
  // No network, no entities, no DTD: the answer is data from outside.
  std::unique_ptr<xmlDoc, XmlDocFree> doc(xmlReadMemory(body.data(), static_cast<int>(body.size()), "ecb.xml", nullptr,
                                                        XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
  if (!doc) return Error{"the answer is not XML"};
  const xmlNode* root = xmlDocGetRootElement(doc.get());
  if (!root || std::strcmp(reinterpret_cast<const char*>(root->name), "Envelope") != 0) {
    return Error{"the answer is not the reference rates envelope"};
  }
  // The node belongs to doc and is valid only while doc lives; the attributes are therefore copied
  // into strings below.
  const xmlNode* day = findDay(root->children);
  if (!day) return Error{"the answer has no dated rates"};
  std::vector<std::pair<std::string, std::string>> rates;
  for (const xmlNode* cube = day->children; cube; cube = cube->next) {
    if (isEcbCube(cube)) rates.emplace_back(attribute(cube, "currency"), attribute(cube, "rate"));
  }
  return ecbDayTable(attribute(day, "time"), rates);
}

Result<UpstreamTable> ecbDayTable(std::string_view time, const std::vector<std::pair<std::string, std::string>>& rates) {
  // The reference rates are set around 14:15 CET; midnight of their day never claims them newer.
  const auto updated = parseTimestamp(time);
  if (!updated) return Error{"the rates' time is not a date"};
  std::map<std::string, double> perEur;
  for (const auto& [code, rate] : rates) {
    char* end = nullptr;
    const double x = std::strtod(rate.c_str(), &end);
    // The whole text must be a number: "1.04x" stops at the x and is dropped. An empty text also
    // leaves end at a '\0', hence its own test. Of a code given twice, emplace keeps the first
    // usable rate.
    if (isIsoCurrencyCode(code) && !rate.empty() && end && *end == '\0' && usable(x)) perEur.emplace(code, x);
  }
  return rebased("EUR", std::move(perEur), *updated);
}

Result<UpstreamTable> parseUsdJson(std::string_view body) {
  auto parsed = parseJson(body);
  if (!parsed) return parsed.error();
  const Json& doc = *parsed;
  if (doc.value("result", std::string()) != "success") return Error{"the answer's result is not \"success\""};
  if (doc.value("base_code", std::string()) != "USD") return Error{"the answer's base_code is not USD"};
  std::optional<std::int64_t> time;
  if (auto unix = doc.find("time_last_update_unix"); unix != doc.end()) time = timeOf(*unix);
  // The text is only tried when the number is missing or unreadable.
  if (auto utc = doc.find("time_last_update_utc"); !time && utc != doc.end() && utc->is_string()) {
    time = parseHttpDate(utc->get<std::string>());
  }
  if (!time) return Error{"the answer has no time_last_update_unix"};
  auto rates = doc.find("rates");
  if (rates == doc.end() || !rates->is_object()) return Error{"the answer has no rates object"};
  return rebased("USD", ratesOf(*rates), *time);
}

Result<UpstreamTable> parseGenericJson(std::string_view body, const SourceConfig& source) {
  auto parsed = parseJson(body);
  if (!parsed) return parsed.error();
  const Json& doc = *parsed;
  auto base = doc.find(source.baseMember);
  // Only the type is checked here; rebased refuses a text that is not a currency code.
  if (base == doc.end() || !base->is_string()) return Error{"the answer has no " + source.baseMember};
  auto time = doc.find(source.timeMember);
  const auto updated = time == doc.end() ? std::nullopt : timeOf(*time);
  if (!updated) return Error{"the answer has no readable " + source.timeMember};
  auto rates = doc.find(source.ratesMember);
  if (rates == doc.end() || !rates->is_object()) return Error{"the answer has no " + source.ratesMember + " object"};
  return rebased(base->get<std::string>(), ratesOf(*rates), *updated);
}

Result<UpstreamTable> parseUpstream(const SourceConfig& source, std::string_view body) {
  if (body.size() > source.maxBytes) return Error{"the answer is larger than " + std::to_string(source.maxBytes) + " bytes"};
  switch (source.kind) {
    case SourceKind::EcbXml: return parseEcbXml(body);
    case SourceKind::UsdJson: return parseUsdJson(body);
    case SourceKind::Json: return parseGenericJson(body, source);
  }
  return Error{"unknown kind"};
}

}  // namespace cambrel::relay
