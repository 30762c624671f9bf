#include "state/picker.h"

#include <algorithm>
#include <cstdint>

namespace cambrel {
namespace {

// One code point of valid UTF-8 at `at`, or none (the byte is then kept as it is).
std::optional<char32_t> decodeAt(std::string_view text, std::size_t at, std::size_t& length) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  length = 1;
  if (lead < 0x80) return lead;
  std::size_t extra = 0;
  char32_t point = 0;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1;
    point = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    point = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3;
    point = lead & 0x07;
  } else {
    return std::nullopt;
  }
  if (at + extra >= text.size()) return std::nullopt;
  for (std::size_t i = 1; i <= extra; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return std::nullopt;
    point = (point << 6) | (byte(at + i) & 0x3F);
  }
  length = extra + 1;
  return point;
}

void encode(char32_t point, std::string& out) {
  if (point < 0x80) {
    out += static_cast<char>(point);
  } else if (point < 0x800) {
    out += static_cast<char>(0xC0 | (point >> 6));
    out += static_cast<char>(0x80 | (point & 0x3F));
  } else if (point < 0x10000) {
    out += static_cast<char>(0xE0 | (point >> 12));
    out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (point & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (point >> 18));
    out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (point & 0x3F));
  }
}

// What String#trim removes: white space and line terminators.
bool isTrimmed(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
         c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

// The capitals of Latin-1, Latin Extended-A, Greek and Cyrillic. "İ" becomes "i" and a combining dot
// above, as in the page.
void appendLower(char32_t c, std::string& out) {
  char32_t lower = c;
  if (c >= 'A' && c <= 'Z') {
    lower = c + 32;
  } else if (c >= 0xC0 && c <= 0xDE && c != 0xD7) {
    lower = c + 32;
  } else if (c == 0x130) {
    out += 'i';
    lower = 0x307;
  } else if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) {
    lower = c | 1;
  } else if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) {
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
  encode(lower, out);
}

std::string lowerCase(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    std::size_t length = 1;
    const auto point = decodeAt(text, at, length);
    if (point) {
      appendLower(*point, out);
    } else {
      out += text[at];
    }
    at += length;
  }
  return out;
}

std::string_view trimmed(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end) {
    std::size_t length = 1;
    const auto point = decodeAt(text, begin, length);
    if (!point || !isTrimmed(*point)) break;
    begin += length;
  }
  // Backwards: find the start of the last code point, test it, drop it.
  while (end > begin) {
    std::size_t start = end - 1;
    while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    std::size_t length = 1;
    const auto point = decodeAt(text, start, length);
    if (!point || start + length != end || !isTrimmed(*point)) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

bool isListed(std::string_view code, const std::vector<std::string>& currencies) {
  return std::find(currencies.begin(), currencies.end(), code) != currencies.end();
}

}  // namespace

std::string pickerQuery(std::string_view text) { return lowerCase(trimmed(text)); }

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
      if (item.lowerCode.find(q) != std::string::npos || item.lowerName.find(q) != std::string::npos) {
        results.rows.push_back(rowOf(item.entry, currencies));
      }
    }
    out.push_back(std::move(results));
    return out;
  }
  PickerSection popular{"Popular", {}};
  for (const std::string_view code : popularCurrencies) {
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
