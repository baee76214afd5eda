// The calls docs/serviceorders.md shows work on the demo data and do what it says.
#include <gtest/gtest.h>

#include "documented_answers.h"
#include "serviceorders_fixture.h"
#include "transfer/schema.h"

namespace {

using Texts = std::vector<std::string>;
namespace O = transfer::TOrdemServico;

TEST(ServiceOrdersDemo, AnswersTheDocumentedCalls) {
  auto s = serviceorderstest::Start(serviceorderstest::Data::kDemo);
  // What each answer holds, in the document's order.
  rpctest::ExpectDocumentedAnswers(*s->client, "serviceorders.md",
                                   {"\"FQtd_Registro\":\"4\"", "SPR-12K-0042", "Bruno Lima", "{\"result\":[true]}",
                                    "{\"result\":[true]}", "\"FNreg\":\"97712\""});
  EXPECT_EQ(s->Files(), (Texts{"Uploads/Servicos/Apropriacoes/Assinatura/AssinaturaOS_100001.jpg",
                               "Uploads/Servicos/Apropriacoes/Assinatura/AssinaturaOS_97701.jpg",
                               "Uploads/Servicos/Apropriacoes/Fotos/FotosOS_1.jpg"}));
  // 97711's only appropriation is closed; 97712 has Bruno's new one, with its signature.
  const liststest::ListAnswer after = serviceorderstest::CallOrdens(*s, "2", "I", "", 1, 10);
  ASSERT_TRUE(after.list) << after.body;
  EXPECT_EQ(liststest::Column(*after.list, O::FNreg), (Texts{"97712", "97713", "97721", "97731"}));
  EXPECT_FALSE(after.list->items()[0]->Get(O::FImagem_Assinatura).empty());
}

}  // namespace
