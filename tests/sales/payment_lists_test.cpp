// The payment list (per client and generic form-type pairs of the operator's default company) and
// the cancel-reason list over HTTP.
#include <gtest/gtest.h>

#include "sales_server.h"
#include "transfer/schema.h"

namespace {

using liststest::Column;
using salestest::CallList;
using salestest::LogFrom;
namespace TPagamento = transfer::TPagamento;
namespace TStatusCancela = transfer::TStatusCancela;
// Class identifier of the payment list, passed to each CallList in the Payments tests.
constexpr transfer::ClassId kPagamentos = transfer::TListaPagamento::Class;

// Operator 1's default company is 1; operator 2 has no default company. Operator 1 reaches client 10
// through a mobile-released category (client 11 only through one that is not, client 12 not at
// all); client 1 is the final consumer. Form 3 expired yesterday, form 2 expires today; type 2
// belongs to company 2, type 3 to no company.
constexpr const char* kPayments =
    "INSERT INTO empresa (id, nome_empresa) VALUES (1, 'Matriz'), (2, 'Filial');"
    "INSERT INTO operador (cd_operador, no_operador) VALUES (1, 'Ana'), (2, 'Bia');"
    "INSERT INTO operador_empresa (cd_operador, id, padrao) VALUES (1, 2, 'N'), (1, 1, 'S'), (2, 1, 'N');"
    "INSERT INTO parametro (chave, valor) VALUES ('COD_CLIENTE_CONSUMIDOR', '1');"
    "INSERT INTO categoria_cotacao_orcamento (cd_categoria, ds_categoria) VALUES (1, 'Varejo');"
    "INSERT INTO cliente (cd_cliente, no_cliente) VALUES (1, 'Consumidor'), (10, 'Mercado'), (11, 'Bar'), (12, 'Loja');"
    "INSERT INTO cliente_categoria_operador (cd_operador, cd_categoria, cd_cliente, ao_mobile) VALUES"
    " (1, 1, 10, 'S'), (1, 1, 11, 'N'), (2, 1, 10, 'S');"
    "INSERT INTO formas_de_pagamento (cd_forma_pagto, descricao, dt_vencimento) VALUES"
    " (1, 'Boleto', NULL), (2, 'Cartão', current_date), (3, 'Cheque', current_date - 1), (4, 'Dinheiro', NULL);"
    "INSERT INTO tipo_de_pagamento (cd_tipo_pagto, ds_tipo_pagto, id) VALUES"
    " (1, '30 dias', 1), (2, '60 dias', 2), (3, 'À vista', NULL);"
    "INSERT INTO formas_de_pagamento_tipo (cd_forma_pagto, cd_tipo_pagto) VALUES (4, 3), (1, 1), (1, 2), (3, 3);"
    "INSERT INTO cliente_forma_pagto_recusado (cd_cliente, cd_forma_pagto, ao_operacao_forma_pagto) VALUES"
    " (1, 4, 'V'), (10, 2, 'C'), (10, 1, 'V'), (10, 3, 'V'), (11, 1, 'V'), (12, 1, 'V');"
    "INSERT INTO tipo_pagto_cliente (cd_cliente, cd_forma_pagto, cd_tipo_pagto) VALUES (10, 1, 1), (1, 4, 3), (10, 3, "
    "3)";

// Rows are kept in answer order, unlike the sorted client addresses, so comparing with kOperator1
// also checks the order.
std::vector<std::string> Rows(const transfer::List& list) {
  std::vector<std::string> rows;
  for (const transfer::Record* e : list.items()) {
    rows.push_back(e->Get(TPagamento::FCd_Cliente) + "|" + e->Get(TPagamento::FCd_Forma_Pagto) + "|" +
                   e->Get(TPagamento::FDs_Forma_Pagto) + "|" + e->Get(TPagamento::FAo_Operacao_Forma_Pagto) + "|" +
                   e->Get(TPagamento::FCd_Tipo_Pagto) + "|" + e->Get(TPagamento::FDs_Tipo_Pagto));
  }
  return rows;
}

// Same setup as Clients: a fresh server loaded with kPayments, then an HTTP client on its
// endpoint.
class Payments : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = salestest::StartServer();
    server_->erp().Exec(kPayments);
    client_ = std::make_unique<rpctest::HttpClient>(server_->http());
  }
  std::unique_ptr<rpctest::TestServer> server_;
  std::unique_ptr<rpctest::HttpClient> client_;
};

