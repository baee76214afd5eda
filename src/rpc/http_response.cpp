/*
 * Builds the text of a response head. The fields are kept as one string of "Name: value\r\n"
 * lines, and Field scans that string line by line. Head writes the status line and those fields,
 * then the Connection and framing fields derived from the version and the keepAlive and chunked
 * flags.
 */
#include "rpc/http_response.h"

#include <boost/beast/http/status.hpp>

#include <charconv>

#include "text/ascii.h"

namespace rpc {

void HttpResponse::Set(std::string_view name, std::string_view value) { SetJoined(name, value); }

std::string_view HttpResponse::Field(std::string_view name) const {
  std::string_view rest = fields_;
  while (!rest.empty()) {
    const std::size_t end = rest.find("\r\n");
    const std::string_view line = rest.substr(0, end);
    // Each stored line ends in CRLF as SetJoined writes it, so end + 2 steps past it; the first
    // name that matches regardless of case wins.
    rest.remove_prefix(end + 2);
    const std::size_t colon = line.find(": ");
    if (text::EqualsIgnoreCase(line.substr(0, colon), name)) return line.substr(colon + 2);
  }
  return {};
}

std::string HttpResponse::Head() const {
  // The reason phrase comes from the status number, so a status of 404 writes "404 Not Found".
  const auto reason = boost::beast::http::obsolete_reason(static_cast<boost::beast::http::status>(status_));
  char number[24];
  std::string head;
  head.reserve(fields_.size() + 96);
  head.append(version_ == 10 ? "HTTP/1.0 " : "HTTP/1.1 ");
  head.append(number, std::to_chars(number, number + sizeof number, status_).ptr);
  head.push_back(' ');
  head.append(reason.data(), reason.size());
  head.append("\r\n");
  head.append(fields_);
  // As HTTP/1.1 keeps a connection unless told to close, and HTTP/1.0 closes it unless told to keep it.
  if (version_ == 10 && keepAlive_) head.append("Connection: keep-alive\r\n");
  if (version_ != 10 && !keepAlive_) head.append("Connection: close\r\n");
  if (chunked_) {
    head.append("Transfer-Encoding: chunked\r\n");
  } else {
    head.append("Content-Length: ");
    head.append(number, std::to_chars(number, number + sizeof number, body_.size()).ptr);
    head.append("\r\n");
  }
  head.append("\r\n");
  return head;
}

}  // namespace rpc
