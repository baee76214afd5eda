#pragma once
// Runs the real sync_service executable for end-to-end tests: either detached from any terminal
// (a new session, so the operator prompt answers No) or on a pseudo-terminal that the test types into.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace servicetest {

// An upper bound so a broken build cannot hang the suite; no test relies on how long anything takes.
inline constexpr std::chrono::seconds kPatience{90};

class ServiceRun {
 public:
  // Starts the executable with arguments and extra environment variables; without a terminal its
  // standard error goes to errorFile when one is given.
  ServiceRun(const std::vector<std::string>& arguments, const std::map<std::string, std::string>& environment,
             bool withTerminal, const std::string& errorFile = {}) {
    std::vector<std::string> argvText{SYNC_SERVICE_EXE};
    argvText.insert(argvText.end(), arguments.begin(), arguments.end());
    if (withTerminal) {
      pid_ = ::forkpty(&terminal_, nullptr, nullptr, nullptr);
    } else {
      pid_ = ::fork();
    }
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
      if (!withTerminal) {
        ::setsid();
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(errorFile.empty() ? null : ::open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
      }
      for (const auto& [name, value] : environment) ::setenv(name.c_str(), value.c_str(), 1);
      std::vector<char*> argv;
      for (std::string& text : argvText) argv.push_back(text.data());
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
  }
  ~ServiceRun() {
    if (pid_ > 0 && !exitCode_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (terminal_ >= 0) ::close(terminal_);
  }
  ServiceRun(const ServiceRun&) = delete;
  ServiceRun& operator=(const ServiceRun&) = delete;

  // Reads the terminal until its output holds `marker` (after what was already consumed); throws
  // when the process ends first.
  void ReadUntil(const std::string& marker) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (output_.find(marker, consumed_) == std::string::npos) {
      if (std::chrono::steady_clock::now() > deadline)
        throw std::runtime_error("terminal never showed \"" + marker + "\"; got: " + output_);
      pollfd ready{terminal_, POLLIN, 0};
      if (::poll(&ready, 1, 200) <= 0) continue;
      char buffer[512];
      const ssize_t got = ::read(terminal_, buffer, sizeof buffer);
      if (got <= 0) throw std::runtime_error("terminal closed before \"" + marker + "\"; got: " + output_);
      output_.append(buffer, static_cast<std::size_t>(got));
    }
    consumed_ = output_.find(marker, consumed_) + marker.size();
  }
  void Type(const std::string& text) {
    if (::write(terminal_, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
      throw std::runtime_error("cannot type on the terminal");
  }
  // Everything the terminal showed so far.
  std::string TerminalOutput() {
    for (;;) {
      pollfd ready{terminal_, POLLIN, 0};
      if (terminal_ < 0 || ::poll(&ready, 1, 0) <= 0) break;
      char buffer[512];
      const ssize_t got = ::read(terminal_, buffer, sizeof buffer);
      if (got <= 0) break;
      output_.append(buffer, static_cast<std::size_t>(got));
    }
    return output_;
  }

  // Waits for the process to end and answers its exit code (-signal when killed by one).
  int Wait() {
    if (exitCode_) return *exitCode_;
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    int status = 0;
    for (;;) {
      if (terminal_ >= 0) TerminalOutput();  // keep the terminal drained
      const pid_t done = ::waitpid(pid_, &status, WNOHANG);
      if (done == pid_) break;
      if (std::chrono::steady_clock::now() > deadline) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    return *exitCode_;
  }
  bool Running() {
    if (exitCode_) return false;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
      return false;
    }
    return true;
  }
  void Signal(int signalNumber) { ::kill(pid_, signalNumber); }

 private:
  pid_t pid_ = -1;
  int terminal_ = -1;
  std::string output_;
  std::size_t consumed_ = 0;
  std::optional<int> exitCode_;
};

}  // namespace servicetest
