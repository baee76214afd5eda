// The operations pages end to end: /health against a database that stops taking connections and
// comes back, /metrics read by the Prometheus text parser with counters moving by the calls made,
// /status loaded in a headless browser.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "log/monthly_log.h"
#include "ops/pages.h"
#include "probe_methods.h"
#include "rpc_client.h"
#include "test_server.h"

namespace {

using rpctest::HttpClient;
using rpctest::RestPath;
using rpctest::TestServer;

constexpr const char* kVersion = "teste-1.2";

// A server with the operations pages; the probe connects with the sessions' credentials.
TestServer OpsServer(ops::OpsSettings opsSettings = {}, std::function<void(rpc::RpcSettings&)> settings = {}) {
  rpctest::TestServerOptions options;
  options.settings = std::move(settings);
  options.registry = rpctest::RegisterProbeMethods;
  options.beforeStart = [opsSettings](TestServer& server) {
    const std::string database = server.erp().connectionString();
    ops::PagesEnvironment environment{kVersion,
                                      server.home(),
                                      [database] {
                                        return config::ConnectionCredentials{"", "", database};
                                      },
                                      {}};
    server.server().SetPages(ops::MakePages(server.server(), opsSettings, std::move(environment)));
  };
  return TestServer(std::move(options));
}

std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

// Runs a command line and answers its standard output; its exit status in status.
std::string RunCommand(const std::string& command, int& status) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) {
    status = -1;
    return out;
  }
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  status = ::pclose(pipe);
  return out;
}

// The samples of a /metrics answer as the Prometheus text parser reads them: "name{k=v,...}" ->
// value.
std::map<std::string, double> Parse(const std::string& text) {
  testsupport::TempDir folder;
  const auto file = folder / "metrics.txt";
  std::ofstream(file, std::ios::binary) << text;
  int status = 0;
  const std::string out =
      RunCommand("/usr/bin/python3 " SYNC_SOURCE_DIR "/tests/ops/parse_metrics.py " + file.string() + " 2>&1", status);
  EXPECT_EQ(status, 0) << out << "\n" << text;
  std::map<std::string, double> samples;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    const std::size_t tab1 = line.find('\t'), tab2 = line.rfind('\t');
    if (tab1 == std::string::npos || tab1 == tab2) {
      ADD_FAILURE() << "unexpected parser output: " << line;
      continue;
    }
    samples[line.substr(0, tab1) + "{" + line.substr(tab1 + 1, tab2 - tab1 - 1) + "}"] =
        std::stod(line.substr(tab2 + 1));
  }
  return samples;
}

std::map<std::string, double> Scrape(std::uint16_t port) {
  HttpClient client(port);
  const rpctest::HttpReply reply = client.Get("/metrics");
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.header("content-type").rfind("text/plain; version=0.0.4", 0), 0u) << reply.header("content-type");
  return Parse(reply.body);
}

std::size_t LineCount(const std::string& text) {
  std::size_t lines = 0;
  for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++lines;
  return lines;
}

// The test database refuses new connections while this lives; the connections already open stay.
class DatabaseClosed {
 public:
  explicit DatabaseClosed(const testsupport::ErpDatabase& erp) : erp_(erp) { Set(false); }
  ~DatabaseClosed() {
    if (!reopened_) Set(true);
  }
  void Reopen() {
    Set(true);
    reopened_ = true;
  }

 private:
  void Set(bool allow) {
    db::Connection admin;
    admin.Connect(erp_.settings().ConnectionString("postgres"), "", "");
    admin.ExecuteNative("ALTER DATABASE \"" + erp_.name() + "\" ALLOW_CONNECTIONS " + (allow ? "true" : "false"));
  }
  const testsupport::ErpDatabase& erp_;
  bool reopened_ = false;
};

