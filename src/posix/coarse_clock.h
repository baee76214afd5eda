#pragma once
// A steady clock read from the kernel's copy of the time at its last tick (CLOCK_MONOTONIC_COARSE,
// a few milliseconds behind at most): a read costs a few nanoseconds where the precise clock reads
// the processor's counter, which is dearer in a virtual machine. For deadlines and idle times of
// seconds and minutes, read several times in every request; durations that are measured use
// std::chrono::steady_clock.
#include <time.h>

#include <chrono>

namespace posix {

struct CoarseClock {
  using duration = std::chrono::nanoseconds;
  using rep = duration::rep;
  using period = duration::period;
  using time_point = std::chrono::time_point<CoarseClock>;
  static constexpr bool is_steady = true;

  static time_point now() noexcept {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    return time_point(std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec));
  }
};

}  // namespace posix
