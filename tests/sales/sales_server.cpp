/*
 * Builds a test server whose registry holds the sales methods, and wraps the calls the sales tests
 * make on it. Each list call goes to the method named GetJSONLista plus a suffix, with its five
 * arguments in the server's order. The log helpers read the server's log texts.
 * ExpectRefusedThenServed uses the same CallList, so its refused calls and its served call take
 * the same path as the tests' own calls.
 */
#include "sales_server.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "sales/sales_methods.h"
#include "tests/support/fixture_readers.h"

namespace salestest {

std::unique_ptr<rpctest::TestServer> StartServer() {
  rpctest::TestServerOptions options;
  options.registry = [](rpc::Registry& registry) { sales::RegisterSalesMethods(registry); };
  return std::make_unique<rpctest::TestServer>(options);
}

liststest::ListAnswer CallList(rpctest::HttpClient& client, const std::string& suffix, transfer::ClassId listClass,
                               const std::string& vCd_Operador, const std::string& vTipo, int vInicio, int vFim,
                               const std::string& vData) {
  // The arguments go in the order vData, vCd_Operador, vTipo, vInicio, vFim, all as text, so the
  // default bounds 0 and 0 arrive as "0" and "0".
  return liststest::CallList(client, "GetJSONLista" + suffix,
                             {vData, vCd_Operador, vTipo, std::to_string(vInicio), std::to_string(vFim)}, listClass);
}

std::vector<std::string> LogFrom(const rpctest::TestServer& server, const std::string& first) {
  return testsupport::LogFrom(liststest::LogTexts(server), first);
}

std::vector<std::string> LogTail(const rpctest::TestServer& server, std::size_t count) {
  const std::vector<std::string> log = liststest::LogTexts(server);
  // min keeps the start inside the log: asking for 5 texts of a 3-line log gives all 3 instead of
  // an iterator before begin().
  return std::vector<std::string>(log.end() - static_cast<std::ptrdiff_t>(std::min(count, log.size())), log.end());
}

void ExpectRefusedThenServed(rpctest::HttpClient& client, const std::string& suffix, transfer::ClassId listClass) {
  for (const char* operador : {"1' OR '1'='1", "1 OR 1=1", "1); DELETE FROM operador; --"}) {
    liststest::ListAnswer refused = CallList(client, suffix, listClass, operador, "");
    EXPECT_EQ(refused.status, 500) << suffix << " " << operador << ": " << refused.body;
    EXPECT_NE(refused.body.find("invalid"), std::string::npos) << refused.body;
  }
  liststest::ListAnswer served = CallList(client, suffix, listClass, "1", "T");
  EXPECT_EQ(served.status, 200) << suffix << ": " << served.body;
  EXPECT_TRUE(served.list) << suffix;
}

}  // namespace salestest
