#pragma once
// Writing a whole buffer to a file descriptor.
#include <string_view>

namespace posix {

// Writes every byte, going on after a partial write or an interrupted call. Returns 0, or the errno
// of the write that failed (what was written before it stays written).
int WriteAll(int fd, std::string_view bytes);

}  // namespace posix
