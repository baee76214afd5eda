#pragma once
// The upload journal (contract: docs/journal.md): one row per call of an upload method in an
// embedded SQLite file of the home folder, Diario/envios.sqlite3 (owner-only, WAL). The upload frame
// opens a row before the call's transaction and completes it with the outcome and what the device
// was answered; an identical upload that already committed within the resend window is answered
// from its row instead of being run again, and one still running makes the second wait for it.
//
// The body's hash and the row are written before the call goes on; the body itself is compressed and
// written into its row by the journal's own writer thread, beside the call. The administrator's
// readers first wait until the bodies queued so far in the process are written.
//
// Writing the journal never fails an upload: an error is logged (at most once a minute), counted in
// /metrics, and the upload goes on as if there were no journal. SQLite, zlib and OpenSSL stay inside
// this module's sources.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "journal/journal_settings.h"

namespace journal {

using Clock = std::chrono::system_clock;

enum class Outcome { kRunning, kCommitted, kRolledBack, kAborted, kFailed, kReplayed, kInterrupted };
// "running", "committed", "rolled_back", "aborted", "failed", "replayed", "interrupted".
std::string_view OutcomeName(Outcome outcome);
std::optional<Outcome> OutcomeFromName(std::string_view name);

// One journal row as the administrator's commands and the status page see it.
struct Row {
  std::int64_t id = 0;
  Clock::time_point started;
  std::int64_t durationMs = 0;
  std::string session;  // the session id's first 8 characters, as the status page shows it
  std::string address;
  std::string method;
  std::string operatorCode;  // empty when the body carries none
  std::uint64_t bodyBytes = 0;
  bool bodyKept = false;  // false: the body was above the size kept, only its hash is there
  std::string sha256;     // of the body, lower-case hex
  Outcome outcome = Outcome::kRunning;
  std::string error;
  std::optional<bool> answer;  // the method's return value the device got; none when it got an error
  std::string outValues;       // the out arguments the device got, a JSON object ({} when none)
  std::int64_t resendOf = 0;   // the row this call sent again or was answered from (0: none)
};

struct Filter {
  std::optional<Clock::time_point> since;
  std::string method;
  std::string operatorCode;
  std::optional<Outcome> outcome;
  std::int64_t resendOf = 0;  // only rows that send this row again (0: any)
  std::size_t limit = 0;      // 0: every row
};

// An identical upload is still running and did not end within the wait: the caller answers "try
// again" rather than run beside it.
class StillRunning : public std::runtime_error {
 public:
  StillRunning() : std::runtime_error("Um envio idêntico ainda está em andamento: tente de novo em instantes.") {}
};

// An error of the journal file itself (the administrator's commands report it).
class JournalError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What an earlier committed call answered, for an identical one sent again.
struct StoredAnswer {
  std::int64_t id = 0;  // its row (0 when the journal could not record it)
  Clock::time_point committedAt;
  bool answer = false;
  std::string outValues;
};

// Who made a call and with what.
struct CallOrigin {
  std::string method;
  std::string session;
  std::string address;
  std::int64_t resendOf = 0;  // the administrator's resend of this row
};

class Store;
class BodyWriter;
class InFlight;
struct Claim;

class Journal {
 public:
  // The server's journal: rows a previous process left running are marked interrupted. A file that
  // cannot be opened is reported and tried again at most once a minute; the journal works without it.
  static std::shared_ptr<Journal> ForServer(const std::filesystem::path& home, JournalSettings settings);
  // The administrator's access, beside a running server: throws JournalError when the file cannot
  // be opened.
  static std::shared_ptr<Journal> ForAdministrator(const std::filesystem::path& home, JournalSettings settings);
  // Writes every body still queued first.
  ~Journal();
  Journal(const Journal&) = delete;
  Journal& operator=(const Journal&) = delete;

  const JournalSettings& settings() const { return settings_; }
  static std::filesystem::path FileIn(const std::filesystem::path& home);

  // One upload call's row, from before its transaction to its end.
  class Entry {
   public:
    Entry(Entry&&) noexcept;
    Entry& operator=(Entry&&) = delete;
    // An unfinished entry (an exception no one caught) ends as failed.
    ~Entry();

    // Set: an identical call committed within the window; answer with it, run nothing.
    const std::optional<StoredAnswer>& replay() const { return replay_; }
    void SetOperator(std::string operatorCode) { operator_ = std::move(operatorCode); }
    // Completes the row and lets identical calls waiting for this one go on.
    void Finish(Outcome outcome, std::string_view error, std::optional<bool> answer, std::string outValues);

   private:
    friend class Journal;
    Entry(Journal* journal, std::int64_t id, std::shared_ptr<Claim> claim, Clock::time_point started);
    Journal* journal_;
    std::int64_t id_;
    std::shared_ptr<Claim> claim_;
    Clock::time_point started_;
    std::string operator_;
    std::optional<StoredAnswer> replay_;
    bool finished_ = false;
  };

  // Opens the row of one call of `origin.method` with this body. When an identical call (same
  // method, same body) committed within the resend window the entry carries its answer and a
  // "replayed" row is written at once; when one is still running this waits (bounded) for its end.
  // Throws StillRunning when the wait ran out or too many calls already wait. A body within
  // settings().maxBodyBytes is copied and queued for the writer thread; Begin waits only when the
  // queue is full.
  Entry Begin(const CallOrigin& origin, std::string_view body);

  // Returns once every body queued in this process (by any journal) before the call is in its row.
  // List, Find and Body do it first.
  void Flush();

  // The administrator's side.
  std::vector<Row> List(const Filter& filter);
  std::optional<Row> Find(std::int64_t id);
  // The body as received; nullopt when only its hash was kept. Throws JournalError for a broken row.
  std::optional<std::string> Body(std::int64_t id);
  // The last `count` rows, newest first, without waiting for the queue (the status page); empty when
  // the journal cannot be read (reported).
  std::vector<Row> Last(std::size_t count);

 private:
  Journal(std::filesystem::path home, JournalSettings settings);
  void StartWriter();
  void Report(const std::exception& error);
  void Complete(Entry& entry, Outcome outcome, std::string_view error, std::optional<bool> answer,
                const std::string& outValues);

  const std::filesystem::path home_;
  const JournalSettings settings_;
  std::unique_ptr<Store> store_;
  std::unique_ptr<BodyWriter> writer_;  // after store_: it writes to it until it is destroyed
  std::unique_ptr<InFlight> inFlight_;
  std::mutex reportLock_;
  std::optional<std::chrono::steady_clock::time_point> lastReport_;  // of an error in the log
};

// The journal the upload frame writes to; null: none (turned off, or not set up by this process).
std::shared_ptr<Journal> ProcessJournal();
void SetProcessJournal(std::shared_ptr<Journal> journal);

}  // namespace journal
