// The rates of a series file (series/CODE/YYYY.json, series/CODE/weekly.json) as the relay writes
// them: one positive number per step from the file's first day, null where that day had no table.
#pragma once

#include <nlohmann/json.hpp>

#include <cmath>
#include <optional>
#include <vector>

namespace cambrel {

// Fills `out`; false when any entry is neither a positive number nor null.
inline bool readSeriesRates(const nlohmann::ordered_json& rates, std::vector<std::optional<double>>& out) {
  out.reserve(rates.size());
  for (const auto& rate : rates) {
    if (rate.is_null()) {
      out.emplace_back();
    } else if (rate.is_number() && std::isfinite(rate.get<double>()) && rate.get<double>() > 0) {
      out.emplace_back(rate.get<double>());
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace cambrel
