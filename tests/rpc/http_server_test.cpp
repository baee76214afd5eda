// The REST transport end to end: real sockets, real session modules, the stand-in database.
#include <gtest/gtest.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "db/query.h"
#include "probe_methods.h"
#include "rpc_client.h"
#include "session/methods.h"
#include "test_server.h"

namespace {

using rpctest::HttpClient;
using rpctest::RestPath;
using rpctest::TestServer;

TestServer ProbeServer(std::function<void(rpc::RpcSettings&)> settings = {}) {
  return TestServer({std::move(settings), rpctest::RegisterProbeMethods});
}

void CreateProbeTable(TestServer& server) { server.erp().Exec("CREATE TABLE rpc_probe (id integer)"); }

std::string Gunzip(const std::string& data) {
  z_stream stream{};
  inflateInit2(&stream, 15 + 16);
  std::string out(1u << 20, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  inflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  inflateEnd(&stream);
  return out;
}

// What goes on the wire for an HTTP/1.0 client: a 1.0 status line, the header fields and the body,
// then the server closes (no keep-alive was asked for).
TEST(HttpTransport, AnHttp10ClientGetsAWholeHttp10AnswerAndThenTheClose) {
  TestServer server;
  const rpctest::ClosedExchange exchange = rpctest::ExchangeUntilClosed(
      server.http(), RestPath("EchoString", {"a"}).insert(0, "GET ") + " HTTP/1.0\r\nHost: x\r\n\r\n");
  EXPECT_TRUE(exchange.orderlyClose);
  const std::string& answer = exchange.received;
  EXPECT_EQ(answer.rfind("HTTP/1.0 200 OK\r\n", 0), 0u) << answer;
  EXPECT_NE(answer.find("\r\nContent-Length: 16\r\n"), std::string::npos) << answer;
  EXPECT_NE(answer.find("\r\nPragma: dssession="), std::string::npos) << answer;
  const std::size_t bodyStart = answer.find("\r\n\r\n");
  ASSERT_NE(bodyStart, std::string::npos);
  EXPECT_EQ(answer.substr(bodyStart + 4), R"({"result":["a"]})");
}

TEST(HttpTransport, AnswersInTheResultEnvelopeAndKeepsTheSession) {
  TestServer server;
  HttpClient client(server.http());
  rpctest::HttpReply reply = client.Get(RestPath("EchoString", {"Olá mundo"}));
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.body, "{\"result\":[\"Olá mundo\"]}");
  EXPECT_EQ(reply.header("content-type"), "application/json; charset=UTF-8");
  EXPECT_TRUE(reply.keepAlive);
  const std::string session = reply.sessionId();
  ASSERT_FALSE(session.empty());
  EXPECT_NE(reply.header("pragma").find(",dssessionexpires="), std::string::npos);

  // What device clients send: a cache-buster and a text/plain label; never a 304.
  reply = client.Get(RestPath("EchoString", {"a/b c"}), {{"If-Modified-Since", "Mon, 26 Jul 1997 05:00:00 GMT"},
                                                         {"Content-Type", "text/plain;charset=UTF-8"}});
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.body, "{\"result\":[\"a/b c\"]}");
  EXPECT_EQ(reply.sessionId(), session);

  reply = client.Get(RestPath("EchoString", {""}));
  EXPECT_EQ(reply.body, "{\"result\":[\"\"]}");
  reply = client.Get("/DATASNAP/rest/tservermethods1/reversestring/" + rpctest::PercentEncode("ação") + "/");
  EXPECT_EQ(reply.body, "{\"result\":[\"oãça\"]}");
}

