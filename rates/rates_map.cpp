#include "rates/rates_map.h"

#include <algorithm>

namespace cambrel {
namespace {

// Bytes beyond the text read as zero, so a code sorts after every code it starts with only when
// the texts themselves are compared (the prefixes tie).
std::uint64_t prefixOf(std::string_view code) {
  std::uint64_t prefix = 0;
  for (std::size_t i = 0; i < 8; ++i) {
    prefix = (prefix << 8) | (i < code.size() ? static_cast<unsigned char>(code[i]) : 0u);
  }
  return prefix;
}

}  // namespace

RatesMap::RatesMap(const std::vector<std::pair<std::string, double>>& rates) {
  // Sorting once keeps a table of any size (a relay may send anything) at n log n.
  std::vector<std::size_t> order(rates.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Listing order breaks ties, as a stable sort would, without its larger code in the page's module.
  std::sort(order.begin(), order.end(), [&rates](std::size_t a, std::size_t b) {
    const int c = rates[a].first.compare(rates[b].first);
    return c != 0 ? c < 0 : a < b;
  });
  // For each listed position: the position of the last listing of its code, or none for repeats.
  constexpr std::size_t kDropped = static_cast<std::size_t>(-1);
  std::vector<std::size_t> rateFrom(rates.size(), kDropped);
  for (std::size_t g = 0; g < order.size();) {
    std::size_t end = g + 1;
    while (end < order.size() && rates[order[end]].first == rates[order[g]].first) ++end;
    rateFrom[order[g]] = order[end - 1];
    g = end;
  }
  std::vector<std::size_t> slot(rates.size(), kDropped);
  entries_.reserve(rates.size());
  for (std::size_t i = 0; i < rates.size(); ++i) {
    if (rateFrom[i] == kDropped) continue;
    const double rate = rates[rateFrom[i]].second;
    slot[i] = entries_.size();
    entries_.push_back(Entry{rates[i].first, rate, Decimal::fromDouble(rate)});
  }
  byCode_.reserve(entries_.size());
  for (std::size_t i : order) {
    if (slot[i] != kDropped) byCode_.push_back(slot[i]);
  }
  prefixes_.reserve(byCode_.size());
  for (std::size_t i : byCode_) prefixes_.push_back(prefixOf(entries_[i].code));
}

const RatesMap::Entry* RatesMap::find(std::string_view code) const {
  const std::uint64_t prefix = prefixOf(code);
  std::size_t low = 0;
  std::size_t high = byCode_.size();
  while (low < high) {
    const std::size_t middle = low + (high - low) / 2;
    const bool before = prefixes_[middle] != prefix ? prefixes_[middle] < prefix : entries_[byCode_[middle]].code < code;
    if (before) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  if (low == byCode_.size() || prefixes_[low] != prefix || entries_[byCode_[low]].code != code) return nullptr;
  return &entries_[byCode_[low]];
}

std::optional<double> RatesMap::rate(std::string_view code) const {
  const Entry* entry = find(code);
  if (entry == nullptr) return std::nullopt;
  return entry->rate;
}

std::vector<std::pair<std::string, double>> RatesMap::pairs() const {
  std::vector<std::pair<std::string, double>> out;
  out.reserve(entries_.size());
  for (const auto& e : entries_) out.emplace_back(e.code, e.rate);
  return out;
}

const RatesMap& emptyRates() {
  static const RatesMap empty;
  return empty;
}

}  // namespace cambrel
