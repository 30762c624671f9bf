/*
 * Merges the sources' answers into one table of units per USD, or refuses the round with a reason.
 * Fresh answers are put in order of preference, their rates filtered by a plausible band, and one
 * rate is picked per code, checked against the other sources and the last table. Codes still
 * missing are then filled from that last table, the size is bounded and the whole is checked. The
 * order matters: which sources count as used, and so the document's time and name, is settled only
 * after the trimming. A refusal leaves the document unset but keeps the notes gathered so far.
 */
#include "relay/merge.h"

#include "rates/built_in_rates.h"
#include "rates/catalogue.h"
#include "rates/civil_day.h"
#include "rates/timestamp.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <utility>

namespace cambrel::relay {
namespace {

constexpr std::int64_t kHourMs = 3600 * 1000;

// Limits in units per USD; both ends are themselves allowed.
struct Band {
  const char* code;
  double least, most;
};
// Units per USD outside which a table is surely wrong, whatever the markets did: such a round
// publishes nothing.
constexpr Band kPlausible[] = {{"EUR", 0.5, 2.0}, {"GBP", 0.4, 1.6}, {"JPY", 50, 400}, {"CNY", 4, 12}};
// Any code: from an ounce of a metal to a currency deep in hyperinflation. Around the built-in rate a
// thousandfold either way leaves room for years of inflation and none for 1e300.
constexpr double kLeastPerUsd = 1e-7;
constexpr double kMostPerUsd = 1e10;
constexpr double kBandAroundBuiltIn = 1000;

// The gap in percent with `b` as the base, so the order matters: 110 against 100 is 10, while 100
// against 110 is about 9.1. `b` must not be 0.
double relativeGap(double a, double b) { return std::abs(a / b - 1) * 100; }

std::string number(double x) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", x);
  return text;
}

struct Candidate {
  double rate;
  std::size_t source;  // index into the fresh sources, first choice first
};

// Marks a rate carried over from the last table. It must be tested for before the value is used as
// an index into the fresh sources.
constexpr std::size_t kNoSource = static_cast<std::size_t>(-1);

}  // namespace

// An age exactly at the limit is still fresh. A time in the future gives a negative age, which is
// accepted up to the slack so that a small clock difference does not rule a source out.
bool isFresh(const SourceConfig& source, std::int64_t updatedMs, std::int64_t nowMs) {
  const std::int64_t age = nowMs - updatedMs;
  return age <= static_cast<std::int64_t>(source.maxAgeHours * kHourMs) && age >= -kFutureSlackMs;
}

// A code is known if the built-in table has a rate for it, or if it is among the name overrides or
// the commodity codes.
bool isKnownCode(std::string_view code) {
  const auto& table = builtInRates()->rates;
  if (table && table->rate(code)) return true;
  return std::any_of(currencyNameOverrides.begin(), currencyNameOverrides.end(),
                     [&](const auto& entry) { return entry.first == code; }) ||
         std::find(commodityCodes.begin(), commodityCodes.end(), code) != commodityCodes.end();
}

// The built-in rate can only narrow the general limits: 0.9 gives 0.0009 to 900, while 2e7 would
// give 2e10 at the top and is held to 1e10. A code without a built-in rate keeps the general
// limits.
PlausibleBand plausibleBand(std::string_view code) {
  PlausibleBand band{kLeastPerUsd, kMostPerUsd};
  const auto& table = builtInRates()->rates;
  if (const auto builtIn = table ? table->rate(code) : std::nullopt) {
    band.least = std::max(band.least, *builtIn / kBandAroundBuiltIn);
    band.most = std::min(band.most, *builtIn * kBandAroundBuiltIn);
  }
  return band;
}

std::string isoTime(std::int64_t ms) {
  // Division truncates toward zero, so negative times are shifted first to round down: -1 ms gives
  // day -1 and 86399999 ms within it, the last millisecond of 1969.
  const std::int64_t days = (ms >= 0 ? ms : ms - 86399999) / 86400000;
  const std::int64_t inDay = ms - days * 86400000;
  const CivilDate date = civilFromDays(days);
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", date.year, date.month, date.day,
                static_cast<int>(inDay / kHourMs), static_cast<int>(inDay / 60000 % 60),
                static_cast<int>(inDay / 1000 % 60), static_cast<int>(inDay % 1000));
  return text;
}