// Expected rows for operator 1. Client 10 keeps Boleto with type 1 (company 1, the default) and
// Cartão, which has no type and expires today. Cheque expired yesterday, so it is gone for client
// 10 and as a generic pair. Boleto with type 2 belongs to company 2 and is dropped. Client 1 is
// the final consumer, and its row appears without any category link. Clients 11 and 12 are not
// reached. Rows with the same form description sit together, the client row before the generic
// one.
const std::vector<std::string> kOperator1{"10|1|Boleto|V|1|30 dias", "|1|Boleto||1|30 dias", "10|2|Cartão|C||",
                                          "1|4|Dinheiro|V|3|À vista", "|4|Dinheiro||3|À vista"};

TEST_F(Payments, ClientFormsAndGenericPairsOfTheDefaultCompanyNotExpired) {
  // The full list (empty vTipo) for operator 1, whose default company is 1.
  liststest::ListAnswer answer = CallList(*client_, "Pagamento", kPagamentos, "1", "");
  ASSERT_EQ(answer.status, 200) << answer.body;
  ASSERT_TRUE(answer.list);
  EXPECT_EQ(Rows(*answer.list), kOperator1);
  // One line per row. Generic pairs have an empty client and Cartão has an empty type, which
  // leaves blanks in the text.
  EXPECT_EQ(LogFrom(*server_, "Obtendo Pagamento - Cliente: 10 - Forma: Boleto - Tipo: 30 dias"),
            (std::vector<std::string>{"Obtendo Pagamento - Cliente: 10 - Forma: Boleto - Tipo: 30 dias",
                                      "Obtendo Pagamento - Cliente:  - Forma: Boleto - Tipo: 30 dias",
                                      "Obtendo Pagamento - Cliente: 10 - Forma: Cartão - Tipo: ",
                                      "Obtendo Pagamento - Cliente: 1 - Forma: Dinheiro - Tipo: À vista",
                                      "Obtendo Pagamento - Cliente:  - Forma: Dinheiro - Tipo: À vista",
                                      "Pagamentos - Processo Finalizado.", std::string(28, '-')}));
}

// The count, then five one-row pages. Boleto and Dinheiro each appear twice with the same
// description, and the pages must still give every row once, in full-list order.
TEST_F(Payments, CountAndPagesWithTiedDescriptionsGiveEveryRowOnce) {
  liststest::ListAnswer count = CallList(*client_, "Pagamento", kPagamentos, "1", "T");
  ASSERT_EQ(count.status, 200) << count.body;
  ASSERT_TRUE(count.list);
  ASSERT_EQ(count.list->items().size(), 1u);
  // The total 5 is the number of rows in kOperator1.
  EXPECT_EQ(count.list->items()[0]->Get(TPagamento::FQtd_Registro), "5");
  EXPECT_EQ(count.list->items()[0]->Get(TPagamento::FDs_Forma_Pagto), "");
  // Three lines: the total, the closing line and the dashes, with no per-row lines.
  EXPECT_EQ(LogFrom(*server_, "Preparando para receber pagamento. Total: 5").size(), 3u);
  std::vector<std::string> paged;
  for (int start = 1; start <= 5; ++start) {
    liststest::ListAnswer page = CallList(*client_, "Pagamento", kPagamentos, "1", "I", start, start);
    ASSERT_EQ(page.status, 200) << page.body;
    ASSERT_TRUE(page.list);
    for (const std::string& row : Rows(*page.list)) paged.push_back(row);
  }
  EXPECT_EQ(paged, kOperator1);
}

// An operator without a default company has an empty company identifier, which the database reads
// as null: NVL(TP.ID, null) = null holds for no type, so nothing is offered (not even the types
// without a company). The same for an operator code that matches no operator.
TEST_F(Payments, WithoutADefaultCompanyNothingPasses) {
  salestest::ExpectRefusedThenServed(*client_, "Pagamento", kPagamentos);
  // "2" has no default company, "99" matches no operator, and "" is empty. All three must give no
  // rows and a total of "0".
  for (const char* operador : {"2", "99", ""}) {
    liststest::ListAnswer answer = CallList(*client_, "Pagamento", kPagamentos, operador, "I", 1, 50);
    ASSERT_EQ(answer.status, 200) << answer.body;
    // No rows means no list object at all.
    EXPECT_FALSE(answer.list) << operador << ": " << answer.body;
    liststest::ListAnswer count = CallList(*client_, "Pagamento", kPagamentos, operador, "T");
    ASSERT_EQ(count.status, 200) << count.body;
    ASSERT_TRUE(count.list);
    EXPECT_EQ(count.list->items()[0]->Get(TPagamento::FQtd_Registro), "0") << operador;
  }
  // Company 2 by default: the client form of type 1 (company 1) no longer passes; forms without a
  // type and types without a company still do.
  server_->erp().Exec(
      "UPDATE operador_empresa SET padrao = CASE id WHEN 2 THEN 'S' ELSE 'N' END WHERE cd_operador = 1");
  liststest::ListAnswer answer = CallList(*client_, "Pagamento", kPagamentos, "1", "");
  ASSERT_EQ(answer.status, 200) << answer.body;
  ASSERT_TRUE(answer.list);
  // Client 10's Boleto row is dropped entirely, because its only type belongs to company 1. The
  // generic Boleto now shows type 2. Cartão (no type) and the Dinheiro pairs (type 3, no company)
  // are unchanged.
  EXPECT_EQ(Rows(*answer.list), (std::vector<std::string>{"|1|Boleto||2|60 dias", "10|2|Cartão|C||",
                                                          "1|4|Dinheiro|V|3|À vista", "|4|Dinheiro||3|À vista"}));
}

