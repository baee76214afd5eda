// The framed TCP transport end to end: one session per connection.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "probe_methods.h"
#include "rpc_client.h"
#include "test_server.h"
#include "tests/support/erp_database.h"

namespace {

using rpctest::TcpClient;
using rpctest::TestServer;

// A test server whose settings settings changes.
TestServer ServerWith(const std::function<void(rpc::RpcSettings&)>& settings) {
  // Only the settings hook is filled; the registry hook stays empty and the database stays on, so
  // these servers carry just what the TestServer constructor always registers plus whatever the
  // module factory provides.
  rpctest::TestServerOptions options;
  options.settings = settings;
  return TestServer(options);
}

TEST(TcpTransport, CallsMethodsWithTheSameEnvelopes) {
  // Aggregate order is settings then registry: default settings, the probe methods added, and the
  // database left on.
  TestServer server({{}, rpctest::RegisterProbeMethods});
  TcpClient client(server.tcp());
  EXPECT_EQ(client.Call(R"({"method":"TServerMethods1.EchoString","params":["Olá"]})"), R"({"result":["Olá"]})");
  // The lowercase class and method names reach the same method, so lookup here does not depend on
  // letter case.
  EXPECT_EQ(client.Call(R"({"method":"tservermethods1.formatafone","params":["1133334444","19"]})"),
            R"({"result":["(11) 3333-4444"]})");
  EXPECT_EQ(client.Call(R"({"method":"TServerMethods1.SincronizarPedido","params":[{"a":[1]}]})"),
            R"({"result":[9,true]})");
  // A byte result arrives as its length and then an array of byte values; the 10 matches the ten
  // entries.
  EXPECT_EQ(client.Call(R"({"method":"TServerMethods1.GerarPDF","params":["P","1","A","7"]})"),
            R"({"result":[10,[37,80,68,70,45,112,114,111,98,101]]})");
  // A method that fails answers with an error envelope carrying its message instead of a result
  // array.
  EXPECT_EQ(client.Call(R"({"method":"TServerMethods1.F_Gera_Lote","params":["X"]})"),
            R"({"error":"falha de teste: X"})");
  EXPECT_EQ(client.Call(R"({"method":"DSAdmin.GetPlatformName","params":[]})"), R"({"result":["Linux"]})");
  EXPECT_EQ(client.Call(R"({"method":"TServerMethods1.EchoString","params":["ç"],"ascii":true})"),
            R"({"result":["\u00e7"]})");
  // The frame is parsed in its own buffer: escapes shorten each text where it stands, and what follows
  // still reads whole (a text argument, and a JSON argument written back as {"a":"ç\"x","b":"/"}).
  EXPECT_EQ(client.Call(R"({"method":"TServerMethods1.EchoString","params":["O\u006c\u00e1 \"x\"\/"],"ascii":false})"),
            R"({"result":["Olá \"x\"/"]})");
  // The first number tracks the UTF-8 byte length of the JSON argument as written back: 9 for
  // {"a":[1]}, and 21 for {"a":"ç\"x","b":"/"}, where ç takes two bytes and \" stays escaped.
  EXPECT_EQ(client.Call(R"({"method":"TServerMethods1.SincronizarPedido","params":[{"a":"\u00e7\"x","b":"\/"}]})"),
            R"({"result":[21,true]})");

  // Bad requests get an error and the connection goes on.
  for (const char* bad :
       {R"({"method":"TServerMethods1.Nada","params":[]})", R"({"method":"EchoString"})", R"({"params":[]})",
        R"({"method":"TServerMethods1.EchoString","params":[]})",
        R"({"method":"TServerMethods1.GetJSONListaModulo","params":["d","1","I","x",1]})", "[1,2", "42"}) {
    // An empty optional would mean the server closed the connection, which bad requests must not
    // cause.
    const std::optional<std::string> answer = client.Call(bad);
    ASSERT_TRUE(answer) << bad;
    // rfind from position 0 only matches at the start, so this is a prefix test for an error
    // envelope.
    EXPECT_EQ(answer->rfind("{\"error\":", 0), 0u) << bad << " -> " << *answer;
  }
  // The same connection still answers normally after every bad request above.
  EXPECT_EQ(client.Call(R"({"method":"TServerMethods1.EchoString","params":["ainda"]})"), R"({"result":["ainda"]})");
}

