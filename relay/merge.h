// mergeRound builds the table to publish from one round's upstream answers and the table published
// last; it does no I/O. Every source is rebased to USD already; for each code it takes the first
// choice among the fresh sources, settles disagreements (median of three or more; of two, the one
// nearer the last published value), holds a code that jumps unless a second source confirms it,
// keeps codes no source carries at their last value, and refuses a round that looks broken. A source
// cannot steer the table on its own: a code the program's catalogue does not know needs a second source
// that agrees, a rate outside its code's plausible band is dropped, a stamp from the future makes the
// source stale, and codes past the program's bound are dropped, the lowest-priority ones first.
//
// With jumpPercent 20: last EUR 0.9, the first source says 90 and the second 0.91: EUR stays 0.9
// (held). Both say 90: EUR becomes 90 (confirmed), if the plausible band allowed it.
#pragma once

#include "base/result.h"
#include "rates/rates_document.h"
#include "relay/config.h"
#include "relay/upstream.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace cambrel::relay {

struct SourceAnswer {
  const SourceConfig* source = nullptr;
  Result<UpstreamTable> table = Error{"not asked"};
};

struct DroppedRate {
  std::string code;
  std::string source;
  std::string reason;
};

struct RoundOutcome {
  std::optional<RatesDocument> document;  // what to publish; none when refused
  std::string refusal;                    // why nothing is published
  std::vector<std::string> notes;         // disagreements, held jumps, one line each
  std::vector<std::string> keptCodes;     // no fresh source carried them: last value kept
  std::vector<std::string> heldCodes;     // jumped without confirmation: last value kept
  std::vector<std::string> usedSources;   // names of the sources that gave at least one rate
  std::vector<DroppedRate> dropped;       // rates left out of the table, and why
};

// How far ahead of the clock a source's own time may be: clocks drift a little, but a stamp from
// further ahead would make every honest table after it look older and freeze the table.
inline constexpr std::int64_t kFutureSlackMs = 5 * 60 * 1000;

// Not older than the source's maxAgeHours, nor ahead of the clock by more than kFutureSlackMs.
bool isFresh(const SourceConfig& source, std::int64_t updatedMs, std::int64_t nowMs);

// A code the program knows: one of the built-in table's or another the catalogue names.
bool isKnownCode(std::string_view code);

// Units per USD a code may plausibly stand at; a rate outside is a broken or hostile source.
struct PlausibleBand {
  double least, most;
};
PlausibleBand plausibleBand(std::string_view code);

// `previous` is the table published last (none on a first round: the built-in table then stands in for
// missing codes, and there is nothing to jump from). `nowMs` decides freshness.
RoundOutcome mergeRound(const RelayConfig& config, const std::vector<SourceAnswer>& answers,
                        const RatesDocument* previous, std::int64_t nowMs);

// "2026-12-18T00:00:00.000Z"
std::string isoTime(std::int64_t ms);

}  // namespace cambrel::relay
