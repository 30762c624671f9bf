// The three upstream formats read into one shape: rates per 1 USD and the source's own time. Each
// adapter only reads; whether a table is fresh, plausible or agrees with others is the round's job.
//   ECB daily XML (EUR base):  <Cube time='2026-12-18'><Cube currency='USD' rate='1.0437'/>…
//   usd-json:                  {"result":"success","base_code":"USD","time_last_update_unix":…,"rates":{…}}
//   json (generic):            members named in the source's configuration
#pragma once

#include "base/result.h"
#include "relay/config.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cambrel::relay {

struct UpstreamTable {
  std::int64_t updatedMs = 0;             // the source's own time stamp
  std::map<std::string, double> perUsd;   // USD is 1; codes of three capital letters only
};

Result<UpstreamTable> parseEcbXml(std::string_view body);
// One day's cube of an ECB file, its time and its (currency, rate) attribute texts as they stand, read
// and rebased as every ECB adapter does (the daily file's and the history's).
Result<UpstreamTable> ecbDayTable(std::string_view time, const std::vector<std::pair<std::string, std::string>>& rates);
Result<UpstreamTable> parseUsdJson(std::string_view body);
Result<UpstreamTable> parseGenericJson(std::string_view body, const SourceConfig& source);

// By the source's kind; a body above its size cap is refused before it is read.
Result<UpstreamTable> parseUpstream(const SourceConfig& source, std::string_view body);

}  // namespace cambrel::relay