TEST(TcpTransport, OneConnectionIsOneSessionAndKeepsItsOpenTransaction) {
  TestServer server({{}, rpctest::RegisterProbeMethods});
  // CancelaPedido on a leaves a row here that a counts as 1 while b counts 0, so the row sits in
  // a's open transaction.
  server.erp().Exec("CREATE TABLE rpc_probe (id integer)");
  // Baseline taken before any client connects, so later counts are relative to the server's own
  // idle connections.
  const int before = server.OpenDatabaseSessions();
  // Held by pointer so this client can be destroyed halfway through while b lives on.
  auto a = std::make_unique<TcpClient>(server.tcp());
  TcpClient b(server.tcp());
  // The probe answer is stable within one connection and differs between connections, which is how
  // the test tells sessions apart.
  const auto pid = [](TcpClient& c) {
    return c.Call(R"({"method":"TServerMethods1.VerificaStatusComandaMesa","params":["a","b","c"]})");
  };
  EXPECT_EQ(a->Call(R"({"method":"TServerMethods1.CancelaPedido","params":["1","2","3","4","5","6"]})"),
            R"({"result":[true]})");
  const auto pidA1 = pid(*a), pidB = pid(b), pidA2 = pid(*a);
  EXPECT_EQ(pidA1, pidA2);
  EXPECT_NE(pidA1, pidB);
  const char* count = R"({"method":"TServerMethods1.RetornaSQLItensLogistica","params":["1","2","3"]})";
  EXPECT_EQ(a->Call(count), R"({"result":["1"]})");
  EXPECT_EQ(b.Call(count), R"({"result":["0"]})");
  // Each connected client holds one database connection of its own.
  EXPECT_EQ(server.OpenDatabaseSessions(), before + 2);

  // Disconnecting ends the session: its transaction is rolled back and its connection given back.
  a->Close();
  // Destroying the client after Close releases its socket; the server then tears the session down
  // on its own thread, hence the polling below.
  a.reset();
  EXPECT_TRUE(rpctest::Eventually([&] { return server.server().sessions().size() == 1; }));
  // b still counts 0, so a's row was never committed when its session ended.
  EXPECT_TRUE(rpctest::Eventually([&] { return b.Call(count) == R"({"result":["0"]})"; }));
  // The count stays at before + 2: the ended session's database connection is returned to the
  // pool, not closed.
  EXPECT_EQ(server.OpenDatabaseSessions(), before + 2);
}

TEST(TcpTransport, RefusesOversizedFramesAndClosesTheConnection) {
  TestServer server = ServerWith([](rpc::RpcSettings& s) { s.maxBodyBytes = 1000; });
  TcpClient client(server.tcp());
  // Big-endian length prefix: 0x10 in the third byte is 16 × 256 = 4096, over the 1000-byte limit,
  // so the header alone is answered and no body is sent.
  std::string header = {'\0', '\0', '\x10', '\0'};  // 4096 bytes announced
  const std::optional<std::string> answer = client.raw(header);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->rfind("{\"error\":", 0), 0u);
  // After refusing the frame the server closes the connection, so the next call gets nothing back.
  EXPECT_FALSE(client.Call(R"({"method":"TServerMethods1.EchoString","params":["x"]})"));
}

TEST(TcpTransport, TheFirstFrameAuthenticatesWhenAUserIsConfigured) {
  TestServer server = ServerWith([](rpc::RpcSettings& s) {
    s.user = "movel";
    s.password = "segredo";
  });
  const char* echo = R"({"method":"TServerMethods1.EchoString","params":["x"]})";
  TcpClient anonymous(server.tcp());
  // Without a configured-user match, the first frame is refused whatever it asks for.
  EXPECT_EQ(anonymous.Call(echo)->rfind("{\"error\":", 0), 0u);
  EXPECT_FALSE(anonymous.Call(echo));  // closed

  TcpClient wrong(server.tcp());
  // A wrong password is answered with an error and the connection is dropped like the anonymous
  // one.
  EXPECT_EQ(wrong.Call(R"({"auth":{"user":"movel","password":"errada"}})")->rfind("{\"error\":", 0), 0u);
  EXPECT_FALSE(wrong.Call(echo));

  TcpClient right(server.tcp());
  // Successful authentication answers [true]; only then are method calls served on that
  // connection.
  EXPECT_EQ(right.Call(R"({"auth":{"user":"movel","password":"segredo"}})"), R"({"result":[true]})");
  EXPECT_EQ(right.Call(echo), R"({"result":["x"]})");
}

