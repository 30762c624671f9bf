// The currency catalogue: which codes the user may pick, their English names, their flag keys, and
// the currencies a new user starts with. It keeps no state; every answer comes from the rates table
// given, the fixed tables below and the locale service.
#pragma once

#include "rates/rates_map.h"
#include "services/locale.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cambrel {

// Never offered, even when a table lists them.
inline constexpr std::array<std::string_view, 7> retiredCurrencies = {"ANG", "CUC", "HRK", "SLL", "STD", "SVC", "ZWL"};
inline constexpr std::array<std::string_view, 5> commodityCodes = {"BTC", "XAG", "XAU", "XPD", "XPT"};
inline constexpr std::array<std::string_view, 12> popularCurrencies = {"USD", "EUR", "GBP", "JPY", "CNY", "INR",
                                                                       "AUD", "CAD", "CHF", "SGD", "MYR", "AED"};

inline constexpr std::array<std::pair<std::string_view, std::string_view>, 11> currencyNameOverrides = {{
    {"CNH", "Chinese Yuan (Offshore)"},
    {"CLF", "Chilean Unit of Account (UF)"},
    {"FOK", "Faroese Króna"},
    {"GGP", "Guernsey Pound"},
    {"IMP", "Manx Pound"},
    {"JEP", "Jersey Pound"},
    {"KID", "Kiribati Dollar"},
    {"SLE", "Sierra Leonean Leone"},
    {"TVD", "Tuvaluan Dollar"},
    {"XCG", "Caribbean Guilder"},
    {"ZWG", "Zimbabwe Gold"},
}};

// Codes whose flag key is not their first two letters; an empty key means no flag (the badge shows
// the code).
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 8> flagKeyOverrides = {{
    {"EUR", "eu"},
    {"ANG", "cw"},
    {"XCG", "cw"},
    {"XAF", "cm"},
    {"XOF", "sn"},
    {"XCD", "ag"},
    {"XPF", "pf"},
    {"XDR", ""},
}};

inline constexpr std::array<std::string_view, 27> euroRegions = {"AT", "BE", "BG", "CY", "DE", "EE", "ES", "FI", "FR",
                                                                 "GR", "HR", "IE", "IT", "LT", "LU", "LV", "MT", "NL",
                                                                 "PT", "SI", "SK", "AD", "MC", "SM", "VA", "ME", "XK"};

// Without CN and CL the prefix rule would pick CNH and CLF, which come earlier in the table.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 4> regionCurrencyOverrides = {{
    {"CN", "CNY"},
    {"CL", "CLP"},
    {"SL", "SLE"},
    {"ZW", "ZWG"},
}};

struct CurrencyEntry {
  std::string code;
  std::string name;
  bool operator==(const CurrencyEntry&) const = default;
};

bool isSelectable(std::string_view code);

// Every selectable code of the table with its name, sorted by code.
std::vector<CurrencyEntry> selectableCurrencies(const RatesMap& rates, LocaleService& locale);

// The override, else CLDR's English name, else the code itself ("BTC").
std::string currencyName(std::string_view code, LocaleService& locale);

// "eu" for EUR, "us" for USD, none for XDR. Whether an image exists is not checked.
std::optional<std::string> flagFor(std::string_view code);

// From the region of the tag after adding likely subtags: "de-CH" gives CHF, "zh" gives CNY, "bg"
// gives EUR, "es-419" and "" give none.
std::optional<std::string> localCurrency(const RatesMap& rates, std::string_view tag, LocaleService& locale);
// The same for the user's own language.
std::optional<std::string> localCurrency(const RatesMap& rates, LocaleService& locale);

// Four codes: the local one first when there is one, then USD, EUR, GBP, JPY without repeats.
std::vector<std::string> defaultCurrencies(const RatesMap& rates, std::string_view tag, LocaleService& locale);
std::vector<std::string> defaultCurrencies(const RatesMap& rates, LocaleService& locale);

}  // namespace cambrel
