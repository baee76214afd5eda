/*
 * Implements the start-up operator prompts on the controlling terminal, plus a silent variant that
 * declines everything. MakeTerminalOperator opens /dev/tty and falls back to the silent operator
 * when it cannot. The terminal operator owns that descriptor and closes it on destruction.
 * AskYesNo and Login both go through ReadLine, which writes a prompt and reads byte by byte up to
 * a newline, with echo off for the password. HidePassword masks a connection string's password
 * before the login prompt shows it.
 */
#include "service/operator_prompt.h"
#include "posix/write_all.h"
#include "text/ascii.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <string_view>

namespace service {
namespace {

class SilentOperator final : public OperatorPrompt {
 public:
  bool AskYesNo(const std::string&, const std::string&) override { return false; }
  std::optional<config::ConnectionCredentials> Login(const std::string&,
                                                     const config::ConnectionCredentials&) override {
    return std::nullopt;
  }
};

class TerminalOperator final : public OperatorPrompt {
 public:
  explicit TerminalOperator(int fd) : fd_(fd) {}
  ~TerminalOperator() override { ::close(fd_); }

  bool AskYesNo(const std::string& title, const std::string& text) override {
    Write("\n== " + title + " ==\n" + LineBreaks(text) + "\n");
    for (;;) {
      // Loops until a recognised answer; end of input counts as No, and any other text asks again.
      const std::optional<std::string> answer = ReadLine("[S/N]: ", true);
      if (!answer) return false;
      if (*answer == "S" || *answer == "s" || *answer == "Sim" || *answer == "sim") return true;
      if (*answer == "N" || *answer == "n" || *answer == "Não" || *answer == "não") return false;
    }
  }

  std::optional<config::ConnectionCredentials> Login(const std::string& caption,
                                                     const config::ConnectionCredentials& current) override {
    Write("\n== " + caption + " ==\n");
    // Starts from the current values so an empty entry keeps each one, because Ask overwrites only
    // on a non-empty answer.
    config::ConnectionCredentials entered = current;
    if (!Ask("User_Name [" + current.user + "]: ", true, entered.user)) return std::nullopt;
    if (!Ask("Password: ", false, entered.password)) return std::nullopt;
    if (!Ask("Database [" + HidePassword(current.database) + "]: ", true, entered.database)) return std::nullopt;
    return entered;
  }

 private:
  static std::string LineBreaks(std::string text) {
    for (char& c : text)
      if (c == '\r') c = '\n';
    return text;
  }

  bool Ask(const std::string& prompt, bool echo, std::string& value) {
    const std::optional<std::string> answer = ReadLine(prompt, echo);
    // Echo was off, so the typed Enter was never shown; this supplies the missing line break.
    if (!echo) Write("\n");
    if (!answer) return false;
    if (!answer->empty()) value = *answer;
    return true;
  }

  void Write(std::string_view text) { posix::WriteAll(fd_, text); }

  // Shows the prompt and reads one line without its end; nothing at end of input. Without echo, the
  // echo is off before the prompt appears, so nothing typed after it is ever shown.
  std::optional<std::string> ReadLine(const std::string& prompt, bool echo) {
    termios saved{};
    const bool hide = !echo && ::tcgetattr(fd_, &saved) == 0;
    if (hide) {
      termios quiet = saved;
      quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
      ::tcsetattr(fd_, TCSANOW, &quiet);
    }
    Write(prompt);
    std::string line;
    bool ended = false;
    for (;;) {
      char c;
      const ssize_t got = ::read(fd_, &c, 1);
      if (got < 0 && errno == EINTR) continue;
      // On a read error or end of input a partial line is still returned; nullopt comes only when
      // nothing was read.
      if (got <= 0) {
        ended = line.empty();
        break;
      }
      if (c == '\n') break;
      // Carriage returns are dropped, so a line ending in CRLF reads the same as one ending in LF.
      if (c != '\r') line.push_back(c);
    }
    if (hide) ::tcsetattr(fd_, TCSANOW, &saved);
    if (ended) return std::nullopt;
    return line;
  }

  int fd_;
};

}  // namespace

std::string HidePassword(std::string database) {
  std::string lower = text::ToLowerAscii(database);
  for (std::size_t at = lower.find("pwd="); at != std::string::npos; at = lower.find("pwd=", at + 1)) {
    // Matches only at the start or after ';' or a space, so a key such as "xpwd=" is left alone.
    if (at > 0 && lower[at - 1] != ';' && lower[at - 1] != ' ') continue;
    std::size_t end = database.find(';', at);
    if (end == std::string::npos) end = database.size();
    // Example: "dsn=x;PWD=abc;uid=y" becomes "dsn=x;PWD=***;uid=y". The lowered copy gets the same
    // edit so later search positions stay aligned.
    database.replace(at + 4, end - at - 4, "***");
    lower.replace(at + 4, end - at - 4, "***");
  }
  return database;
}

std::unique_ptr<OperatorPrompt> MakeSilentOperator() { return std::make_unique<SilentOperator>(); }

std::unique_ptr<OperatorPrompt> MakeTerminalOperator() {
  const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return MakeSilentOperator();
  return std::make_unique<TerminalOperator>(fd);
}

}  // namespace service
