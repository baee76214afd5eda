// Reading request targets: contexts, class and method, verb mapping, quoted names, arguments.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "rpc/http_target.h"

namespace {

using rpc::HttpVerb;

struct TargetCase {
  const char* target;
  HttpVerb verb;
  const char* className;
  const char* method;
  std::vector<std::string> args;
};

class ParsesTargets : public testing::TestWithParam<TargetCase> {};

TEST_P(ParsesTargets, Case) {
  const TargetCase& c = GetParam();
  rpc::TargetError error;
  std::optional<rpc::RestTarget> target = rpc::ParseRestTarget(c.target, c.verb, "datasnap", "rest", error);
  ASSERT_TRUE(target) << c.target << ": " << error.message;
  EXPECT_EQ(target->className, c.className);
  EXPECT_EQ(target->methodName, c.method);
  EXPECT_EQ(target->args, c.args);
}

INSTANTIATE_TEST_SUITE_P(
    RestTargets, ParsesTargets,
    testing::Values(
        TargetCase{
            "/datasnap/rest/TServerMethods1/EchoString/abc/", HttpVerb::Get, "TServerMethods1", "EchoString", {"abc"}},
        TargetCase{
            "/datasnap/rest/TServerMethods1/EchoString/abc", HttpVerb::Get, "TServerMethods1", "EchoString", {"abc"}},
        // The closing "/" leaves no argument; an empty segment before it is the empty text.
        TargetCase{"/datasnap/rest/TServerMethods1/EchoString//", HttpVerb::Get, "TServerMethods1", "EchoString", {""}},
        TargetCase{"/datasnap/rest/TServerMethods1/GetPlatform/", HttpVerb::Get, "TServerMethods1", "GetPlatform", {}},
        TargetCase{"/datasnap/rest/C/M/a//b/", HttpVerb::Get, "C", "M", {"a", "", "b"}},
        // Decoding happens after splitting: an encoded slash stays inside its argument.
        TargetCase{"/datasnap/rest/C/M/a%2Fb/c%20d/", HttpVerb::Get, "C", "M", {"a/b", "c d"}},
        TargetCase{"/datasnap/rest/C/M/%C3%A7%C3%A3o/", HttpVerb::Get, "C", "M", {"ção"}},
        TargetCase{"/datasnap/rest/C/M/a+b/", HttpVerb::Get, "C", "M", {"a+b"}},
        TargetCase{"/DataSnap/REST/C/M/", HttpVerb::Get, "C", "M", {}},
        TargetCase{"/datasnap/rest/C/Pedido/", HttpVerb::Post, "C", "updatePedido", {}},
        TargetCase{"/datasnap/rest/C/Pedido/", HttpVerb::Put, "C", "acceptPedido", {}},
        TargetCase{"/datasnap/rest/C/Pedido/", HttpVerb::Delete, "C", "cancelPedido", {}},
        // A quoted name is taken verbatim, raw or encoded.
        TargetCase{"/datasnap/rest/C/\"SincronizarPedido\"/", HttpVerb::Post, "C", "SincronizarPedido", {}},
        TargetCase{"/datasnap/rest/C/%22SincronizarPedido%22/", HttpVerb::Put, "C", "SincronizarPedido", {}},
        TargetCase{"/datasnap/rest/C/M/x/?json=true", HttpVerb::Get, "C", "M", {"x"}}));

TEST(RestTarget, ReadsTheQueryFlags) {
  rpc::TargetError error;
  auto target =
      rpc::ParseRestTarget("/datasnap/rest/C/M/?json=true&ascii=TRUE", HttpVerb::Get, "datasnap", "rest", error);
  ASSERT_TRUE(target);
  EXPECT_TRUE(target->jsonStream);
  EXPECT_TRUE(target->asciiJson);
  target = rpc::ParseRestTarget("/datasnap/rest/C/M/?json=false", HttpVerb::Get, "datasnap", "rest", error);
  ASSERT_TRUE(target);
  EXPECT_FALSE(target->jsonStream);
}

TEST(RestTarget, RefusesTargetsOutsideTheContextsOrMalformed) {
  struct Refused {
    const char* target;
    int status;
  };
  for (const Refused& r : {Refused{"/", 404}, Refused{"/datasnap/rest/C", 404}, Refused{"/datasnap/rest/C/", 404},
                           Refused{"/other/rest/C/M/", 404}, Refused{"datasnap/rest/C/M/", 404},
                           Refused{"/datasnap/rest//M/", 404}, Refused{"/datasnap/rest/C/M/%4/", 400},
                           Refused{"/datasnap/rest/C/M/%zz/", 400}, Refused{"/datasnap/rest/C/M/%", 400}}) {
    rpc::TargetError error;
    EXPECT_FALSE(rpc::ParseRestTarget(r.target, HttpVerb::Get, "datasnap", "rest", error)) << r.target;
    EXPECT_EQ(error.status, r.status) << r.target;
  }
}

TEST(RestTarget, UsesTheConfiguredContexts) {
  rpc::TargetError error;
  EXPECT_TRUE(rpc::ParseRestTarget("/sync/api/C/M/", HttpVerb::Get, "sync", "api", error));
  EXPECT_FALSE(rpc::ParseRestTarget("/datasnap/rest/C/M/", HttpVerb::Get, "sync", "api", error));
}

}  // namespace
