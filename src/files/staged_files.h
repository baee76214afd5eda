#pragma once
// Files that appear only when a call commits: each is written under a temporary name in its target
// folder and moved to its name by Commit(); discarded (or destroyed without Commit) the temporaries
// go and nothing else changes. A failed call thus leaves every file an earlier call stored as it
// was, fixed names (`Assinatura_<code>`) included.
//
//   files::StagedFiles staged;
//   staged.Write(paths.ForDeviceName(folder, "Assinatura_" + code), text::Base64Decode(...));
//   ...  statements ...
//   transaction.Commit();
//   staged.Commit();
//
// docs/files.md shows how an upload ties Commit and Discard to its unit of work.
#include <filesystem>
#include <string_view>
#include <vector>

#include "files/erp_paths.h"

namespace files {

class StagedFiles {
 public:
  StagedFiles() = default;
  ~StagedFiles();
  StagedFiles(const StagedFiles&) = delete;
  StagedFiles& operator=(const StagedFiles&) = delete;

  // Writes the bytes under a new temporary name beside the target (its folder is created when
  // missing). The target is checked to be inside its folder first; throws std::runtime_error when
  // it is not or the file cannot be written (nothing of this write is left then).
  void Write(const LocalPath& target, std::string_view bytes);

  // Moves every staged file to its name, in the order written (a later write of the same name
  // wins). A move that fails removes the temporaries still waiting and throws.
  void Commit();
  // Removes every temporary; the targets are untouched.
  void Discard() noexcept;

  // The targets written so far, in order.
  std::vector<std::filesystem::path> Targets() const;

 private:
  struct Entry {
    LocalPath target;
    std::filesystem::path temporary;
  };
  std::vector<Entry> entries_;
};

// Writes one file in place of whatever had that name, never through a symlink: StagedFiles with
// a single file, committed at once.
void ReplaceFile(const LocalPath& target, std::string_view bytes);

}  // namespace files
