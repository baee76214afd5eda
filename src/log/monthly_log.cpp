// The monthly log writer: the month's file kept open for appending; a line outside a call is one
// write(), the lines of a call are handed over together.
#include "log/monthly_log.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <limits>
#include <memory>
#include <mutex>
#include <system_error>

#include "log/home_folder.h"
#include "metrics/counters.h"
#include "posix/write_all.h"

namespace synclog {
namespace {

using std::chrono::steady_clock;
using std::chrono::system_clock;

// How often the path is compared with the open file, so that a log moved or deleted by an operator is
// recreated: one stat() per period instead of one per line.
constexpr auto kRecheckEvery = std::chrono::milliseconds(50);

std::tm LocalTime(system_clock::time_point moment) {
  const std::time_t seconds = system_clock::to_time_t(moment);
  std::tm local{};
  localtime_r(&seconds, &local);
  return local;
}

// Creates the folder (and its parents) readable by its owner only, whatever the umask; an existing
// folder keeps its mode.
bool CreateOwnerOnlyFolder(const std::filesystem::path& folder) {
  std::error_code error;
  if (std::filesystem::is_directory(folder, error)) return true;
  if (folder.has_parent_path() && folder.parent_path() != folder) CreateOwnerOnlyFolder(folder.parent_path());
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  return std::filesystem::is_directory(folder, error);
}

// The month's file as this process holds it open. The file lock (flock, exclusive) is taken when the
// first writer of the process starts a line and released when the last one in flight has written, so
// another process that locks the file waits for whole lines, and threads of this process that write at
// the same time share one lock instead of queueing for it.
struct OpenFile {
  std::string path;
  int fd = -1;
  dev_t device = 0;
  ino_t inode = 0;
  steady_clock::time_point checked;
  int writing = 0;  // writers between lock and unlock; guarded by Files::lock

  OpenFile() = default;
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  ~OpenFile() {
    if (fd >= 0) ::close(fd);
  }
};

struct Files {
  std::mutex lock;
  std::shared_ptr<OpenFile> current;
};

Files& ProcessFiles() {
  static Files files;
  return files;
}

std::shared_ptr<OpenFile> Open(const std::string& folder, const std::string& path) {
  if (!CreateOwnerOnlyFolder(folder)) return nullptr;
  auto file = std::make_shared<OpenFile>();
  file->path = path;
  file->fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (file->fd < 0) return nullptr;
  ::fchmod(file->fd, 0600);  // the log names operators and clients: its owner's only, as a file of an older run too
  struct stat info {};
  if (::fstat(file->fd, &info) != 0) return nullptr;
  file->device = info.st_dev;
  file->inode = info.st_ino;
  file->checked = steady_clock::now();
  return file;
}

// The open file for the path, reopened when the path changed (a new month, another folder) or, at most
// once per period, when the path no longer names the open file (moved or deleted). Files::lock held.
std::shared_ptr<OpenFile> FileFor(Files& files, const std::string& folder, const std::string& path) {
  std::shared_ptr<OpenFile>& current = files.current;
  if (current && current->path == path) {
    const auto now = steady_clock::now();
    if (now - current->checked < kRecheckEvery) return current;
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && info.st_dev == current->device && info.st_ino == current->inode) {
      current->checked = now;
      return current;
    }
  }
  // Writers still holding the previous file finish on it; the last one closes it.
  current = Open(folder, path);
  return current;
}

// The parts of a line that only change once a second, per thread.
struct Stamp {
  std::time_t second = std::numeric_limits<std::time_t>::min();
  bool midnight = false;
  std::string full;      // "dd/mm/yyyy hh:mm:ss"
  std::string fileName;  // "Log_<m>_<yyyy>.txt"
};

const Stamp& StampOf(system_clock::time_point moment) {
  thread_local Stamp stamp;
  const std::time_t second = system_clock::to_time_t(moment);
  if (second != stamp.second) {
    const std::tm local = LocalTime(moment);
    char text[64];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d:%02d", local.tm_mday, local.tm_mon + 1,
                  local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec);
    stamp.full = text;
    stamp.midnight = local.tm_hour == 0 && local.tm_min == 0 && local.tm_sec == 0;
    stamp.fileName = "Log_" + std::to_string(local.tm_mon + 1) + "_" + std::to_string(local.tm_year + 1900) + ".txt";
    stamp.second = second;
  }
  return stamp;
}