// The cancel-reason list does not filter by operator. The date argument only appears in the
// opening log line.
TEST(CancelReasons, AllReasonsByDescriptionThenCodeWithTheDateInTheOpeningLine) {
  auto server = salestest::StartServer();
  // Codes 3 and 1 share a description, so the order between them must come from the code.
  server->erp().Exec(
      "INSERT INTO motivo_cancelamento_venda (cd_motivo, ds_motivo) VALUES (2, 'Preço'), (3, 'Desistência'),"
      " (1, 'Desistência')");
  rpctest::HttpClient client(server->http());
  const transfer::ClassId kList = transfer::TListaStatusCancela::Class;
  // A non-numeric operator ("qualquer") still answers 200, so this list is not refused the way the
  // client list is. The last argument is the date written to the log.
  liststest::ListAnswer all = CallList(client, "StatusCancela", kList, "qualquer", "", 0, 0, "01/02/2026");
  ASSERT_EQ(all.status, 200) << all.body;
  ASSERT_TRUE(all.list);
  // Ordered by description, then code: Desistência 1, Desistência 3, Preço 2.
  EXPECT_EQ(Column(*all.list, TStatusCancela::FCd_Motivo), (std::vector<std::string>{"1", "3", "2"}));
  EXPECT_EQ(Column(*all.list, TStatusCancela::FDs_Motivo),
            (std::vector<std::string>{"Desistência", "Desistência", "Preço"}));
  EXPECT_EQ(LogFrom(*server, "Inicializando status cancela - Data: 01/02/2026"),
            (std::vector<std::string>{
                "Inicializando status cancela - Data: 01/02/2026", "Obtendo status de cancelamento: Desistência",
                "Obtendo status de cancelamento: Desistência", "Obtendo status de cancelamento: Preço",
                "Status de cancelamento - Processo Finalizado.", std::string(28, '-')}));

  // The date is copied as given, quote included, into the opening line, and an empty operator is
  // accepted.
  liststest::ListAnswer count = CallList(client, "StatusCancela", kList, "", "T", 0, 0, "x'y");
  ASSERT_EQ(count.status, 200) << count.body;
  ASSERT_TRUE(count.list);
  EXPECT_EQ(count.list->items()[0]->Get(TStatusCancela::FQtd_Registro), "3");
  EXPECT_EQ(LogFrom(*server, "Inicializando status cancela - Data: x'y"),
            (std::vector<std::string>{"Inicializando status cancela - Data: x'y",
                                      "Preparando para receber status de cancelamento. Total: 3",
                                      "Status de cancelamento - Processo Finalizado.", std::string(28, '-')}));
  // Fixes the suffix, class and empty operator, so Paged can vary only vTipo and the row range.
  const liststest::ListCall statusCancela = [&](const std::string& vTipo, int vInicio, int vFim) {
    return CallList(client, "StatusCancela", kList, "", vTipo, vInicio, vFim);
  };
  // The paged walk must return the same codes in the same order as the full list above.
  EXPECT_EQ(liststest::Paged(statusCancela, TStatusCancela::FCd_Motivo, 3, 1),
            (std::vector<std::string>{"1", "3", "2"}));

  // With the table empty, a page gives no list object, yet the closing line is still written.
  server->erp().Exec("DELETE FROM motivo_cancelamento_venda");
  liststest::ListAnswer none = CallList(client, "StatusCancela", kList, "", "I", 1, 10);
  ASSERT_EQ(none.status, 200) << none.body;
  EXPECT_FALSE(none.list);
  // The closing line is the last but one, just before the dashes.
  EXPECT_EQ(liststest::LogTexts(*server).end()[-2], "Status de cancelamento - Processo Finalizado.");
}

}  // namespace
