/*
 * Exercises MonthlyLog, which appends timestamped lines to LOG/Log_<month>_<year>.txt under a home
 * folder, taking the time from an injected clock so that file names and stamps are fixed. The
 * tests cover creating the folder and the files with owner-only modes, month rollover, the
 * midnight timestamp rule and the two separators. They also cover failed writes, concurrent
 * threads and forked processes, and CallLines scopes that gather a call's lines and hand them over
 * together or in 64 KiB batches. Further tests check waiting on another holder's flock and
 * recreating a moved or deleted file. The process-wide writers are checked through SetHomeFolder
 * and SetProcessClock.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <ctime>
#include <functional>
#include <regex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "log/home_folder.h"
#include "log/monthly_log.h"
#include "tests/support/erp_database.h"

namespace {

using std::chrono::system_clock;
using synclog::MonthlyLog;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

// tm_isdst -1 lets mktime decide whether daylight saving applies, so the formatted stamp shows the
// same fields that were given.
system_clock::time_point Local(int year, int month, int day, int hour = 12, int minute = 0, int second = 0) {
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  local.tm_isdst = -1;
  return system_clock::from_time_t(std::mktime(&local));
}

// Every line written with this clock gets the same stamp.
synclog::Clock FixedClock(system_clock::time_point moment) {
  return [moment] { return moment; };
}

TEST(MonthlyLogTest, FirstLineOfAMonthCreatesTheFolderAndAFileWithExactlyThatLine) {
  TempDir home;
  MonthlyLog log(home.path(), FixedClock(Local(2024, 3, 5, 14, 7, 9)));
  // The file name has unpadded month and year, so March 2024 is Log_3_2024.txt, and each line is a
  // dd/MM/yyyy HH:mm:ss stamp, " - ", the text and CRLF.
  log.Append(synclog::kStartupSeparator, "ControlaCreate");

  const auto file = home.path() / "LOG" / "Log_3_2024.txt";
  ASSERT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(ReadFile(file), "05/03/2024 14:07:09 - ControlaCreate\r\n");
}

TEST(MonthlyLogTest, LinesGoToTheFileOfTheirMonthAndAreAppended) {
  TempDir home;
  system_clock::time_point now = Local(2024, 1, 31, 23, 59, 58);
  // now is captured by reference, so changing it between appends picks the file the next line goes
  // to.
  MonthlyLog log(home.path(), [&now] { return now; });
  log.Append(synclog::kStartupSeparator, "janeiro 1");
  log.Append(synclog::kStartupSeparator, "janeiro 2");
  now = Local(2024, 2, 1, 0, 0, 1);
  log.Append(synclog::kStartupSeparator, "fevereiro");
  now = Local(2024, 12, 24, 8, 30, 0);
  log.Append(synclog::kStartupSeparator, "dezembro");

  EXPECT_EQ(ReadFile(home.path() / "LOG" / "Log_1_2024.txt"),
            "31/01/2024 23:59:58 - janeiro 1\r\n31/01/2024 23:59:58 - janeiro 2\r\n");
  EXPECT_EQ(ReadFile(home.path() / "LOG" / "Log_2_2024.txt"), "01/02/2024 00:00:01 - fevereiro\r\n");
  EXPECT_EQ(ReadFile(home.path() / "LOG" / "Log_12_2024.txt"), "24/12/2024 08:30:00 - dezembro\r\n");
}

TEST(MonthlyLogTest, TimestampLeavesOutTheTimeOnlyAtExactlyMidnight) {
  struct Case {
    system_clock::time_point moment;
    const char* expected;
  };
  const Case cases[] = {
      {Local(2024, 2, 29, 0, 0, 0), "29/02/2024"},
      {Local(2024, 2, 29, 0, 0, 0) + std::chrono::milliseconds(1), "29/02/2024 00:00:00"},
      {Local(2024, 2, 29, 0, 0, 1), "29/02/2024 00:00:01"},
      {Local(2023, 7, 1, 12, 0, 0), "01/07/2023 12:00:00"},
      {Local(1999, 12, 31, 23, 59, 59), "31/12/1999 23:59:59"},
  };
  for (const Case& c : cases) EXPECT_EQ(synclog::FormatTimestamp(c.moment), c.expected);
}

TEST(MonthlyLogTest, SessionWriterUsesTheErrorSeparatorAndWritesOneLinePerEvent) {
  TempDir home;
  MonthlyLog log(home.path(), FixedClock(Local(2024, 6, 10, 9, 0, 0)));
  log.Append(synclog::kSessionSeparator, "ListaModulo - Query aberta");
  // The session separator adds "Erro: ", and an embedded CRLF is written as literal backslash
  // escapes, keeping one file line per event.
  log.Append(synclog::kSessionSeparator, "linha 1\r\nlinha 2 com acentuação");
  EXPECT_EQ(ReadFile(home.path() / "LOG" / "Log_6_2024.txt"),
            "10/06/2024 09:00:00 - Erro: ListaModulo - Query aberta\r\n"
            "10/06/2024 09:00:00 - Erro: linha 1\\r\\nlinha 2 com acentuação\r\n");
}

TEST(MonthlyLogTest, AFailedWriteReturnsNormallyAndLeavesNoTrace) {
  TempDir home;
  // LOG exists as a plain file, so neither the folder nor the month's file can be created.
  testsupport::WriteFile(home.path() / "LOG", "not a folder");
  MonthlyLog log(home.path(), FixedClock(Local(2024, 6, 10)));
  // Append returns normally; the LOG file keeps its text and the home folder still has that one
  // entry only.
  log.Append(synclog::kStartupSeparator, "perdida");
  EXPECT_EQ(ReadFile(home.path() / "LOG"), "not a folder");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(home.path()), std::filesystem::directory_iterator()), 1);
}

// Writes kLines lines "sessao <writer> linha <i>xxx...", as one session of a busy server would.
constexpr int kLines = 250;
// Each line is a little over 240 bytes with stamp, separator, writer, line number, 200 x's and
// CRLF, so 250 lines stay under 64 KiB.
void WriteLines(const std::filesystem::path& home, int writer) {
  MonthlyLog log(home, FixedClock(Local(2024, 5, 1, 10, 0, 0)));
  for (int i = 0; i < kLines; ++i)
    log.Append(synclog::kSessionSeparator,
               "sessao " + std::to_string(writer) + " linha " + std::to_string(i) + std::string(200, 'x'));
}

// The same lines written as one call writes them: gathered and handed over together.
void WriteLinesOfOneCall(const std::filesystem::path& home, int writer) {
  // The CallLines lives across all kLines appends, so they are gathered and handed over when it is
  // destroyed.
  const synclog::CallLines call;
  WriteLines(home, writer);
}

// Every line of the file is whole and every line of every writer is there exactly once.
void ExpectEveryLineWholeAndOnce(const std::string& text, int writers) {
  // The regex allows writer digits 0..9 only, which covers both 8 threads and 4 processes.
  const std::regex lineForm("01/05/2024 10:00:00 - Erro: sessao [0-9] linha [0-9]+x{200}");
  std::vector<int> seen(writers * kLines, 0);
  std::size_t start = 0;
  int lines = 0;
  while (start < text.size()) {
    const std::size_t end = text.find("\r\n", start);
    ASSERT_NE(end, std::string::npos);
    const std::string line = text.substr(start, end - start);
    ASSERT_TRUE(std::regex_match(line, lineForm)) << line;
    // Writer t and line i count into seen[t * kLines + i]; a duplicate or a missing line leaves a
    // count other than 1.
    const int t = std::stoi(line.substr(line.find("sessao ") + 7));
    const int i = std::stoi(line.substr(line.find("linha ") + 6));
    ++seen[t * kLines + i];
    ++lines;
    start = end + 2;
  }
  EXPECT_EQ(lines, writers * kLines);
  for (int count : seen) EXPECT_EQ(count, 1);
}

TEST(MonthlyLogTest, ManyThreadsLoggingAtOnceProduceOneCompleteLinePerCall) {
  TempDir home;
  constexpr int kThreads = 8;
  std::vector<std::thread> threads;
  // Each thread opens its own MonthlyLog on the same home, so lines of different threads may
  // interleave but each must be whole.
  for (int t = 0; t < kThreads; ++t) threads.emplace_back([&home, t] { WriteLines(home.path(), t); });
  for (auto& thread : threads) thread.join();
  ExpectEveryLineWholeAndOnce(ReadFile(home.path() / "LOG" / "Log_5_2024.txt"), kThreads);
}

// Runs write(home, writer) in kProcesses processes at once: writer 0 in this one, the others forked.
constexpr int kProcesses = 4;
void WriteFromProcesses(const std::filesystem::path& home,
                        const std::function<void(const std::filesystem::path&, int)>& write) {
  std::vector<pid_t> children;
  for (int p = 1; p < kProcesses; ++p) {
    // Each child writes as writer p and leaves through _exit, skipping the parent's atexit
    // handlers and static destructors; meanwhile the parent writes as writer 0.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      write(home, p);
      ::_exit(0);
    }
    children.push_back(child);
  }
  write(home, 0);
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child that did not exit normally with status 0 fails the test.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
}

TEST(MonthlyLogTest, ProcessesLoggingIntoTheSameFileAtOnceNeverMixTheirLines) {
  TempDir home;
  WriteFromProcesses(home.path(), WriteLines);
  ExpectEveryLineWholeAndOnce(ReadFile(home.path() / "LOG" / "Log_5_2024.txt"), kProcesses);
}

// Each writer's lines form one run in its own order: a batch was never split.
void ExpectEveryWritersLinesTogether(const std::string& text, int writers) {
  // runs counts the separate runs of each writer; within one run every line number must follow the
  // previous one.
  std::vector<int> runs(writers, 0);
  int previousWriter = -1;
  int previousLine = -1;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find("\r\n", start);
    const std::string line = text.substr(start, end - start);
    const int writer = std::stoi(line.substr(line.find("sessao ") + 7));
    const int i = std::stoi(line.substr(line.find("linha ") + 6));
    if (writer != previousWriter) {
      ++runs[writer];
    } else {
      EXPECT_EQ(i, previousLine + 1);
    }
    previousWriter = writer;
    previousLine = i;
    start = end + 2;
  }
  for (int count : runs) EXPECT_EQ(count, 1);
}

TEST(MonthlyLogTest, ACallsLinesReachTheFileTogetherInTheirOrder) {
  TempDir home;
  MonthlyLog log(home.path(), FixedClock(Local(2024, 5, 1, 10, 0, 0)));
  const auto file = home.path() / "LOG" / "Log_5_2024.txt";
  {
    const synclog::CallLines call;
    log.Append(synclog::kSessionSeparator, "um");
    {
      const synclog::CallLines nested;  // an inner scope hands over nothing of its own
      log.Append(synclog::kSessionSeparator, "dois");
    }
    // Nothing reaches the file while the outer call is still open.
    EXPECT_FALSE(std::filesystem::exists(file));
    synclog::HandOverCallLines();  // as before a statement goes to the database
    EXPECT_EQ(ReadFile(file), "01/05/2024 10:00:00 - Erro: um\r\n01/05/2024 10:00:00 - Erro: dois\r\n");
    // A line after the hand-over is gathered again and goes out when the outer scope ends.
    log.Append(synclog::kSessionSeparator, "três");
  }
  EXPECT_EQ(ReadFile(file),
            "01/05/2024 10:00:00 - Erro: um\r\n01/05/2024 10:00:00 - Erro: dois\r\n01/05/2024 10:00:00 - Erro: três\r\n");
  // An exception leaving the call still hands its lines over; a line outside a call goes at once.
  try {
    const synclog::CallLines call;
    log.Append(synclog::kSessionSeparator, "antes da falha");
    throw std::runtime_error("falha");
  } catch (const std::runtime_error&) {
  }
  log.Append(synclog::kStartupSeparator, "fora de chamada");
  // The failed call's line comes right before the line written outside any call, so it was handed
  // over while unwinding.
  EXPECT_NE(ReadFile(file).find("Erro: antes da falha\r\n01/05/2024 10:00:00 - fora de chamada\r\n"), std::string::npos);
}

TEST(MonthlyLogTest, ALongCallIsHandedOverIn64KiBBatchesWithoutLosingALine) {
  TempDir home;
  const auto file = home.path() / "LOG" / "Log_5_2024.txt";
  const synclog::CallLines call;
  WriteLines(home.path(), 0);  // 250 lines of about 240 bytes: under 64 KiB
  EXPECT_FALSE(std::filesystem::exists(file));
  WriteLines(home.path(), 1);  // past 64 KiB: the first batch is in the file
  const std::string firstBatch = ReadFile(file);
  EXPECT_GE(firstBatch.size(), 64u * 1024);
  // The first batch holds fewer than all 500 lines written so far, so the rest of writer 1's lines
  // are still gathered.
  EXPECT_LT(firstBatch.size(), 2u * kLines * 240);
  WriteLines(home.path(), 2);
  synclog::HandOverCallLines();
  const std::string all = ReadFile(file);
  // Later batches only append, so the first batch stays a prefix of the file.
  EXPECT_EQ(all.compare(0, firstBatch.size(), firstBatch), 0);
  ExpectEveryLineWholeAndOnce(all, 3);
  // Writer 1's lines span the batch boundary, yet they must still form a single run.
  ExpectEveryWritersLinesTogether(all, 3);
}

TEST(MonthlyLogTest, ProcessesHandingOverCallsAtOnceNeverSplitABatch) {
  TempDir home;
  // Each process's 250 lines fit in one batch, so each must land as one block even with four
  // processes appending at once.
  WriteFromProcesses(home.path(), WriteLinesOfOneCall);
  const std::string text = ReadFile(home.path() / "LOG" / "Log_5_2024.txt");
  ExpectEveryLineWholeAndOnce(text, kProcesses);
  ExpectEveryWritersLinesTogether(text, kProcesses);
}

TEST(MonthlyLogTest, LinesAndBatchesWaitWhileAnotherProgramHoldsTheFileLock) {
  struct Case {
    const char* name;
    std::function<void(const MonthlyLog&)> write;
    const char* written;
  };
  const Case cases[] = {
      {"one line", [](const MonthlyLog& log) { log.Append(synclog::kStartupSeparator, "depois"); },
       "01/05/2024 10:00:00 - depois\r\n"},
      {"a call's batch",
       [](const MonthlyLog& log) {
         const synclog::CallLines call;
         log.Append(synclog::kStartupSeparator, "lote 1");
         log.Append(synclog::kStartupSeparator, "lote 2");
       },
       "01/05/2024 10:00:00 - lote 1\r\n01/05/2024 10:00:00 - lote 2\r\n"},
  };
  for (const Case& c : cases) {
    TempDir home;
    MonthlyLog log(home.path(), FixedClock(Local(2024, 5, 1, 10, 0, 0)));
    log.Append(synclog::kStartupSeparator, "antes");
    const auto file = home.path() / "LOG" / "Log_5_2024.txt";
    // Another open of the file is another lock owner, as another program's would be.
    const int other = ::open(file.c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(other, 0);
    // The other descriptor holds an exclusive flock, so the writer thread's Append must wait until
    // it is released.
    ASSERT_EQ(::flock(other, LOCK_EX), 0);
    std::atomic<bool> written{false};
    std::thread writer([&] {
      c.write(log);
      written = true;
    });
    // After 150 ms the writer must still be waiting, and the other program's line is written ahead
    // of it.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    const std::string line = "01/05/2024 10:00:00 - outro programa\r\n";
    ASSERT_EQ(::write(other, line.data(), line.size()), static_cast<ssize_t>(line.size()));
    EXPECT_FALSE(written) << c.name;
    ::flock(other, LOCK_UN);
    writer.join();
    ::close(other);
    // The order "antes", the other program's line, then the waiting writer's lines shows the
    // writer appended only after LOCK_UN.
    EXPECT_EQ(ReadFile(file), "01/05/2024 10:00:00 - antes\r\n" + line + c.written) << c.name;
  }
}

TEST(MonthlyLogTest, AFileMovedOrDeletedWhileOpenIsCreatedAgain) {
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> takeAway;
  };
  const Case cases[] = {
      {"moved", [](const std::filesystem::path& file) { std::filesystem::rename(file, file.string() + ".1"); }},
      {"deleted", [](const std::filesystem::path& file) { std::filesystem::remove(file); }},
  };
  for (const Case& c : cases) {
    TempDir home;
    MonthlyLog log(home.path(), FixedClock(Local(2024, 5, 1, 10, 0, 0)));
    log.Append(synclog::kStartupSeparator, "primeira");
    const auto file = home.path() / "LOG" / "Log_5_2024.txt";
    c.takeAway(file);
    std::this_thread::sleep_for(std::chrono::milliseconds(120));  // past the writer's recheck period
    log.Append(synclog::kStartupSeparator, "segunda");
    // The recreated file holds only the second line and is made with mode 0600.
    EXPECT_EQ(ReadFile(file), "01/05/2024 10:00:00 - segunda\r\n") << c.name;
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0) << c.name;
    EXPECT_EQ(info.st_mode & 0777, 0600u) << c.name;
  }
}

TEST(MonthlyLogTest, ProcessWritersLogUnderTheHomeFolderWithTheProcessClock) {
  TempDir home;
  synclog::SetHomeFolder(home.path());
  synclog::SetProcessClock(FixedClock(Local(2025, 11, 2, 7, 5, 3)));
  synclog::P_Gera_Log("Iniciando aplicação");
  synclog::P_Gera_Log_Sessao("ServerMethods - Criando FDPrincipal");
  // Passing an empty clock afterwards keeps the fixed time from reaching later tests.
  synclog::SetProcessClock({});
  EXPECT_EQ(ReadFile(home.path() / "LOG" / "Log_11_2025.txt"),
            "02/11/2025 07:05:03 - Iniciando aplicação\r\n"
            "02/11/2025 07:05:03 - Erro: ServerMethods - Criando FDPrincipal\r\n");
}

TEST(MonthlyLogTest, TheFolderAndTheFilesAreTheirOwnersOnlyWhateverTheUmask) {
  // With umask 022 new files would be 0644 and folders 0755, so the 0600 and 0700 checks show the
  // log sets the modes itself.
  const mode_t previous = ::umask(022);
  TempDir home;
  MonthlyLog(home.path(), FixedClock(Local(2024, 3, 5))).Append(synclog::kStartupSeparator, "a");
  const auto older = home.path() / "LOG" / "Log_4_2024.txt";
  // An existing month file at 0644 must be brought to 0600 when the log writes to it.
  WriteFile(older, "");
  ::chmod(older.c_str(), 0644);  // left by an older run
  MonthlyLog(home.path(), FixedClock(Local(2024, 4, 5))).Append(synclog::kStartupSeparator, "b");
  ::umask(previous);

  struct stat info {};
  ASSERT_EQ(::stat((home.path() / "LOG").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  for (const auto& file : {home.path() / "LOG" / "Log_3_2024.txt", older}) {
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u) << file;
  }
}

}  // namespace
