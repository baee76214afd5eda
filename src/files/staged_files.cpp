/*
 * Stages file writes so that they land only on commit. Write creates each file exclusively under a
 * hidden random name in its target folder and records it as an entry. Commit renames the entries
 * to their targets in the order they were written, and Discard, also run by the destructor,
 * unlinks whichever temporaries remain. Commit and Discard both empty the entry list, so running
 * either one later does nothing. ReplaceFile is a single write followed at once by its commit.
 */
#include "files/staged_files.h"
#include "posix/write_all.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string>

namespace fs = std::filesystem;

namespace files {

namespace {

// Takes the low 48 bits of one 64-bit draw as 12 hex digits, least significant first, so a draw
// ending in 0x1f2 starts the suffix with "2f1". Each thread seeds its own generator once.
std::string RandomSuffix() {
  thread_local std::mt19937_64 generator{std::random_device{}()};
  static constexpr char kHex[] = "0123456789abcdef";
  std::string suffix;
  std::uint64_t value = generator();
  for (int i = 0; i < 12; ++i, value >>= 4) suffix.push_back(kHex[value & 15]);
  return suffix;
}

// Builds messages of the form "<what> <path>: <system error text>".
[[noreturn]] void Fail(const std::string& what, const fs::path& path, int error) {
  throw std::runtime_error(what + " " + path.string() + ": " + std::strerror(error));
}

// Creates the file exclusively (never through a symlink that is already there) and writes it whole.
void WriteNew(const fs::path& path, std::string_view bytes) {
  // O_EXCL makes the open fail if the name already exists, so a clash of random names raises an
  // error instead of reusing that file.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) Fail("Não foi possível criar", path, errno);
  // After a failed write the partial file is closed and unlinked, so nothing of it remains when
  // the error is thrown.
  if (const int error = posix::WriteAll(fd, bytes); error != 0) {
    ::close(fd);
    ::unlink(path.c_str());
    Fail("Não foi possível gravar", path, error);
  }
  // A failing close counts as a failed write as well, since buffered data may not have been
  // stored.
  if (::close(fd) != 0) {
    const int error = errno;
    ::unlink(path.c_str());
    Fail("Não foi possível gravar", path, error);
  }
}

}  // namespace

// Any file not yet committed is unlinked here, so an exception between Write and Commit leaves
// every target as it was.
StagedFiles::~StagedFiles() { Discard(); }

// The parent folder is checked before create_directories, so no folder gets created outside the
// root.
void StagedFiles::Write(const LocalPath& target, std::string_view bytes) {
  const fs::path folder = target.path.parent_path();
  RequireInside({target.root, folder});
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) Fail("Não foi possível criar a pasta", folder, ec.value());
  // Checked again: creating the folders may have gone through a symlink made meanwhile.
  RequireInside(target);
  // The temporary goes in the target's own folder, so the later rename never crosses file systems.
  // For example, "foto.png" is staged as ".foto.png.tmp-" followed by 12 hex digits.
  fs::path temporary = folder / ("." + target.path.filename().string() + ".tmp-" + RandomSuffix());
  WriteNew(temporary, bytes);
  // The entry is added only once the file is fully written, so Discard never sees a half-written
  // temporary.
  entries_.push_back({target, std::move(temporary)});
}

void StagedFiles::Commit() {
  // Renames run in the order written. A later entry for the same target therefore replaces an
  // earlier one.
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    // rename replaces a symlink at the target itself, never what it points to.
    if (std::rename(entries_[i].temporary.c_str(), entries_[i].target.path.c_str()) != 0) {
      const int error = errno;
      const fs::path failed = entries_[i].target.path;
      // Entries before i have already been renamed and no longer exist under their temporary
      // names, so they are dropped. Discard then unlinks the failed entry and every later one.
      // With three entries where the second fails, the first stays at its name and the other two
      // temporaries go.
      entries_.erase(entries_.begin(), entries_.begin() + static_cast<std::ptrdiff_t>(i));
      Discard();
      Fail("Não foi possível gravar", failed, error);
    }
  }
  // Clearing the entries leaves the destructor's Discard nothing to unlink.
  entries_.clear();
}

void StagedFiles::Discard() noexcept {
  // Errors from unlink are ignored here so the method can stay noexcept.
  for (const Entry& entry : entries_) ::unlink(entry.temporary.c_str());
  entries_.clear();
}

std::vector<fs::path> StagedFiles::Targets() const {
  std::vector<fs::path> targets;
  targets.reserve(entries_.size());
  for (const Entry& entry : entries_) targets.push_back(entry.target.path);
  return targets;
}

// If Write throws, the destructor of `staged` removes anything it left.
void ReplaceFile(const LocalPath& target, std::string_view bytes) {
  StagedFiles staged;
  staged.Write(target, bytes);
  staged.Commit();
}

}  // namespace files