TEST(HttpTransport, AnswersErrorsWithTheirStatus) {
  TestServer server = ProbeServer();
  HttpClient client(server.http());
  rpctest::HttpReply reply = client.Get(RestPath("F_Gera_Lote", {"P1"}));
  EXPECT_EQ(reply.status, 500);
  EXPECT_EQ(reply.body, "{\"error\":\"falha de teste: P1\"}");
  EXPECT_FALSE(reply.sessionId().empty());

  reply = client.Get(RestPath("GetJSONListaModulo", {"01/01/2024", "1", "I", "um", "5"}));
  EXPECT_EQ(reply.status, 500);
  EXPECT_NE(reply.body.find("vInicio"), std::string::npos) << reply.body;

  reply = client.Get(RestPath("EchoString"));  // the argument is missing
  EXPECT_EQ(reply.status, 500);

  // Published, but its body belongs to a module not built into this server.
  reply = client.Get(RestPath("DesignaLogisticaTransportadora", {"1", "2"}));
  EXPECT_EQ(reply.status, 500);
  EXPECT_NE(reply.body.find("ainda não está disponível"), std::string::npos) << reply.body;

  EXPECT_EQ(client.Get(RestPath("NoSuchMethod")).status, 404);
  EXPECT_EQ(client.Get("/datasnap/rest/TOutraClasse/EchoString/x/").status, 404);
  EXPECT_EQ(client.Get("/outra/coisa/").status, 404);
  EXPECT_EQ(client.Get("/datasnap/rest/TServerMethods1/EchoString/%zz/").status, 400);
}

TEST(HttpTransport, MapsVerbsAndTakesJsonInputsFromTheBody) {
  TestServer server = ProbeServer();
  HttpClient client(server.http());
  const std::string pedido = R"({"type":"utPedido.TListaPedido","fields":{"FListaPedido":[]}})";
  rpctest::HttpReply reply = client.Request("POST", "/datasnap/rest/TServerMethods1/%22SincronizarPedido%22/", pedido,
                                            {{"Content-Type", "text/plain;charset=UTF-8"}});
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.body, "{\"result\":[" + std::to_string(pedido.size()) + ",true]}");

  // Unquoted, POST names updateSincronizarPedido, which is not published.
  reply = client.Request("POST", RestPath("SincronizarPedido"), pedido);
  EXPECT_EQ(reply.status, 404);

  reply = client.Request("PUT", "/datasnap/rest/TServerMethods1/\"SincronizarPedido\"/", "null");
  EXPECT_EQ(reply.body, "{\"result\":[4,true]}");

  reply = client.Request("POST", "/datasnap/rest/TServerMethods1/\"SincronizarPedido\"/", "{\"quebrado\":");
  EXPECT_EQ(reply.status, 500);
}

// Bodies larger than the connection's idle buffer, sized or chunked, arrive whole, and a request
// pipelined behind one is still served.
TEST(HttpTransport, ReadsLargeSizedAndChunkedBodiesWhole) {
  TestServer server = ProbeServer();
  const std::string pedido = "{\"FObs\":\"" + std::string(300 * 1024, 'x') + "\"}";
  const std::string answer = "{\"result\":[" + std::to_string(pedido.size()) + ",true]}";
  const std::string target = "/datasnap/rest/TServerMethods1/%22SincronizarPedido%22/";

  HttpClient client(server.http());
  EXPECT_EQ(client.Request("POST", target, pedido).body, answer);

  std::string chunked = "POST " + target + " HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n";
  for (std::size_t at = 0; at < pedido.size(); at += 70000) {
    const std::string piece = pedido.substr(at, 70000);
    char size[16];
    std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
    chunked += size + piece + "\r\n";
  }
  chunked += "0\r\n\r\n";
  const std::string pipelined =
      "GET " + RestPath("EchoString", {"depois"}) + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
  const rpctest::ClosedExchange exchange = rpctest::ExchangeUntilClosed(server.http(), chunked + pipelined);
  EXPECT_NE(exchange.received.find(answer), std::string::npos) << exchange.received.substr(0, 300);
  EXPECT_NE(exchange.received.find(R"({"result":["depois"]})"), std::string::npos);
}

TEST(HttpTransport, SendsStreamsAsByteArraysBesideTheirOutArguments) {
  TestServer server = ProbeServer();
  HttpClient client(server.http());
  rpctest::HttpReply reply = client.Get(RestPath("GerarPDF", {"P", "10", "A", "1"}));
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.body, "{\"result\":[10,[37,80,68,70,45,112,114,111,98,101]]}");
}

