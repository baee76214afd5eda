// What a hostile or unlucky caller can do to the server over both transports: deep JSON, oversized
// frames before authentication, idle sockets, and the log.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "db/query.h"
#include "metrics/counters.h"
#include "probe_methods.h"
#include "rpc/auth_failures.h"
#include "rpc_client.h"
#include "test_server.h"
#include "text/json_depth.h"

namespace {

using rpctest::HttpClient;
using rpctest::RestPath;
using rpctest::TcpClient;
using rpctest::TestServer;

std::string Nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

bool IsError(const std::optional<std::string>& answer) { return answer && answer->rfind("{\"error\":", 0) == 0; }

TEST(Hardening, DeepJsonIsRefusedOnEveryPathAndTheServerLivesOn) {
  TestServer server({{}, rpctest::RegisterProbeMethods});
  HttpClient http(server.http());
  const std::string echo = RestPath("EchoString", {"vivo"});
  const std::string pedido = "/datasnap/rest/TServerMethods1/%22SincronizarPedido%22/";

  // At the limit a value still goes through; beyond it, and far beyond it, a clear error.
  rpctest::HttpReply reply = http.Request("POST", pedido, Nested(text::kMaxJsonDepth));
  EXPECT_EQ(reply.status, 200) << reply.body;
  for (std::size_t depth : {text::kMaxJsonDepth + 1, std::size_t{80000}, std::size_t{1000000}}) {
    reply = http.Request("POST", pedido, Nested(depth));
    EXPECT_EQ(reply.status, 500) << depth;
    EXPECT_NE(reply.body.find("aninhado"), std::string::npos) << reply.body;
  }
  // A JSON input given in the path goes through the same check.
  reply = http.Get(pedido + rpctest::PercentEncode(Nested(text::kMaxJsonDepth + 1)));
  EXPECT_EQ(reply.status, 500);
  EXPECT_NE(reply.body.find("aninhado"), std::string::npos) << reply.body;
  EXPECT_EQ(http.Get(echo).body, R"({"result":["vivo"]})");

  TcpClient tcp(server.tcp());
  EXPECT_EQ(tcp.Call(R"({"method":"TServerMethods1.EchoString","params":["a"]})"), R"({"result":["a"]})");
  for (const std::string& frame :
       {Nested(1000000), R"({"method":"TServerMethods1.SincronizarPedido","params":[)" + Nested(300000) + "]}"}) {
    const std::optional<std::string> answer = tcp.Call(frame);
    ASSERT_TRUE(IsError(answer));
    EXPECT_NE(answer->find("aninhado"), std::string::npos) << *answer;
  }
  EXPECT_EQ(tcp.Call(R"({"method":"TServerMethods1.EchoString","params":["b"]})"), R"({"result":["b"]})");
}

std::string Header(std::uint32_t length) {
  return {static_cast<char>(length >> 24), static_cast<char>(length >> 16), static_cast<char>(length >> 8),
          static_cast<char>(length)};
}

const char* kEcho = R"({"method":"TServerMethods1.EchoString","params":["x"]})";

TestServer WithSettings(std::function<void(rpc::RpcSettings&)> settings) {
  rpctest::TestServerOptions options;
  options.settings = std::move(settings);
  return TestServer(std::move(options));
}

TEST(Hardening, TcpFramesBeforeTheFirstValidRequestAreSmall) {
  TestServer server;
  const std::string big(100u << 10, 'a');
  const std::string bigEcho = R"({"method":"TServerMethods1.EchoString","params":[")" + big + R"("]})";

  // A header announcing 64 MiB is refused at once and the connection closed: nothing is held.
  TcpClient announcer(server.tcp());
  std::optional<std::string> answer = announcer.raw(Header(64u << 20));
  ASSERT_TRUE(IsError(answer));
  EXPECT_NE(answer->find("16384"), std::string::npos) << *answer;
  EXPECT_FALSE(announcer.raw(""));

  // The answer comes as soon as the header is read; the rest of the frame is never read (sending it
  // as well would race the close, which resets the connection over the unread bytes).
  TcpClient early(server.tcp());
  EXPECT_TRUE(IsError(early.raw(Header(static_cast<std::uint32_t>(bigEcho.size())))));
  EXPECT_FALSE(early.raw(""));

  // After a valid request the full limit applies.
  TcpClient client(server.tcp());
  EXPECT_EQ(client.Call(kEcho), R"({"result":["x"]})");
  EXPECT_EQ(client.Call(bigEcho), R"({"result":[")" + big + R"("]})");
}

TEST(Hardening, TcpFramesArriveInPieces) {
  TestServer server;
  TcpClient client(server.tcp());
  EXPECT_EQ(client.Call(kEcho), R"({"result":["x"]})");
  // A frame sent in three writes with pauses between them is one request.
  const std::string body = R"({"method":"TServerMethods1.EchoString","params":["pedaços"]})";
  const std::string frame = Header(static_cast<std::uint32_t>(body.size())) + body;
  ASSERT_TRUE(client.Send(frame.substr(0, 2)));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(client.Send(frame.substr(2, 20)));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(client.raw(frame.substr(22)), R"({"result":["pedaços"]})");
}

TEST(Hardening, UnauthenticatedTcpConnectionsHoldNoSessionAndLittleTime) {
  TestServer server = WithSettings([](rpc::RpcSettings& s) {
    s.maxSessions = 2;
    s.preAuthTimeout = std::chrono::milliseconds(400);
    s.user = "movel";
    s.password = "segredo";
  });
  std::vector<std::unique_ptr<TcpClient>> idle;
  for (int i = 0; i < 5; ++i) idle.push_back(std::make_unique<TcpClient>(server.tcp()));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(server.server().sessions().size(), 0u);
  HttpClient http(server.http());
  const std::map<std::string, std::string> basic{{"Authorization", "Basic bW92ZWw6c2VncmVkbw=="}};  // movel:segredo
  EXPECT_EQ(http.Get(RestPath("EchoString", {"x"}), basic).status, 200);
  // They are closed once their short time is up, even while they trickle a frame.
  for (auto& connection : idle) EXPECT_FALSE(connection->raw(""));

  TcpClient trickle(server.tcp());
  const auto start = std::chrono::steady_clock::now();
  bool closed = false;
  for (int i = 0; i < 40 && !closed; ++i) {
    closed = !trickle.Send(i == 0 ? Header(100) : std::string("a"));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(closed || !trickle.raw(""));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));

