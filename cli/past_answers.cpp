/*
 * Answers for past days, from relay files that PastFiles fetches or keeps. A calc or rates request
 * goes through atPastDay: loadPastDay finds the table, atTable puts it into a copy of the state,
 * today's own answer function runs on that copy, and withDay adds the days to a JSON answer.
 * answerSeries takes another path, reading files for each currency, all per USD, and dividing the
 * rates day by day. Both take today from the current time as a UTC day and refuse later ones.
 * Failures end as a Reply with status 1 and a message.
 */
#include "cli/past_answers.h"

#include "base/bounded_json.h"
#include "rates/catalogue.h"
#include "rates/fetch_rates.h"
#include "rates/formatting.h"
#include "rates/civil_day.h"
#include "rates/day_index.h"
#include "rates/series_rates.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <memory>
#include <utility>
#include <vector>

namespace cambrel::cli {
namespace {

using Json = nlohmann::ordered_json;

// Beyond this many days a series is read from the weekly files: one point a week is what a
// terminal can show of years, and two requests fetch them.
constexpr std::int64_t kMaxDailySpan = 3 * 366;

// "Fri 13 Mar 2026", or "Fri 13 Mar" without the year.
std::string longDay(std::int64_t day, bool withYear) {
  const CivilDate date = civilFromDays(day);
  std::string text = std::string(weekdayShortName(day)) + " " + std::to_string(date.day) + " " +
                     std::string(monthShortName(date.month));
  return withYear ? text + " " + std::to_string(date.year) : text;
}

std::string noDay(const std::string& text) {
  return "'" + terminalSafe(text) + "' is not a day: write it as YYYY-MM-DD, such as 2024-03-14";
}

std::string unreachable(const std::string& what, const FetchFailure& failure) {
  return "cannot load " + what + ": the rates relay cannot be reached (" + terminalSafe(failure.message) +
         ") and no copy is cached";
}

Json dayMember(const PastTable& table) {
  return Json{{"asked", isoDay(table.asked)}, {"used", isoDay(table.used)}};
}

// A table state: the user's list, active currency and adjustments, at the day's rates.
AppState atTable(const AppState& state, const PastTable& table) {
  // Only `rates` is replaced, and in the copy, so the caller's state keeps today's table.
  AppState copy = state;
  copy.rates = std::make_shared<const RatesDocument>(table.document);
  return copy;
}

// "--json" answers gain the day asked and the day used.
Reply withDay(Reply reply, bool json, const PastTable& table) {
  if (!json || reply.status != 0) return reply;
  // Without exceptions, text that does not parse gives a discarded value, which is not an object,
  // and the reply goes out as it came.
  Json value = Json::parse(reply.out, nullptr, false);
  if (!value.is_object()) return reply;
  value["day"] = dayMember(table);
  reply.out = value.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
  return reply;
}

// One series file: its first day, its step in days and its rates (none where null).
struct SeriesFile {
  // Entry i is for day first + i * step: with step 7, the entry at index 3 is 21 days after
  // `first`.
  std::int64_t first = 0;
  std::int64_t step = 1;
  std::vector<std::optional<double>> rates;
};

std::optional<SeriesFile> seriesFromJson(const std::string& text) {
  if (!jsonDepthWithin(text)) return std::nullopt;
  const Json value = Json::parse(text, nullptr, false);
  if (!value.is_object() || !value.contains("first") || !value["first"].is_string() || !value.contains("rates") ||
      !value["rates"].is_array() || value["rates"].size() > 100000) {
    return std::nullopt;
  }
  const auto first = parseIsoDay(value["first"].get<std::string>());
  const Json step = value.value("step", Json(1));
  // A missing step means daily. At least 1 keeps the days distinct; with at most 100000 rates and
  // a step of 31, the last offset is 99999 * 31 = 3099969 days, far from overflow.
  if (!first || !step.is_number_integer() || step.get<std::int64_t>() < 1 || step.get<std::int64_t>() > 31) return std::nullopt;
  SeriesFile file{*first, step.get<std::int64_t>(), {}};
  if (!readSeriesRates(value["rates"], file.rates)) return std::nullopt;
  return file;
}

// Eight significant digits, as the relay's rebased rates have.
double rounded(double x) {
  char text[32];
  // Rounds in decimal by printing and reading back: 1.0 / 3 becomes 0.33333333, which the JSON and
  // CSV answers then print with no further digits.
  std::snprintf(text, sizeof text, "%.8g", x);
  return std::strtod(text, nullptr);
}

}  // namespace

// Goes from the least network use to the most: the kept table of the day, the kept index, a
// fetched index, then the table the index leads to. The result holds both the day asked and the
// day used, which differ when an earlier table has to serve.
Result<PastTable, std::string> loadPastDay(PastFiles& files, const std::string& askedText, std::int64_t today) {
  const auto asked = parseIsoDay(askedText);
  if (!asked) return noDay(askedText);
  if (*asked > today) return isoDay(*asked) + " is after today";
  const auto tableOf = [&](std::int64_t day, const std::string& bytes) -> Result<PastTable, std::string> {
    auto document = ratesFromResponse(200, bytes);
    if (!document) return "the rates relay's table of " + isoDay(day) + " is not a rates table";
    return PastTable{std::move(document).value(), *asked, day};
  };
  // Offline first: a day looked at once, or the last before it by the index kept with it.
  if (*asked < today) {
    // Today is left out, as its table may still change. A kept file that does not read as a table
    // is passed over and the steps below go on.
    if (auto bytes = files.cached("history/" + isoDay(*asked) + ".json")) {
      if (auto table = tableOf(*asked, *bytes)) return table;
    }
  }
  const auto indexOf = [](const std::string& bytes) -> std::optional<DayIndex> {
    if (!jsonDepthWithin(bytes)) return std::nullopt;
    return dayIndexFromJson(Json::parse(bytes, nullptr, false));
  };
  std::optional<DayIndex> index;
  bool indexFromCache = false;
  if (auto bytes = files.cached("history/index.json")) index = indexOf(*bytes);
  // A kept index is used only if the day lies within it; one ending 10 March cannot say whether 12
  // March has a table, so it is fetched again.
  if (!index || *asked < index->first || *asked > index->last()) {
    auto fetched = files.fetch("history/index.json", Lasting::MayChange);
    if (!fetched) {
      if (fetched.error().missing) return std::string("the rates relay keeps no past days");
      return unreachable("the rates of " + isoDay(*asked), fetched.error());
    }
    index = indexOf(fetched->bytes);
    indexFromCache = fetched->fromCache;
    if (!index) return std::string("the rates relay's index of past days is not readable");
  } else {
    indexFromCache = true;
  }
  // A kept index knows nothing of the days after it.
  if (indexFromCache && *asked > index->last() && index->last() < today) {
    // With a kept index ending 10 March and today the 14th, a request for the 13th would get the
    // 10th as the last before it, though the relay may have the 11th to the 13th. It fails
    // instead.
    return unreachable("the rates of " + isoDay(*asked), FetchFailure{false, "offline"});
  }
  const DayChoice choice = chooseDay(*index, *asked, today);
  if (!choice.day) {
    switch (choice.refusal) {
      case DayRefusal::BeforeFirst: return "the rates relay's past days begin on " + longDay(index->first, true);
      case DayRefusal::AfterToday: return isoDay(*asked) + " is after today";
      case DayRefusal::Malformed: return std::string("the rates relay's index of past days is not readable");
    }
  }
  const std::optional<std::int64_t> day = choice.day;
  const std::string path = "history/" + isoDay(*day) + ".json";
  // The day chosen may be earlier than the one asked. A finished day's table can be kept for good,
  // today's cannot.
  auto fetched = files.fetch(path, *day < today ? Lasting::ForGood : Lasting::MayChange);
  if (!fetched) return unreachable("the rates of " + isoDay(*day), fetched.error());
  return tableOf(*day, fetched->bytes);
}

std::string pastDayLine(const PastTable& table) {
  std::string line = "Rates of " + longDay(table.used, true);
  if (table.used != table.asked) {
    // The year is repeated only when it differs: "Rates of Fri 13 Mar 2026, the last before Sun 15
    // Mar", but "Rates of Thu 31 Dec 2026, the last before Fri 1 Jan 2027".
    line += ", the last before " + longDay(table.asked, civilFromDays(table.asked).year != civilFromDays(table.used).year);
  }
  if (table.document.source && !table.document.source->empty()) line += " \u00B7 " + terminalSafe(*table.document.source);
  return line;
}

namespace {

// Today's answer to `request`, given by `answer(state, line)`, at the table of the day it names.
template <class Request, class Answer>
Reply atPastDay(const Request& request, const AppState& state, PastFiles& files, std::int64_t nowMs, Answer answer) {
  auto table = loadPastDay(files, request.on, utcDayOf(nowMs));
  if (!table) return Reply{1, {}, table.error() + "\n"};
  const std::string line = pastDayLine(*table);
  return withDay(answer(atTable(state, *table), &line), request.json, *table);
}

}  // namespace

Reply answerCalcOn(const CalcRequest& request, const AppState& state, LocaleService& locale, PastFiles& files,
                   std::int64_t nowMs) {
  return atPastDay(request, state, files, nowMs, [&](const AppState& at, const std::string* line) {
    return answerCalc(request, at, locale, nowMs, line);
  });
}

Reply answerRatesOn(const RatesRequest& request, const AppState& state, LocaleService& locale, PastFiles& files,
                    std::int64_t nowMs) {
  return atPastDay(request, state, files, nowMs, [&](const AppState& at, const std::string* line) {
    return answerRates(request, at, locale, nowMs, line);
  });
}

Reply answerSeries(const RatesRequest& request, const AppState& state, LocaleService& locale, PastFiles& files,
                   std::int64_t nowMs) {
  const std::int64_t today = utcDayOf(nowMs);
  const std::string& code = request.series;
  if (!isCurrencyCode(code)) return Reply{1, {}, "unknown currency '" + terminalSafe(code) + "'\n"};
  const auto to = request.to.empty() ? std::optional<std::int64_t>(today) : parseIsoDay(request.to);
  if (!to) return Reply{1, {}, noDay(request.to) + "\n"};
  // Counted back from the end, not from today: --to=2025-03-01 alone begins on 2024-03-01.
  const auto from = request.from.empty() ? std::optional<std::int64_t>(*to - 365) : parseIsoDay(request.from);
  if (!from) return Reply{1, {}, noDay(request.from) + "\n"};
  if (*to > today) return Reply{1, {}, isoDay(*to) + " is after today\n"};
  if (*from > *to) return Reply{1, {}, "the series would end (" + isoDay(*to) + ") before it begins (" + isoDay(*from) + ")\n"};

  // Each code's rate per USD by day, from its year files or its weekly file.
  const bool weekly = *to - *from > kMaxDailySpan;
  const std::string active = state.active;
  std::map<std::string, std::map<std::int64_t, double>> perUsd;
  for (const std::string& c : {code, active}) {
    // USD needs no file, the rates being per USD, and a code equal to the active currency is read
    // once.
    if (c == "USD" || perUsd.contains(c)) continue;
    auto& points = perUsd[c];
    std::vector<std::pair<std::string, Lasting>> paths;
    // A span of 1098 days is still daily; 1099 is weekly.
    if (weekly) {
      paths.emplace_back("series/" + c + "/weekly.json", Lasting::MayChange);
    } else {
      // 2023-11-05 to 2024-02-01 reads the files of 2023 and 2024; only a finished year is kept
      // for good.
      for (int year = civilFromDays(*from).year; year <= civilFromDays(*to).year; ++year) {
        paths.emplace_back("series/" + c + "/" + std::to_string(year) + ".json",
                           year < civilFromDays(today).year ? Lasting::ForGood : Lasting::MayChange);
      }
    }
    for (const auto& [path, lasting] : paths) {
      auto fetched = files.fetch(path, lasting);
      if (!fetched && fetched.error().missing) continue;  // no rate of the code in that year
      // One unreachable file fails the whole series, as a gap would look like days without rates.
      if (!fetched) return Reply{1, {}, unreachable("the series of " + c, fetched.error()) + "\n"};
      const auto file = seriesFromJson(fetched->bytes);
      if (!file) return Reply{1, {}, "the rates relay's file " + path + " is not a series\n"};
      for (std::size_t i = 0; i < file->rates.size(); ++i) {
        // A null rate adds no point, so the day is absent rather than zero.
        if (file->rates[i]) points[file->first + static_cast<std::int64_t>(i) * file->step] = *file->rates[i];
      }
    }
  }
  const auto rateOf = [&](const std::string& c, std::int64_t day) -> std::optional<double> {
    if (c == "USD") return 1.0;
    const auto& points = perUsd[c];
    const auto it = points.find(day);
    return it == points.end() ? std::nullopt : std::optional<double>(it->second);
  };
  // 1 CODE in the active currency: the active's units per USD over the code's.
  std::vector<std::pair<std::int64_t, double>> series;
  std::set<std::int64_t> days;
  for (const auto& [c, points] : perUsd) {
    // Files may cover more than the days asked, so the points are cut to the span, both ends
    // included. USD adds no days of its own.
    for (auto it = points.lower_bound(*from); it != points.end() && it->first <= *to; ++it) days.insert(it->first);
  }
  for (std::int64_t day : days) {
    const auto a = rateOf(active, day);
    const auto c = rateOf(code, day);
    // Both rates must exist on the day. At 0.8 of the active currency per USD and 0.64 of the
    // code, one CODE is 0.8 / 0.64 = 1.25.
    if (a && c) series.emplace_back(day, rounded(*a / *c));
  }
  // The summary's front, back and extremes need at least one point.
  if (series.empty()) {
    return Reply{1, {}, "the rates relay has no rate of " + code + " in " + active + " from " + isoDay(*from) + " to " +
                            isoDay(*to) + "\n"};
  }

  Reply reply;
  const std::string title = code + " in " + active;
  if (request.json) {
    Json rates = Json::array();
    for (const auto& [day, x] : series) rates.push_back(Json::array({isoDay(day), x}));
    Json out = {{"code", code}, {"in", active}, {"from", isoDay(*from)}, {"to", isoDay(*to)},
                {"step", weekly ? 7 : 1}, {"rates", std::move(rates)}};
    reply.out = out.dump() + "\n";
    return reply;
  }
  if (request.csv) {
    reply.out = "date," + title + "\n";
    // The JSON form uses a point whatever the locale, so no decimal comma can split the columns.
    for (const auto& [day, x] : series) reply.out += isoDay(day) + "," + Json(x).dump() + "\n";
    return reply;
  }
  reply.out = "1 " + title + (weekly ? ", weekly" : ", daily") + ", " + longDay(*from, true) + " to " +
              longDay(*to, true) + ":\n";
  for (const auto& [day, x] : series) reply.out += isoDay(day) + "  " + formatRate(x, locale) + "\n";
  // On a tie both searches return the first, so the earliest day is named.
  const auto low = std::min_element(series.begin(), series.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
  const auto high = std::max_element(series.begin(), series.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
  // From the first point shown to the last: 1.25 to 1.30 is +4.00%; a single point gives +0.00%.
  const double change = (series.back().second / series.front().second - 1) * 100;
  char percent[32];
  std::snprintf(percent, sizeof percent, "%+.2f%%", change);
  reply.out += "Lowest " + formatRate(low->second, locale) + " on " + isoDay(low->first) + ", highest " +
               formatRate(high->second, locale) + " on " + isoDay(high->first) + ", change " + percent + "\n";
  return reply;
}

}  // namespace cambrel::cli