TEST(HttpTransport, ListWrappersAnswerNullForNoListAndReleaseEveryList) {
  TestServer server = ProbeServer();
  HttpClient client(server.http());
  EXPECT_EQ(client.Get(RestPath("GetJSONListaModulo", {"d", "1", "T", "1", "2"})).body, "{\"result\":[null]}");
  EXPECT_EQ(client.Get(RestPath("GetJSONListaModulo", {"d", "1", "I", "1", "2"})).body,
            "{\"result\":[{\"FListaModulo\":[1,2]}]}");
  EXPECT_EQ(client.Get(RestPath("GetListaModulo", {"d", "1", "I", "1", "3"})).body,
            "{\"result\":[{\"FListaModulo\":[1,2,3]}]}");
  // The converter fails: the list is released all the same.
  rpctest::HttpReply reply = client.Get(RestPath("GetJSONListaModulo", {"d", "1", "I", "1", "9"}));
  EXPECT_EQ(reply.status, 500);
  EXPECT_EQ(rpctest::liveProbeLists.load(), 0);
}

TEST(Sessions, TwoClientsGetTwoModulesAndATransactionLeftOpenStaysWithItsSession) {
  TestServer server = ProbeServer();
  CreateProbeTable(server);
  const int before = server.OpenDatabaseSessions();
  HttpClient a(server.http()), b(server.http());
  const std::string pid = RestPath("VerificaStatusComandaMesa", {"x", "y", "z"});
  // One after the other, both sessions' calls are served by the same pooled connection.
  const std::string pidA = a.Get(pid).body;
  EXPECT_EQ(b.Get(pid).body, pidA);
  EXPECT_NE(a.session, b.session);
  EXPECT_EQ(server.OpenDatabaseSessions(), before + 1);

  // A leaves a transaction open: the connection stays with A, B's calls get another, and only A
  // sees its row.
  EXPECT_EQ(a.Get(RestPath("CancelaPedido", {"1", "2", "3", "4", "5", "6"})).body, "{\"result\":[true]}");
  const std::string pinned = a.Get(pid).body;
  EXPECT_NE(b.Get(pid).body, pinned);
  EXPECT_EQ(a.Get(pid).body, pinned);
  EXPECT_EQ(a.Get(RestPath("RetornaSQLItensLogistica", {"1", "2", "3"})).body, "{\"result\":[\"1\"]}");
  EXPECT_EQ(b.Get(RestPath("RetornaSQLItensLogistica", {"1", "2", "3"})).body, "{\"result\":[\"0\"]}");
  EXPECT_EQ(server.OpenDatabaseSessions(), before + 2);

  // Closing A's session rolls its transaction back and gives its connection back to the pool.
  EXPECT_EQ(a.Get("/datasnap/rest/DSAdmin/CloseSession/").body, "{\"result\":[true]}");
  rpctest::HttpReply reply = a.Get(RestPath("EchoString", {"x"}));
  EXPECT_EQ(reply.status, 403);
  EXPECT_NE(reply.body.find("\"SessionExpired\""), std::string::npos);
  EXPECT_TRUE(rpctest::Eventually([&] {
    return b.Get(RestPath("RetornaSQLItensLogistica", {"1", "2", "3"})).body == "{\"result\":[\"0\"]}";
  }));
  EXPECT_EQ(server.OpenDatabaseSessions(), before + 2);
}

