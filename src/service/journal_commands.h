#pragma once
// The administrator's commands on the upload journal (docs/journal.md):
//   sync_service --home PASTA journal list [--since DATA] [--method M] [--operator O] [--outcome R] [--json]
//   sync_service --home PASTA journal show ID [--json]
//   sync_service --home PASTA journal resend ID [--json]
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace service {

// Exit codes of the commands beyond 0 (done) and kExitUsage.
inline constexpr int kExitResendNotCommitted = 1;  // the resend ran and did not commit
inline constexpr int kExitJournalUnavailable = 3;  // no journal, no such row, or a row that cannot be resent

// Runs `arguments` (what follows the word "journal") on the journal of `home`; out for the answer,
// err for problems.
int RunJournalCommand(const std::filesystem::path& home, const std::vector<std::string>& arguments, std::ostream& out,
                      std::ostream& err);

std::string JournalUsageText();

}  // namespace service