  // Authenticated, a connection takes a session.
  TcpClient right(server.tcp());
  EXPECT_EQ(right.Call(R"({"auth":{"user":"movel","password":"segredo"}})"), R"({"result":[true]})");
  EXPECT_EQ(server.server().sessions().size(), 2u);
}

TEST(Hardening, AMalformedFirstTcpFrameClosesTheConnection) {
  TestServer server;
  for (const std::string& bad : {std::string("[1,2"), std::string("42"), std::string(R"({"params":[]})")}) {
    TcpClient client(server.tcp());
    EXPECT_TRUE(IsError(client.Call(bad))) << bad;
    EXPECT_FALSE(client.raw("")) << bad;
  }
}

TEST(Hardening, ARemoteTextIsOneLogLineOfBoundedLength) {
  TestServer server({{}, {}, false});
  TcpClient client(server.tcp());
  EXPECT_EQ(client.Call(kEcho), R"({"result":["x"]})");
  const std::string forged = R"(ok\r\n13/12/2026 10:00:00 - Erro: forjado\u2028\u0007fim)";
  EXPECT_EQ(client.Call(R"({"method":"TServerMethods1.P_Gera_Log","params":[")" + forged + R"("]})"),
            R"({"result":[]})");
  const std::string huge(8u << 20, 'z');
  EXPECT_EQ(client.Call(R"({"method":"TServerMethods1.P_Gera_Log","params":[")" + huge + R"("]})"), R"({"result":[]})");
  const std::string log = server.Log();
  EXPECT_NE(log.find(R"( - Erro: ok\r\n13/12/2026 10:00:00 - Erro: forjado\u2028\x07fim)" + std::string("\r\n")),
            std::string::npos)
      << log;
  EXPECT_LT(log.size(), 16u << 10);
  EXPECT_NE(log.find("bytes omitidos"), std::string::npos);
  std::size_t lines = 0;
  for (char c : log) lines += c == '\n';
  EXPECT_EQ(log.find('\r'), log.find("\r\n"));
  EXPECT_EQ(std::count(log.begin(), log.end(), '\r'), static_cast<std::ptrdiff_t>(lines));
}