RoundOutcome mergeRound(const RelayConfig& config, const std::vector<SourceAnswer>& answers,
                        const RatesDocument* previous, std::int64_t nowMs) {
  RoundOutcome out;
  std::vector<const SourceAnswer*> fresh;
  for (const SourceAnswer& answer : answers) {
    if (answer.table && isFresh(*answer.source, answer.table->updatedMs, nowMs)) fresh.push_back(&answer);
  }
  // The lowest priority number comes first, and equal ones keep the order of the answers. The
  // index into `fresh` then ranks the sources for the rest of the merge.
  std::stable_sort(fresh.begin(), fresh.end(),
                   [](const SourceAnswer* a, const SourceAnswer* b) { return a->source->priority < b->source->priority; });
  if (fresh.empty()) {
    out.refusal = "no source answered with fresh rates";
    return out;
  }

  std::map<std::string, std::vector<Candidate>> byCode;
  for (std::size_t i = 0; i < fresh.size(); ++i) {
    for (const auto& [code, rate] : fresh[i]->table->perUsd) {
      // The base is not taken from a source; it is added as exactly 1 at the end.
      if (code == "USD") continue;
      const PlausibleBand band = plausibleBand(code);
      if (rate < band.least || rate > band.most) {
        out.dropped.push_back({code, fresh[i]->source->name,
                               number(rate) + " per USD is outside " + number(band.least) + " to " + number(band.most)});
        continue;
      }
      // Sources are walked in order of preference, so the front candidate is the first choice and
      // no source comes before a better one.
      byCode[code].push_back({rate, i});
    }
  }
  std::map<std::string, double> last;
  // Without a previous table the built-in rates only fill in missing codes. The checks that
  // compare with the last value also ask for `previous`, so old built-in rates cannot hold back a
  // real one.
  const RatesDocument& base = previous ? *previous : *builtInRates();
  if (base.rates) {
    for (const auto& entry : base.rates->entries()) last.emplace(entry.code, entry.rate);
  }

  std::map<std::string, double> chosen;
  std::map<std::string, std::size_t> chosenFrom;  // the fresh source each rate came from
  int jumps = 0;
  for (auto& [code, candidates] : byCode) {
    Candidate pick = candidates.front();
    const auto lastValue = last.find(code);
    if (candidates.size() >= 2) {
      auto [low, high] = std::minmax_element(candidates.begin(), candidates.end(),
                                             [](const Candidate& a, const Candidate& b) { return a.rate < b.rate; });
      // Comparing the extremes covers every pair at once. When they agree, the first choice
      // stands.
      if (relativeGap(high->rate, low->rate) > config.agreePercent) {
        if (candidates.size() >= 3) {
          // Sorting a copy leaves the candidates in order of preference for the note below. Of
          // 1.0, 1.1 and 9.0 the median 1.1 is taken; with four candidates it is the upper of the
          // middle two.
          std::vector<Candidate> sorted = candidates;
          std::sort(sorted.begin(), sorted.end(), [](const Candidate& a, const Candidate& b) { return a.rate < b.rate; });
          pick = sorted[sorted.size() / 2];
        } else if (previous && lastValue != last.end()) {
          const Candidate& other = candidates[1];
          // With two sources the one nearer the last value wins: after 1.00, a first choice of
          // 1.20 loses to 1.01. A tie keeps the first choice.
          if (relativeGap(other.rate, lastValue->second) < relativeGap(pick.rate, lastValue->second)) pick = other;
        }
        std::string line = code + ": sources disagree (";
        for (const Candidate& c : candidates) line += fresh[c.source]->source->name + " " + number(c.rate) + ", ";
        line.resize(line.size() - 2);
        out.notes.push_back(line + "), took " + number(pick.rate) + " from " + fresh[pick.source]->source->name);
      }
    }
    if (!isKnownCode(code)) {
      // A code the program does not know could be anything a source made up: it needs a second
      // source to agree with it.
      const auto agreeing = std::count_if(candidates.begin(), candidates.end(), [&](const Candidate& c) {
        return relativeGap(c.rate, pick.rate) <= config.agreePercent;
      });
      // The pick agrees with itself and is counted, so 2 means one other source backs it.
      if (agreeing < 2) {
        out.dropped.push_back({code, fresh[pick.source]->source->name,
                               "not a code the program knows, and no second source confirms it"});
        continue;
      }
    }
    // With a jumpPercent of 10, a move from 100 to 120 is a gap of 20 and needs confirming. If no
    // other candidate is near 120, the code stays at 100.
    if (previous && lastValue != last.end() && relativeGap(pick.rate, lastValue->second) > config.jumpPercent) {
      // A second source within the agreement tolerance of the new value confirms it.
      const auto confirming = std::count_if(candidates.begin(), candidates.end(), [&](const Candidate& c) {
        return relativeGap(c.rate, pick.rate) <= config.agreePercent;
      });
      if (confirming < 2) {
        ++jumps;
        out.heldCodes.push_back(code);
        out.notes.push_back(code + ": " + number(pick.rate) + " from " + fresh[pick.source]->source->name +
                            " is more than " + number(config.jumpPercent) + " % from " + number(lastValue->second) +
                            " and unconfirmed: held");
        chosen[code] = lastValue->second;
        // A held rate is credited to no source, so it cannot make a source count as used or move
        // the document's time forward.
        chosenFrom[code] = kNoSource;
        continue;
      }
      out.notes.push_back(code + ": moved from " + number(lastValue->second) + " to " + number(pick.rate) +
                          ", confirmed by " + std::to_string(confirming) + " sources");
    }
    chosen[code] = pick.rate;
    chosenFrom[code] = pick.source;
  }
  // Up to maxJumps held codes are tolerated and the round goes on with their old values; one more
  // refuses it.
  if (jumps > config.maxJumps) {
    out.refusal = std::to_string(jumps) + " codes jumped by more than " + number(config.jumpPercent) +
                  " % without confirmation (a broken source?)";
    return out;
  }
  // Fills in the codes that no source gave, and known ones whose every rate was dropped as
  // implausible.
  for (const auto& [code, rate] : last) {
    // An unknown code stays only while two sources confirm it.
    if (code == "USD" || chosen.contains(code) || !isKnownCode(code)) continue;
    chosen[code] = rate;
    chosenFrom[code] = kNoSource;
    out.keptCodes.push_back(code);
  }
  // The 1 stands for USD, which is not in `chosen` yet.
  if (chosen.size() + 1 > kMaxRatesEntries) {
    // Past the program's bound the table would be refused whole: the codes it knows stay, then those
    // of the first-choice sources; the rest of the lowest-priority sources' codes go.
    std::vector<std::string> order;
    for (const auto& [code, rate] : chosen) order.push_back(code);
    // Smaller ranks stay: known codes before unknown ones, then carried-over rates, then the
    // sources in order of preference. Equal ranks keep the map's alphabetical order through the
    // stable sort.
    auto rank = [&](const std::string& code) {
      const std::size_t from = chosenFrom[code];
      return std::make_pair(isKnownCode(code) ? 0 : 1, from == kNoSource ? 0 : from + 1);
    };
    std::stable_sort(order.begin(), order.end(), [&](const std::string& a, const std::string& b) { return rank(a) < rank(b); });
    // Keeping kMaxRatesEntries - 1 codes leaves the last place for USD.
    for (std::size_t i = kMaxRatesEntries - 1; i < order.size(); ++i) {
      const std::size_t from = chosenFrom[order[i]];
      out.dropped.push_back({order[i], from == kNoSource ? std::string() : fresh[from]->source->name,
                             "past the table's bound of " + std::to_string(kMaxRatesEntries) + " codes"});
      chosen.erase(order[i]);
      chosenFrom.erase(order[i]);
    }
  }
  // Counted after the trimming, so a source whose codes were all cut is not named in the document.
  std::vector<bool> used(fresh.size(), false);
  for (const auto& [code, from] : chosenFrom) {
    if (from != kNoSource) used[from] = true;
  }
  // Runs on the final table, so carried-over rates are tested too. A listed code that is absent
  // does not refuse the round.
  for (const Band& band : kPlausible) {
    auto it = chosen.find(band.code);
    if (it != chosen.end() && (it->second < band.least || it->second > band.most)) {
      out.refusal = std::string(band.code) + " at " + number(it->second) + " per USD is outside " + number(band.least) +
                    " to " + number(band.most);
      return out;
    }
  }

  std::int64_t updatedMs = 0;
  const SourceConfig* main = nullptr;
  for (std::size_t i = 0; i < fresh.size(); ++i) {
    if (!used[i]) continue;
    // The document takes the newest time among the used sources, but the name and homepage of the
    // most preferred one.
    updatedMs = std::max(updatedMs, fresh[i]->table->updatedMs);
    if (!main) main = fresh[i]->source;
    out.usedSources.push_back(fresh[i]->source->name);
  }
  // Happens when every rate was held or carried over: republishing old values under a new time
  // would make them look fresh.
  if (!main) {
    out.refusal = "no fresh source gave a rate that passed the checks";
    return out;
  }
  if (previous) {
    const auto published = parseTimestamp(previous->updatedAt);
    // An equal time passes, so a round may publish again with the same source time. A previous
    // time that does not parse skips the comparison.
    if (published && updatedMs < *published) {
      out.refusal = "the sources' newest time " + isoTime(updatedMs) + " is older than the published " +
                    previous->updatedAt;
      return out;
    }
  }

  std::vector<std::pair<std::string, double>> pairs;
  pairs.reserve(chosen.size() + 1);
  pairs.emplace_back("USD", 1.0);
  for (const auto& [code, rate] : chosen) pairs.emplace_back(code, rate);  // std::map: alphabetical
  RatesDocument document{"USD", isoTime(updatedMs), main->name, main->homepage,
                         std::make_shared<const RatesMap>(std::move(pairs))};
  // The program's own check has the last word, on the same JSON form it would read, and the
  // document is set only once it passes.
  if (!isValidRates(toJson(document))) {
    out.refusal = "the merged table does not pass the program's check";
    return out;
  }
  out.document = std::move(document);
  return out;
}

}  // namespace cambrel::relay