TEST(Sessions, AFailedCallsOpenTransactionIsRolledBackBeforeTheNextCall) {
  TestServer server = ProbeServer();
  CreateProbeTable(server);
  HttpClient client(server.http());
  const std::string count = RestPath("RetornaSQLItensLogistica", {"1", "2", "3"});
  // A call that succeeds keeps what it left open for the session's next call ...
  EXPECT_EQ(client.Get(RestPath("CancelaPedido", {"1", "2", "3", "4", "5", "6"})).status, 200);
  EXPECT_EQ(client.Get(count).body, "{\"result\":[\"1\"]}");
  // ... a call that fails takes its own work and the open transaction with it.
  EXPECT_EQ(client.Get(RestPath("AtualizaProdutoInventario", {"1", "2", "3", "4"})).status, 500);
  EXPECT_EQ(client.Get(count).body, "{\"result\":[\"0\"]}");
  EXPECT_EQ(client.Get(RestPath("CancelaPedido", {"1", "2", "3", "4", "5", "6"})).status, 200);
  EXPECT_EQ(client.Get(count).body, "{\"result\":[\"1\"]}");
}

TEST(Sessions, ExpireAfterInactivityAndThenAnswer403) {
  TestServer server = ProbeServer([](rpc::RpcSettings& s) {
    s.sessionTimeout = std::chrono::milliseconds(300);
    s.databaseIdleTimeout = std::chrono::milliseconds(300);
  });
  CreateProbeTable(server);
  const int before = server.OpenDatabaseSessions();
  HttpClient client(server.http());
  EXPECT_EQ(client.Get(RestPath("CancelaPedido", {"1", "2", "3", "4", "5", "6"})).status, 200);
  EXPECT_EQ(server.OpenDatabaseSessions(), before + 1);
  // The module is destroyed once the session expires; its transaction rolled back, the connection
  // rests in the pool and closes after its idle time.
  EXPECT_TRUE(rpctest::Eventually([&] { return server.OpenDatabaseSessions() == before; }));
  rpctest::HttpReply reply = client.Get(RestPath("EchoString", {"x"}));
  EXPECT_EQ(reply.status, 403);
  EXPECT_TRUE(reply.header("pragma").empty());

  // An id the server never gave is refused alike; without an id a new session starts.
  client.session = "0123456789abcdef0123456789abcdef";
  EXPECT_EQ(client.Get(RestPath("EchoString", {"x"})).status, 403);
  client.session.clear();
  EXPECT_EQ(client.Get(RestPath("EchoString", {"x"})).status, 200);
}

TEST(Sessions, AtTheMaximumTheLeastRecentlyUsedIdleSessionMakesRoom) {
  TestServer server([] {
    rpctest::TestServerOptions options;
    options.settings = [](rpc::RpcSettings& s) { s.maxSessions = 2; };
    return options;
  }());
  const std::string echo = RestPath("EchoString", {"x"});
  HttpClient first(server.http()), second(server.http()), third(server.http()), fourth(server.http());
  EXPECT_EQ(first.Get(echo).status, 200);
  EXPECT_EQ(second.Get(echo).status, 200);
  EXPECT_EQ(second.Get(echo).status, 200);
  // A session used once and never again goes first, though the other was used less recently...
  EXPECT_EQ(third.Get(echo).status, 200);
  EXPECT_EQ(first.Get(echo).status, 403);
  // ...then the least recently used.
  EXPECT_EQ(second.Get(echo).status, 200);
  EXPECT_EQ(third.Get(echo).status, 200);
  EXPECT_EQ(fourth.Get(echo).status, 200);
  EXPECT_EQ(second.Get(echo).status, 403);
  EXPECT_EQ(third.Get(echo).status, 200);
  EXPECT_EQ(server.server().sessions().size(), 2u);
}

TEST(SessionModule, LogsItsCreationAndServesWithoutADatabase) {
  TestServer server([] {
    rpctest::TestServerOptions options;
    options.withDatabase = false;
    return options;
  }());
  HttpClient client(server.http());
  EXPECT_EQ(client.Get(RestPath("EchoString", {"ok"})).body, "{\"result\":[\"ok\"]}");
  EXPECT_NE(server.Log().find(" - Erro: ServerMethods - Criando FDPrincipal\r\n"), std::string::npos);
  // The first query tries the connection, logs its failure and reports it to the caller.
  rpctest::HttpReply reply = client.Get(RestPath("ProximoCodigo", {"SEQ_X"}));
  EXPECT_EQ(reply.status, 500);
  const std::string log = server.Log();
  EXPECT_NE(log.find(" - Erro: Problema ao se conectar no banco de dados - FDConnection! Erro: "), std::string::npos)
      << log;
  EXPECT_EQ(client.Get(RestPath("EchoString", {"ok"})).status, 200);
}

