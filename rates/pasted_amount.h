// An amount pasted from elsewhere, read into the program's own form: "1.234,50 €" gives the numeral
// "1234.50" and the currency EUR. Written amounts come with the user's locale's separators or
// another's; where one separator alone could mean either ("1,234", "12.000"), the currency's own
// places decide first ("12.000 JPY" is twelve thousand), then the user's locale. A currency is
// named by its code or by a symbol that only one currency of the list has (CLDR data through the
// locale service: "€", "US$", "zł", and "¥" when the list has JPY but not CNY).
#pragma once

#include "base/result.h"
#include "services/locale.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cambrel {

struct PastedAmount {
  std::string numeral;              // "-1234.50": an expression the keypad could have typed
  std::optional<std::string> code;  // the currency of the list the text names
  bool operator==(const PastedAmount&) const = default;
};

enum class PasteRefusal {
  NotAnAmount,      // no number, or more than a number and one currency of the list
  TooLong,          // more digits than a number may hold
  UnknownCurrency,  // a currency sign that more than one currency of the list has
  NotInList,        // a currency code that is not in the list
};

Result<PastedAmount, PasteRefusal> readPastedAmount(std::string_view text, const std::vector<std::string>& list,
                                                    LocaleService& locale);

}  // namespace cambrel
