// The journal's SQLite file. One table of rows; the body compressed in the row (or only its hash).
// The file and its WAL companions are the owner's only: the file is made 0600 before SQLite opens
// it, and SQLite gives its -wal and -shm files the database file's permissions.
#include "journal/store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "journal/body_codec.h"

namespace journal {
namespace {

// How long Db() goes without trying to open the file again after an attempt.
constexpr auto kRetryOpen = std::chrono::minutes(1);
// What a row costs beside its body, for the size cap.
constexpr std::uint64_t kRowOverhead = 256;

// The space column holds what a row counts toward maxBytes: kRowOverhead, plus the compressed body
// once written, plus the error and out values lengths. uploads_by_body serves Committed's lookup;
// uploads_by_start serves the retention delete and List's since filter.
constexpr const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS uploads (
  id INTEGER PRIMARY KEY,
  started_ms INTEGER NOT NULL,
  ended_ms INTEGER,
  duration_ms INTEGER NOT NULL DEFAULT 0,
  session TEXT NOT NULL,
  address TEXT NOT NULL,
  method TEXT NOT NULL,
  operator TEXT NOT NULL DEFAULT '',
  body BLOB,
  body_bytes INTEGER NOT NULL,
  sha256 TEXT NOT NULL,
  outcome TEXT NOT NULL,
  error TEXT NOT NULL DEFAULT '',
  answer INTEGER,
  out_values TEXT NOT NULL DEFAULT '{}',
  resend_of INTEGER NOT NULL DEFAULT 0,
  space INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS uploads_by_body ON uploads (method, sha256, outcome);
CREATE INDEX IF NOT EXISTS uploads_by_start ON uploads (started_ms);
)";

// ReadRow reads these by position, so the two must change together. "body IS NOT NULL" gives
// bodyKept without loading the blob; an empty marker blob also counts as kept.
constexpr const char* kColumns =
    "id, started_ms, duration_ms, session, address, method, operator, body IS NOT NULL, body_bytes, sha256, "
    "outcome, error, answer, out_values, resend_of";

// Milliseconds since the system clock's epoch, the unit of started_ms and ended_ms.
std::int64_t Millis(Clock::time_point moment) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(moment.time_since_epoch()).count();
}
Clock::time_point FromMillis(std::int64_t ms) { return Clock::time_point(std::chrono::milliseconds(ms)); }

// Wraps one prepared statement. Any SQLite error throws JournalError with the connection's
// message, and the destructor finalizes it, on a throw as well.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) Fail();
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& Bind(int index, std::int64_t value) {
    Check(sqlite3_bind_int64(stmt_, index, value));
    return *this;
  }
  Statement& Bind(int index, std::string_view text) {
    // An empty view may have no data pointer, which SQLite would take for NULL.
    Check(
        sqlite3_bind_text64(stmt_, index, text.empty() ? "" : text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
    return *this;
  }
  // SQLITE_STATIC means SQLite does not copy, so the string must outlive Step; the callers pass a
  // local or a parameter that lives that long.
  Statement& BindBlob(int index, const std::optional<std::string>& blob) {
    Check(blob ? sqlite3_bind_blob64(stmt_, index, blob->data(), blob->size(), SQLITE_STATIC)
               : sqlite3_bind_null(stmt_, index));
    return *this;
  }
  Statement& Bind(int index, std::optional<bool> value) {
    Check(value ? sqlite3_bind_int(stmt_, index, *value ? 1 : 0) : sqlite3_bind_null(stmt_, index));
    return *this;
  }
  // True while there is a row.
  bool Step() {
    // SQLITE_BUSY, once the busy timeout has run out, lands in Fail like any other error.
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) Fail();
    return false;
  }
  std::int64_t Int(int column) const { return sqlite3_column_int64(stmt_, column); }
  bool IsNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }
  // A NULL column gives a null pointer and so an empty string; the length is read after the text,
  // the order SQLite requires.
  std::string Text(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return text == nullptr ? std::string()
                           : std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)));
  }
  // The view points into SQLite's memory and holds only until the next Step or finalize. A
  // zero-length blob comes back as a null pointer, so it is an empty view, which Body uses to spot
  // the marker.
  std::string_view Blob(int column) const {
    const void* data = sqlite3_column_blob(stmt_, column);
    return data == nullptr ? std::string_view()
                           : std::string_view(static_cast<const char*>(data),
                                              static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)));
  }

 private:
  void Check(int rc) {
    if (rc != SQLITE_OK) Fail();
  }
  [[noreturn]] void Fail() { throw JournalError(std::string("SQLite: ") + sqlite3_errmsg(db_)); }
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

