// A rates table as the case tables write one: {"USD": 1, "EUR": 0.92, ...}, in its order.
#pragma once

#include "rates/rates_map.h"

#include <nlohmann/json.hpp>

#include <string>
#include <utility>
#include <vector>

namespace cambrel::testing {

inline RatesMap ratesTableOf(const nlohmann::ordered_json& rates) {
  std::vector<std::pair<std::string, double>> pairs;
  for (const auto& [code, rate] : rates.items()) pairs.emplace_back(code, rate.get<double>());
  return RatesMap(pairs);
}

}  // namespace cambrel::testing
