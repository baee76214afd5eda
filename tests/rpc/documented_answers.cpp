#include "documented_answers.h"

#include <gtest/gtest.h>

#include "tests/support/documented_calls.h"

namespace rpctest {

void ExpectDocumentedAnswers(HttpClient& client, const std::string& doc, const std::vector<std::string>& expected) {
  const std::vector<testsupport::DocumentedCall> calls = testsupport::DocumentedCalls(doc);
  ASSERT_EQ(calls.size(), expected.size()) << doc;
  for (std::size_t i = 0; i < calls.size(); ++i) {
    const std::string target = "/datasnap/rest/TServerMethods1/" + calls[i].target;
    const HttpReply reply = calls[i].body.empty() ? client.Get(target) : client.Request("POST", target, calls[i].body);
    EXPECT_EQ(reply.status, 200) << calls[i].target;
    EXPECT_NE(reply.body.find(expected[i]), std::string::npos) << calls[i].target << ": " << reply.body.substr(0, 400);
  }
}

}  // namespace rpctest
