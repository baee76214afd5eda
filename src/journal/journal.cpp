// The journal as the upload frame and the administrator use it: rows opened and completed around a
// call, the safe resend, identical calls in flight, and the error reporting that never fails a call.
#include "journal/journal.h"

#include <array>
#include <mutex>

#include "journal/body_codec.h"
#include "journal/body_writer.h"
#include "journal/in_flight.h"
#include "journal/store.h"
#include "log/monthly_log.h"
#include "metrics/counters.h"

namespace journal {
namespace {

// Indexed by the Outcome's numeric value in both directions, so this order must match the enum's:
// OutcomeName(static_cast<Outcome>(1)) is "committed".
constexpr std::array<std::string_view, 7> kOutcomeNames = {"running", "committed", "rolled_back", "aborted",
                                                           "failed",  "replayed",  "interrupted"};

// Guards the process-wide journal; ProcessJournal hands out a shared_ptr copy, so a journal that
// is replaced stays alive while a caller still holds it.
std::mutex processLock;
std::shared_ptr<Journal> processJournal;

std::int64_t MillisSince(Clock::time_point started) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count();
}

}  // namespace

std::string_view OutcomeName(Outcome outcome) { return kOutcomeNames[static_cast<std::size_t>(outcome)]; }

// Linear search over the seven names; an unknown name gives nullopt rather than a default outcome.
std::optional<Outcome> OutcomeFromName(std::string_view name) {
  for (std::size_t i = 0; i < kOutcomeNames.size(); ++i)
    if (kOutcomeNames[i] == name) return static_cast<Outcome>(i);
  return std::nullopt;
}

std::filesystem::path Journal::FileIn(const std::filesystem::path& home) { return home / "Diario" / "envios.sqlite3"; }

Journal::Journal(std::filesystem::path home, JournalSettings settings)
    : home_(std::move(home)), settings_(settings), inFlight_(std::make_unique<InFlight>()) {}

// The writer drains here, while everything it reports through is still alive.
Journal::~Journal() { writer_.reset(); }

// The writer starts before the file opens, and an open failure is only reported, so the server
// always gets a journal.
std::shared_ptr<Journal> Journal::ForServer(const std::filesystem::path& home, JournalSettings settings) {
  std::shared_ptr<Journal> journal(new Journal(home, settings));
  journal->store_ = std::make_unique<Store>(FileIn(home), settings, true);
  journal->StartWriter();
  try {
    journal->store_->OpenNow();
  } catch (const std::exception& error) {
    journal->Report(error);
  }
  return journal;
}

// Unlike ForServer, an open failure throws here, before any writer thread exists.
std::shared_ptr<Journal> Journal::ForAdministrator(const std::filesystem::path& home, JournalSettings settings) {
  std::shared_ptr<Journal> journal(new Journal(home, settings));
  journal->store_ = std::make_unique<Store>(FileIn(home), settings, false);
  journal->store_->OpenNow();
  journal->StartWriter();
  return journal;
}

void Journal::StartWriter() {
  writer_ = std::make_unique<BodyWriter>(*store_, settings_.queueBytes,
                                         [this](const std::exception& error) { Report(error); });
}

// Waits for every writer in the process, not only this journal's.
void Journal::Flush() { BodyWriter::FlushAll(); }

// Every error is counted, but at most one per minute is logged. The check and the update share
// reportLock_, so two errors at once cannot both log. The first error always logs, since
// lastReport_ starts empty.
void Journal::Report(const std::exception& error) {
  metrics::CountJournalError();
  const auto now = std::chrono::steady_clock::now();
  {
    std::lock_guard lock(reportLock_);
    if (lastReport_ && now - *lastReport_ < std::chrono::minutes(1)) return;
    lastReport_ = now;
  }
  synclog::P_Gera_Log_Sessao(std::string("Diário de envios: ") + error.what() +
                             " (os envios continuam sem diário; próximo aviso em um minuto no mínimo)");
}