bool ExactlyMidnight(const Stamp& stamp, system_clock::time_point moment) {
  if (!stamp.midnight) return false;
  const auto subSecond = moment - system_clock::from_time_t(stamp.second);
  return std::chrono::duration_cast<std::chrono::milliseconds>(subSecond).count() == 0;
}

// The bytes that start something to escape: control characters, DEL, and the first bytes of NEL
// (C2 85) and of the line and paragraph separators (E2 80 A8/A9).
constexpr std::array<bool, 256> kMayNeedEscape = [] {
  std::array<bool, 256> table{};
  for (int c = 0; c < 0x20; ++c) table[c] = true;
  table[0x7F] = table[0xC2] = table[0xE2] = true;
  return table;
}();

// Appends the escaped text; the common case (nothing to escape) is one copy.
void AppendOneLogLine(std::string& out, std::string_view text) {
  const std::size_t total = text.size();
  if (total > kMaxLogTextBytes) {
    std::size_t cut = kMaxLogTextBytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // not inside a character
    text = text.substr(0, cut);
  }
  static const char* digits = "0123456789ABCDEF";
  std::size_t plain = 0;  // start of the run not yet copied
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (!kMayNeedEscape[c]) continue;
    const char* escape = nullptr;
    char hex[5] = {'\\', 'x', 0, 0, 0};
    std::size_t width = 1;
    if (c == '\r') {
      escape = "\\r";
    } else if (c == '\n') {
      escape = "\\n";
    } else if (c == '\t') {
      escape = "\\t";
    } else if (c < 0x20 || c == 0x7F) {
      hex[2] = digits[c >> 4];
      hex[3] = digits[c & 15];
      escape = hex;
    } else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x85) {
      escape = "\\u0085";  // NEL
      width = 2;
    } else if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
               (static_cast<unsigned char>(text[i + 2]) & 0xFE) == 0xA8) {
      escape = static_cast<unsigned char>(text[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
      width = 3;
    } else {
      continue;
    }
    out.append(text.substr(plain, i - plain)).append(escape);
    i += width - 1;
    plain = i + 1;
  }
  out.append(text.substr(plain));
  if (total > text.size()) out += " [... " + std::to_string(total - text.size()) + " bytes omitidos]";
}

// Appends one whole line: timestamp, separator, escaped text, CR LF.
void AppendFormattedLine(std::string& out, const Stamp& stamp, system_clock::time_point now, std::string_view separator,
                         std::string_view text) {
  if (ExactlyMidnight(stamp, now)) {
    out.append(stamp.full, 0, 10);
  } else {
    out.append(stamp.full);
  }
  out.append(separator);
  AppendOneLogLine(out, text);
  out.append("\r\n");
}

// Hands whole lines to the kernel: one write() under the file lock, so that neither threads nor other
// processes appending the same way split them.
void WriteLines(const std::string& folder, const std::string& path, std::string_view bytes,
                std::uint64_t lines) noexcept {
  try {
    Files& files = ProcessFiles();
    std::shared_ptr<OpenFile> file;
    {
      std::lock_guard guard(files.lock);
      file = FileFor(files, folder, path);
      if (!file) return;
      if (file->writing++ == 0) {
        while (::flock(file->fd, LOCK_EX) != 0 && errno == EINTR) {
        }
      }
    }
    // With O_APPEND the kernel places the whole write at the end under the inode's lock. WriteAll goes
    // on only after a short write (disk full, a signal).
    if (posix::WriteAll(file->fd, bytes) == 0) metrics::CountLogLines(lines);
    {
      std::lock_guard guard(files.lock);
      if (--file->writing == 0) ::flock(file->fd, LOCK_UN);
    }
  } catch (...) {
    // Lines that cannot be written are lost without a report.
  }
}

// The lines of the call running on this thread that are not yet in the kernel (see CallLines).
struct CallBatch {
  int scopes = 0;      // CallLines alive on this thread
  std::string folder;  // where the gathered lines go
  std::string fileName;
  std::string path;
  std::string bytes;  // whole lines
  std::uint64_t lines = 0;
};

// A batch is handed over once it holds this much.
constexpr std::size_t kBatchBytes = 64 * 1024;

CallBatch& ThisThreadsBatch() {
  thread_local CallBatch batch;
  return batch;
}