// A client that has not proved itself gets only a small frame; once authenticated, the full size,
// and a frame that arrives a few bytes at a time is read whole.
TEST(TcpTransport, TheFrameLimitGrowsOnceAuthenticatedAndASplitFrameIsReadWhole) {
  TestServer server = ServerWith([](rpc::RpcSettings& s) {
    s.user = "movel";
    s.password = "segredo";
    // Before authentication frames are capped at 100 bytes; afterwards maxBodyBytes applies.
    s.preAuthFrameBytes = 100;
    s.maxBodyBytes = 10000;
  });
  // 500 characters put the request far above the 100-byte pre-auth cap and well under 10000.
  const std::string text(500, 'x');
  const std::string echo = R"({"method":"TServerMethods1.EchoString","params":[")" + text + "\"]}";

  TcpClient early(server.tcp());
  // The refusal text names the limit in force at that moment.
  EXPECT_EQ(early.Call(echo), R"({"error":"Quadro maior que o limite de 100 bytes."})");
  EXPECT_FALSE(early.Call(echo));  // closed

  TcpClient client(server.tcp());
  ASSERT_EQ(client.Call(R"({"auth":{"user":"movel","password":"segredo"}})"), R"({"result":[true]})");
  // The request is 553 bytes (50 before the text, 500 x's, 3 after), so the prefix is 0x00 0x00
  // 0x02 0x29 and the frame is 557 bytes.
  const auto n = static_cast<std::uint32_t>(echo.size());
  const std::string frame = std::string{static_cast<char>(n >> 24), static_cast<char>(n >> 16),
                                        static_cast<char>(n >> 8), static_cast<char>(n)} +
                            echo;
  std::size_t at = 0;
  // Pieces of 7 bytes go out while more than 7 remain; with 557 bytes the loop stops at 553,
  // leaving 4 bytes for the last send.
  for (; at + 7 < frame.size(); at += 7) {
    ASSERT_TRUE(client.Send(frame.substr(at, 7)));
    // A short pause every ten pieces makes the server see the frame across several separate reads.
    if (at % 70 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // raw sends the final 4 bytes and reads the answer, which only comes once the whole frame is
  // assembled.
  EXPECT_EQ(client.raw(frame.substr(at)), R"({"result":[")" + text + "\"]}");
}

// Framed calls over a TLS connection that trusts any certificate (the test's own); the last answer.
std::string TlsCall(std::uint16_t port, const std::vector<std::string>& requests) {
  TcpClient client(port, /*tls=*/true);
  std::string last;
  // A closed connection becomes the text "(closed)", so the comparison shows it instead of
  // throwing on an empty optional.
  for (const std::string& json : requests) last = client.Call(json).value_or("(closed)");
  return last;
}

TEST(TcpTransport, SpeaksTlsWithTheHttpListenersCertificate) {
  testsupport::TempDir keys;
  // keys is declared before server and so outlives it, and the lambda runs inside the constructor,
  // so capturing by reference holds.
  TestServer server = ServerWith([&](rpc::RpcSettings& s) {
    rpctest::UseSelfSignedCertificate(keys.path(), s);
    s.user = "movel";
    s.password = "segredo";
  });
  EXPECT_EQ(TlsCall(server.tcp(), {R"({"auth":{"user":"movel","password":"segredo"}})",
                                   R"({"method":"TServerMethods1.EchoString","params":["cifrado"]})"}),
            R"({"result":["cifrado"]})");
  // A client that sends its password in clear gets nothing back.
  TcpClient plain(server.tcp());
  // With a certificate set, the TCP port expects TLS, so a plain frame never gets an answer frame.
  EXPECT_FALSE(plain.Call(R"({"auth":{"user":"movel","password":"segredo"}})"));
}

}  // namespace

namespace {

TEST(TcpTransport, ClosesIdleConnectionsAndEndsTheirSessions) {
  // Built by an immediately invoked lambda because options needs both the registry and a settings
  // hook.
  rpctest::TestServer server([] {
    rpctest::TestServerOptions options;
    options.registry = rpctest::RegisterProbeMethods;
    options.settings = [](rpc::RpcSettings& s) { s.idleConnectionTimeout = std::chrono::milliseconds(200); };
    return options;
  }());
  const int before = server.OpenDatabaseSessions();
  rpctest::TcpClient client(server.tcp());
  const auto pid = client.Call(R"({"method":"TServerMethods1.VerificaStatusComandaMesa","params":["a","b","c"]})");
  // The call must succeed first, so the session and its database connection exist before going
  // idle.
  ASSERT_TRUE(pid && pid->rfind("{\"result\":", 0) == 0) << pid.value_or("closed");
  EXPECT_EQ(server.OpenDatabaseSessions(), before + 1);
  // With no traffic, 200 ms of idleness ends the session; Eventually gives up after ten seconds.
  EXPECT_TRUE(rpctest::Eventually([&] { return server.server().sessions().size() == 0; }));
  // The idle connection was closed, so this call gets nothing back.
  EXPECT_FALSE(client.Call(R"({"method":"TServerMethods1.EchoString","params":["y"]})"));
}

}  // namespace
