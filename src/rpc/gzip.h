#pragma once
// gzip (RFC 1952) compression of answers, whole or piece by piece.
#include <memory>
#include <string>
#include <string_view>

namespace rpc {

// The gzip form of data.
std::string GzipCompress(std::string_view data);

// One gzip stream written piece by piece (an answer produced while it is sent).
class GzipStream {
 public:
  GzipStream();
  ~GzipStream();
  GzipStream(const GzipStream&) = delete;
  GzipStream& operator=(const GzipStream&) = delete;

  // The compressed bytes ready after this piece (often none: the compressor keeps a window).
  std::string Add(std::string_view piece);
  // The rest of the compressed bytes and the trailer; nothing may be added afterwards.
  std::string Finish();

 private:
  std::string Run(std::string_view input, int flush);

  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace rpc