TEST(Hardening, ANulCharacterInAnyInputIsRefusedBeforeTheMethodRuns) {
  TestServer server({{}, rpctest::RegisterProbeMethods});
  const std::filesystem::path kept = server.home() / "LOG" / "guardado.txt";
  testsupport::WriteFile(kept, "x");
  testsupport::WriteFile(server.home() / "Imagem_Mobile" / "1" / "p.jpg", "x");
  HttpClient http(server.http());
  const auto refused = [](const std::string& body) { return body.find("caractere nulo") != std::string::npos; };
  // Cut at the NUL, this path would name the operator's folder.
  rpctest::HttpReply reply = http.Get(RestPath("RemoveArquivo", {std::string("Imagem_Mobile/1\0/../../LOG", 26)}));
  EXPECT_EQ(reply.status, 500);
  EXPECT_TRUE(refused(reply.body)) << reply.body;
  EXPECT_NE(reply.body.find("vCaminho"), std::string::npos) << reply.body;
  EXPECT_TRUE(std::filesystem::exists(kept));
  EXPECT_TRUE(std::filesystem::exists(server.home() / "Imagem_Mobile" / "1" / "p.jpg"));
  // A JSON text value anywhere in a body, in the path, and over TCP.
  const std::string pedido = "/datasnap/rest/TServerMethods1/%22SincronizarPedido%22/";
  const std::string remark = R"({"fields":{"FListaPedido":[{"fields":{"FObservacao":"fim\u0000 cortado"}}]}})";
  reply = http.Request("POST", pedido, remark);
  EXPECT_EQ(reply.status, 500);
  EXPECT_TRUE(refused(reply.body)) << reply.body;
  reply = http.Get(pedido + rpctest::PercentEncode(remark));
  EXPECT_TRUE(refused(reply.body)) << reply.body;
  TcpClient tcp(server.tcp());
  const std::optional<std::string> answer =
      tcp.Call(R"({"method":"TServerMethods1.EchoString","params":["a\u0000b"]})");
  ASSERT_TRUE(IsError(answer));
  EXPECT_TRUE(refused(*answer)) << *answer;
  // A backslash followed by the text "u0000" is no NUL.
  EXPECT_EQ(tcp.Call(R"({"method":"TServerMethods1.EchoString","params":["a\\u0000"]})"), R"({"result":["a\\u0000"]})");
  EXPECT_EQ(http.Request("POST", pedido, R"({"FObservacao":"c:\\u0000"})").status, 200);
}

TEST(Hardening, ErrorsShowDevicesPathsRelativeToTheHomeFolder) {
  TestServer server({{}, rpctest::RegisterProbeMethods});
  const std::string home = server.home().string();
  HttpClient http(server.http());
  rpctest::HttpReply reply =
      http.Get(RestPath("F_Gera_Lote", {"Pasta de imagens fora de " + home + "/Imagem_Mobile: 7"}));
  EXPECT_EQ(reply.status, 500);
  EXPECT_EQ(reply.body, R"({"error":"falha de teste: Pasta de imagens fora de Imagem_Mobile: 7"})");
  TcpClient tcp(server.tcp());
  EXPECT_EQ(tcp.Call(R"({"method":"TServerMethods1.F_Gera_Lote","params":[")" + home + R"("]})"),
            R"({"error":"falha de teste: ."})");
}

int StatementsSleeping(TestServer& server);

TestServer ProbeServerWith(std::function<void(rpc::RpcSettings&)> settings) {
  return TestServer({std::move(settings), rpctest::RegisterProbeMethods});
}

