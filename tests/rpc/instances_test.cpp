// Several instances behind one balancer: the instance tag that starts every session id, ids of
// another instance or forged ones answered like an expired session, and the device's address that a
// trusted balancer passes in X-Forwarded-For.
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "probe_methods.h"
#include "rpc/balancer.h"
#include "rpc/rpc_server.h"
#include "rpc_client.h"
#include "test_server.h"

namespace {

using rpctest::HttpClient;
using rpctest::RestPath;
using rpctest::TestServer;

constexpr const char* kExpired = R"({"SessionExpired":"Sessão expirada ou inexistente."})";

TEST(ClientAddress, ReadsForwardedForOnlyFromATrustedBalancerAndFromTheRight) {
  const std::vector<std::string> trusted{"10.0.0.5", "10.0.0.6", "::1"};
  const struct {
    const char* peer;
    const char* forwardedFor;
    const char* client;
  } cases[] = {
      {"10.0.0.5", "", "10.0.0.5"},                                // no header: the balancer itself
      {"10.0.0.5", "192.168.1.20", "192.168.1.20"},                // what the balancer appended
      {"10.0.0.5", " 192.168.1.20 ", "192.168.1.20"},
      {"203.0.113.9", "192.168.1.20", "203.0.113.9"},              // from anyone else: ignored
      {"10.0.0.5", "1.2.3.4, 192.168.1.20", "192.168.1.20"},       // what the device wrote itself is not taken
      {"10.0.0.5", "192.168.1.20,10.0.0.6", "192.168.1.20"},       // a second trusted hop is skipped
      {"10.0.0.5", "10.0.0.6,10.0.0.5", "10.0.0.6"},               // only balancers: the farthest
      {"10.0.0.5", "192.168.1.20, outro", "10.0.0.5"},             // not an address: the hop right of it
      {"10.0.0.5", "192.168.1.20,,10.0.0.6", "10.0.0.6"},
      {"10.0.0.5", "2001:DB8::1", "2001:db8::1"},                  // written as the socket would name it
      {"::1", "::ffff:192.168.1.20", "::ffff:192.168.1.20"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(rpc::ClientAddress(c.peer, c.forwardedFor, trusted), c.client) << c.peer << " / " << c.forwardedFor;
  EXPECT_EQ(rpc::ClientAddress("10.0.0.5", "192.168.1.20", {}), "10.0.0.5");
}

TEST(InstanceTag, OnlyPlainShortNames) {
  for (const char* good : {"a", "app-2", "NORTE_1", "0123456789abcdef"}) EXPECT_TRUE(rpc::ValidInstanceTag(good)) << good;
  for (const char* bad : {"", "a.b", "a b", "0123456789abcdefg", "ação", "a/b", "a,b", "a;b", "a\r\nX: y"})
    EXPECT_FALSE(rpc::ValidInstanceTag(bad)) << bad;
}

TestServer TaggedServer(const std::string& tag) {
  return TestServer({[tag](rpc::RpcSettings& s) { s.instance = tag; }, rpctest::RegisterProbeMethods});
}

TEST(Instances, EverySessionIdStartsWithTheTagAndAnIdOfAnotherOrAForgedOneIsAnExpiredSession) {
  TestServer server = TaggedServer("norte");
  server.erp().Exec("CREATE TABLE rpc_probe (id integer)");
  HttpClient device(server.http());
  ASSERT_EQ(device.Get(RestPath("EchoString", {"x"})).status, 200);
  const std::regex tagged("norte\\.[0-9a-f]{32}");
  EXPECT_TRUE(std::regex_match(device.session, tagged)) << device.session;
  HttpClient other(server.http());
  ASSERT_EQ(other.Get(RestPath("EchoString", {"x"})).status, 200);
  EXPECT_TRUE(std::regex_match(other.session, tagged)) << other.session;
  EXPECT_NE(other.session, device.session);

  const std::string random = device.session.substr(6);
  const std::string insert = RestPath("CancelaPedido", {"1", "2", "3", "4", "5", "6"});
  // Another instance's session (the balancer sent it here because that instance died), an id of this
  // instance it never gave, a forged tag, and ids no instance makes.
  for (const std::string& id :
       {"sul." + random, "norte." + std::string(32, '0'), "norte" + random, "../norte." + random, std::string("norte."),
        "norte." + random + "x", "<b>norte</b>." + random, std::string(4000, 'n') + "." + random, std::string("\"")}) {
    HttpClient stranger(server.http());
    stranger.session = id;
    for (const std::string& target : {RestPath("EchoString", {"x"}), insert}) {
      const rpctest::HttpReply reply = stranger.Get(target);
      EXPECT_EQ(reply.status, 403) << id.substr(0, 40) << " " << target;
      EXPECT_EQ(reply.body, kExpired) << id.substr(0, 40);
      EXPECT_TRUE(reply.header("pragma").empty()) << id.substr(0, 40);
    }
    const rpctest::HttpReply close = stranger.Get("/datasnap/rest/DSAdmin/CloseSession/");
    EXPECT_EQ(close.status, 403) << id.substr(0, 40);
    EXPECT_EQ(close.body, kExpired);
  }
  // None of them ran anything, and the real sessions go on.
  EXPECT_EQ(device.Get(RestPath("RetornaSQLItensLogistica", {"1", "V", "2"})).body, R"({"result":["0"]})");
  EXPECT_EQ(server.server().sessions().size(), 2u);
  EXPECT_EQ(other.Get(RestPath("EchoString", {"y"})).body, R"({"result":["y"]})");

  // An expired session of this instance gets the very same answer.
  HttpClient closing(server.http());
  ASSERT_EQ(closing.Get(RestPath("EchoString", {"x"})).status, 200);
  EXPECT_EQ(closing.Get("/datasnap/rest/DSAdmin/CloseSession/").body, R"({"result":[true]})");
  const rpctest::HttpReply gone = closing.Get(RestPath("EchoString", {"x"}));
  EXPECT_EQ(gone.status, 403);
  EXPECT_EQ(gone.body, kExpired);
}

TEST(Instances, WithoutATagIdsAreTheRandomPartAlone) {
  TestServer server;
  HttpClient device(server.http());
  ASSERT_EQ(device.Get(RestPath("EchoString", {"x"})).status, 200);
  EXPECT_TRUE(std::regex_match(device.session, std::regex("[0-9a-f]{32}"))) << device.session;
}

// Two devices behind one balancer at 127.0.0.1, with one session allowed per client address: each
// device keeps its session only when the server counts the devices' own addresses.
struct BehindBalancer {
  explicit BehindBalancer(std::vector<std::string> trusted)
      : server(TestServer({[trusted](rpc::RpcSettings& s) {
                             s.maxSessionsPerAddress = 1;
                             s.trustedProxies = trusted;
                             s.user = "movel";
                             s.password = "segredo";
                           },
                           {},
                           false})) {}

  // Both devices call in turn through the balancer; true when both kept their first session.
  bool BothKeepTheirSessions(const std::string& localAddress = "127.0.0.1") {
    HttpClient first(server.http()), second(server.http());
    first.ConnectFrom(localAddress);
    second.ConnectFrom(localAddress);
    bool kept = true;
    for (int round = 0; round < 2; ++round) {
      kept = first.Get(echo, Forwarded("192.168.7.1")).status == 200 && kept;
      kept = second.Get(echo, Forwarded("192.168.7.2")).status == 200 && kept;
    }
    return kept;
  }

  static std::map<std::string, std::string> Forwarded(const std::string& device, bool rightCredentials = true) {
    return {{"X-Forwarded-For", device},
            {"Authorization", rightCredentials ? "Basic bW92ZWw6c2VncmVkbw==" : "Basic bW92ZWw6ZXJyYWRh"}};
  }

  TestServer server;
  const std::string echo = RestPath("EchoString", {"x"});
};

TEST(Instances, TheSessionCapCountsTheAddressATrustedBalancerForwards) {
  BehindBalancer trusting({"127.0.0.1"});
  EXPECT_TRUE(trusting.BothKeepTheirSessions());
  std::set<std::string> addresses;
  for (const auto& session : trusting.server.server().sessions().List()) addresses.insert(session->address());
  EXPECT_EQ(addresses, (std::set<std::string>{"192.168.7.1", "192.168.7.2"}));

  // Without the setting the header is ignored: both devices are the balancer's one address...
  BehindBalancer ignoring({});
  EXPECT_FALSE(ignoring.BothKeepTheirSessions());
  // ...and so it is when the request comes from an address the setting does not name.
  BehindBalancer other({"127.0.0.1"});
  EXPECT_FALSE(other.BothKeepTheirSessions("127.0.0.2"));
}

TEST(Instances, TheLoginLockoutOfOneDeviceBehindATrustedBalancerLeavesTheOthersAlone) {
  BehindBalancer trusting({"127.0.0.1"});
  HttpClient balancer(trusting.server.http());
  for (int i = 0; i < rpc::AuthFailures::kFreeFailures; ++i)
    EXPECT_EQ(balancer.Get(trusting.echo, BehindBalancer::Forwarded("192.168.7.1", false)).status, 401) << i;
  EXPECT_EQ(balancer.Get(trusting.echo, BehindBalancer::Forwarded("192.168.7.1")).status, 429);
  EXPECT_EQ(balancer.Get(trusting.echo, BehindBalancer::Forwarded("192.168.7.2")).status, 200);
  EXPECT_NE(trusting.server.Log().find("Autenticação recusada: endereço 192.168.7.1 (HTTP)"), std::string::npos);
}

}  // namespace
