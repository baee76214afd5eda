// The contract price list over HTTP: items of the valid own contracts of the operator's clients and
// of the valid standard contracts they follow.
#include <gtest/gtest.h>

#include "sales_server.h"
#include "transfer/schema.h"

namespace {

using salestest::CallList;
using salestest::LogFrom;
namespace TContrato = transfer::TContratoProduto;
constexpr transfer::ClassId kContratos = transfer::TListaContratoProduto::Class;

// Operator 1 reaches clients 10 and 11, not 12. Own contracts: 1 (client 10, open-ended) with a
// product, an inactive product, an item whose product does not exist, a service, an inactive
// service, an account plan and a group; 2 (client 10) ended yesterday; 3 of client 12; 4 (client
// 11) starts tomorrow. Standard contracts: 1 (ends today) followed by clients 11 and 12; 2 (ended
// yesterday) followed by client 10.
constexpr const char* kContracts =
    "INSERT INTO operador (cd_operador, no_operador) VALUES (1, 'Ana');"
    "INSERT INTO categoria_cotacao_orcamento (cd_categoria, ds_categoria) VALUES (1, 'Varejo');"
    "INSERT INTO cliente (cd_cliente, no_cliente, nreg_contrato_padrao) VALUES (10, 'Mercado', 2), (11, 'Bar', 1),"
    " (12, 'Loja', 1);"
    "INSERT INTO cliente_categoria_operador (cd_operador, cd_categoria, cd_cliente, ao_mobile) VALUES"
    " (1, 1, 10, 'S'), (1, 1, 11, 'S'), (1, 1, 12, 'N');"
    "INSERT INTO produto (cd_produto, no_produto, ativo) VALUES ('1001', 'Agua', 'S'), ('1002', 'Velho', 'N');"
    "INSERT INTO servico (cd_servico, ds_servico, ativo) VALUES (500, 'Visita', 'S'), (501, 'Antigo', 'N');"
    "INSERT INTO plano_contas_produto (cd_plano_contas_produto, ds_plano_contas) VALUES (7, 'Revenda');"
    "INSERT INTO grupo (cd_grupo, ds_grupo) VALUES (10, 'Bebidas');"
    "INSERT INTO contrato_cliente (nreg, cd_cliente, data_ini, data_fim, ao_permite_alteracao_ped) VALUES"
    " (1, 10, current_date - 5, NULL, 'S'), (2, 10, current_date - 30, current_date - 1, 'S'),"
    " (3, 12, current_date - 5, NULL, 'S'), (4, 11, current_date + 1, NULL, 'S');"
    "INSERT INTO itens_contrato_cliente (nreg, cd_contrato, tipo_item, cd_item, forma_vl, valor) VALUES"
    " (1, 1, 'P', 1001, 'V', 9.9), (2, 1, 'P', 1002, 'V', 1), (7, 1, 'P', 9999, 'V', 1), (3, 1, 'S', 500, 'P', NULL),"
    " (4, 1, 'S', 501, 'V', 1), (5, 1, 'L', 7, 'V', 3), (6, 1, 'G', 10, 'P', 5), (8, 2, 'P', 1001, 'V', 1),"
    " (9, 3, 'P', 1001, 'V', 1), (10, 4, 'P', 1001, 'V', 1);"
    "INSERT INTO contrato_padrao (nreg, descricao, data_ini, data_fim, ao_permite_alteracao_ped) VALUES"
    " (1, 'Padrão', current_date - 10, current_date, 'N'), (2, 'Velho', current_date - 30, current_date - 1, 'N');"
    "INSERT INTO itens_contrato_padrao (nreg, cd_contrato, tipo_item, cd_item, forma_vl, valor) VALUES"
    " (1, 1, 'P', 1001, 'V', 8), (2, 1, 'G', 10, 'P', 2), (3, 2, 'P', 1001, 'V', 7)";

std::vector<std::string> Rows(const transfer::List& list) {
  std::vector<std::string> rows;
  for (const transfer::Record* e : list.items()) {
    rows.push_back(e->Get(TContrato::FTipo_Item) + "|" + e->Get(TContrato::FNreg) + "|" +
                   e->Get(TContrato::FCd_Produto) + "|" + e->Get(TContrato::FForma_Vl) + "|" +
                   e->Get(TContrato::FValor) + "|" + e->Get(TContrato::FAlteraValor) + "|" +
                   e->Get(TContrato::FCd_Cliente) + "|" + e->Get(TContrato::FTp_Contrato));
  }
  return rows;
}

// By contract, then item type, item, client and kind of contract.
const std::vector<std::string> kExpected{"G|1|10|P|5|S|10|C",     "G|1|10|P|2|N|11|P",   "L|1|7|V|3|S|10|C",
                                         "P|1|1001|V|9,9|S|10|C", "P|1|1001|V|8|N|11|P", "P|1|9999|V|1|S|10|C",
                                         "S|1|500|P|0|S|10|C"};

TEST(ContractPrices, ItemsOfValidContractsForTheOperatorsClients) {
  auto server = salestest::StartServer();
  server->erp().Exec(kContracts);
  rpctest::HttpClient client(server->http());
  liststest::ListAnswer answer = CallList(client, "ContratoProduto", kContratos, "1", "");
  ASSERT_EQ(answer.status, 200) << answer.body;
  ASSERT_TRUE(answer.list);
  EXPECT_EQ(Rows(*answer.list), kExpected);
  const std::vector<std::string> log = LogFrom(*server, "Obtendo Contrato - Cliente: 10 - Item: 10");
  ASSERT_EQ(log.size(), 9u);
  EXPECT_EQ(log[1], "Obtendo Contrato - Cliente: 11 - Item: 10");
  EXPECT_EQ(log[6], "Obtendo Contrato - Cliente: 10 - Item: 500");
  EXPECT_EQ(log[7], "Contratos - Processo Finalizado.");
  EXPECT_EQ(log[8], std::string(28, '-'));

  liststest::ListAnswer count = CallList(client, "ContratoProduto", kContratos, "1", "T");
  ASSERT_EQ(count.status, 200) << count.body;
  ASSERT_TRUE(count.list);
  EXPECT_EQ(count.list->items()[0]->Get(TContrato::FQtd_Registro), "7");
  EXPECT_EQ(count.list->items()[0]->Get(TContrato::FTipo_Item), "");
  EXPECT_EQ(liststest::LogTexts(*server).end()[-3], "Preparando para receber contrato. Total: 7");

  // Pages of one and of three rows: every row once, in order, although they all share one NREG.
  std::vector<std::string> paged;
  for (int size : {1, 3}) {
    paged.clear();
    for (int start = 1; start <= 7; start += size) {
      liststest::ListAnswer page = CallList(client, "ContratoProduto", kContratos, "1", "I", start, start + size - 1);
      ASSERT_EQ(page.status, 200) << page.body;
      ASSERT_TRUE(page.list);
      for (const std::string& row : Rows(*page.list)) paged.push_back(row);
    }
    EXPECT_EQ(paged, kExpected) << size;
  }

  salestest::ExpectRefusedThenServed(client, "ContratoProduto", kContratos);
  for (const char* operador : {"2", ""}) {
    liststest::ListAnswer none = CallList(client, "ContratoProduto", kContratos, operador, "I", 1, 10);
    ASSERT_EQ(none.status, 200) << none.body;
    EXPECT_FALSE(none.list) << operador;
  }
}

}  // namespace
