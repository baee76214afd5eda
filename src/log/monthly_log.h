#pragma once
// The monthly log: one text file per calendar month, LOG/Log_<month>_<year>.txt under the home folder.
// Every line is "<timestamp><separator><text>\r\n". A line written outside a remote call is handed to
// the kernel with one write() before the logging call returns; the lines of a call are gathered and
// handed over together (see CallLines). The process keeps the month's file open for appending (reopened at the month
// change, and when the file was moved or deleted, noticed within 50 ms); any failure to write is swallowed (the line is
// lost).
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace synclog {

// Separator of the start-up writer and of the remote methods' writer.
inline constexpr std::string_view kStartupSeparator = " - ";
inline constexpr std::string_view kSessionSeparator = " - Erro: ";

using Clock = std::function<std::chrono::system_clock::time_point()>;

// Brazilian short date and long time of a local moment: "dd/mm/yyyy hh:mm:ss"; at exactly midnight
// only the date.
std::string FormatTimestamp(std::chrono::system_clock::time_point moment);

// The text of one log line: at most kMaxLogTextBytes (cut on a character boundary and marked), with
// every control character and Unicode line break written as an escape (\r, \n, \t, \xNN, \u2028), so
// that one event is one line whatever a caller sends.
inline constexpr std::size_t kMaxLogTextBytes = 4096;
std::string OneLogLine(std::string_view text);

// "Log_<m>_<yyyy>.txt" for the local month of the moment (no leading zeros).
std::string LogFileName(std::chrono::system_clock::time_point moment);

class MonthlyLog {
 public:
  // Logs into <home>/LOG. Without a clock the system clock is used.
  explicit MonthlyLog(std::filesystem::path home, Clock clock = {});

  // Appends one line; never throws. All instances share the process's open file. Lines of threads and
  // processes never mix (one O_APPEND write per line or per batch), and the file is locked (flock)
  // against other processes while lines are being written; threads of this process writing at once
  // share the lock.
  void Append(std::string_view separator, std::string_view text) const noexcept;

  // The file that a line written now would go to.
  std::filesystem::path CurrentFile() const;

 private:
  std::filesystem::path folder_;
  Clock clock_;
};

// The writers used by the server, logging into LOG/ under HomeFolder() with the process clock.
void P_Gera_Log(std::string_view vErro);         // start-up writer: " - "
void P_Gera_Log_Sessao(std::string_view vErro);  // remote methods' writer: " - Erro: "

// Gathers the lines this thread writes while it lives (the lines of one remote call, by any writer)
// and hands them to the kernel together, one write() under one file lock per batch: whenever 64 KiB
// have gathered, when HandOverCallLines is called (before each database round trip and before the
// call's answer is sent), and when the outermost scope of the thread ends (an exception included). The
// order of a call's lines is kept; lines of calls running at once may interleave by batch, and a
// batch is never split. A process killed in the middle of a call loses what it had not handed over.
class CallLines {
 public:
  CallLines() noexcept;
  ~CallLines();
  CallLines(const CallLines&) = delete;
  CallLines& operator=(const CallLines&) = delete;
};

// Hands the lines gathered on this thread to the kernel now; nothing when there are none or no
// CallLines is alive.
void HandOverCallLines() noexcept;

// Replaces the clock of the process writers (tests set a fixed month); an empty clock restores the
// system clock.
void SetProcessClock(Clock clock);

}  // namespace synclog
