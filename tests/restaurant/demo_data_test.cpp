// The calls docs/restaurant.md shows work on the demo data and answer what it says.
#include <gtest/gtest.h>

#include "restaurant_fixture.h"
#include "tests/support/documented_calls.h"

namespace {

TEST(RestaurantDemo, AnswersTheDocumentedCalls) {
  auto s = restauranttest::Start(restauranttest::Data::kDemo);
  const std::vector<testsupport::DocumentedCall> calls = testsupport::DocumentedCalls("restaurant.md");
  // What each answer holds, in the document's order.
  const std::vector<std::string> expected = {
      "Varanda 05",
      "\"FQtd_Registro\":\"4\"",
      "Couve extra",
      "Feijoada",
      "FQtd_Imagem",
      "Bebidas",
      "QUARTA",
      "{\"result\":[\"\"]}",
      "{\"result\":[\"Comanda já vinculada ao cliente\"]}",
      "{\"result\":[true]}",
      "{\"result\":[true]}",
      "Feijoada",
      "{\"result\":[true]}",
      "{\"result\":[\"Mesa bloqueada\"]}",
  };
  ASSERT_EQ(calls.size(), expected.size());
  for (std::size_t i = 0; i < calls.size(); ++i) {
    const std::string target = "/datasnap/rest/TServerMethods1/" + calls[i].target;
    const rpctest::HttpReply reply =
        calls[i].body.empty() ? s->client->Get(target) : s->client->Request("POST", target, calls[i].body);
    EXPECT_EQ(reply.status, 200) << calls[i].target;
    EXPECT_NE(reply.body.find(expected[i]), std::string::npos) << calls[i].target << ": " << reply.body.substr(0, 400);
  }
  EXPECT_EQ(restauranttest::Server::FileNames(s->WorkingFolder("1")),
            (std::vector<std::string>{"bebidas.png", "pratos.png"}));
}

}  // namespace
