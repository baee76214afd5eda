// The failure lines of the files an upload call wrote.
#include "uploads/written_files.h"

#include "files/staged_files.h"
#include "utility/utility_methods.h"

namespace uploads {

// groups_ starts as `groups` empty lists, and Add with an index at or past that count throws
// std::out_of_range. The failure hook captures this, so the object must outlive any point where
// the call's failure hooks can run.
WrittenFiles::WrittenFiles(Context& context, std::size_t groups) : context_(context), groups_(groups) {
  context.OnFailure([this, &context] {
    for (const std::vector<std::string>& group : groups_) {
      for (const std::string& path : group) context.Log("Deletando arquivo : " + path);
    }
  });
}

void WrittenFiles::Write(std::string path, std::string_view base64, const std::function<files::LocalPath()>& target,
                         std::size_t group) {
  Add(std::move(path), group);
  const files::LocalPath local = target();
  context_.Files().Write(local, utility::DecodeFile(base64));
}

}  // namespace uploads