Row ReadRow(const Statement& s) {
  Row row;
  row.id = s.Int(0);
  row.started = FromMillis(s.Int(1));
  row.durationMs = s.Int(2);
  row.session = s.Text(3);
  row.address = s.Text(4);
  row.method = s.Text(5);
  row.operatorCode = s.Text(6);
  row.bodyKept = s.Int(7) != 0;
  row.bodyBytes = static_cast<std::uint64_t>(s.Int(8));
  row.sha256 = s.Text(9);
  // An outcome text the enum does not know is read as interrupted.
  row.outcome = OutcomeFromName(s.Text(10)).value_or(Outcome::kInterrupted);
  row.error = s.Text(11);
  if (!s.IsNull(12)) row.answer = s.Int(12) != 0;
  row.outValues = s.Text(13);
  row.resendOf = s.Int(14);
  return row;
}

// The file made owner-only before SQLite opens it, whatever the umask; an existing file is put back
// to owner-only too.
void PrepareFile(const std::filesystem::path& file) {
  std::error_code error;
  const std::filesystem::path folder = file.parent_path();
  if (!std::filesystem::is_directory(folder, error)) {
    // Creates only the last folder level, owner-only. EEXIST is accepted in case another process
    // made it between the check and mkdir.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
      throw JournalError("não foi possível criar a pasta " + folder.string() + ": " + std::strerror(errno));
  }
  // O_NOFOLLOW refuses a symbolic link in the file's place. The 0600 mode is still narrowed by the
  // umask, and an existing file keeps its mode, hence the fchmod.
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) throw JournalError("não foi possível abrir " + file.string() + ": " + std::strerror(errno));
  const int rc = ::fchmod(fd, 0600);
  // errno is saved because close may overwrite it.
  const int saved = errno;
  ::close(fd);
  if (rc != 0) throw JournalError("não foi possível proteger " + file.string() + ": " + std::strerror(saved));
}

}  // namespace

// Opens nothing; server decides whether Open recovers the rows left running and runs maintenance.
Store::Store(std::filesystem::path file, const JournalSettings& settings, bool server)
    : file_(std::move(file)), settings_(settings), server_(server) {}

Store::~Store() { Close(); }

void Store::Close() noexcept {
  // db_ goes back to null, so the next Db() opens again once kRetryOpen has passed.
  if (db_ != nullptr) sqlite3_close_v2(db_);
  db_ = nullptr;
}

// sqlite3_exec runs every statement in the text (kSchema holds three), and its message is freed
// before the throw.
void Store::Exec(const char* sql) {
  char* message = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
    const std::string text = message != nullptr ? message : sqlite3_errmsg(db_);
    sqlite3_free(message);
    throw JournalError("SQLite: " + text);
  }
}

void Store::Open() {
  PrepareFile(file_);
  // NOMUTEX leaves the connection unserialized by SQLite; lock_ in every caller does that. SQLite
  // may set db_ even when opening fails, so Close releases it.
  if (sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
    const std::string message = db_ != nullptr ? sqlite3_errmsg(db_) : "sem memória";
    Close();
    throw JournalError("SQLite: " + message);
  }
  try {
    // Gives a writer on the other connection (server or administrator) up to 5 s before a
    // statement fails as busy.
    sqlite3_busy_timeout(db_, 5000);
    // auto_vacuum only takes effect before the first table: space freed by removed rows goes back
    // to the file system bit by bit (incremental_vacuum after each removal).
    Exec("PRAGMA auto_vacuum = INCREMENTAL");
    // WAL lets readers go on while the other connection writes.
    Exec("PRAGMA journal_mode = WAL");
    Exec("PRAGMA synchronous = NORMAL");
    Exec(kSchema);
    if (server_) {
      Statement(db_,
                "UPDATE uploads SET outcome = 'interrupted', error = 'o processo terminou antes do fim do envio'"
                " WHERE outcome = 'running'")
          .Step();
      // Bodies that process had not written yet: only their hash is left.
      Statement(db_, "UPDATE uploads SET body = NULL WHERE length(body) = 0").Step();
    }
    // The byte counter is kept only in memory, so each open rebuilds it from the rows' space.
    Statement total(db_, "SELECT COALESCE(SUM(space), 0) FROM uploads");
    total.Step();
    storedBytes_ = static_cast<std::uint64_t>(total.Int(0));
  } catch (...) {
    // Leaves db_ null, so a later Db() call tries the whole open again.
    Close();
    throw;
  }
  // keep 0 spares no row, since Insert's generated ids start at 1.
  if (server_) Maintain(0);
}

void Store::OpenNow() {
  // Opens at once, throwing on failure, and records the attempt, so Db() does not try again for a
  // minute.
  std::lock_guard lock(lock_);
  if (db_ == nullptr) {
    lastAttempt_ = std::chrono::steady_clock::now();
    Open();
  }
}

