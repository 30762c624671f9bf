// A map of numbers by key, read through its keyed visitor as the writers and the type generator read
// the rates tables: a fixture for their tests.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace cambrel::testing {

struct NumberEntries {
  std::vector<std::pair<std::string, double>> entries;
};

template <class F>
void keyedFields(const NumberEntries& e, F&& f) {
  for (const auto& [key, value] : e.entries) f(key, value);
}

}  // namespace cambrel::testing
