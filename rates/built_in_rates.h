// The exchange-rate table compiled into the program: what the user sees before the first fetch and
// after a fetch that fails, and what the relay falls back on without a previous table.
#pragma once

#include "rates/rates_document.h"

namespace cambrel {

// USD first, then 165 codes in alphabetical order. The same object on every call.
const RatesDocumentPtr& builtInRates();

}  // namespace cambrel
