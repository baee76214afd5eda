#pragma once
// Pages the HTTP listener answers beside the remote methods (the operations pages): a GET of a path
// a Pages instance serves is answered by it on a worker thread, after authentication and before
// the REST target is parsed.
#include <string>
#include <string_view>

namespace rpc {

struct PageAnswer {
  int status = 200;
  std::string contentType;
  std::string body;
};

class Pages {
 public:
  virtual ~Pages() = default;
  // Whether path (without the query) is one of these pages. Called on an I/O thread: no waiting.
  virtual bool Serves(std::string_view path) const = 0;
  // The page; may wait (a database probe). Called on a worker thread.
  virtual PageAnswer Answer(std::string_view path) = 0;
};

}  // namespace rpc