const std::string kPid = RestPath("VerificaStatusComandaMesa", {"x", "y", "z"});

TEST(Hardening, TheServerHoldsNoMoreDatabaseConnectionsThanItsSettingAndOpenTransactionsKeepTheirs) {
  TestServer server = ProbeServerWith([](rpc::RpcSettings& s) {
    s.maxDatabaseConnections = 2;
    s.databaseWaitTimeout = std::chrono::milliseconds(300);
  });
  server.erp().Exec("CREATE TABLE rpc_probe (id integer)");
  const int before = server.OpenDatabaseSessions();
  const metrics::PoolFigures poolBefore = metrics::ReadFigures().pool;
  // Sessions that need no database hold no connection.
  std::vector<std::unique_ptr<HttpClient>> anonymous;
  for (int i = 0; i < 20; ++i) {
    anonymous.push_back(std::make_unique<HttpClient>(server.http()));
    EXPECT_EQ(anonymous.back()->Get(RestPath("EchoString", {"x"})).status, 200);
  }
  EXPECT_EQ(server.OpenDatabaseSessions(), before);

  // Sessions that leave a transaction open keep their connection between calls: the pool shrinks.
  HttpClient a(server.http()), b(server.http()), c(server.http());
  const std::string open = RestPath("CancelaPedido", {"1", "2", "3", "4", "5", "6"});
  ASSERT_EQ(a.Get(open).status, 200);
  EXPECT_EQ(c.Get(kPid).status, 200);  // one connection left for everybody else
  ASSERT_EQ(b.Get(open).status, 200);
  EXPECT_EQ(metrics::ReadFigures().pool.pinned - poolBefore.pinned, 2);
  rpctest::HttpReply refused = c.Get(kPid);
  EXPECT_EQ(refused.status, 503);
  EXPECT_NE(refused.body.find("Limite de conexões do servidor com o banco de dados"), std::string::npos)
      << refused.body;
  EXPECT_EQ(server.OpenDatabaseSessions(), before + 2);
  // Everybody else goes on: calls without database work, and the sessions holding a connection.
  EXPECT_EQ(c.Get(RestPath("EchoString", {"y"})).status, 200);
  const std::string pinnedA = a.Get(kPid).body;
  EXPECT_EQ(a.Get(RestPath("RetornaSQLItensLogistica", {"1", "2", "3"})).body, "{\"result\":[\"1\"]}");
  EXPECT_EQ(a.Get(kPid).body, pinnedA);
  // The failed call's rollback ends A's transaction: its connection serves the others again.
  EXPECT_EQ(a.Get(RestPath("AtualizaProdutoInventario", {"1", "2", "3", "4"})).status, 500);
  EXPECT_EQ(metrics::ReadFigures().pool.pinned - poolBefore.pinned, 1);
  EXPECT_EQ(c.Get(kPid).body, pinnedA);
  // So does the end of B's session.
  EXPECT_EQ(b.Get("/datasnap/rest/DSAdmin/CloseSession/").status, 200);
  EXPECT_TRUE(rpctest::Eventually([&] { return metrics::ReadFigures().pool.pinned == poolBefore.pinned; }));
  EXPECT_EQ(a.Get(open).status, 200);
  EXPECT_EQ(c.Get(kPid).status, 200);
  EXPECT_EQ(c.Get(RestPath("RetornaSQLItensLogistica", {"1", "2", "3"})).body, "{\"result\":[\"0\"]}");
  EXPECT_EQ(server.OpenDatabaseSessions(), before + 2);
}

