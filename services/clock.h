// Clock gives the wall-clock time. It never waits and never schedules: timers belong to the page.
#pragma once

#include <cstdint>

namespace cambrel {

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds since the Unix epoch; may go backwards when the user sets the system clock.
  virtual std::int64_t nowMs() = 0;
};

}  // namespace cambrel
