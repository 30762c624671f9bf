// RatesMap is an immutable rates table: currency code to units per 1 USD, in the order the document
// lists them (the local-currency rule depends on that order). Each rate also carries its shortest
// decimal numeral, worked out once, because that is how a rate takes part in conversion.
// Tables are shared by pointer and never changed in place, so identity means "same table".
#pragma once

#include "engine/decimal.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cambrel {

class RatesMap {
 public:
  struct Entry {
    std::string code;
    double rate = 0;
    // No value for a rate without one (infinite or NaN, which only a corrupt table holds).
    std::optional<Decimal> decimal;
  };

  RatesMap() = default;
  // A code listed twice keeps its first place and its last rate, as JSON objects do.
  explicit RatesMap(const std::vector<std::pair<std::string, double>>& rates);

  const std::vector<Entry>& entries() const { return entries_; }
  std::size_t size() const { return entries_.size(); }
  const Entry* find(std::string_view code) const;
  std::optional<double> rate(std::string_view code) const;
  // The pairs in order, for building a changed copy.
  std::vector<std::pair<std::string, double>> pairs() const;

 private:
  std::vector<Entry> entries_;
  // Positions in entries_, sorted by code, for lookups in a table of any size.
  std::vector<std::size_t> byCode_;
  // Beside byCode_, each code's first eight bytes as one number that sorts as the bytes do, so a
  // lookup compares texts only where that prefix ties (a key press looks up every listed code).
  std::vector<std::uint64_t> prefixes_;
};

using RatesTable = std::shared_ptr<const RatesMap>;

// The one empty table, for a document that holds none.
const RatesMap& emptyRates();

// The table as records and the page hold it: code → rate, in the table's order (base/fields.h).
template <class F>
void keyedFields(const RatesMap& table, F&& f) {
  for (const RatesMap::Entry& entry : table.entries()) f(entry.code, entry.rate);
}

}  // namespace cambrel