TEST(SessionModule, ConnectsAtTheFirstCallThatNeedsTheDatabaseAndLogsRemoteLines) {
  TestServer server;
  HttpClient client(server.http());
  EXPECT_EQ(client.Get(RestPath("P_Gera_Log", {"antes"})).body, "{\"result\":[]}");
  EXPECT_EQ(server.Log().find("FDPrincipal conectado"), std::string::npos);
  EXPECT_EQ(client.Get(RestPath("Checa_Parametro", {"NAO_HA", "false", ""})).status, 200);
  EXPECT_EQ(client.Get(RestPath("P_Gera_Log", {"linha do aparelho"})).body, "{\"result\":[]}");
  const std::string log = server.Log();
  const std::size_t created = log.find(" - Erro: ServerMethods - Criando FDPrincipal\r\n");
  const std::size_t connected = log.find(" - Erro: ServerMethods - FDPrincipal conectado\r\n");
  const std::size_t line = log.find(" - Erro: linha do aparelho\r\n");
  ASSERT_NE(created, std::string::npos) << log;
  ASSERT_NE(connected, std::string::npos) << log;
  ASSERT_NE(line, std::string::npos) << log;
  EXPECT_LT(created, connected);
  EXPECT_LT(connected, line);
}

TEST(SessionModule, ACallsLinesAreInTheLogBeforeItsAnswerAndBeforeEachStatement) {
  auto server = std::make_unique<TestServer>(rpctest::TestServerOptions{{}, rpctest::RegisterProbeMethods});
  HttpClient client(server->http());
  // 400 lines of 330 bytes: more than one batch, every line in the file once the answer arrives.
  EXPECT_EQ(client.Get(RestPath("RetornaQtdProdutoInventario", {"x", "400"})).body, "{\"result\":[\"400\"]}");
  const std::string log = server->Log();
  std::size_t at = 0;
  for (int i = 1; i <= 400; ++i) {
    at = log.find(" - Erro: Linha " + std::to_string(i) + " x", at);
    ASSERT_NE(at, std::string::npos) << "line " << i;
  }
  // A statement that waits in the database finds the lines that led to it already in the file.
  std::thread caller([&] {
    HttpClient slow(server->http());
    EXPECT_EQ(slow.Get(RestPath("SolicitaFechamentoRestaurante", {"1", "3"})).status, 200);
  });
  auto probe = server->erp().Connect();
  ASSERT_TRUE(rpctest::Eventually([&] {
    db::Query query(*probe);
    query.Open("SELECT count(*) AS n FROM pg_stat_activity WHERE query LIKE 'SELECT pg_sleep%'", {}, db::Sql::kNative);
    return query.row(0).Text("N") == "1";
  }));
  EXPECT_NE(server->Log().find(" - Erro: Aguardando o banco por 3 s\r\n"), std::string::npos);
  caller.join();
}

TEST(HttpTransport, AnswersThePlatformNameAndClosesSessions) {
  TestServer server;
  HttpClient client(server.http());
  rpctest::HttpReply reply = client.Get("/datasnap/rest/DSAdmin/GetPlatformName/");
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.body, "{\"result\":[\"Linux\"]}");
  EXPECT_EQ(client.Get("/datasnap/rest/DSAdmin/CloseSession/").body, "{\"result\":[false]}");
}