TEST(Hardening, IdleSessionsGiveTheirConnectionBackUnlessATransactionIsOpen) {
  TestServer server =
      ProbeServerWith([](rpc::RpcSettings& s) { s.databaseIdleTimeout = std::chrono::milliseconds(300); });
  server.erp().Exec("CREATE TABLE rpc_probe (id integer)");
  const int before = server.OpenDatabaseSessions();
  HttpClient resting(server.http()), working(server.http());
  const std::string firstPid = resting.Get(kPid).body;
  EXPECT_EQ(working.Get(RestPath("CancelaPedido", {"1", "2", "3", "4", "5", "6"})).status, 200);
  EXPECT_TRUE(rpctest::Eventually([&] { return server.OpenDatabaseSessions() == before + 1; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(server.OpenDatabaseSessions(), before + 1);
  // The open transaction kept its connection and its work; the resting session connects again.
  EXPECT_EQ(working.Get(RestPath("RetornaSQLItensLogistica", {"1", "2", "3"})).body, "{\"result\":[\"1\"]}");
  rpctest::HttpReply again = resting.Get(kPid);
  EXPECT_EQ(again.status, 200);
  EXPECT_NE(again.body, firstPid);
}

// Sessions for clients that never send their session id back, as a curl loop or a restarted app does.
TEST(Hardening, ClientsThatDropTheirSessionsReuseTheirAddressShareAndKeepTheSessionsInUse) {
  rpctest::TestServerOptions options;
  options.withDatabase = false;
  options.settings = [](rpc::RpcSettings& s) { s.databaseIdleTimeout = std::chrono::milliseconds(200); };
  TestServer server(std::move(options));
  ASSERT_EQ(server.server().settings().maxSessionsPerAddress, 250u);
  const std::uint64_t evictedBefore = metrics::ReadFigures().sessionsEvicted;
  const std::string echo = RestPath("EchoString", {"x"});
  HttpClient device(server.http());
  ASSERT_EQ(device.Get(echo).status, 200);
  const std::string deviceSession = device.session;
  HttpClient anonymous(server.http());
  for (int i = 0; i < 260; ++i) {
    anonymous.session.clear();
    ASSERT_EQ(anonymous.Get(echo).status, 200) << i;
    if (i % 50 == 0) {
      ASSERT_EQ(device.Get(echo).status, 200) << i;
    }
  }
  // The device's session, used now and then, outlived hundreds of sessions used once.
  EXPECT_EQ(device.Get(echo).status, 200);
  EXPECT_EQ(device.session, deviceSession);
  EXPECT_EQ(server.server().sessions().size(), 250u);
  EXPECT_EQ(server.server().sessions().evictedCount(), 11u);
  EXPECT_EQ(metrics::ReadFigures().sessionsEvicted - evictedBefore, 11u);
  // An ended session answers as an expired one does.
  anonymous.session.clear();
  ASSERT_EQ(anonymous.Get(echo).status, 200);
  const std::string ended = anonymous.session;
  for (int i = 0; i < 250; ++i) {
    anonymous.session.clear();
    ASSERT_EQ(anonymous.Get(echo).status, 200);
  }
  anonymous.session = ended;
  EXPECT_EQ(anonymous.Get(echo).status, 403);
  EXPECT_EQ(server.server().sessions().evictedCount(), 262u);
  // The log says so once a minute at most: one line, written by the sweep, however many were ended.
  const std::regex line("Sessões encerradas por limite: ([0-9]+) nos últimos 60 s");
  ASSERT_TRUE(rpctest::Eventually([&] {
    const std::string log = server.Log();
    return std::regex_search(log, line);
  }));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // several sweeps more
  const std::string log = server.Log();
  const std::vector<std::smatch> lines(std::sregex_iterator(log.begin(), log.end(), line), std::sregex_iterator());
  ASSERT_EQ(lines.size(), 1u);
  const int count = std::stoi(lines[0][1].str());
  EXPECT_GE(count, 1);
  EXPECT_LE(count, 262);
}

TEST(Hardening, SessionsWithACallRunningOrATransactionOpenAreNeverEnded) {
  TestServer server = ProbeServerWith([](rpc::RpcSettings& s) { s.maxSessionsPerAddress = 2; });
  server.erp().Exec("CREATE TABLE rpc_probe (id integer)");
  HttpClient transaction(server.http()), running(server.http()), newcomer(server.http());
  ASSERT_EQ(transaction.Get(RestPath("CancelaPedido", {"1", "2", "3", "4", "5", "6"})).status, 200);
  ASSERT_EQ(running.Get(RestPath("EchoString", {"x"})).status, 200);
  std::thread call([&] { EXPECT_EQ(running.Get(RestPath("SolicitaFechamentoRestaurante", {"1", "2"})).status, 200); });
  ASSERT_TRUE(rpctest::Eventually([&] { return StatementsSleeping(server) == 1; }));
  rpctest::HttpReply refused = newcomer.Get(RestPath("EchoString", {"x"}));
  EXPECT_EQ(refused.status, 503);
  EXPECT_NE(refused.body.find("Limite de sessões atingido"), std::string::npos) << refused.body;
  TcpClient tcp(server.tcp());
  EXPECT_TRUE(IsError(tcp.Call(kEcho)));
  call.join();
  // Once its call is over, the session that ran it is the one ended.
  EXPECT_EQ(newcomer.Get(RestPath("EchoString", {"x"})).status, 200);
  EXPECT_EQ(running.Get(RestPath("EchoString", {"x"})).status, 403);
  EXPECT_EQ(transaction.Get(RestPath("RetornaSQLItensLogistica", {"1", "2", "3"})).body, "{\"result\":[\"1\"]}")
      << "the open transaction is still there";
}

TEST(Hardening, AFloodFromOneAddressLeavesTheSessionsOfAnotherAlone) {
  rpctest::TestServerOptions options;
  options.withDatabase = false;
  // The table fills before the flooding address reaches its own share.
  options.settings = [](rpc::RpcSettings& s) {
    s.maxSessions = 6;
    s.maxSessionsPerAddress = 5;
  };
  TestServer server(std::move(options));
  const std::string echo = RestPath("EchoString", {"x"});
  std::vector<std::unique_ptr<HttpClient>> others;
  for (int i = 0; i < 3; ++i) {
    others.push_back(std::make_unique<HttpClient>(server.http()));
    others.back()->ConnectFrom("127.0.0.2");
    ASSERT_EQ(others.back()->Get(echo).status, 200);
  }
  HttpClient flood(server.http());
  for (int i = 0; i < 40; ++i) {
    flood.session.clear();
    ASSERT_EQ(flood.Get(echo).status, 200) << i;
  }
  for (auto& other : others) {
    const std::string session = other->session;
    EXPECT_EQ(other->Get(echo).status, 200);
    EXPECT_EQ(other->session, session);
  }
  // A new address at the full table takes the place of the least recently used session.
  HttpClient third(server.http());
  third.ConnectFrom("127.0.0.3");
  EXPECT_EQ(third.Get(echo).status, 200);
  EXPECT_EQ(server.server().sessions().size(), 6u);
}

std::string ResultText(const std::string& body) {
  const std::size_t start = body.find("[\"");
  return start == std::string::npos ? std::string() : body.substr(start + 2, body.find('"', start + 2) - start - 2);
}

TEST(Hardening, ASessionWhoseConnectionWasLostConnectsAgain) {
  TestServer server = ProbeServerWith({});
  server.erp().Exec("CREATE TABLE rpc_probe (id integer)");
  HttpClient resting(server.http()), working(server.http());
  const std::string restingPid = ResultText(resting.Get(kPid).body);
  const std::string workingPid = ResultText(working.Get(kPid).body);
  ASSERT_FALSE(restingPid.empty());
  EXPECT_EQ(working.Get(RestPath("CancelaPedido", {"1", "2", "3", "4", "5", "6"})).status, 200);
  // What a database restart does to every session's connection.
  for (const std::string& pid : {restingPid, workingPid}) server.erp().Exec("SELECT pg_terminate_backend(" + pid + ")");
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));

  // Without an open transaction the next call simply works, on a new connection.
  rpctest::HttpReply reply = resting.Get(kPid);
  EXPECT_EQ(reply.status, 200) << reply.body;
  EXPECT_NE(ResultText(reply.body), restingPid);
  // With one, the call says what was lost, and the session works again afterwards.
  reply = working.Get(RestPath("RetornaSQLItensLogistica", {"1", "2", "3"}));
  EXPECT_EQ(reply.status, 500);
  EXPECT_NE(reply.body.find("transação aberta"), std::string::npos) << reply.body;
  EXPECT_EQ(working.Get(RestPath("RetornaSQLItensLogistica", {"1", "2", "3"})).body, "{\"result\":[\"0\"]}");
}

TEST(Hardening, OnlyTheFourHttpMethodsRunAMethod) {
  TestServer server({{}, rpctest::RegisterProbeMethods});
  HttpClient http(server.http());
  const std::string echo = RestPath("EchoString", {"vivo"});
  for (const char* verb : {"PATCH", "OPTIONS", "TRACE"}) {
    const rpctest::HttpReply reply = http.Request(verb, echo, "");
    EXPECT_EQ(reply.status, 405) << verb;
  }
  EXPECT_EQ(http.Get(echo).body, R"({"result":["vivo"]})");
}

int StatementsSleeping(TestServer& server) {
  auto connection = server.erp().Connect();
  db::Query query(*connection);
  query.Open(
      "SELECT count(*) AS n FROM pg_stat_activity WHERE datname = current_database() AND state = 'active' "
      "AND query LIKE '%pg_sleep%' AND pid <> pg_backend_pid()",
      {}, db::Sql::kNative);
  return std::stoi(query.row(0).Text("N"));
}

TEST(Hardening, CallsStuckInTheDatabaseStallOnlyThemselvesAndEndAtTheStatementLimit) {
  TestServer server = ProbeServerWith([](rpc::RpcSettings& s) {
    s.maxDatabaseConnections = 3;
    s.workerThreads = 1;  // the pool still gets threads beyond the connections
    s.statementTimeoutSeconds = 2;
  });
  std::atomic<int> stuckAnswered{0};
  std::vector<rpctest::HttpReply> stuckReplies(3);
  std::vector<std::unique_ptr<HttpClient>> clients;
  std::vector<std::thread> stuck;
  for (int i = 0; i < 3; ++i) {
    clients.push_back(std::make_unique<HttpClient>(server.http()));
    stuck.emplace_back([&, i] {
      stuckReplies[i] = clients[i]->Get(RestPath("SolicitaFechamentoRestaurante", {"1", "60"}));
      ++stuckAnswered;
    });
  }
  ASSERT_TRUE(rpctest::Eventually([&] { return StatementsSleeping(server) == 3; }));
  // Every connection waits in the database; a call that needs none is answered meanwhile.
  HttpClient other(server.http());
  EXPECT_EQ(other.Get(RestPath("EchoString", {"vivo"})).body, R"({"result":["vivo"]})");
  EXPECT_EQ(stuckAnswered.load(), 0);

  for (std::thread& thread : stuck) thread.join();  // after the 2 s limit, not the 60 s sleep
  for (const rpctest::HttpReply& reply : stuckReplies) {
    EXPECT_EQ(reply.status, 500);
    EXPECT_NE(reply.body.find("timeout"), std::string::npos) << reply.body;
  }
  EXPECT_EQ(StatementsSleeping(server), 0);
  // The sessions whose statements were cancelled go on.
  EXPECT_EQ(clients[0]->Get(kPid).status, 200);
}

TEST(Hardening, APureMethodIsAnsweredWhileItsSessionWaitsInTheDatabase) {
  TestServer server = ProbeServerWith([](rpc::RpcSettings& s) { s.statementTimeoutSeconds = 2; });
  HttpClient waiting(server.http());
  ASSERT_EQ(waiting.Get(RestPath("EchoString", {"primeira"})).status, 200);
  HttpClient beside(server.http());
  beside.session = waiting.session;  // the same session on a second connection
  std::atomic<bool> waitAnswered{false};
  std::thread wait([&] {
    waiting.Get(RestPath("SolicitaFechamentoRestaurante", {"1", "60"}));
    waitAnswered = true;
  });
  ASSERT_TRUE(rpctest::Eventually([&] { return StatementsSleeping(server) == 1; }));
  // Echo and formatting do not queue behind the session's statement.
  EXPECT_EQ(beside.Get(RestPath("EchoString", {"ao lado"})).body, R"({"result":["ao lado"]})");
  EXPECT_EQ(beside.Get(RestPath("ReverseString", {"abc"})).body, R"({"result":["cba"]})");
  EXPECT_FALSE(waitAnswered.load());
  EXPECT_EQ(StatementsSleeping(server), 1);
  wait.join();
}

TEST(Hardening, AtShutdownStatementsStillRunningAreCancelledInTheDatabase) {
  TestServer server = ProbeServerWith([](rpc::RpcSettings& s) {
    s.drainTimeout = std::chrono::milliseconds(300);
    s.statementTimeoutSeconds = 0;
  });
  std::thread caller([&] {
    HttpClient client(server.http());
    try {
      client.Get(RestPath("SolicitaFechamentoRestaurante", {"1", "60"}));
    } catch (const std::exception&) {
      // the server may close the connection before answering
    }
  });
  ASSERT_TRUE(rpctest::Eventually([&] { return StatementsSleeping(server) == 1; }));
  server.server().Stop();
  EXPECT_TRUE(rpctest::Eventually([&] { return StatementsSleeping(server) == 0; }));
  caller.join();
}

TEST(Hardening, RepeatedFailedLoginsAreLoggedAndMadeToWait) {
  TestServer server = WithSettings([](rpc::RpcSettings& s) {
    s.user = "movel";
    s.password = "segredo";
  });
  const std::map<std::string, std::string> wrong{{"Authorization", "Basic bW92ZWw6ZXJyYWRh"}};      // movel:errada
  const std::map<std::string, std::string> right{{"Authorization", "Basic bW92ZWw6c2VncmVkbw=="}};  // movel:segredo
  HttpClient http(server.http());
  // A client's first request without credentials is not a failure.
  EXPECT_EQ(http.Get(RestPath("EchoString", {"x"})).status, 401);
  for (int i = 0; i < rpc::AuthFailures::kFreeFailures; ++i)
    EXPECT_EQ(http.Get(RestPath("EchoString", {"x"}), wrong).status, 401) << i;
  // From here the address waits, whatever it sends and over either transport.
  rpctest::HttpReply reply = http.Get(RestPath("EchoString", {"x"}), right);
  EXPECT_EQ(reply.status, 429);
  EXPECT_EQ(reply.header("retry-after"), "1");
  TcpClient tcp(server.tcp());
  const std::optional<std::string> answer = tcp.Call(R"({"auth":{"user":"movel","password":"segredo"}})");
  ASSERT_TRUE(IsError(answer));
  EXPECT_NE(answer->find("tente novamente"), std::string::npos) << *answer;

  std::this_thread::sleep_for(rpc::AuthFailures::kFirstWait);
  EXPECT_EQ(http.Get(RestPath("EchoString", {"x"}), right).status, 200);
  // Each refused attempt is one log line naming the address; the missing header wrote none.
  const std::string log = server.Log();
  std::size_t lines = 0;
  for (std::size_t at = log.find("Autenticação recusada: endereço 127.0.0.1 (HTTP)"); at != std::string::npos;
       at = log.find("Autenticação recusada", at + 1))
    ++lines;
  EXPECT_EQ(lines, static_cast<std::size_t>(rpc::AuthFailures::kFreeFailures));
}

TEST(Hardening, ADevicePollingFastGetsANewConnectionAfterOneFailedCall) {
  TestServer server = ProbeServerWith({});
  HttpClient device(server.http());
  const std::string pid = ResultText(device.Get(kPid).body);
  ASSERT_FALSE(pid.empty());
  server.erp().Exec("SELECT pg_terminate_backend(" + pid + ")");
  // Within the time a connection is trusted without a check: at most this call sees the loss.
  device.Get(kPid);
  const rpctest::HttpReply reply = device.Get(kPid);
  EXPECT_EQ(reply.status, 200) << reply.body;
  EXPECT_NE(ResultText(reply.body), pid);
}

}  // namespace
