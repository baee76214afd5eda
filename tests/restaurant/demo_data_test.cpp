// The calls docs/restaurant.md shows work on the demo data and answer what it says.
#include <gtest/gtest.h>

#include "documented_answers.h"
#include "restaurant_fixture.h"

namespace {

TEST(RestaurantDemo, AnswersTheDocumentedCalls) {
  // Demo mode maps C:\ERP to the source tree's erp/demo/files and loads the demo data instead of
  // the fixture rows.
  auto s = restauranttest::Start(restauranttest::Data::kDemo);
  // What each answer holds, in the document's order.
  rpctest::ExpectDocumentedAnswers(*s->client, "restaurant.md",
                                   {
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
                                   });
  // After the documented calls, operator 1's working folder holds exactly these two files;
  // FileNames sorts them by name.
  EXPECT_EQ(restauranttest::Server::FileNames(s->WorkingFolder("1")),
            (std::vector<std::string>{"bebidas.png", "pratos.png"}));
}

}  // namespace
