/*
 * Turns a REST request target into a class, a method and arguments. The query is read for two
 * boolean flags, and the path is split on '/' and checked against the two configured contexts.
 * Each segment is then percent-decoded, and the method name is mapped from the HTTP verb. Failures
 * come back through the caller's TargetError with an HTTP status.
 */
#include "rpc/http_target.h"

#include "text/ascii.h"
#include "text/percent.h"

namespace rpc {
namespace {

std::vector<std::string_view> SplitPath(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t slash = path.find('/', start);
    // Every slash yields a part, so "/a//b/" gives "", "a", "", "b" and ""; the empty texts are
    // kept for the caller to judge.
    parts.push_back(path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return parts;
}

bool QueryFlag(std::string_view query, std::string_view name) {
  std::size_t start = 0;
  while (start <= query.size()) {
    const std::size_t amp = query.find('&', start);
    const std::string_view item =
        query.substr(start, amp == std::string_view::npos ? std::string_view::npos : amp - start);
    const std::size_t eq = item.find('=');
    if (eq != std::string_view::npos && text::EqualsIgnoreCase(item.substr(0, eq), name) &&
        text::EqualsIgnoreCase(item.substr(eq + 1), "true")) {
      return true;
    }
    if (amp == std::string_view::npos) break;
    start = amp + 1;
  }
  return false;
}

std::string MapVerb(HttpVerb verb, std::string name) {
  // This runs after percent decoding, so "%22Foo%22" counts as quoted too and gives Foo for any
  // verb, while an unquoted Foo under POST gives updateFoo.
  if (name.size() >= 2 && name.front() == '"' && name.back() == '"') return name.substr(1, name.size() - 2);
  switch (verb) {
    case HttpVerb::Post:
      return "update" + name;
    case HttpVerb::Put:
      return "accept" + name;
    case HttpVerb::Delete:
      return "cancel" + name;
    default:
      return name;
  }
}

}  // namespace

std::optional<RestTarget> ParseRestTarget(std::string_view target, HttpVerb verb, std::string_view dsContext,
                                          std::string_view restContext, TargetError& error) {
  RestTarget result;
  const std::size_t question = target.find('?');
  const std::string_view path = target.substr(0, question);
  if (question != std::string_view::npos) {
    const std::string_view query = target.substr(question + 1);
    result.jsonStream = QueryFlag(query, "json");
    result.asciiJson = QueryFlag(query, "ascii");
  }

  std::vector<std::string_view> raw = SplitPath(path);
  // raw[0] is the empty text before the leading "/".
  if (raw.size() < 5 || !raw[0].empty() || !text::EqualsIgnoreCase(raw[1], dsContext) ||
      !text::EqualsIgnoreCase(raw[2], restContext)) {
    error = {404, "Recurso não encontrado."};
    return std::nullopt;
  }
  // Only one trailing empty part is dropped, and only past five, so "/ds/rest/C/M/" reads as
  // "/ds/rest/C/M" while "/ds/rest/C/" keeps its empty method and fails below.
  if (raw.size() > 5 && raw.back().empty()) raw.pop_back();

  std::vector<std::string> decoded;
  decoded.reserve(raw.size() - 3);
  for (std::size_t i = 3; i < raw.size(); ++i) {
    std::optional<std::string> segment = text::PercentDecode(raw[i]);
    if (!segment) {
      error = {400, "Endereço com codificação inválida."};
      return std::nullopt;
    }
    decoded.push_back(std::move(*segment));
  }
  if (decoded[0].empty() || decoded[1].empty()) {
    error = {404, "Classe ou método não informado."};
    return std::nullopt;
  }
  result.className = std::move(decoded[0]);
  result.methodName = MapVerb(verb, std::move(decoded[1]));
  result.args.assign(std::make_move_iterator(decoded.begin() + 2), std::make_move_iterator(decoded.end()));
  return result;
}

}  // namespace rpc
