// The process's operation counters: relaxed atomics in fixed storage, read together for the pages.
#include "metrics/counters.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>

#include "posix/coarse_clock.h"

namespace metrics {
namespace {

using Counter = std::atomic<std::uint64_t>;

// One slot per catalogue index. It holds calls per outcome, one histogram bucket per bound plus
// the +Inf bucket, and the sum and maximum latency in nanoseconds.
struct MethodSlot {
  std::array<Counter, kOutcomes> calls{};
  std::array<Counter, kLatencyBounds.size() + 1> buckets{};
  Counter sumNanos{0};
  Counter maxNanos{0};
};

struct MinuteSlot {
  // The minute number this slot's count belongs to. It is -1 until first used, so a reader can
  // tell a stale or unused slot from the current one.
  std::atomic<std::int64_t> minute{-1};
  Counter calls{0};
};

struct Store {
  std::atomic<bool> enabled{true};
  std::array<MethodSlot, kMaxMethods> methods;
  std::array<MinuteSlot, kMinutesKept> minutes;
  Counter sessionsCreated{0};
  Counter sessionsExpired{0};
  Counter sessionsEvicted{0};
  std::atomic<std::int64_t> databaseConnections{0};
  Counter databaseErrors{0};
  // These are signed because they are moved by signed deltas and go down as well as up.
  std::atomic<std::int64_t> poolOpen{0}, poolInUse{0}, poolPinned{0}, poolWaiting{0};
  Counter poolWaits{0}, poolWaitNanos{0}, poolTimeouts{0};
  Counter bytesIn{0};
  Counter bytesOut{0};
  Counter logLines{0};
  Counter journalErrors{0};
  Counter uploadsReplayed{0};
  const std::chrono::system_clock::time_point processStart = std::chrono::system_clock::now();
  std::mutex errorsMutex;
  // Newest entries are at the front, at most kErrorsKept of them, and they are read or written
  // only under errorsMutex.
  std::deque<ErrorEntry> errors;
};

Store& TheStore() {
  // A function-local static, so the store is built once and thread-safely on first use.
  static Store store;
  return store;
}
// Taken when the process starts, not at the first call, so that the start time is the process's.
[[maybe_unused]] const Store& kStartedWithProcess = TheStore();

constexpr auto kRelaxed = std::memory_order_relaxed;

std::int64_t MinuteNow() {
  return std::chrono::duration_cast<std::chrono::minutes>(posix::CoarseClock::now().time_since_epoch()).count();
}

// lower_bound finds the first bound not below the latency, so a latency equal to a bound lands in
// that bound's bucket. For example, 0.003 s gives index 3 (bound 0.005). Anything above 10 s gives
// index 14, the +Inf bucket.
std::size_t BucketOf(std::chrono::nanoseconds elapsed) {
  const double seconds = std::chrono::duration<double>(elapsed).count();
  return static_cast<std::size_t>(std::lower_bound(kLatencyBounds.begin(), kLatencyBounds.end(), seconds) -
                                  kLatencyBounds.begin());
}

}  // namespace

const char* OutcomeName(Outcome outcome) {
  switch (outcome) {
    case Outcome::kOk:
      return "ok";
    case Outcome::kError:
      return "error";
    case Outcome::kSessionExpired:
      return "session_expired";
  }
  // Reached only for a value outside the enumerators.
  return "error";
}

void SetCountingEnabled(bool enabled) { TheStore().enabled.store(enabled); }
bool CountingEnabled() { return TheStore().enabled.load(kRelaxed); }

void CountCall(std::size_t methodIndex, Outcome outcome, std::chrono::nanoseconds elapsed) {
  Store& store = TheStore();
  // A disabled store or an index past kMaxMethods drops the call entirely, including from the
  // per-minute chart.
  if (!store.enabled.load(kRelaxed) || methodIndex >= kMaxMethods) return;
  MethodSlot& slot = store.methods[methodIndex];
  // The enumerator values 0 to 2 index calls directly, so they must stay below kOutcomes.
  slot.calls[static_cast<std::size_t>(outcome)].fetch_add(1, kRelaxed);
  // Session-expired answers are counted by outcome but kept out of the histogram, the sum and the
  // maximum.
  if (outcome != Outcome::kSessionExpired) {
    // A negative elapsed is clamped to 0 for the sum and maximum. BucketOf puts it in bucket 0.
    const auto nanos = static_cast<std::uint64_t>(std::max<std::int64_t>(0, elapsed.count()));
    slot.buckets[BucketOf(elapsed)].fetch_add(1, kRelaxed);
    slot.sumNanos.fetch_add(nanos, kRelaxed);
    std::uint64_t seen = slot.maxNanos.load(kRelaxed);
    // The loop retries only while the new latency is larger. A failed exchange reloads seen, so
    // concurrent callers settle on the largest value.
    while (nanos > seen && !slot.maxNanos.compare_exchange_weak(seen, nanos, kRelaxed)) {
    }
  }
  // A minute's slot is taken over by the first call of a new minute; a call racing that takeover
  // may be lost from the chart, never from the counters above.
  const std::int64_t minute = MinuteNow();
  // A ring indexed by minute modulo 60. For example, minute 125 uses slot 5, the same slot as
  // minute 65.
  MinuteSlot& bucket = store.minutes[static_cast<std::size_t>(minute) % kMinutesKept];
  std::int64_t stamp = bucket.minute.load(kRelaxed);
  // Only the thread that wins the exchange resets the count. The others just add to it.
  if (stamp != minute && bucket.minute.compare_exchange_strong(stamp, minute, kRelaxed))
    bucket.calls.store(0, kRelaxed);
  bucket.calls.fetch_add(1, kRelaxed);
}

void RecordError(std::string_view method, std::string_view message) {
  Store& store = TheStore();
  if (!store.enabled.load(kRelaxed)) return;
  // The entry, with the message cut to its first 500 bytes, is built before the lock so the lock
  // covers only the deque change.
  ErrorEntry entry{std::chrono::system_clock::now(), std::string(method), std::string(message.substr(0, 500))};
  std::lock_guard lock(store.errorsMutex);
  store.errors.push_front(std::move(entry));
  // Once the deque exceeds kErrorsKept, the oldest entry at the back is dropped.
  if (store.errors.size() > kErrorsKept) store.errors.pop_back();
}

void CountSessionCreated() {
  if (CountingEnabled()) TheStore().sessionsCreated.fetch_add(1, kRelaxed);
}
void CountSessionsExpired(std::size_t sessions) {
  if (CountingEnabled()) TheStore().sessionsExpired.fetch_add(sessions, kRelaxed);
}
void CountSessionEvicted() {
  if (CountingEnabled()) TheStore().sessionsEvicted.fetch_add(1, kRelaxed);
}
// Open connections are counted even with counting off: a gauge that missed a connect would be
// wrong for good once counting came back.
void CountDatabaseConnection(int delta) { TheStore().databaseConnections.fetch_add(delta, kRelaxed); }
void CountDatabaseError() {
  if (CountingEnabled()) TheStore().databaseErrors.fetch_add(1, kRelaxed);
}
// Gauges, counted even with counting off like the connection gauge.
void CountPoolChange(int open, int inUse, int pinned, int waiting) {
  Store& store = TheStore();
  // Zero deltas are skipped, so no atomic write happens for gauges that did not change.
  if (open) store.poolOpen.fetch_add(open, kRelaxed);
  if (inUse) store.poolInUse.fetch_add(inUse, kRelaxed);
  if (pinned) store.poolPinned.fetch_add(pinned, kRelaxed);
  if (waiting) store.poolWaiting.fetch_add(waiting, kRelaxed);
}
void CountPoolWait(std::chrono::nanoseconds waited, bool timedOut) {
  if (!CountingEnabled()) return;
  Store& store = TheStore();
  store.poolWaits.fetch_add(1, kRelaxed);
  // A negative wait is clamped to 0 before being added.
  store.poolWaitNanos.fetch_add(static_cast<std::uint64_t>(std::max<std::int64_t>(0, waited.count())), kRelaxed);
  if (timedOut) store.poolTimeouts.fetch_add(1, kRelaxed);
}
void CountBytesIn(std::size_t bytes) {
  if (CountingEnabled()) TheStore().bytesIn.fetch_add(bytes, kRelaxed);
}
void CountBytesOut(std::size_t bytes) {
  if (CountingEnabled()) TheStore().bytesOut.fetch_add(bytes, kRelaxed);
}
void CountLogLines(std::uint64_t lines) {
  if (CountingEnabled()) TheStore().logLines.fetch_add(lines, kRelaxed);
}

void CountJournalError() {
  if (CountingEnabled()) TheStore().journalErrors.fetch_add(1, kRelaxed);
}

void CountUploadReplayed() {
  if (CountingEnabled()) TheStore().uploadsReplayed.fetch_add(1, kRelaxed);
}

Figures ReadFigures() {
  Store& store = TheStore();
  Figures figures;
  for (std::size_t i = 0; i < kMaxMethods; ++i) {
    const MethodSlot& slot = store.methods[i];
    MethodFigures method;
    method.index = i;
    // Loads are relaxed and taken one after another, so a method's buckets may not add up exactly
    // to its calls at the moment of reading.
    for (std::size_t o = 0; o < kOutcomes; ++o) method.calls[o] = slot.calls[o].load(kRelaxed);
    // Methods with no call of any outcome are left out of figures.methods.
    if (method.total() == 0) continue;
    for (std::size_t b = 0; b < method.buckets.size(); ++b) method.buckets[b] = slot.buckets[b].load(kRelaxed);
    method.sumNanos = slot.sumNanos.load(kRelaxed);
    method.maxNanos = slot.maxNanos.load(kRelaxed);
    figures.methods.push_back(method);
  }
  figures.sessionsCreated = store.sessionsCreated.load(kRelaxed);
  figures.sessionsExpired = store.sessionsExpired.load(kRelaxed);
  figures.sessionsEvicted = store.sessionsEvicted.load(kRelaxed);
  figures.databaseConnections = store.databaseConnections.load(kRelaxed);
  figures.databaseErrors = store.databaseErrors.load(kRelaxed);
  figures.pool = {store.poolOpen.load(kRelaxed),    store.poolInUse.load(kRelaxed), store.poolPinned.load(kRelaxed),
                  store.poolWaiting.load(kRelaxed), store.poolWaits.load(kRelaxed), store.poolWaitNanos.load(kRelaxed),
                  store.poolTimeouts.load(kRelaxed)};
  figures.bytesIn = store.bytesIn.load(kRelaxed);
  figures.bytesOut = store.bytesOut.load(kRelaxed);
  figures.logLines = store.logLines.load(kRelaxed);
  figures.journalErrors = store.journalErrors.load(kRelaxed);
  figures.uploadsReplayed = store.uploadsReplayed.load(kRelaxed);
  figures.processStart = store.processStart;
  const std::int64_t now = MinuteNow();
  // Walks back from the current minute; back 0 fills the last array entry, index 59.
  for (std::size_t back = 0; back < kMinutesKept; ++back) {
    const std::int64_t minute = now - static_cast<std::int64_t>(back);
    // Minute numbers below zero have no slot and end the walk.
    if (minute < 0) break;
    const MinuteSlot& slot = store.minutes[static_cast<std::size_t>(minute) % kMinutesKept];
    // A slot stamped with another minute, stale from an hour earlier or never used, leaves that
    // entry at 0.
    if (slot.minute.load(kRelaxed) == minute)
      figures.callsPerMinute[kMinutesKept - 1 - back] = slot.calls.load(kRelaxed);
  }
  {
    // The deque is copied under the lock, so the page gets a consistent snapshot of the last
    // errors.
    std::lock_guard lock(store.errorsMutex);
    figures.lastErrors.assign(store.errors.begin(), store.errors.end());
  }
  return figures;
}

}  // namespace metrics
