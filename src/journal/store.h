#pragma once
// The journal's SQLite file: its rows, the retention and the size cap. Internal to the module; every
// method throws JournalError and is safe to call from any thread (one connection, one lock).
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "journal/journal.h"

struct sqlite3;

namespace journal {

struct NewRow {
  Clock::time_point started;
  const CallOrigin* origin = nullptr;
  std::uint64_t bodyBytes = 0;
  bool bodyToCome = false;  // the writer thread writes the body later (WriteBody); false: hash only
  std::string sha256;
  Outcome outcome = Outcome::kRunning;
  std::optional<bool> answer;
  std::string outValues = "{}";
  std::int64_t resendOf = 0;
};

struct Completion {
  Outcome outcome = Outcome::kFailed;
  std::string_view error;
  std::optional<bool> answer;
  std::string_view outValues = "{}";
  std::string_view operatorCode;
  Clock::time_point ended;
  std::int64_t durationMs = 0;
};

class Store {
 public:
  // server: rows left running by an earlier process are marked interrupted when the file opens.
  Store(std::filesystem::path file, const JournalSettings& settings, bool server);
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  // Opens the file now (the administrator's commands want the error at once).
  void OpenNow();

  std::int64_t Insert(const NewRow& row);
  // The body of a row inserted with bodyToCome, compressed; none: it stays hash only. A row removed
  // meanwhile (the cap, the retention) is left alone.
  void WriteBody(std::int64_t id, const std::optional<std::string>& compressedBody);
  void Complete(std::int64_t id, const Completion& completion);
  // The newest committed row of this method and body that ended at `since` or later.
  std::optional<StoredAnswer> Committed(std::string_view method, std::string_view sha256, Clock::time_point since);

  std::vector<Row> List(const Filter& filter);
  std::optional<Row> Find(std::int64_t id);
  std::optional<std::string> Body(std::int64_t id);

 private:
  sqlite3* Db();  // with lock_ held: the open connection, opened (again) when it is time
  void Open();
  void Close() noexcept;
  void Maintain(std::int64_t keep);
  void Exec(const char* sql);

  const std::filesystem::path file_;
  const JournalSettings settings_;
  const bool server_;
  std::mutex lock_;
  sqlite3* db_ = nullptr;
  std::optional<std::chrono::steady_clock::time_point> lastAttempt_;
  std::uint64_t storedBytes_ = 0;  // the rows' sizes added up, for the cap
};

}  // namespace journal
