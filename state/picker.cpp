/*
 * Builds the lists the currency picker shows for a search text. The catalogue is made once per
 * rates table and holds lower-cased copies of each code and name, and the query goes through the
 * same lower-casing, so that matching is a plain substring search. Which rows are marked as listed
 * is worked out anew on each call, because the list can change while the rates stay the same.
 */
#include "state/picker.h"

#include "base/text.h"

#include <algorithm>
#include <cstdint>

namespace cambrel {
namespace {

// The capitals of Latin-1, Latin Extended-A, Greek and Cyrillic. "İ" becomes "i" and a combining dot
// above, as in the page.
void appendLower(char32_t c, std::string& out) {
  char32_t lower = c;
  if (c >= 'A' && c <= 'Z') {
    lower = c + 32;
  } else if (c >= 0xC0 && c <= 0xDE && c != 0xD7) {
    // 0xD7, left out above, is the multiplication sign, which has no lower case.
    lower = c + 32;
  } else if (c == 0x130) {
    // This must come before the next range, where setting the low bit would turn it into 0x131,
    // the dotless "ı".
    out += 'i';
    lower = 0x307;
  } else if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) {
    // Capitals are even here, each followed by its small letter: 0x100 becomes 0x101, and an odd
    // small letter stays as it is.
    lower = c | 1;
  } else if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) {
    // In these ranges the capitals are the odd ones: 0x139 becomes 0x13A.
    lower = (c & 1) ? c + 1 : c;
  } else if (c == 0x178) {
    lower = 0xFF;
  } else if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) {
    lower = c + 32;
  } else if (c == 0x386) {
    lower = 0x3AC;
  } else if (c >= 0x388 && c <= 0x38A) {
    lower = c + 37;
  } else if (c == 0x38C) {
    lower = 0x3CC;
  } else if (c == 0x38E || c == 0x38F) {
    lower = c + 63;
  } else if (c >= 0x410 && c <= 0x42F) {
    lower = c + 32;
  } else if (c >= 0x400 && c <= 0x40F) {
    lower = c + 80;
  }
  appendUtf8(lower, out);
}

std::string lowerCase(std::string_view query) {
  std::string out;
  out.reserve(query.size());
  for (std::size_t at = 0; at < query.size();) {
    const Utf8Decoded d = decodeUtf8At(query, at);
    if (d.point) {
      appendLower(*d.point, out);
    } else {
      // Bytes that do not decode are copied unchanged.
      out.append(query.substr(at, d.length));
    }
    at += d.length;
  }
  return out;
}

bool isListed(std::string_view code, const std::vector<std::string>& currencies) {
  return std::find(currencies.begin(), currencies.end(), code) != currencies.end();
}

}  // namespace

std::string pickerQuery(std::string_view query) { return lowerCase(trimJsWhiteSpace(query)); }

// Tables are compared by pointer, so a changed table has to arrive as a new object. Without a
// table the catalogue is empty.
void PickerModeler::useRates(const RatesTable& rates) {
  if (rates_ == rates) return;
  rates_ = rates;
  catalogue_.clear();
  if (!rates) return;
  for (CurrencyEntry& entry : selectableCurrencies(*rates, locale_)) {
    Item item{std::move(entry), {}, {}};
    item.lowerCode = lowerCase(item.entry.code);
    item.lowerName = lowerCase(item.entry.name);
    catalogue_.push_back(std::move(item));
  }
}

PickerRow PickerModeler::rowOf(const CurrencyEntry& entry, const std::vector<std::string>& currencies) const {
  PickerRow row{entry.code, entry.name, flagFor(entry.code), isListed(entry.code, currencies), false};
  row.disabled = row.listed && currencies.size() == 1;
  return row;
}

std::vector<PickerSection> PickerModeler::sections(const AppState& state, std::string_view query) {
  useRates(state.rates ? state.rates->rates : nullptr);
  const std::vector<std::string>& currencies = *state.currencies;
  const std::string q = pickerQuery(query);
  std::vector<PickerSection> out;
  if (!q.empty()) {
    PickerSection results{"Results", {}};
    for (const Item& item : catalogue_) {
      // Either text may match, at any position.
      if (item.lowerCode.find(q) != std::string::npos || item.lowerName.find(q) != std::string::npos) {
        results.rows.push_back(rowOf(item.entry, currencies));
      }
    }
    // The section is returned even without rows, so that the view can say nothing was found.
    out.push_back(std::move(results));
    return out;
  }
  PickerSection popular{"Popular", {}};
  for (const std::string_view code : popularCurrencies) {
    // Popular codes keep the order of their own list; one that the catalogue lacks is skipped. The
    // rest appear again under "All currencies".
    const auto it = std::find_if(catalogue_.begin(), catalogue_.end(), [&](const Item& item) { return item.entry.code == code; });
    if (it != catalogue_.end()) popular.rows.push_back(rowOf(it->entry, currencies));
  }
  PickerSection all{"All currencies", {}};
  all.rows.reserve(catalogue_.size());
  for (const Item& item : catalogue_) all.rows.push_back(rowOf(item.entry, currencies));
  out.push_back(std::move(popular));
  out.push_back(std::move(all));
  return out;
}

}  // namespace cambrel
