// A full-history file in the ECB's format made from a small seed, so that tests and benchmarks of
// the relay's backfill can use years of days without a large file in the tree: working days from
// `first` (no weekends, no 1 January or 25-26 December), `codes` currencies that walk a little each
// day, newest day first as the ECB lists them.
#pragma once

#include "rates/civil_day.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace cambrel::testing {

inline std::string ecbHistoryFixture(std::int64_t first, std::size_t dayCount, std::size_t codes, std::uint32_t seed) {
  std::vector<std::string> names;
  for (std::size_t i = 0; names.size() < codes; ++i) {
    std::string code = "USD";
    if (i > 0) code = {static_cast<char>('A' + i / 26 % 26), static_cast<char>('A' + i % 26), 'X'};
    names.push_back(code);
  }
  std::uint64_t state = seed * 2654435761u + 1;
  const auto next = [&state] {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<double>(state >> 11) / 9007199254740992.0;
  };
  std::vector<double> level(codes);
  for (double& x : level) x = std::pow(10.0, next() * 4 - 1);
  std::vector<std::string> blocks;
  std::int64_t day = first;
  while (blocks.size() < dayCount) {
    const CivilDate date = civilFromDays(day);
    const bool holiday = (date.month == 1 && date.day == 1) || (date.month == 12 && (date.day == 25 || date.day == 26));
    if (weekdayOf(day) != 0 && weekdayOf(day) != 6 && !holiday) {
      std::string block = "\t\t<Cube time=\"" + isoDay(day) + "\">\n";
      char line[96];
      for (std::size_t i = 0; i < codes; ++i) {
        level[i] *= 1 + (next() - 0.5) * 0.01;
        std::snprintf(line, sizeof line, "\t\t\t<Cube currency=\"%s\" rate=\"%.5g\"/>\n", names[i].c_str(), level[i]);
        block += line;
      }
      blocks.push_back(block + "\t\t</Cube>\n");
    }
    ++day;
  }
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<gesmes:Envelope xmlns:gesmes=\"http://www.gesmes.org/xml/2002-08-01\" "
      "xmlns=\"http://www.ecb.int/vocabulary/2002-08-01/eurofxref\">\n"
      "\t<gesmes:subject>Reference rates</gesmes:subject>\n"
      "\t<gesmes:Sender>\n\t\t<gesmes:name>European Central Bank</gesmes:name>\n\t</gesmes:Sender>\n\t<Cube>\n";
  for (auto it = blocks.rbegin(); it != blocks.rend(); ++it) xml += *it;
  return xml + "\t</Cube>\n</gesmes:Envelope>\n";
}

}  // namespace cambrel::testing
