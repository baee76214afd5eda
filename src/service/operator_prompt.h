#pragma once
// The operator at the server during start-up: the reconnection question and the database login
// dialog. They appear on the process's controlling terminal; without one (under systemd) the answer
// is always No.
#include <memory>
#include <optional>
#include <string>

#include "config/credentials.h"

namespace service {

class OperatorPrompt {
 public:
  virtual ~OperatorPrompt() = default;
  // A Yes/No question titled `title`; the text's carriage returns are line breaks.
  virtual bool AskYesNo(const std::string& title, const std::string& text) = 0;
  // The login dialog, pre-filled with `current`; an empty answer keeps the pre-filled value. Answers
  // nothing when the operator cancels.
  virtual std::optional<config::ConnectionCredentials> Login(const std::string& caption,
                                                             const config::ConnectionCredentials& current) = 0;
};

// A database value as shown to the operator: the password of a connection string is hidden.
std::string HidePassword(std::string database);

// Answers No and cancels every dialog.
std::unique_ptr<OperatorPrompt> MakeSilentOperator();

// Talks to the controlling terminal (/dev/tty); silent when the process has none. The password is
// read without echo.
std::unique_ptr<OperatorPrompt> MakeTerminalOperator();

}  // namespace service