// The password of a connection string (the stand-in's always has one).
std::string SecretOf(const std::string& connectionString) {
  const std::size_t at = connectionString.find("Pwd=");
  EXPECT_NE(at, std::string::npos) << connectionString;
  if (at == std::string::npos) return "?";
  return connectionString.substr(at + 4, connectionString.find(';', at) - at - 4);
}

TEST(OpsHealth, AnswersUnavailableWhileTheDatabaseRefusesConnectionsAndOkOnceItIsBack) {
  TestServer server = OpsServer();
  HttpClient client(server.http());
  rpctest::HttpReply reply = client.Get("/health");
  EXPECT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(reply.body.rfind("{\"status\":\"ok\",\"database\":true,", 0), 0u) << reply.body;
  EXPECT_EQ(reply.header("content-type"), "application/json; charset=UTF-8");

  DatabaseClosed closed(server.erp());
  EXPECT_TRUE(rpctest::Eventually([&] { return client.Get("/health").status == 503; }));
  reply = client.Get("/health");
  EXPECT_EQ(reply.status, 503);
  EXPECT_NE(reply.body.find("\"status\":\"unavailable\",\"database\":false"), std::string::npos) << reply.body;
  EXPECT_NE(reply.body.find("\"error\":"), std::string::npos) << reply.body;
  const std::string secret = SecretOf(server.erp().connectionString());
  EXPECT_EQ(reply.body.find("Pwd=" + secret), std::string::npos) << reply.body;
  // The server itself goes on serving what needs no new connection.
  EXPECT_EQ(HttpClient(server.http()).Get(RestPath("EchoString", {"ainda"})).status, 200);

  closed.Reopen();
  EXPECT_TRUE(rpctest::Eventually([&] { return client.Get("/health").status == 200; }));
}

TEST(OpsMetrics, ParseAsPrometheusTextAndCountersMoveByTheCallsMade) {
  TestServer server = OpsServer();
  server.erp().Exec("CREATE TABLE rpc_probe (id integer)");
  const std::size_t logLinesBefore = LineCount(server.Log());
  const std::map<std::string, double> before = Scrape(server.http());
  const auto delta = [&before](const std::map<std::string, double>& after, const std::string& key) {
    const auto was = before.find(key);
    const auto now = after.find(key);
    EXPECT_NE(now, after.end()) << key;
    return (now == after.end() ? 0.0 : now->second) - (was == before.end() ? 0.0 : was->second);
  };

  HttpClient device(server.http());
  for (const char* text : {"um", "dois", "três"}) EXPECT_EQ(device.Get(RestPath("EchoString", {text})).status, 200);
  EXPECT_EQ(device.Get(RestPath("F_Gera_Lote", {"P1"})).status, 500);
  EXPECT_EQ(device.Get(RestPath("RetornaSQLItensLogistica", {"1", "V", "2"})).status, 200);
  HttpClient stale(server.http());
  stale.session = "sessao-que-nao-existe";
  EXPECT_EQ(stale.Get(RestPath("EchoString", {"x"})).status, 403);

  const std::map<std::string, double> after = Scrape(server.http());
  const struct {
    std::string key;
    double moved;
  } counters[] = {
      {"sync_calls_total{method=EchoString,outcome=ok}", 3},
      {"sync_calls_total{method=EchoString,outcome=error}", 0},
      {"sync_calls_total{method=EchoString,outcome=session_expired}", 1},
      {"sync_calls_total{method=F_Gera_Lote,outcome=error}", 1},
      {"sync_calls_total{method=F_Gera_Lote,outcome=ok}", 0},
      {"sync_calls_total{method=RetornaSQLItensLogistica,outcome=ok}", 1},
      {"sync_call_duration_seconds_count{method=EchoString}", 3},
      {"sync_call_duration_seconds_bucket{le=+Inf,method=EchoString}", 3},
      {"sync_call_duration_seconds_count{method=F_Gera_Lote}", 1},
      {"sync_sessions_created_total{}", 1},
      {"sync_sessions_expired_total{}", 0},
      {"sync_sessions_evicted_total{}", 0},
  };
  for (const auto& counter : counters) EXPECT_EQ(delta(after, counter.key), counter.moved) << counter.key;
  EXPECT_EQ(after.at("sync_sessions_open{}"), 1);
  EXPECT_EQ(delta(after, "sync_log_lines_total{}"), static_cast<double>(LineCount(server.Log()) - logLinesBefore));
  EXPECT_GT(delta(after, "sync_received_bytes_total{}"), 0);
  EXPECT_GT(delta(after, "sync_sent_bytes_total{}"), 0);
  // Every connection the process holds is one to this test's database.
  EXPECT_EQ(after.at("sync_database_connections_open{}"), server.OpenDatabaseSessions());
  // Buckets are cumulative and end at the count.
  double last = 0;
  for (const char* le : {"0.0005", "0.001", "0.0025", "0.005", "0.01", "0.025", "0.05", "0.1", "0.25", "0.5", "1",
                         "2.5", "5", "10", "+Inf"}) {
    const std::string key = std::string("sync_call_duration_seconds_bucket{le=") + le + ",method=EchoString}";
    ASSERT_TRUE(after.count(key)) << key;
    EXPECT_GE(after.at(key), last) << key;
    last = after.at(key);
  }
  EXPECT_EQ(last, after.at("sync_call_duration_seconds_count{method=EchoString}"));
  const double now = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  EXPECT_LE(after.at("process_start_time_seconds{}"), now);
  EXPECT_GT(after.at("process_start_time_seconds{}"), now - 600);

  // A database error raised in a call is counted.
  const double errorsBefore = after.at("sync_database_errors_total{}");
  server.erp().Exec("DROP TABLE rpc_probe");
  EXPECT_EQ(device.Get(RestPath("RetornaSQLItensLogistica", {"1", "V", "2"})).status, 500);
  EXPECT_GT(Scrape(server.http()).at("sync_database_errors_total{}"), errorsBefore);
}

