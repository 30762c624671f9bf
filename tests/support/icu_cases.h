// Test helper: one ICU locale service per tag for the shared case tables, and the reading of an
// expectation that differs between CLDR releases ({"42": "…", "48": "…"} keyed by CLDR's major
// version; the Node suite reads the same tables against Node's own ICU).
#pragma once

#include "services/icu_locale.h"

#include <nlohmann/json.hpp>
#include <unicode/ulocdata.h>

#include <map>
#include <memory>
#include <string>

namespace cambrel::testing {

inline IcuLocaleService& icuLocale(const std::string& tag) {
  static std::map<std::string, std::unique_ptr<IcuLocaleService>> services;
  auto& slot = services[tag];
  if (!slot) slot = std::make_unique<IcuLocaleService>(tag);
  return *slot;
}

inline std::string cldrMajorVersion() {
  UVersionInfo version;
  UErrorCode status = U_ZERO_ERROR;
  ulocdata_getCLDRVersion(version, &status);
  return std::to_string(version[0]);
}

// A plain expectation, or the one for this CLDR release; null (and a failure in the caller) when the
// table does not know the release, so that a data update is looked at rather than passed.
inline nlohmann::ordered_json expectation(const nlohmann::ordered_json& want) {
  if (!want.is_object() || !want.contains("42")) return want;
  auto it = want.find(cldrMajorVersion());
  return it == want.end() ? nlohmann::ordered_json() : *it;
}

}  // namespace cambrel::testing
