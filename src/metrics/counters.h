#pragma once
// The process's operation counters: calls by method and outcome with their latency histograms,
// sessions, database connections and errors, bytes on the wire, log lines. Every count is a relaxed
// atomic in fixed storage, so that counting never takes a lock on a call's path; only a failed call
// takes a short lock, to keep its message among the last errors.
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace metrics {

enum class Outcome { kOk, kError, kSessionExpired };
inline constexpr std::size_t kOutcomes = 3;
const char* OutcomeName(Outcome outcome);

// Upper bounds of the latency buckets, in seconds (the last bucket, +Inf, is implicit).
inline constexpr std::array<double, 14> kLatencyBounds = {0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025, 0.05,
                                                          0.1,    0.25,  0.5,    1,     2.5,  5,     10};
// Methods counted by their index in the catalogue; the catalogue is far smaller.
inline constexpr std::size_t kMaxMethods = 1024;
// Calls per minute are kept for this many minutes.
inline constexpr std::size_t kMinutesKept = 60;
inline constexpr std::size_t kErrorsKept = 20;

// Counting is on by default; the administrator can turn the operations pages, and with them the
// counting, off.
void SetCountingEnabled(bool enabled);
bool CountingEnabled();

void CountCall(std::size_t methodIndex, Outcome outcome, std::chrono::nanoseconds elapsed);
// Keeps the message of a failed call among the last errors.
void RecordError(std::string_view method, std::string_view message);
void CountSessionCreated();
void CountSessionsExpired(std::size_t sessions);
void CountSessionEvicted();
void CountDatabaseConnection(int delta);  // +1 connected, -1 disconnected
void CountDatabaseError();
// The pool of database connections the sessions share: changes of its gauges (open, lent to a call or
// a session, kept by a session's open transaction, calls waiting), and each wait that ended.
void CountPoolChange(int open, int inUse, int pinned, int waiting);
void CountPoolWait(std::chrono::nanoseconds waited, bool timedOut);
void CountBytesIn(std::size_t bytes);
void CountBytesOut(std::size_t bytes);
void CountLogLines(std::uint64_t lines);
// The upload journal: an error writing or reading it (the upload itself went on), and an upload
// answered from the journal because an identical one had already committed.
void CountJournalError();
void CountUploadReplayed();

struct MethodFigures {
  std::size_t index = 0;
  std::array<std::uint64_t, kOutcomes> calls{};
  std::array<std::uint64_t, kLatencyBounds.size() + 1> buckets{};  // not cumulative; the last is +Inf
  std::uint64_t sumNanos = 0;
  std::uint64_t maxNanos = 0;
  std::uint64_t total() const { return calls[0] + calls[1] + calls[2]; }
};

struct ErrorEntry {
  std::chrono::system_clock::time_point when;
  std::string method;
  std::string message;
};

struct PoolFigures {
  std::int64_t open = 0;     // physical connections of the pool, idle or lent
  std::int64_t inUse = 0;    // lent to a call or kept by a session
  std::int64_t pinned = 0;   // of those, kept by a session between calls for its open transaction
  std::int64_t waiting = 0;  // calls waiting for a connection now
  std::uint64_t waits = 0;   // calls that had to wait (ended waits)
  std::uint64_t waitNanos = 0;
  std::uint64_t timeouts = 0;  // waits that ended without a connection
};

struct Figures {
  std::vector<MethodFigures> methods;  // only methods called at least once, by index
  std::uint64_t sessionsCreated = 0;
  std::uint64_t sessionsExpired = 0;
  std::uint64_t sessionsEvicted = 0;  // idle sessions ended to make room at a session limit
  std::int64_t databaseConnections = 0;
  std::uint64_t databaseErrors = 0;
  PoolFigures pool;
  std::uint64_t bytesIn = 0;
  std::uint64_t bytesOut = 0;
  std::uint64_t logLines = 0;
  std::uint64_t journalErrors = 0;
  std::uint64_t uploadsReplayed = 0;
  std::chrono::system_clock::time_point processStart;
  // Calls finished in each of the last kMinutesKept minutes, oldest first (the last is the current
  // minute).
  std::array<std::uint64_t, kMinutesKept> callsPerMinute{};
  std::vector<ErrorEntry> lastErrors;  // newest first
};

Figures ReadFigures();

}  // namespace metrics
