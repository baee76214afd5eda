#pragma once
// The curl calls a page of docs/ shows on the demo, for the tests that replay them in process against
// the demo data (tests/docs/doc_examples.py runs every page's examples against the demo server).
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

// One call written `curl -s "$base/<target>"` or `curl -s -X POST "$base/<target>" -d '<body>'`.
struct DocumentedCall {
  std::string target;  // after $base/ (the REST class's path)
  std::string body;    // a POST's body; empty for a GET

  // The method a POST names in its target (`%22SincronizarColeta%22/` gives SincronizarColeta).
  std::string PostedMethod() const;
};

// The calls of docs/<page>, in the page's order.
std::vector<DocumentedCall> DocumentedCalls(std::string_view page);

}  // namespace testsupport