void HandOver(CallBatch& batch) noexcept {
  if (batch.bytes.empty()) return;
  WriteLines(batch.folder, batch.path, batch.bytes, batch.lines);
  batch.bytes.clear();
  batch.lines = 0;
  if (batch.bytes.capacity() > 4 * kBatchBytes) std::string().swap(batch.bytes);  // after one huge line
}

void AppendLine(const std::string& folder, const Clock* clock, std::string_view separator,
                std::string_view text) noexcept {
  try {
    const system_clock::time_point now = clock && *clock ? (*clock)() : system_clock::now();
    const Stamp& stamp = StampOf(now);
    CallBatch& batch = ThisThreadsBatch();
    if (batch.scopes > 0) {
      // A line for another file (a new month, another folder) first hands over what goes to the old one.
      if (!batch.bytes.empty() && (batch.fileName != stamp.fileName || batch.folder != folder)) HandOver(batch);
      if (batch.bytes.empty()) {
        batch.folder = folder;
        batch.fileName = stamp.fileName;
        batch.path.assign(folder).append("/").append(stamp.fileName);
        if (batch.bytes.capacity() < kBatchBytes) batch.bytes.reserve(kBatchBytes + 4096);
      }
      AppendFormattedLine(batch.bytes, stamp, now, separator, text);
      ++batch.lines;
      if (batch.bytes.size() >= kBatchBytes) HandOver(batch);
      return;
    }
    thread_local std::string path;
    path.assign(folder).append("/").append(stamp.fileName);
    thread_local std::string line;
    line.clear();
    AppendFormattedLine(line, stamp, now, separator, text);
    WriteLines(folder, path, line, 1);
  } catch (...) {
    // A log line that cannot be written is lost without a report.
  }
}

std::mutex& ClockLock() {
  static std::mutex lock;
  return lock;
}

Clock& ProcessClock() {
  static Clock clock;
  return clock;
}

std::atomic<bool>& ProcessClockSet() {
  static std::atomic<bool> set{false};
  return set;
}

void WriteProcessLine(std::string_view separator, std::string_view text) noexcept {
  try {
    // The LOG folder of the home folder, rebuilt only when the home folder changes (tests).
    thread_local std::string home;
    thread_local std::string folder;
    if (HomeFolder().native() != home) {
      home = HomeFolder().native();
      folder = (HomeFolder() / "LOG").native();
    }
    if (!ProcessClockSet().load(std::memory_order_acquire)) {
      AppendLine(folder, nullptr, separator, text);
      return;
    }
    Clock clock;
    {
      std::lock_guard guard(ClockLock());
      clock = ProcessClock();
    }
    AppendLine(folder, &clock, separator, text);
  } catch (...) {
    // A log line that cannot be written is lost without a report.
  }
}

}  // namespace

std::string OneLogLine(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 32);
  AppendOneLogLine(out, text);
  return out;
}

std::string FormatTimestamp(system_clock::time_point moment) {
  const Stamp& stamp = StampOf(moment);
  return ExactlyMidnight(stamp, moment) ? stamp.full.substr(0, 10) : stamp.full;
}

std::string LogFileName(system_clock::time_point moment) { return StampOf(moment).fileName; }

MonthlyLog::MonthlyLog(std::filesystem::path home, Clock clock)
    : folder_(std::move(home) / "LOG"), clock_(std::move(clock)) {}

std::filesystem::path MonthlyLog::CurrentFile() const {
  return folder_ / LogFileName(clock_ ? clock_() : system_clock::now());
}

void MonthlyLog::Append(std::string_view separator, std::string_view text) const noexcept {
  AppendLine(folder_.native(), &clock_, separator, text);
}

void P_Gera_Log(std::string_view vErro) { WriteProcessLine(kStartupSeparator, vErro); }

void P_Gera_Log_Sessao(std::string_view vErro) { WriteProcessLine(kSessionSeparator, vErro); }

CallLines::CallLines() noexcept { ++ThisThreadsBatch().scopes; }

CallLines::~CallLines() {
  CallBatch& batch = ThisThreadsBatch();
  if (--batch.scopes == 0) HandOver(batch);
}

void HandOverCallLines() noexcept { HandOver(ThisThreadsBatch()); }

void SetProcessClock(Clock clock) {
  std::lock_guard guard(ClockLock());
  ProcessClockSet().store(static_cast<bool>(clock), std::memory_order_release);
  ProcessClock() = std::move(clock);
}

}  // namespace synclog