TEST(OpsPages, ShowTheInstanceTagAndOnlyItAndThePrefixOfASessionId) {
  TestServer server = OpsServer({}, [](rpc::RpcSettings& s) { s.instance = "norte-1"; });
  HttpClient device(server.http());
  ASSERT_EQ(device.Get(RestPath("EchoString", {"x"})).status, 200);
  EXPECT_EQ(Scrape(server.http()).at("sync_instance_info{instancia=norte-1}"), 1);
  const std::string page = device.Get("/status").body;
  EXPECT_NE(page.find("<th>Instância</th><td>norte-1</td>"), std::string::npos) << page;
  ASSERT_EQ(device.session.rfind("norte-1.", 0), 0u) << device.session;
  EXPECT_NE(page.find(device.session.substr(0, 16)), std::string::npos);
  EXPECT_EQ(page.find(device.session.substr(0, 17)), std::string::npos);

  TestServer untagged = OpsServer();
  EXPECT_EQ(Scrape(untagged.http()).at("sync_instance_info{instancia=}"), 1);
}

TEST(OpsPages, AnswerUnderTheRemoteMethodsAuthenticationOnTheirPathsAndNotWhenTurnedOff) {
  {
    TestServer server = OpsServer({}, [](rpc::RpcSettings& s) {
      s.user = "movel";
      s.password = "s3nh@:forte";
    });
    HttpClient client(server.http());
    for (const char* path : {"/health", "/metrics", "/status"}) {
      EXPECT_EQ(client.Get(path).status, 401) << path;
      EXPECT_EQ(client.Get(path, {{"Authorization", "Basic bW92ZWw6ZXJyYWRh"}}).status, 401) << path;
      EXPECT_EQ(client.Get(path, {{"Authorization", "Basic bW92ZWw6czNuaEA6Zm9ydGU="}}).status, 200) << path;
    }
  }
  {
    ops::OpsSettings moved;
    moved.healthPath = "/saude";
    moved.metricsPath = "/ops/metricas";
    moved.statusPath = "/situacao";
    TestServer server = OpsServer(moved);
    HttpClient client(server.http());
    for (const char* path : {"/saude", "/ops/metricas?x=1", "/situacao"})
      EXPECT_EQ(client.Get(path).status, 200) << path;
    for (const char* path : {"/health", "/metrics", "/status"}) EXPECT_EQ(client.Get(path).status, 404) << path;
  }
  {
    ops::OpsSettings off;
    off.enabled = false;
    TestServer server = OpsServer(off);
    HttpClient client(server.http());
    for (const char* path : {"/health", "/metrics", "/status"}) EXPECT_EQ(client.Get(path).status, 404) << path;
    EXPECT_EQ(client.Get(RestPath("EchoString", {"x"})).status, 200);
  }
}

