/*
 * Wraps one zlib deflate stream, set up for gzip output, behind GzipStream. The constructor opens
 * the stream, Add feeds pieces without flushing, Finish drains what is left with Z_FINISH, and the
 * destructor releases it; Add and Finish both go through Run. GzipCompress makes one Add and then
 * one Finish on a fresh stream.
 */
#include "rpc/gzip.h"

#include <zlib.h>

#include <stdexcept>

namespace rpc {

struct GzipStream::State {
  z_stream stream{};
};

GzipStream::GzipStream() : state_(std::make_unique<State>()) {
  // 15 window bits + 16: gzip header and trailer.
  if (deflateInit2(&state_->stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("gzip: deflateInit2 failed");
  }
}

GzipStream::~GzipStream() { deflateEnd(&state_->stream); }

std::string GzipStream::Run(std::string_view input, int flush) {
  z_stream& stream = state_->stream;
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
  stream.avail_in = static_cast<uInt>(input.size());
  std::string out;
  char buffer[16384];
  int status = Z_OK;
  // Repeats while a pass filled all 16384 bytes, since more output may still be waiting, and on
  // Z_FINISH until deflate reports the stream's end; only Z_STREAM_ERROR throws.
  do {
    stream.next_out = reinterpret_cast<Bytef*>(buffer);
    stream.avail_out = sizeof buffer;
    status = deflate(&stream, flush);
    if (status == Z_STREAM_ERROR) throw std::runtime_error("gzip: deflate failed");
    out.append(buffer, sizeof buffer - stream.avail_out);
  } while (stream.avail_out == 0 || (flush == Z_FINISH && status != Z_STREAM_END));
  return out;
}

std::string GzipStream::Add(std::string_view piece) { return Run(piece, Z_NO_FLUSH); }

std::string GzipStream::Finish() { return Run({}, Z_FINISH); }

std::string GzipCompress(std::string_view data) {
  GzipStream stream;
  std::string out = stream.Add(data);
  return out + stream.Finish();
}

}  // namespace rpc