// Called with lock_ held. After an attempt at t, a call at t+30 s throws "indisponível" without
// touching the file; a call at t+61 s tries to open it again.
sqlite3* Store::Db() {
  if (db_ != nullptr) return db_;
  const auto now = std::chrono::steady_clock::now();
  if (lastAttempt_ && now - *lastAttempt_ < kRetryOpen)
    throw JournalError("arquivo " + file_.string() + " indisponível");
  lastAttempt_ = now;
  Open();
  return db_;
}

std::int64_t Store::Insert(const NewRow& row) {
  std::lock_guard lock(lock_);
  sqlite3* db = Db();
  // Only the overhead at first; WriteBody adds the compressed body's size later.
  const std::uint64_t space = kRowOverhead;
  // An empty body marks one the writer thread is still to write; none, one kept as its hash only.
  const std::optional<std::string> marker = row.bodyToCome ? std::optional<std::string>(std::string()) : std::nullopt;
  Statement s(db,
              "INSERT INTO uploads (started_ms, ended_ms, session, address, method, body, body_bytes, sha256, outcome,"
              " answer, out_values, resend_of, space) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  // A row that starts ended (a replay) gets ended_ms equal to started_ms and is maintained at
  // once; a running row waits for Complete.
  const bool ended = row.outcome != Outcome::kRunning;
  s.Bind(1, Millis(row.started));
  if (ended) s.Bind(2, Millis(row.started));
  s.Bind(3, std::string_view(row.origin->session))
      .Bind(4, std::string_view(row.origin->address))
      .Bind(5, std::string_view(row.origin->method))
      .BindBlob(6, marker)
      .Bind(7, static_cast<std::int64_t>(row.bodyBytes))
      .Bind(8, std::string_view(row.sha256))
      .Bind(9, OutcomeName(row.outcome))
      .Bind(10, row.answer)
      .Bind(11, std::string_view(row.outValues))
      .Bind(12, row.resendOf)
      .Bind(13, static_cast<std::int64_t>(space));
  s.Step();
  // Valid because lock_ keeps other inserts off this connection between the step and this call.
  const std::int64_t id = sqlite3_last_insert_rowid(db);
  storedBytes_ += space;
  if (ended) Maintain(id);
  return id;
}

void Store::WriteBody(std::int64_t id, const std::optional<std::string>& compressedBody) {
  std::lock_guard lock(lock_);
  sqlite3* db = Db();
  // A body kept as its hash only sets body to NULL and adds nothing to space.
  const std::uint64_t size = compressedBody ? compressedBody->size() : 0;
  Statement s(db, "UPDATE uploads SET body = ?, space = space + ? WHERE id = ?");
  s.BindBlob(1, compressedBody).Bind(2, static_cast<std::int64_t>(size)).Bind(3, id);
  s.Step();
  // No row changed means the row is gone, removed by retention or the size cap, so the counter is
  // left alone.
  if (sqlite3_changes(db) == 0) return;
  storedBytes_ += size;
  // The row just written stays even when its body alone is above maxBytes.
  Maintain(id);
}

void Store::Complete(std::int64_t id, const Completion& c) {
  std::lock_guard lock(lock_);
  Statement s(Db(),
              "UPDATE uploads SET outcome = ?, error = ?, answer = ?, out_values = ?, operator = ?, ended_ms = ?,"
              " duration_ms = ?, space = space + ? WHERE id = ?");
  s.Bind(1, OutcomeName(c.outcome))
      .Bind(2, c.error)
      .Bind(3, c.answer)
      .Bind(4, c.outValues)
      .Bind(5, c.operatorCode)
      .Bind(6, Millis(c.ended))
      .Bind(7, c.durationMs)
      .Bind(8, static_cast<std::int64_t>(c.error.size() + c.outValues.size()))
      .Bind(9, id);
  s.Step();
  storedBytes_ += c.error.size() + c.outValues.size();
  Maintain(id);
}

// With lock_ held. Removes the rows past the retention, then the oldest finished rows while the
// journal is above its size cap; the row `keep` (the one just written) stays whatever its size.
void Store::Maintain(std::int64_t keep) {
  const auto remove = [&](Statement& s) {
    // Sums the space of each row the DELETE returns; the min keeps the counter from wrapping below
    // zero.
    std::uint64_t freed = 0;
    while (s.Step()) freed += static_cast<std::uint64_t>(s.Int(0));
    storedBytes_ -= std::min(freed, storedBytes_);
    return freed > 0;
  };
  bool removed = false;
  {
    // Running rows are left out, so a call's own row is never deleted while it runs.
    Statement old(db_, "DELETE FROM uploads WHERE started_ms < ? AND outcome <> 'running' RETURNING space");
    // With retentionDays 30 the cutoff is now minus 720 hours.
    old.Bind(1, Millis(Clock::now() - std::chrono::hours(24) * settings_.retentionDays));
    removed = remove(old);
  }
  // Deletes one row per pass, the lowest id that is finished and not keep. It stops when none is
  // left, so running rows and keep can leave the counter above the cap.
  while (storedBytes_ > settings_.maxBytes) {
    Statement oldest(
        db_,
        "DELETE FROM uploads WHERE id = (SELECT MIN(id) FROM uploads WHERE outcome <> 'running' AND id <> ?)"
        " RETURNING space");
    oldest.Bind(1, keep);
    if (!remove(oldest)) break;
    removed = true;
  }
  // Hands the freed pages back to the file system; it works only because auto_vacuum was set
  // before the table was made.
  if (removed) Exec("PRAGMA incremental_vacuum");
}

std::optional<StoredAnswer> Store::Committed(std::string_view method, std::string_view sha256,
                                             Clock::time_point since) {
  std::lock_guard lock(lock_);
  // ORDER BY id DESC gives the latest match. A NULL answer reads as 0, i.e. false.
  Statement s(Db(),
              "SELECT id, ended_ms, answer, out_values FROM uploads WHERE method = ? AND sha256 = ?"
              " AND outcome = 'committed' AND ended_ms >= ? ORDER BY id DESC LIMIT 1");
  s.Bind(1, method).Bind(2, sha256).Bind(3, Millis(since));
  if (!s.Step()) return std::nullopt;
  return StoredAnswer{s.Int(0), FromMillis(s.Int(1)), s.Int(2) != 0, s.Text(3)};
}

std::vector<Row> Store::List(const Filter& filter) {
  // "1 = 1" lets every optional clause begin with AND. Each field has its own fixed parameter
  // number, so the binds below need no count of which clauses were added; the numbers name
  // parameters and need not be in order.
  std::string sql = std::string("SELECT ") + kColumns + " FROM uploads WHERE 1 = 1";
  if (filter.since) sql += " AND started_ms >= ?1";
  if (!filter.method.empty()) sql += " AND method = ?2";
  if (!filter.operatorCode.empty()) sql += " AND operator = ?3";
  if (filter.outcome) sql += " AND outcome = ?4";
  if (filter.resendOf != 0) sql += " AND resend_of = ?6";
  sql += " ORDER BY id DESC";
  if (filter.limit > 0) sql += " LIMIT ?5";
  // The lock is taken only once the SQL text is built.
  std::lock_guard lock(lock_);
  Statement s(Db(), sql.c_str());
  if (filter.since) s.Bind(1, Millis(*filter.since));
  if (!filter.method.empty()) s.Bind(2, std::string_view(filter.method));
  if (!filter.operatorCode.empty()) s.Bind(3, std::string_view(filter.operatorCode));
  if (filter.outcome) s.Bind(4, OutcomeName(*filter.outcome));
  if (filter.limit > 0) s.Bind(5, static_cast<std::int64_t>(filter.limit));
  if (filter.resendOf != 0) s.Bind(6, filter.resendOf);
  std::vector<Row> rows;
  while (s.Step()) rows.push_back(ReadRow(s));
  return rows;
}

std::optional<Row> Store::Find(std::int64_t id) {
  std::lock_guard lock(lock_);
  Statement s(Db(), (std::string("SELECT ") + kColumns + " FROM uploads WHERE id = ?").c_str());
  s.Bind(1, id);
  // A missing id gives nullopt here, where Body throws.
  if (!s.Step()) return std::nullopt;
  return ReadRow(s);
}

std::optional<std::string> Store::Body(std::int64_t id) {
  std::lock_guard lock(lock_);
  Statement s(Db(), "SELECT body, body_bytes FROM uploads WHERE id = ?");
  s.Bind(1, id);
  // Three cases: NULL means only the hash was kept (nullopt), an empty blob is the marker of a
  // body the writer has still to write (throws), anything else is decompressed.
  if (!s.Step()) throw JournalError("envio " + std::to_string(id) + " não está no diário");
  if (s.IsNull(0)) return std::nullopt;
  if (s.Blob(0).empty())
    throw JournalError("envio " + std::to_string(id) +
                       ": o servidor ainda está gravando o corpo; tente de novo em instantes");
  try {
    // Decompress gets the recorded original size along with the blob; its errors are thrown again
    // as JournalError naming the row.
    return Decompress(s.Blob(0), static_cast<std::size_t>(s.Int(1)));
  } catch (const std::exception& e) {
    throw JournalError("envio " + std::to_string(id) + ": " + e.what());
  }
}

}  // namespace journal
