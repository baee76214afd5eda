#pragma once
// An HTTP response as the REST transport writes it: the status, the header fields in the order they
// go out, and the body. The head is written as text straight away: a field container of the HTTP
// library took an allocation and a tree insertion per field on every answer, and a second walk to
// write them.
#include <string>
#include <string_view>

namespace rpc {

class HttpResponse {
 public:
  HttpResponse(int status, unsigned version) : status_(status), version_(version) {}

  int status() const { return status_; }
  unsigned version() const { return version_; }

  // Adds a header field. A name is given once; Content-Length, Transfer-Encoding and Connection come
  // from the body, chunked() and keepAlive() when the head is written.
  void Set(std::string_view name, std::string_view value);
  // Adds a field whose value is the concatenation of the pieces, without a temporary.
  template <class... Pieces>
  void SetJoined(std::string_view name, const Pieces&... pieces) {
    fields_.append(name).append(": ");
    (fields_.append(pieces), ...);
    fields_.append("\r\n");
  }
  // The value of a field added before; empty when there is none.
  std::string_view Field(std::string_view name) const;

  bool keepAlive() const { return keepAlive_; }
  void keepAlive(bool keep) { keepAlive_ = keep; }
  // A body produced while it is written: Transfer-Encoding: chunked instead of a Content-Length.
  bool chunked() const { return chunked_; }
  void chunked(bool chunked) { chunked_ = chunked; }

  std::string& body() { return body_; }
  const std::string& body() const { return body_; }

  // The status line and the header fields, ending with the empty line.
  std::string Head() const;

 private:
  int status_;
  unsigned version_;
  bool keepAlive_ = true;
  bool chunked_ = false;
  std::string fields_;  // "Name: value\r\n" each
  std::string body_;
};

}  // namespace rpc
