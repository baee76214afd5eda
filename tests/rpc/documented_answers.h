#pragma once
// A domain's demo test: the curl calls its page of docs/ shows, replayed in process on the demo data.
#include <string>
#include <vector>

#include "rpc_client.h"

namespace rpctest {

// Replays the curl calls of docs/<doc> (testsupport::DocumentedCalls) on the client, in order: each
// must answer 200 with a body that holds expected[i]; the number of calls must be expected's.
void ExpectDocumentedAnswers(HttpClient& client, const std::string& doc, const std::vector<std::string>& expected);

}  // namespace rpctest
