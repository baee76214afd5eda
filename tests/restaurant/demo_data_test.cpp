// The calls docs/restaurant.md shows work on the demo data and answer what it says.
#include <gtest/gtest.h>

#include <regex>

#include "restaurant_fixture.h"

namespace {

struct Call {
  std::string target;  // after $base/
  std::string body;    // a POST's body; empty for a GET
};

// The document's curl calls, in order.
std::vector<Call> DocumentedCalls() {
  const std::string doc = testsupport::ReadFile(testsupport::SourceDir() / "docs" / "restaurant.md");
  std::vector<Call> calls;
  const std::regex curl(R"re(curl -s (?:-X POST )?"\$base/([^"]*)"(?: -d '([^']*)')?)re");
  for (auto match = std::sregex_iterator(doc.begin(), doc.end(), curl); match != std::sregex_iterator(); ++match) {
    calls.push_back({(*match)[1].str(), (*match)[2].str()});
  }
  return calls;
}

TEST(RestaurantDemo, AnswersTheDocumentedCalls) {
  auto s = restauranttest::Start(restauranttest::Data::kDemo);
  const std::vector<Call> calls = DocumentedCalls();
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
