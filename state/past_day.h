// A past day's table shown instead of the live one: the day asked for, the day whose table stands
// for it (the last with data at or before it) and that table. The store holds it beside `rates`
// while the user looks at the past; it is never saved.
#pragma once

#include "rates/rates_document.h"

#include <cstdint>
#include <memory>
#include <string>

namespace cambrel {

struct PastDay {
  std::int64_t asked = 0;  // days since 1970-01-01
  std::int64_t day = 0;    // the day of `rates`; at or before `asked`
  RatesDocumentPtr rates;
};

using PastDayPtr = std::shared_ptr<const PastDay>;

}  // namespace cambrel
