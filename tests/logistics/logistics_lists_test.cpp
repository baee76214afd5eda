// The carrier's lists over HTTP: carriers, vehicles, the deliveries' clients and suppliers, and the
// deliveries with their items and volumes, marked as sent only when a page or the whole list sends
// them; and the item statement by the kind of document.
#include <gtest/gtest.h>

#include <algorithm>

#include "logistics/logistics_methods.h"
#include "logistics_fixture.h"
#include "transfer/schema.h"

namespace {

using logisticstest::CallList;
using Texts = std::vector<std::string>;

class LogisticsLists : public ::testing::Test {
 protected:
  void SetUp() override { s_ = logisticstest::Start(); }
  std::unique_ptr<logisticstest::Server> s_;
};

TEST_F(LogisticsLists, EachListCountsAndPagesItsRowsWithItsLogLines) {
  const struct {
    std::string suffix;
    transfer::ClassId listClass;
    transfer::TextField key;
    Texts keys;  // carrier 1, all rows
    std::string countLine, rowLine, closing;
  } lists[] = {
      {"Transportadora",
       transfer::ClassId::TListaTransportadora,
       transfer::TTransportadora::FCd_Transportadora,
       {"1"},
       "Preparando para receber transportadora. Total: 1",
       "Obtendo Transportadora: Rápido Sul",
       "Transportadora - Processo Finalizado."},
      {"VeiculoTransportadora",
       transfer::ClassId::TListaVeiculoTransportadora,
       transfer::TVeiculoTransportadora::FNreg_Veiculo,
       {"11", "12"},
       "Preparando para receber Veículos da transportadora. Total: 2",
       "Obtendo Veículos da transportadora: ABC-1234 - Volvo FH 540",
       "Veículos da transportadora - Processo Finalizado."},
      {"ClienteLogistica",
       transfer::ClassId::TListaCliente,
       transfer::TCliente::FCd_Cliente,
       {"10", "20"},
       "Preparando para receber clientes. Total: 2",
       "Obtendo Cliente logística: Ana Reis",
       "Cliente logística - Processo Finalizado."},
      {"FornecedorLogistica",
       transfer::ClassId::TListaFornecedor,
       transfer::TFornecedor::FCd_Fornecedor,
       {"7", "500"},
       "Preparando para receber fornecedor. Total: 2",
       "Obtendo fornecedor logística: Distribuidora Sete",
       "Fornecedor logística - Processo Finalizado."},
      {"Logistica",
       transfer::ClassId::TListaLogistica,
       transfer::TLogistica::FCd_Logistica,
       {"1", "2", "6"},
       "Preparando para receber logísticas. Total: 3",
       "Obtendo logística: 1 - Tipo: V - Código: 5001",
       "Logística - Processo Finalizado."},
  };
  for (const auto& list : lists) {
    SCOPED_TRACE(list.suffix);
    liststest::ExpectCountListAndPages(
        [&](const std::string& vTipo, int vInicio, int vFim) {
          return CallList(*s_, list.suffix, list.listClass, "1", vTipo, vInicio, vFim);
        },
        [&](const std::string& first) { return s_->LogFrom(first); },
        {list.key, list.keys, list.countLine, list.rowLine, list.closing});
  }
  // Carriers inactive or without a password are never listed, whatever the carrier argument.
  liststest::ListAnswer carriers = CallList(*s_, "Transportadora", transfer::ClassId::TListaTransportadora, "2", "");
  ASSERT_TRUE(carriers.list);
  const transfer::Record& rapido = *carriers.list->items().at(0);
  EXPECT_EQ(carriers.list->items().size(), 1u);
  EXPECT_EQ(rapido.Get(transfer::TTransportadora::FNo_Abreviado), "RSUL");
  EXPECT_EQ(rapido.Get(transfer::TTransportadora::FSenha), "1234");
  EXPECT_EQ(rapido.Get(transfer::TTransportadora::FPermite_Designar), "S");
}

TEST_F(LogisticsLists, ACarrierCodeIsQuotedAndAnotherCarrierSeesOnlyItsOwn) {
  for (const char* suffix : {"VeiculoTransportadora", "ClienteLogistica", "FornecedorLogistica", "Logistica"}) {
    for (const char* carrier : {"1' OR '1'='1", "1 OR 1=1"}) {
      liststest::ListAnswer refused = CallList(*s_, suffix, transfer::ClassId::TListaLogistica, carrier, "");
      EXPECT_EQ(refused.status, 500) << suffix << " " << carrier << ": " << refused.body;
    }
  }
  // Carrier 2 has one vehicle and one designated budget, and no client of carrier 1's.
  liststest::ListAnswer vehicles =
      CallList(*s_, "VeiculoTransportadora", transfer::ClassId::TListaVeiculoTransportadora, "2", "");
  ASSERT_TRUE(vehicles.list) << vehicles.body;
  EXPECT_EQ(liststest::Column(*vehicles.list, transfer::TVeiculoTransportadora::FDescricao),
            Texts{"GHI-9012 - Volvo Ducato"});
  liststest::ListAnswer deliveries = CallList(*s_, "Logistica", transfer::ClassId::TListaLogistica, "2", "");
  ASSERT_TRUE(deliveries.list) << deliveries.body;
  EXPECT_EQ(liststest::Column(*deliveries.list, transfer::TLogistica::FCd_Logistica), Texts{"8"});
  EXPECT_EQ(CallList(*s_, "Logistica", transfer::ClassId::TListaLogistica, "3", "I", 1, 10).body,
            "{\"result\":[null]}");
}

TEST_F(LogisticsLists, ClientsComeOnceWithTheirAddresses) {
  liststest::ListAnswer clients = CallList(*s_, "ClienteLogistica", transfer::ClassId::TListaCliente, "1", "I", 1, 5);
  ASSERT_TRUE(clients.list) << clients.body;
  ASSERT_EQ(clients.list->items().size(), 2u);  // client 10 has two designated deliveries
  const transfer::Record& ana = *clients.list->items()[0];
  EXPECT_EQ(ana.Get(transfer::TCliente::FNome_Cliente), "Ana Reis");
  EXPECT_EQ(ana.Get(transfer::TCliente::FApelido), "Mercado da Ana");
  EXPECT_EQ(ana.Get(transfer::TCliente::FEmail), "ana@ex.com");
  std::vector<std::string> addresses;
  for (const transfer::Record* address : ana.items(transfer::TCliente::FEnderecoCliente)) {
    addresses.push_back(address->Get(transfer::TEnderecoCliente::FCd_Endereco) + " " +
                        address->Get(transfer::TEnderecoCliente::FDs_Endereco) + " " +
                        address->Get(transfer::TEnderecoCliente::FDs_Tipo_Endereco));
  }
  std::sort(addresses.begin(), addresses.end());
  EXPECT_EQ(addresses, (Texts{"101 Rua A, 10 Entrega", "102 Rua B Cobrança"}));
  EXPECT_TRUE(ana.items(transfer::TCliente::FContatoCliente).empty());
  EXPECT_EQ(clients.list->items()[1]->Get(transfer::TCliente::FNome_Cliente), "Rui ");
}

TEST_F(LogisticsLists, ADeliveryComesWithItsItemsAndVolumes) {
  liststest::ListAnswer page = CallList(*s_, "Logistica", transfer::ClassId::TListaLogistica, "1", "I", 1, 3);
  ASSERT_TRUE(page.list) << page.body;
  ASSERT_EQ(page.list->items().size(), 3u);
  namespace L = transfer::TLogistica;
  const transfer::Record& venda = *page.list->items()[0];
  EXPECT_EQ(venda.Get(L::FTipo_Venda), "V");
  EXPECT_EQ(venda.Get(L::FNreg_Endereco), "101");  // the sale's delivery address
  EXPECT_EQ(venda.Get(L::FObs_Designacao), "Balcão\rEntregar de manhã");
  EXPECT_EQ(venda.Get(L::FCd_Fornecedor), "7");
  EXPECT_EQ(venda.Get(L::FCd_Retirada), "900");
  EXPECT_EQ(venda.Get(L::FAssinatura_Romaneio), "");
  Texts items;
  for (const transfer::Record* item : venda.items(L::FItensLogistica)) {
    namespace I = transfer::TItensLogistica;
    items.push_back(item->Get(I::FNreg_Itens) + " " + item->Get(I::FCd_Produto) + " " + item->Get(I::FNo_Produto) +
                    " " + item->Get(I::FQuantidade) + "/" + item->Get(I::FQuantidade_Original) + " conf " +
                    item->Get(I::FNreg_Conferencia) + " item " + item->Get(I::FCd_Item_Logistica));
  }
  EXPECT_EQ(items, (Texts{"1 P1 Cimento 5/5 conf 0 item 11", "2 P2 Areia 3/3 conf 0 item 12",
                          "3 P3 Brita 4/4 conf 7 item 13"}));
  const auto& volumes = venda.items(L::FVolumeLogistica);
  ASSERT_EQ(volumes.size(), 2u);
  EXPECT_EQ(volumes[0]->Get(transfer::TVolumeLogistica::FCodigo_Barra), "VOL-1");
  const auto& packed = volumes[0]->items(transfer::TVolumeLogistica::FVolumeItensLogistica);
  ASSERT_EQ(packed.size(), 2u);
  EXPECT_EQ(packed[1]->Get(transfer::TVolumeItensLogistica::FCd_Item_Logistica), "12");
  EXPECT_EQ(packed[1]->Get(transfer::TVolumeItensLogistica::FQuantidade), "3");
  EXPECT_TRUE(volumes[1]->items(transfer::TVolumeLogistica::FVolumeItensLogistica).empty());

  const transfer::Record& orcamento = *page.list->items()[1];
  EXPECT_EQ(orcamento.Get(L::FNreg_Endereco), "201");  // no delivery address: the tax address
  EXPECT_EQ(orcamento.items(L::FItensLogistica).size(), 1u);
  EXPECT_TRUE(orcamento.items(L::FVolumeLogistica).empty());
  const transfer::Record& saida = *page.list->items()[2];
  EXPECT_EQ(saida.Get(L::FNreg_Endereco), "101");  // the client's address of the delivery type
  EXPECT_EQ(saida.Get(L::FCd_Fornecedor), "500");
  ASSERT_EQ(saida.items(L::FItensLogistica).size(), 1u);
  EXPECT_EQ(saida.items(L::FItensLogistica)[0]->Get(transfer::TItensLogistica::FQuantidade), "6");

  // Quantities travelling in the volumes: the item shows 0 and keeps the quantity as the original.
  s_->server->erp().Exec("UPDATE parametro SET valor = 'S' WHERE chave = 'UTILIZA_VOLUME_LOGISTICA'");
  liststest::ListAnswer volumesOnly = CallList(*s_, "Logistica", transfer::ClassId::TListaLogistica, "1", "I", 1, 1);
  ASSERT_TRUE(volumesOnly.list);
  for (const transfer::Record* item : volumesOnly.list->items()[0]->items(L::FItensLogistica)) {
    EXPECT_EQ(item->Get(transfer::TItensLogistica::FQuantidade), "0");
    EXPECT_NE(item->Get(transfer::TItensLogistica::FQuantidade_Original), "0");
  }
}

TEST_F(LogisticsLists, OnlyWhatAPageSendsIsMarkedAndTheFirstSendingKeepsItsDate) {
  const std::string marks =
      "SELECT cd_logistica, ao_mobile FROM logistica WHERE dt_sincronismo_mobile IS NOT NULL"
      " ORDER BY cd_logistica";
  ASSERT_EQ(CallList(*s_, "Logistica", transfer::ClassId::TListaLogistica, "1", "T").status, 200);
  EXPECT_TRUE(s_->Rows(marks).empty());  // the count form marks none

  ASSERT_EQ(CallList(*s_, "Logistica", transfer::ClassId::TListaLogistica, "1", "I", 2, 2).status, 200);
  EXPECT_EQ(s_->Rows(marks), Texts{"2|S"});

  s_->server->erp().Exec("UPDATE logistica SET dt_sincronismo_mobile = DATE '2026-01-02' WHERE cd_logistica = 2");
  ASSERT_EQ(CallList(*s_, "Logistica", transfer::ClassId::TListaLogistica, "1", "").status, 200);
  EXPECT_EQ(s_->Rows(marks), (Texts{"1|S", "2|S", "6|S"}));
  EXPECT_EQ(s_->Row("SELECT to_char(dt_sincronismo_mobile, 'YYYY-MM-DD') FROM logistica WHERE cd_logistica = 2"),
            "2026-01-02");
  // The delivery whose address cannot be resolved is neither sent nor marked.
  EXPECT_EQ(s_->Row("SELECT ao_mobile FROM logistica WHERE cd_logistica = 5"), "");

  // A later error leaves the marks of the deliveries sent before it: the stock issue (the third)
  // fails on its items.
  s_->server->erp().Exec(
      "UPDATE logistica SET dt_sincronismo_mobile = NULL, ao_mobile = NULL;"
      "DROP VIEW v_detalhes_saida_estoque");
  liststest::ListAnswer failed = CallList(*s_, "Logistica", transfer::ClassId::TListaLogistica, "1", "");
  EXPECT_EQ(failed.status, 500) << failed.body;
  EXPECT_EQ(s_->Rows(marks), (Texts{"1|S", "2|S"}));
}

TEST(RetornaSQLItensLogistica, TheDocumentKindChoosesTheViewAndValuesAreQuoted) {
  const struct {
    const char* tipo;
    const char* view;
  } cases[] = {{"V", " V_DETALHES_VB_LOGISTICA B, "},      {"O", " V_DETALHES_ORC_LOGISTICA B, "},
               {"TR", " V_DETALHES_TRANSF_LOGISTICA B, "}, {"T", " V_DETALHES_SAIDA_ESTOQUE B, "},
               {"SE", " V_DETALHES_SAIDA_ESTOQUE B, "},    {"v", " V_DETALHES_SAIDA_ESTOQUE B, "}};
  for (const auto& c : cases) {
    const std::string sql = logistics::RetornaSQLItensLogistica("12", c.tipo, "5001");
    EXPECT_NE(sql.find("          FROM PRODUTO P, " + std::string(c.view) +
                       "       (SELECT * FROM LOGISTICA L WHERE L.CD_LOGISTICA = '12') L "),
              std::string::npos)
        << c.tipo;
    EXPECT_NE(sql.find("WHERE D.TIPO = '" + std::string(c.tipo) + "'"), std::string::npos) << c.tipo;
  }
  const std::string quoted = logistics::RetornaSQLItensLogistica("1' OR '1'='1", "V", "5'0");
  EXPECT_NE(quoted.find("L.CD_LOGISTICA = '1'' OR ''1''=''1') L "), std::string::npos);
  EXPECT_NE(quoted.find("AND B.CODIGO = '5''0'"), std::string::npos);
}

TEST_F(LogisticsLists, RetornaSQLItensLogisticaAnswersTheStatementText) {
  rpctest::HttpReply reply = s_->client->Get(rpctest::RestPath("RetornaSQLItensLogistica", {"1", "V", "5001"}));
  ASSERT_EQ(reply.status, 200) << reply.body;
  EXPECT_NE(reply.body.find("V_DETALHES_VB_LOGISTICA"), std::string::npos);
}

}  // namespace
