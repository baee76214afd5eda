#include "log/monthly_log.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "log/home_folder.h"
#include "ops/counters.h"

namespace synclog {
namespace {

using std::chrono::system_clock;

std::mutex& ProcessLock() {
  static std::mutex lock;
  return lock;
}

std::tm LocalTime(system_clock::time_point moment) {
  const std::time_t seconds = system_clock::to_time_t(moment);
  std::tm local{};
  localtime_r(&seconds, &local);
  return local;
}

bool WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(written);
  }
  return true;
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

std::mutex& ClockLock() {
  static std::mutex lock;
  return lock;
}

Clock& ProcessClock() {
  static Clock clock;
  return clock;
}

void WriteProcessLine(std::string_view separator, std::string_view text) noexcept {
  try {
    Clock clock;
    {
      std::lock_guard guard(ClockLock());
      clock = ProcessClock();
    }
    MonthlyLog(HomeFolder(), std::move(clock)).Append(separator, text);
  } catch (...) {
    // A log line that cannot be written is lost without a report.
  }
}

}  // namespace

std::string OneLogLine(std::string_view text) {
  const std::size_t total = text.size();
  if (total > kMaxLogTextBytes) {
    std::size_t cut = kMaxLogTextBytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // not inside a character
    text = text.substr(0, cut);
  }
  std::string out;
  out.reserve(text.size() + 32);
  static const char* digits = "0123456789ABCDEF";
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7F) {
      out += "\\x";
      out.push_back(digits[c >> 4]);
      out.push_back(digits[c & 15]);
    } else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x85) {
      out += "\\u0085";  // NEL
      ++i;
    } else if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
               (static_cast<unsigned char>(text[i + 2]) & 0xFE) == 0xA8) {
      out += static_cast<unsigned char>(text[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
      i += 2;
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  if (total > text.size()) out += " [... " + std::to_string(total - text.size()) + " bytes omitidos]";
  return out;
}

std::string FormatTimestamp(system_clock::time_point moment) {
  const std::tm local = LocalTime(moment);
  const auto subSecond = moment - system_clock::from_time_t(system_clock::to_time_t(moment));
  char text[64];
  if (local.tm_hour == 0 && local.tm_min == 0 && local.tm_sec == 0 &&
      std::chrono::duration_cast<std::chrono::milliseconds>(subSecond).count() == 0) {
    std::snprintf(text, sizeof text, "%02d/%02d/%04d", local.tm_mday, local.tm_mon + 1, local.tm_year + 1900);
  } else {
    std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d:%02d", local.tm_mday, local.tm_mon + 1,
                  local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec);
  }
  return text;
}

std::string LogFileName(system_clock::time_point moment) {
  const std::tm local = LocalTime(moment);
  return "Log_" + std::to_string(local.tm_mon + 1) + "_" + std::to_string(local.tm_year + 1900) + ".txt";
}

MonthlyLog::MonthlyLog(std::filesystem::path home, Clock clock)
    : folder_(std::move(home) / "LOG"), clock_(std::move(clock)) {}

std::filesystem::path MonthlyLog::CurrentFile() const {
  return folder_ / LogFileName(clock_ ? clock_() : system_clock::now());
}

void MonthlyLog::Append(std::string_view separator, std::string_view text) const noexcept {
  try {
    std::lock_guard guard(ProcessLock());
    const system_clock::time_point now = clock_ ? clock_() : system_clock::now();
    if (!CreateOwnerOnlyFolder(folder_)) return;
    const std::filesystem::path file = folder_ / LogFileName(now);
    std::string line = FormatTimestamp(now);
    line.append(separator).append(OneLogLine(text)).append("\r\n");
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return;
    ::fchmod(fd, 0600);  // the log names operators and clients: its owner's only, as a file of an older run too
    // Other processes writing the same file wait for the line to be complete.
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    if (WriteAll(fd, line)) ops::CountLogLine();
    ::close(fd);
  } catch (...) {
    // A log line that cannot be written is lost without a report.
  }
}

void P_Gera_Log(std::string_view vErro) { WriteProcessLine(kStartupSeparator, vErro); }

void P_Gera_Log_Sessao(std::string_view vErro) { WriteProcessLine(kSessionSeparator, vErro); }

void SetProcessClock(Clock clock) {
  std::lock_guard guard(ClockLock());
  ProcessClock() = std::move(clock);
}

}  // namespace synclog
