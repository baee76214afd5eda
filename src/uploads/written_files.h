#pragma once
// The files one upload call writes, as the ERP names them (the full path the database gets). They
// go through the call's staged files (context.Files()), so they appear only when the call commits;
// when the call fails, each name is logged "Deletando arquivo : <path>" before the error line,
// group after group, each group in the order listed.
#include <cstddef>
#include <string>
#include <vector>

#include "uploads/upload.h"

namespace uploads {

class WrittenFiles {
 public:
  // Registers the failure line with the call; lives as long as the call's work.
  explicit WrittenFiles(Context& context, std::size_t groups = 1);
  WrittenFiles(const WrittenFiles&) = delete;
  WrittenFiles& operator=(const WrittenFiles&) = delete;

  // Names a file the call means to write; listed before it is written, so that a file that cannot
  // be decoded or written is named all the same.
  void Add(std::string path, std::size_t group = 0) { groups_.at(group).push_back(std::move(path)); }

 private:
  std::vector<std::vector<std::string>> groups_;
};

}  // namespace uploads
