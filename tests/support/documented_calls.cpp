/*
 * Extracts, in page order, the curl calls a docs page shows, with each call's target and POST
 * body, so tests can replay them.
 */
#include "tests/support/documented_calls.h"

#include <regex>

#include "tests/support/erp_database.h"

namespace testsupport {

std::string DocumentedCall::PostedMethod() const {
  const std::string quote = "%22";
  const std::size_t start = target.find(quote);
  // When no opening %22 exists, npos passes through, so the result is empty. For example,
  // "TServerMethods1/%22SincronizarColeta%22/" gives SincronizarColeta.
  const std::size_t end = start == std::string::npos ? start : target.find(quote, start + quote.size());
  return end == std::string::npos ? std::string() : target.substr(start + quote.size(), end - start - quote.size());
}

std::vector<DocumentedCall> DocumentedCalls(std::string_view page) {
  const std::string doc = ReadFile(SourceDir() / "docs" / std::string(page));
  static const std::regex curl(R"re(curl -s (?:-X POST )?"\$base/([^"]*)"(?: -d '([^']*)')?)re");
  std::vector<DocumentedCall> calls;
  for (auto match = std::sregex_iterator(doc.begin(), doc.end(), curl); match != std::sregex_iterator(); ++match)
    calls.push_back({(*match)[1].str(), (*match)[2].str()});
  return calls;
}

}  // namespace testsupport