TEST(OpsStatus, LoadsInAHeadlessBrowserWithEverySection) {
  TestServer server = OpsServer();
  HttpClient device(server.http());
  EXPECT_EQ(device.Get(RestPath("EchoString", {"olá"})).status, 200);
  EXPECT_EQ(device.Get(RestPath("F_Gera_Lote", {"<i>P9</i>"})).status, 500);
  synclog::P_Gera_Log_Sessao("linha com <b>marcação</b> & Pwd=segredo;");

  testsupport::TempDir folder;
  const std::string url = "http://127.0.0.1:" + std::to_string(server.http()) + "/status";
  const std::string chromium =
      "timeout 90 chromium --headless --no-sandbox --disable-gpu --hide-scrollbars "
      "--user-data-dir=" +
      (folder / "perfil").string() + " ";
  int status = 0;
  const std::string dom = RunCommand(chromium + "--dump-dom " + url + " 2>/dev/null", status);
  ASSERT_EQ(status, 0) << dom;
  for (const char* section :
       {"id=\"servidor\"", "id=\"banco\"", "id=\"sessoes\"", "id=\"chamadas\"", "id=\"lentos\"", "id=\"erros\"",
        "id=\"log\"", "id=\"encerradas-por-limite\"", "<svg id=\"grafico\"", "http-equiv=\"refresh\""})
    EXPECT_NE(dom.find(section), std::string::npos) << section;
  for (const char* shown : {kVersion, "class=\"ok\">alcançável", "PostgreSQL", "postgres", "EchoString", "F_Gera_Lote",
                            "&lt;i&gt;P9&lt;/i&gt;", "linha com &lt;b&gt;marcação&lt;/b&gt; &amp; Pwd=***;"})
    EXPECT_NE(dom.find(shown), std::string::npos) << shown;
  // Texts from devices and the log are never markup, and no secret is shown.
  EXPECT_EQ(dom.find("<b>marcação"), std::string::npos);
  EXPECT_EQ(dom.find("<i>P9"), std::string::npos);
  EXPECT_EQ(dom.find("segredo"), std::string::npos);
  const std::string secret = SecretOf(server.erp().connectionString());
  EXPECT_EQ(dom.find("Pwd=" + secret), std::string::npos);
  // The open session shows only the start of its id.
  ASSERT_FALSE(device.session.empty());
  EXPECT_NE(dom.find(device.session.substr(0, 8)), std::string::npos);
  EXPECT_EQ(dom.find(device.session), std::string::npos);

  const auto screenshot = folder / "status.png";
  RunCommand(chromium + "--window-size=390,1800 --screenshot=" + screenshot.string() + " " + url + " 2>/dev/null",
             status);
  ASSERT_EQ(status, 0);
  const std::string png = ReadFile(screenshot);
  ASSERT_GT(png.size(), 1000u);
  EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  if (const char* keep = std::getenv("SYNC_OPS_KEEP_SCREENSHOT"))
    std::filesystem::copy_file(screenshot, keep, std::filesystem::copy_options::overwrite_existing);
}

}  // namespace
