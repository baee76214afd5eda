// The calls docs/purchases.md shows work on the demo data and do what it says.
#include <gtest/gtest.h>

#include "purchases_fixture.h"
#include "tests/support/documented_calls.h"

namespace {

using Texts = std::vector<std::string>;

// Runs each call documented in purchases.md against the demo data and checks what it leaves. Rows
// come back as "|"-joined columns with NULL as empty, so "CMP-LUVA|" is a product row without a
// last purchase quantity.
TEST(DemoData, AnswersTheDocumentedCalls) {
  auto s = purchasestest::Start(purchasestest::Data::kDemo);
  const std::vector<testsupport::DocumentedCall> calls = testsupport::DocumentedCalls("purchases.md");
  // Pins the document to two calls, so adding or removing one there fails here until these
  // expectations follow.
  ASSERT_EQ(calls.size(), 2u);
  for (const testsupport::DocumentedCall& call : calls)
    EXPECT_EQ(s->Upload(call.PostedMethod(), call.body).body, "{\"result\":[true]}") << call.target;
  EXPECT_EQ(s->Rows("SELECT nr_solicitacao, cd_operador FROM solicitacao_compra ORDER BY 1"), (Texts{"1|1", "2|1"}));
  EXPECT_EQ(s->Rows("SELECT cd_produto, qtd_ultima_compra FROM itens_solicitacao_compra ORDER BY nreg"),
            (Texts{"CMP-PAPEL|40", "CMP-TONER|2", "CMP-LUVA|"}));
  // Files are listed relative to the ERP folder.
  EXPECT_EQ(s->Files(), (Texts{"Uploads/DadosCadastrais/9750/1 - Termo de consentimento LGPD/LGPD_9750_1.jpg",
                               "Uploads/DadosCadastrais/Fornecedor/9700/1_ENTRADA_9711.jpg",
                               "Uploads/DadosCadastrais/Fornecedor/9701/2_SERVTER_9730_9701.jpg"}));
  EXPECT_EQ(s->Rows("SELECT cd_fornecedor, tipo, chave, nome_anexo FROM dados_cadastrais_fornecedor ORDER BY 1"),
            (Texts{"9700|E|9711|Nota da entrega", "9701|ST|9730|2_SERVTER_9730_9701.jpg"}));
}

}  // namespace
