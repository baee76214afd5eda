// The server's registration of method bodies: every published method has one, every body a module
// registers names a published method, and start-up can tell which published methods have none.
#include <gtest/gtest.h>

#include "rpc/registry.h"
#include "service/method_bodies.h"
#include "session/methods.h"

namespace {

TEST(MethodBodies, TheServerHasABodyForEveryPublishedMethod) {
  rpc::Registry registry;
  ASSERT_NO_THROW(service::RegisterMethodBodies(registry, "/nonexistent", nullptr));
  for (const char* method : {"EchoString", "Checa_Parametro", "GetListaOperador", "GetJSONListaParametro",
                             "RetornaSelect", "SincronizarPedido", "CancelaPedido", "SincronizarApropriacao"}) {
    EXPECT_TRUE(registry.Has(*rpc::FindMethod(method))) << method;
  }
  EXPECT_EQ(service::MethodsWithoutBodyLine(registry), "");
}

// A server built with only some of the bodies (a registry of the test's own): start-up names the rest.
TEST(MethodBodies, StartUpNamesThePublishedMethodsThatHaveNoBody) {
  rpc::Registry registry;
  const session::MethodBody body = [](session::TServerMethods1&, rpc::Call&) { return rpc::Result::None(); };
  session::Publish(registry, "EchoString", body);
  session::Publish(registry, "SincronizarApropriacao", body);
  const std::vector<const rpc::MethodSpec*> missing = registry.MethodsWithoutBody();
  const std::string line = service::MethodsWithoutBodyLine(registry);
  EXPECT_EQ(
      line.rfind("Métodos publicados ainda não disponíveis neste servidor (" + std::to_string(missing.size()) + "): ",
                 0),
      0u)
      << line;
  EXPECT_FALSE(missing.empty());
  for (const rpc::MethodSpec* method : missing) {
    EXPECT_FALSE(registry.Has(*method));
    EXPECT_NE(line.find(method->name), std::string::npos) << method->name;
  }
  EXPECT_EQ(line.find("EchoString"), std::string::npos);
  EXPECT_EQ(line.find("SincronizarApropriacao"), std::string::npos);
}

TEST(MethodBodies, ABodyForAnUnpublishedOrMisspelledNameOrTwiceFailsAtRegistration) {
  rpc::Registry registry;
  const session::MethodBody body = [](session::TServerMethods1&, rpc::Call&) { return rpc::Result::None(); };
  EXPECT_THROW(session::Publish(registry, "NaoExiste", body), std::logic_error);
  EXPECT_THROW(session::Publish(registry, "echostring", body), std::logic_error);
  session::Publish(registry, "EchoString", body);
  EXPECT_THROW(session::Publish(registry, "EchoString", body), std::logic_error);
}

}  // namespace
