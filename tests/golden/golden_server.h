#pragma once
// The golden tests' frame: a server with every method body on a fresh stand-in database, one client
// session, and each call recorded and compared with its golden file (tests/support/golden.h).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "rpc_client.h"
#include "test_server.h"

namespace goldentest {

// One recorded call: the golden file (under tests/golden/, without ".sql"), the REST target after
// "TServerMethods1/" (path segments percent-encoded), a POST's body (empty: a GET) and the status
// the call must answer (0: not checked here, as for the docs' calls, whose answers tests/docs checks).
struct GoldenCall {
  std::string file;
  std::string target;
  std::string body = {};
  int status = 200;
};

// A GET of method with these arguments (percent-encoded here).
GoldenCall Get(std::string file, std::string_view method, const std::vector<std::string>& args);
// The three forms of a paged list GetListaX, called through GetJSONListaX with vData 15/06/2026 and
// the operator: <domain>/GetListaX.count (vTipo "T"), .page ("I", rows 1 to 2) and .all ("X").
std::vector<GoldenCall> PagedForms(const std::string& domain, const std::string& x, const std::string& vCd_Operador);
// The curl calls docs/<page> shows on the demo data, in order (targets after prefix, which is
// "" when the page's $base is the REST class's path); each named <domain>/<Method>.<n>, n counting
// the calls of that method on the page from 1 (RetornaSelect: <domain>/RetornaSelect.<query>.<n>).
std::vector<GoldenCall> DocumentedGoldenCalls(const std::string& domain, std::string_view page,
                                              const std::string& prefix = "");

// The day every golden file is written for: the demo's day, which the docs' calls also send. The
// stand-in's clock (SYSDATE) is set to it, and where the server itself splices today's date as
// '<dd/mm/yyyy>' the recorded text shows this day instead of the real one.
constexpr std::string_view kGoldenDay = "13/12/2026";

class GoldenTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void Exec(const std::string& nativeSql) { server_->erp().Exec(nativeSql); }
  void LoadDemoData() { server_->erp().LoadDemoData(); }
  // Makes the call with a recorder on, checks its status and compares what it sent with its file.
  rpctest::HttpReply ExpectGoldenCall(const GoldenCall& call);
  // Every call of a table, in order, on the same session.
  void ExpectGoldenCalls(const std::vector<GoldenCall>& calls);

  testsupport::TempDir home_;  // the modules' home folder (reports, pictures)
  std::unique_ptr<rpctest::TestServer> server_;
  std::unique_ptr<rpctest::HttpClient> client_;
};

}  // namespace goldentest
