/*
 * Builds the complete text or JSON of each answer from one state record and one parsed request;
 * nothing is printed here. The calc path goes through convertRequest, which checks the codes,
 * evaluates the expression and converts it, and answerCalc then lays out the result. The rates
 * path reads the table itself and sets each market rate beside the one in use. Both take adjusted
 * rates from effectiveRatesOf, align columns with displayWidth and end JSON with dumpLine. A
 * refusal travels back as an error text that already carries its newline.
 */
#include "cli/answers.h"

#include "engine/expression.h"
#include "rates/adjustments.h"
#include "rates/built_in_rates.h"
#include "rates/catalogue.h"
#include "rates/conversion.h"
#include "rates/formatting.h"

#include <nlohmann/json.hpp>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace cambrel::cli {
namespace {

using Json = nlohmann::ordered_json;

constexpr std::string_view kDash = "\u2014";

// The replace handler writes U+FFFD for broken UTF-8, where the library's default handler would
// throw. An indent of -1 keeps the whole value on one line.
std::string dumpLine(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n"; }

// Pads by display columns, not bytes, so accented letters and direction marks do not shift the
// column. The comparison comes before the subtraction because the sizes are unsigned: a text wider
// than the column would otherwise wrap to a huge count.
std::string padLeft(const std::string& text, std::size_t width) {
  const std::size_t w = displayWidth(text);
  return std::string(width > w ? width - w : 0, ' ') + text;
}

std::string padRight(const std::string& text, std::size_t width) {
  const std::size_t w = displayWidth(text);
  return text + std::string(width > w ? width - w : 0, ' ');
}

// "Rates from 3 hours ago · Exchange Rate API", and "(built-in table)" when no saved table was read.
std::string ratesLine(const AppState& state, LocaleService& locale, std::int64_t nowMs) {
  const RatesDocument& rates = *state.rates;
  std::string line = "Rates from " + ratesAge(state, locale, nowMs);
  if (rates.source && !rates.source->empty()) line += " \u00B7 " + terminalSafe(*rates.source);
  if (state.rates == builtInRates()) line += " (built-in table)";
  return line;
}

// The adjustment of `code` when it moved the code's rate away from the market's: a fee of 0, or one
// whose guard failed, changes nothing and is not worth a note.
const Adjustment* appliedAdjustment(const AppState& state, const RatesMap& effective, const std::string& code) {
  const auto it = state.adjustments->find(code);
  if (it == state.adjustments->end()) return nullptr;
  // Comparing the two rates covers every reason an adjustment had no effect, without looking at
  // its fields. A code absent from both tables compares equal as well and gets no note.
  if (effective.rate(code) == state.rates->rates->rate(code)) return nullptr;
  // The pointer leads into the state's own map, so it must not outlive that state.
  return &it->second;
}

std::string unknownCurrency(const std::string& code) { return "unknown currency '" + terminalSafe(code) + "'\n"; }

Json optionalText(const std::optional<std::string>& text) { return text ? Json(*text) : Json(nullptr); }

// Numbers as the page's JSON.stringify writes them: 1 and 3, not 1.0 and 3.0.
Json plainNumbers(Json value) {
  if (value.is_number_float()) {
    const double x = value.get<double>();
    // 9007199254740992 is 2^53; below it a whole double fits a 64-bit integer exactly. So 3.0
    // becomes 3 and 0.92 stays as it is. The finite test comes first because infinity equals its
    // own truncation.
    if (std::isfinite(x) && std::trunc(x) == x && std::abs(x) < 9007199254740992.0) return Json(static_cast<std::int64_t>(x));
    return value;
  }
  if (!value.is_structured()) return value;
  // Iterating an object gives its values, so keys and their order stay while numbers at any depth
  // are rewritten.
  for (auto& member : value) member = plainNumbers(std::move(member));
  return value;
}

Json number(const std::optional<double>& x) { return x ? plainNumbers(Json(*x)) : Json(nullptr); }

}  // namespace

std::string terminalSafe(std::string_view text) {
  std::string out;
  int32_t i = 0;
  const auto length = static_cast<int32_t>(text.size());
  while (i < length) {
    const int32_t start = i;
    UChar32 c = 0;
    // U8_NEXT moves i past one whole character, or past the bad bytes with c set negative, so the
    // loop always advances and start marks where the character began.
    U8_NEXT(text.data(), i, length, c);
    // ICU counts line breaks, tabs and format characters as controls here too, so the result stays
    // on one line. ESC followed by "[2J" comes out as U+FFFD and the harmless letters "[2J".
    if (c < 0 || u_iscntrl(c)) {
      out += "\uFFFD";
    } else {
      out.append(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
    }
  }
  return out;
}

std::size_t displayWidth(std::string_view text) {
  std::size_t width = 0;
  int32_t i = 0;
  const auto length = static_cast<int32_t>(text.size());
  while (i < length) {
    UChar32 c = 0;
    U8_NEXT(text.data(), i, length, c);
    // A broken sequence counts as one column, as the U+FFFD that stands for it would. With a
    // left-to-right mark before it, "-5" still measures 2.
    if (c < 0 || u_charType(c) != U_FORMAT_CHAR) ++width;
  }
  return width;
}

// The checks run in a fixed order: targets, then the source currency, then the expression. A
// request wrong in several ways therefore reports the first of these only.
Result<Conversion> convertRequest(const CalcRequest& request, const AppState& state) {
  const RatesTable effective = effectiveRatesOf(state);
  // A code the user names must be in the table; a code of the user's own list that a newer table
  // dropped shows a dash, as its row in the window does.
  for (const std::string& code : request.to) {
    if (!effective->find(code)) return Error{unknownCurrency(code)};
  }
  if (!request.from.empty() && !effective->find(request.from)) return Error{unknownCurrency(request.from)};

  const auto value = evaluate(request.expression);
  if (!value) return Error{terminalSafe(value.error().message) + "\n"};

  // An empty `from` means the active currency, which has not been checked against the table above.
  Conversion conversion{request.from.empty() ? state.active : request.from, *value, {}};
  const std::vector<std::string>& targets = request.to.empty() ? *state.currencies : request.to;
  for (const std::string& code : targets) {
    conversion.amounts.push_back({code, convert(*value, conversion.from, code, *effective)});
  }
  return conversion;
}

std::string ratesAge(const AppState& state, LocaleService& locale, std::int64_t nowMs) {
  return relativeAge(state.rates->updatedAt, nowMs, locale).value_or(std::string(kDash));
}

Reply answerCalc(const CalcRequest& request, const AppState& state, LocaleService& locale, std::int64_t nowMs,
                 const std::string* ratesLineText) {
  Reply reply;
  const auto conversion = convertRequest(request, state);
  // The message is passed on unchanged; it already ends in a newline, and the caller puts the
  // program's name before it.
  if (!conversion) return Reply{1, {}, conversion.error().message};
  const RatesTable effective = effectiveRatesOf(state);
  const std::string& from = conversion->from;
  const auto* value = &conversion->value;
  const std::vector<std::string>& targets = request.to.empty() ? *state.currencies : request.to;
  std::vector<std::pair<std::string, std::optional<Decimal>>> amounts;
  for (const auto& [code, amount] : conversion->amounts) amounts.emplace_back(code, amount);

  if (request.json) {
    Json out = Json::object();
    out["expression"] = request.expression;
    out["value"] = value->toFixed();
    out["from"] = from;
    out["rates"] = Json{{"updatedAt", state.rates->updatedAt}, {"source", optionalText(state.rates->source)}};
    Json stored = Json::object();
    // Amounts are keyed by code, so a repeated target gives one member here but two lines in the
    // text form. A missing amount is null, not left out.
    for (const auto& [code, amount] : amounts) {
      stored[code] = amount ? Json(toStoredAmount(*amount, code, locale)) : Json(nullptr);
    }
    out["amounts"] = std::move(stored);
    reply.out = dumpLine(out);
    return reply;
  }

  // Two passes: every amount is formatted first to learn the widest, then each is padded to it.
  // With "138.00" and "1,250.00" the width is 8, so the first gets two leading spaces.
  std::vector<std::string> texts;
  std::size_t width = 0;
  for (const auto& [code, amount] : amounts) {
    texts.push_back(amount ? formatAmount(*amount, code, locale) : std::string(kDash));
    width = std::max(width, displayWidth(texts.back()));
  }
  for (std::size_t i = 0; i < amounts.size(); ++i) {
    reply.out += padLeft(texts[i], width) + " " + terminalSafe(amounts[i].first) + "\n";
  }

  // The source currency leads the list because its own adjustment changes every converted amount,
  // even when it is not a target. Each code is kept once, so converting USD into USD and EUR
  // checks USD, EUR.
  std::vector<std::string> used{from};
  for (const std::string& code : targets) {
    if (std::find(used.begin(), used.end(), code) == used.end()) used.push_back(code);
  }
  std::string notes;
  for (const std::string& code : used) {
    const Adjustment* adjustment = appliedAdjustment(state, *effective, code);
    if (!adjustment) continue;
    notes += (notes.empty() ? "" : " \u00B7 ") + code + " " + adjustmentBadge(adjustment).value_or("");
  }
  if (!notes.empty()) reply.out += "Adjusted: " + notes + "\n";
  reply.out += (ratesLineText ? *ratesLineText : ratesLine(state, locale, nowMs)) + "\n";
  return reply;
}

Reply answerRates(const RatesRequest& request, const AppState& state, LocaleService& locale, std::int64_t nowMs,
                  const std::string* ratesLineText) {
  Reply reply;
  const RatesDocument& document = *state.rates;
  const RatesMap& market = *document.rates;
  const RatesTable effective = effectiveRatesOf(state);

  // This test comes before the JSON one, so a request with both flags set gets the plain list of
  // codes.
  if (request.codes) {
    // A table read from outside keeps only currency codes already; the built-in one passes here too.
    for (const RatesMap::Entry& entry : market.entries()) {
      if (isCurrencyCode(entry.code)) reply.out += entry.code + "\n";
    }
    return reply;
  }
  if (request.json) {
    Json out = Json::object();
    out["base"] = document.base;
    out["updatedAt"] = document.updatedAt;
    out["source"] = optionalText(document.source);
    out["sourceUrl"] = optionalText(document.sourceUrl);
    out["builtIn"] = state.rates == builtInRates();
    out["count"] = market.size();
    Json list = Json::array();
    // A listed currency the table lacks keeps its place, with null for its rates, so scripts see
    // the user's whole list.
    for (const std::string& code : *state.currencies) {
      const auto adjustment = state.adjustments->find(code);
      const auto rate = market.rate(code);
      const auto inUse = effective->rate(code);
      list.push_back(Json{{"code", code},
                          {"name", currencyName(code, locale)},
                          {"rate", number(rate)},
                          {"adjustment", adjustment == state.adjustments->end() ? Json(nullptr) : plainNumbers(toJson(adjustment->second))},
                          {"effectiveRate", number(inUse)}});
    }
    out["currencies"] = std::move(list);
    reply.out = dumpLine(out);
    return reply;
  }

  reply.out = (ratesLineText ? *ratesLineText : ratesLine(state, locale, nowMs)) + "\n";
  reply.out += std::to_string(market.size()) + (market.size() == 1 ? " currency" : " currencies") + ", per 1 " +
               document.base + ":\n";
  // rates is filled in the order of the user's list, and the second loop pairs the two by index.
  // Both loops must therefore walk the same list without skipping a code.
  std::vector<std::string> rates;
  std::size_t codeWidth = 0;
  std::size_t rateWidth = 0;
  for (const std::string& code : *state.currencies) {
    const auto rate = market.rate(code);
    rates.push_back(rate ? formatRate(*rate, locale) : std::string(kDash));
    codeWidth = std::max(codeWidth, displayWidth(code));
    rateWidth = std::max(rateWidth, displayWidth(rates.back()));
  }
  for (std::size_t i = 0; i < state.currencies->size(); ++i) {
    const std::string& code = (*state.currencies)[i];
    std::string line = padRight(code, codeWidth) + "  " + padLeft(rates[i], rateWidth) + "  " + currencyName(code, locale);
    const auto adjustment = state.adjustments->find(code);
    if (adjustment != state.adjustments->end()) {
      line += " \u00B7 " + adjustmentBadge(&adjustment->second).value_or("");
      // The rate in use is added only where it differs from the market's; an adjustment without
      // effect shows at most its badge.
      if (const auto inUse = effective->rate(code); inUse && inUse != market.rate(code)) {
        line += ", in use " + formatRate(*inUse, locale);
      }
    }
    reply.out += line + "\n";
  }
  return reply;
}

}  // namespace cambrel::cli
