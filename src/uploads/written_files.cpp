// The failure lines of the files an upload call wrote.
#include "uploads/written_files.h"

namespace uploads {

WrittenFiles::WrittenFiles(Context& context, std::size_t groups) : groups_(groups) {
  context.OnFailure([this, &context] {
    for (const std::vector<std::string>& group : groups_) {
      for (const std::string& path : group) context.Log("Deletando arquivo : " + path);
    }
  });
}

}  // namespace uploads