TEST(HttpTransport, CompressesOnlyWhenAskedAndEscapesOnlyWhenAsked) {
  TestServer server;
  HttpClient client(server.http());
  const std::string big(4000, 'z');
  rpctest::HttpReply plain = client.Get(RestPath("EchoString", {big}));
  EXPECT_TRUE(plain.header("content-encoding").empty());
  rpctest::HttpReply zipped = client.Get(RestPath("EchoString", {big}), {{"Accept-Encoding", "gzip, deflate"}});
  EXPECT_EQ(zipped.header("content-encoding"), "gzip");
  EXPECT_LT(zipped.body.size(), plain.body.size());
  EXPECT_EQ(Gunzip(zipped.body), plain.body);
  EXPECT_TRUE(
      client.Get(RestPath("EchoString", {big}), {{"Accept-Encoding", "gzip;q=0"}}).header("content-encoding").empty());

  EXPECT_EQ(client.Get(RestPath("EchoString", {"ç"}) + "?ascii=true").body, "{\"result\":[\"\\u00e7\"]}");
  EXPECT_EQ(client.Get(RestPath("EchoString", {"ç"}), {{"Accept-Charset", "us-ascii"}}).body,
            "{\"result\":[\"\\u00e7\"]}");
  EXPECT_EQ(client.Get(RestPath("EchoString", {"ç"})).body, "{\"result\":[\"ç\"]}");
}

TEST(HttpLimits, RefuseOversizedRequestsWithoutCallingAnything) {
  TestServer server = ProbeServer([](rpc::RpcSettings& s) {
    s.maxBodyBytes = 1024;
    s.maxHeaderBytes = 2048;
  });
  HttpClient client(server.http());
  rpctest::HttpReply reply = client.Request("POST", "/datasnap/rest/TServerMethods1/\"SincronizarPedido\"/",
                                            "[\"" + std::string(2000, 'x') + "\"]");
  EXPECT_EQ(reply.status, 413);
  EXPECT_NE(reply.body.find("\"error\""), std::string::npos);
  EXPECT_TRUE(reply.sessionId().empty());
  reply = client.Get(RestPath("EchoString", {std::string(3000, 'y')}));
  EXPECT_EQ(reply.status, 431);
  EXPECT_EQ(client.raw("NOT HTTP AT ALL\r\n\r\n").status, 400);
  EXPECT_EQ(client.Get(RestPath("EchoString", {"ainda serve"})).status, 200);
}

TEST(HttpLimits, AnIdleOrStalledConnectionIsClosedAfterTheIdleTimeButNotACallThatRunsLonger) {
  using Clock = std::chrono::steady_clock;
  constexpr auto kIdle = std::chrono::milliseconds(400);
  TestServer server({[kIdle](rpc::RpcSettings& s) { s.idleConnectionTimeout = kIdle; },
                     [](rpc::Registry& registry) {
                       session::Publish(registry, "RetornaSQLItensLogistica",
                                        [](session::TServerMethods1&, rpc::Call&) {
                                          std::this_thread::sleep_for(std::chrono::milliseconds(1200));
                                          return rpc::Result::Text("lento");
                                        });
                     }});
  // Silent from the start, and stopped halfway through a request: closed without an answer.
  for (const std::string& sent :
       {std::string(), std::string("GET /datasnap/rest/TServerMethods1/EchoString/a/ HTTP/1.1\r\nHo")}) {
    const Clock::time_point start = Clock::now();
    const rpctest::ClosedExchange exchange = rpctest::ExchangeUntilClosed(server.http(), sent);
    const auto waited = Clock::now() - start;
    EXPECT_EQ(exchange.received, "") << sent;
    EXPECT_GE(waited, kIdle - std::chrono::milliseconds(50)) << sent;
    EXPECT_LT(waited, std::chrono::seconds(5)) << sent;
  }
  // A call three times the idle time is answered, and the connection then serves the next request.
  HttpClient client(server.http());
  const rpctest::HttpReply slow = client.Get(RestPath("RetornaSQLItensLogistica", {"1", "V", "2"}));
  EXPECT_EQ(slow.status, 200) << slow.body;
  EXPECT_EQ(slow.body, "{\"result\":[\"lento\"]}");
  EXPECT_EQ(client.Get(RestPath("EchoString", {"depois"})).status, 200);
  // A connection kept busy with requests is never idle, however long it lives.
  const Clock::time_point start = Clock::now();
  while (Clock::now() - start < 3 * kIdle) {
    EXPECT_EQ(client.Get(RestPath("EchoString", {"ativo"})).status, 200);
    std::this_thread::sleep_for(kIdle / 4);
  }
}

