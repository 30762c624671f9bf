// Loads a shared case table from tests/cases; the same files drive the WebAssembly tests in Node,
// so both builds answer every case alike.
#pragma once

#include <nlohmann/json.hpp>

#include <fstream>
#include <stdexcept>
#include <string>

namespace cambrel::testing {

inline nlohmann::ordered_json loadCases(const std::string& name) {
  const std::string path = std::string(CAMBREL_CASES_DIR) + "/" + name;
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot open case table " + path);
  return nlohmann::ordered_json::parse(in);
}

}  // namespace cambrel::testing
