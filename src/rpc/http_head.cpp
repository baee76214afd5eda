#include "rpc/http_head.h"

#include "text/ascii.h"
#include "text/base64.h"

namespace rpc {

std::optional<std::string> SessionIdOfPragma(std::string_view value) {
  std::size_t start = 0;
  while (start < value.size()) {
    std::size_t comma = value.find(',', start);
    if (comma == std::string_view::npos) comma = value.size();
    std::string_view item = value.substr(start, comma - start);
    while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
    const std::size_t eq = item.find('=');
    if (eq != std::string_view::npos && text::EqualsIgnoreCase(item.substr(0, eq), "dssession")) {
      return std::string(item.substr(eq + 1));
    }
    start = comma + 1;
  }
  return std::nullopt;
}

std::optional<BasicCredentials> ParseBasicCredentials(std::string_view value) {
  if (value.size() < 6 || !text::EqualsIgnoreCase(value.substr(0, 6), "Basic ")) return std::nullopt;
  value.remove_prefix(6);
  const std::optional<std::string> decoded = text::Base64Decode(value);
  if (!decoded) return std::nullopt;
  // The text is split at the first colon, so a password may itself hold colons: "u:p:q" gives user
  // "u" and password "p:q".
  const std::size_t colon = decoded->find(':');
  if (colon == std::string::npos) return std::nullopt;
  return BasicCredentials{decoded->substr(0, colon), decoded->substr(colon + 1)};
}

}  // namespace rpc