TEST(HttpAuthentication, RequiresTheConfiguredUserWhenThereIsOne) {
  TestServer server = ProbeServer([](rpc::RpcSettings& s) {
    s.user = "movel";
    s.password = "s3nh@:forte";
  });
  HttpClient client(server.http());
  rpctest::HttpReply reply = client.Get(RestPath("EchoString", {"x"}));
  EXPECT_EQ(reply.status, 401);
  EXPECT_EQ(reply.header("www-authenticate").rfind("Basic", 0), 0u);
  EXPECT_TRUE(reply.sessionId().empty());
  // "movel:errada" and "movel:s3nh@:forte"
  EXPECT_EQ(client.Get(RestPath("EchoString", {"x"}), {{"Authorization", "Basic bW92ZWw6ZXJyYWRh"}}).status, 401);
  EXPECT_EQ(client.Get(RestPath("EchoString", {"x"}), {{"Authorization", "Bearer abc"}}).status, 401);
  reply = client.Get(RestPath("EchoString", {"x"}), {{"Authorization", "Basic bW92ZWw6czNuaEA6Zm9ydGU="}});
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.body, "{\"result\":[\"x\"]}");
}

TEST(HttpTls, ServesOverTlsWithTheConfiguredCertificate) {
  testsupport::TempDir keys;
  TestServer server([&] {
    rpctest::TestServerOptions options;
    options.settings = [&](rpc::RpcSettings& s) { rpctest::UseSelfSignedCertificate(keys.path(), s); };
    return options;
  }());
  HttpClient client(server.http(), true);
  rpctest::HttpReply reply = client.Get(RestPath("EchoString", {"seguro"}));
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.body, "{\"result\":[\"seguro\"]}");
  EXPECT_EQ(client.Get(RestPath("EchoString", {"de novo"})).sessionId(), reply.sessionId());
}

TEST(Shutdown, WaitsForTheCallsInFlight) {
  auto server = std::make_unique<TestServer>(rpctest::TestServerOptions{{}, rpctest::RegisterProbeMethods});
  rpctest::HttpReply slow;
  std::thread caller([&] {
    HttpClient client(server->http());
    slow = client.Get(RestPath("SolicitaFechamentoRestaurante", {"1", "0.5"}));
  });
  auto probe = server->erp().Connect();
  ASSERT_TRUE(rpctest::Eventually([&] {
    db::Query query(*probe);
    query.Open("SELECT count(*) AS n FROM pg_stat_activity WHERE query LIKE 'SELECT pg_sleep%'", {}, db::Sql::kNative);
    return query.row(0).Text("N") == "1";
  }));
  server->server().Stop();
  caller.join();
  EXPECT_EQ(slow.status, 200);
  EXPECT_EQ(slow.body, "{\"result\":[true]}");
}

TEST(Shutdown, LetsCallsFinishRollsBackAndClosesConnections) {
  auto server = std::make_unique<TestServer>(rpctest::TestServerOptions{{}, rpctest::RegisterProbeMethods});
  CreateProbeTable(*server);
  const int before = server->OpenDatabaseSessions();
  HttpClient client(server->http());
  EXPECT_EQ(client.Get(RestPath("CancelaPedido", {"1", "2", "3", "4", "5", "6"})).status, 200);
  server->server().Stop();
  EXPECT_EQ(server->OpenDatabaseSessions(), before);
  auto check = server->erp().Connect();
  EXPECT_EQ(check->ExecuteNative("DELETE FROM rpc_probe"), 0);  // the open insert was rolled back
  EXPECT_THROW(client.Get(RestPath("EchoString", {"x"})), std::runtime_error);
}

}  // namespace
