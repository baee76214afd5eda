#pragma once
// The files one upload call writes, as the ERP names them (the full path the database gets). They
// go through the call's staged files (context.Files()), so they appear only when the call commits;
// when the call fails, each name is logged "Deletando arquivo : <path>" before the error line,
// group after group, each group in the order listed.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "files/erp_paths.h"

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

  // Names `path`, then writes the Base64 picture with the call's files where `target` says. The
  // target is asked once the name is listed, so a name refused there, text that is not Base64 or a
  // write that fails throws with the file named all the same.
  void Write(std::string path, std::string_view base64, const std::function<files::LocalPath()>& target,
             std::size_t group = 0);

 private:
  Context& context_;
  std::vector<std::vector<std::string>> groups_;
};

}  // namespace uploads
