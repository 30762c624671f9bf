// The platform services a store takes, all doubled (services/test_doubles.h), for one store under test,
// benchmark or fuzz input. The locale stays the caller's: ICU with the tag the case needs.
#pragma once

#include "services/test_doubles.h"
#include "services/services.h"

#include <cstdint>

namespace cambrel::testing {

// Monday 2 November 2026, 12:00 UTC.
inline constexpr std::int64_t kDoublesNowMs = 1793620800000;

struct ServiceDoubles {
  explicit ServiceDoubles(std::int64_t nowMs = kDoublesNowMs) : clock(nowMs) {}

  Services with(LocaleService& locale) { return Services{storage, http, clock, clipboard, console, locale}; }

  MemoryStorage storage;
  ScriptedHttpClient http;
  ManualClock clock;
  RecordingClipboard clipboard;
  RecordingConsole console;
};

}  // namespace cambrel::testing
