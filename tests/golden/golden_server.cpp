#include "golden_server.h"

#include <ctime>
#include <map>

#include "db/statement_recorder.h"
#include "service/method_bodies.h"
#include "tests/support/documented_calls.h"
#include "tests/support/golden.h"

namespace goldentest {

namespace {

// ExpectGoldenCall puts this in front of every target, so a GoldenCall holds only what follows it.
constexpr std::string_view kClassPath = "/datasnap/rest/TServerMethods1/";

// What a target calls: its first segment without the quotes of a POST's "%22X%22", and for
// RetornaSelect the named query too ("RetornaSelect.INVENTARIO").
std::string CalledOf(std::string_view target) {
  const std::size_t slash = target.find('/');
  std::string first(target.substr(0, slash));
  // For example, "%22SincronizarPedido%22" (23 characters) loses three characters at each end and
  // becomes "SincronizarPedido". The size check stops a bare "%22" or "%22%22" from being cut to
  // nothing.
  if (first.size() > 6 && first.starts_with("%22") && first.ends_with("%22")) first = first.substr(3, first.size() - 6);
  // "RetornaSelect/INVENTARIO/NULL/" gives "RetornaSelect.INVENTARIO". If the rest has no further
  // slash, the whole rest is appended.
  if (first == "RetornaSelect" && slash != std::string_view::npos) {
    const std::string_view rest = target.substr(slash + 1);
    first += "." + std::string(rest.substr(0, rest.find('/')));
  }
  return first;
}

// The docs' shell date of today ($(date +%d%%2F%m%%2F%Y)) as a fixed date.
std::string FixedDates(std::string target) {
  static const std::string kToday = "$(date +%d%%2F%m%%2F%Y)";
  // Each search starts again from the beginning, which is safe because the replacement text cannot
  // contain the shell expression.
  for (std::size_t at = target.find(kToday); at != std::string::npos; at = target.find(kToday))
    target.replace(at, kToday.size(), "13%2F12%2F2026");
  return target;
}

}  // namespace

GoldenCall Get(std::string file, std::string_view method, const std::vector<std::string>& args) {
  std::string target(method);
  target += "/";
  // Every argument is followed by a slash, the last one included, so the target always ends in
  // "/".
  for (const std::string& arg : args) target += rpctest::PercentEncode(arg) + "/";
  return {std::move(file), std::move(target)};
}

std::vector<GoldenCall> PagedForms(const std::string& domain, const std::string& x, const std::string& vCd_Operador) {
  const std::string file = domain + "/GetLista" + x;
  const std::string method = "GetJSONLista" + x;
  return {Get(file + ".count", method, {"15/06/2026", vCd_Operador, "T", "0", "0"}),
          Get(file + ".page", method, {"15/06/2026", vCd_Operador, "I", "1", "2"}),
          Get(file + ".all", method, {"15/06/2026", vCd_Operador, "X", "0", "0"})};
}

std::vector<GoldenCall> DocumentedGoldenCalls(const std::string& domain, std::string_view page,
                                              const std::string& prefix) {
  std::vector<GoldenCall> calls;
  std::map<std::string, int> seen;
  for (const testsupport::DocumentedCall& documented : testsupport::DocumentedCalls(page)) {
    const std::string target = prefix + FixedDates(documented.target);
    const std::string called = CalledOf(target);
    // The per-method counter numbers each method from 1 on the page, so two SincronizarPedido
    // calls are named .1 and .2. A status of 0 leaves the reply's status unchecked.
    calls.push_back({domain + "/" + called + "." + std::to_string(++seen[called]), target, documented.body, 0});
  }
  return calls;
}

void GoldenTest::SetUp() {
  rpctest::TestServerOptions options;
  options.registry = [this](rpc::Registry& registry) {
    service::RegisterModuleMethodBodies(registry, home_.path(), nullptr);
  };
  server_ = std::make_unique<rpctest::TestServer>(options);
  client_ = std::make_unique<rpctest::HttpClient>(server_->http());
  Exec("INSERT INTO stand_in_data_atual VALUES ('2026-12-13 10:00:00')");
}

rpctest::HttpReply GoldenTest::ExpectGoldenCall(const GoldenCall& call) {
  const std::string target = std::string(kClassPath) + call.target;
  std::vector<std::string> sent;
  rpctest::HttpReply reply;
  {
    // The recorder lives only for the request, so statements from Exec or LoadDemoData never reach
    // the golden file.
    db::StatementRecorder recorder;
    reply = call.body.empty() ? client_->Get(target) : client_->Request("POST", target, call.body);
    sent = recorder.Take();
  }
  // The server's own date of today, as the list fragments splice it, read as the golden day.
  char today[16];
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // The date is formatted with its quotes, so only quoted date literals are replaced. It takes 12
  // characters plus the terminator, which fits in 16.
  std::strftime(today, sizeof today, "'%d/%m/%Y'", &local);
  const std::string golden = "'" + std::string(kGoldenDay) + "'";
  for (std::string& entry : sent)
    for (std::size_t at = entry.find(today); at != std::string::npos; at = entry.find(today, at + golden.size()))
      entry.replace(at, std::string_view(today).size(), golden);
  if (call.status != 0) {
    EXPECT_EQ(reply.status, call.status) << call.target << ": " << reply.body;
  }
  // The recorded statements are compared even when the status check above fails.
  ExpectGolden(call.file, sent);
  return reply;
}

void GoldenTest::ExpectGoldenCalls(const std::vector<GoldenCall>& calls) {
  for (const GoldenCall& call : calls) {
    SCOPED_TRACE(call.file + " <- " + call.target);
    ExpectGoldenCall(call);
  }
}

}  // namespace goldentest