Journal::Entry Journal::Begin(const CallOrigin& origin, std::string_view body) {
  const Clock::time_point started = Clock::now();
  const std::string sha = Sha256Hex(body);
  // A window of zero hours turns off both the wait for identical calls and the lookup of an
  // earlier commit.
  const bool resendSafe = settings_.resendWindowHours > 0;

  InFlight::Acquired acquired;
  if (resendSafe)
    acquired = inFlight_->Acquire(origin.method + '\n' + sha, std::chrono::seconds(settings_.identicalWait));
  std::optional<StoredAnswer> replay;
  if (acquired.finished) {
    replay = acquired.finished->committed;
  } else if (resendSafe) {
    try {
      // Looks for a committed row of the same method and hash from no earlier than
      // resendWindowHours before this call started; a failed lookup only means the call runs.
      replay = store_->Committed(origin.method, sha, started - std::chrono::hours(settings_.resendWindowHours));
    } catch (const std::exception& error) {
      Report(error);
    }
  }

  NewRow row;
  row.started = started;
  row.origin = &origin;
  row.bodyBytes = body.size();
  row.sha256 = sha;
  row.resendOf = origin.resendOf;
  if (replay) {
    // A commit found in the store while this call holds the claim is passed to any waiters, so
    // they replay the same answer.
    if (acquired.own) inFlight_->Release(acquired.own, replay);
    row.outcome = Outcome::kReplayed;
    row.answer = replay->answer;
    row.outValues = replay->outValues;
    row.resendOf = replay->id;
    // The id stays 0 when the insert fails; the caller still gets the replayed answer.
    std::int64_t id = 0;
    try {
      id = store_->Insert(row);
    } catch (const std::exception& error) {
      Report(error);
    }
    Entry entry(this, id, nullptr, started);
    entry.replay_ = std::move(replay);
    // Marked finished so the destructor does not record a failure over the replayed row.
    entry.finished_ = true;
    return entry;
  }

  Entry entry(this, 0, std::move(acquired.own), started);
  // A body over maxBodyBytes is never queued, and its row keeps the hash only.
  row.bodyToCome = body.size() <= settings_.maxBodyBytes;
  try {
    entry.id_ = store_->Insert(row);
  } catch (const std::exception& error) {
    Report(error);
  }
  // The frame reads its text in place once Begin returns: the writer gets a copy.
  if (entry.id_ > 0 && row.bodyToCome) {
    try {
      writer_->Enqueue(entry.id_, std::string(body));
    } catch (const std::exception& error) {  // no memory for the copy: the row keeps the hash only
      Report(error);
      try {
        // Errors here are dropped, since the enqueue failure was already reported.
        store_->WriteBody(entry.id_, std::nullopt);
      } catch (const std::exception&) {
      }
    }
  }
  return entry;
}

void Journal::Complete(Entry& entry, Outcome outcome, std::string_view error, std::optional<bool> answer,
                       const std::string& outValues) {
  const Clock::time_point ended = Clock::now();
  // Without a row the completion is skipped, but the claim below is still released so waiters are
  // not left waiting.
  if (entry.id_ > 0) {
    try {
      store_->Complete(entry.id_,
                       {outcome, error, answer, outValues, entry.operator_, ended, MillisSince(entry.started_)});
    } catch (const std::exception& e) {
      Report(e);
    }
  }
  if (entry.claim_) {
    std::optional<StoredAnswer> committed;
    // Only a commit is shared; any other outcome releases with nothing, so each waiter runs the
    // call itself. A missing answer is stored as false.
    if (outcome == Outcome::kCommitted) committed = StoredAnswer{entry.id_, ended, answer.value_or(false), outValues};
    inFlight_->Release(entry.claim_, std::move(committed));
  }
}

std::vector<Row> Journal::List(const Filter& filter) {
  // Flushing first makes the rows read back include every body queued before; this may wait behind
  // compressions.
  Flush();
  return store_->List(filter);
}

std::optional<Row> Journal::Find(std::int64_t id) {
  Flush();
  return store_->Find(id);
}

std::optional<std::string> Journal::Body(std::int64_t id) {
  Flush();
  return store_->Body(id);
}

// The status page's rows: read as they stand, so that the page never waits behind a compression (a
// row whose body is still queued reads as kept, as it will be).
std::vector<Row> Journal::Last(std::size_t count) {
  // A store error is reported and gives an empty list, so the status page never fails.
  try {
    Filter filter;
    filter.limit = count;
    return store_->List(filter);
  } catch (const std::exception& error) {
    Report(error);
    return {};
  }
}

Journal::Entry::Entry(Journal* journal, std::int64_t id, std::shared_ptr<Claim> claim, Clock::time_point started)
    : journal_(journal), id_(id), claim_(std::move(claim)), started_(started) {}

Journal::Entry::Entry(Entry&& other) noexcept
    : journal_(other.journal_),
      id_(other.id_),
      claim_(std::move(other.claim_)),
      started_(other.started_),
      operator_(std::move(other.operator_)),
      replay_(std::move(other.replay_)),
      finished_(other.finished_) {
  // The moved-from entry counts as finished, so only the new owner completes the row.
  other.finished_ = true;
}

Journal::Entry::~Entry() {
  // An entry dropped without Finish is recorded as failed, with empty out values.
  if (!finished_) Finish(Outcome::kFailed, "a chamada terminou sem resultado", std::nullopt, "{}");
}

void Journal::Entry::Finish(Outcome outcome, std::string_view error, std::optional<bool> answer,
                            std::string outValues) {
  // Only the first Finish completes the row and releases the claim; later calls do nothing.
  if (finished_) return;
  finished_ = true;
  journal_->Complete(*this, outcome, error, answer, outValues);
}

std::shared_ptr<Journal> ProcessJournal() {
  std::lock_guard lock(processLock);
  return processJournal;
}

void SetProcessJournal(std::shared_ptr<Journal> journal) {
  std::lock_guard lock(processLock);
  processJournal = std::move(journal);
}

}  // namespace journal
