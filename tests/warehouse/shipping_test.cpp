// The shipping check over HTTP: the open service controls with serial-controlled lines, their lines
// and the serial numbers in stock; the upload that moves scanned serial numbers out to a line and
// recomputes its totals; the serial-number move refused to a remote caller.
#include <gtest/gtest.h>

#include <algorithm>

#include "transfer/json_writer.h"
#include "transfer/schema.h"
#include "warehouse_fixture.h"

namespace {

using Texts = std::vector<std::string>;
using warehousetest::kFalse;
using warehousetest::kTrue;

//   client 10 Ana Reis (Mercado da Ana)
//   service controls (company 1): 100 open: lines 1001 (seq 1, P4, 2 of 500, total 1000),
//     1002 (seq 2, P4, 4 of 200, total 800), 1003 (P1, not serial-controlled), 1004 (P4, rejected);
//     200 closed: line 2001 (P4)
//   serial numbers of P4, company 1: S-01 (stock 1, 100 kg, coil 3 a kg), S-02 (stock 1, 120 kg,
//     client 10, lot LOTE-9, coil 2 a kg), S-03 (stock 2), S-04 (stock 1, 90 kg, no coil record),
//     S-05 (stock 1, already bound to line 9999: the ERP refuses its move), S-06 (out of stock),
//     S-07 (rental item); S-08 of company 2, stock 1
constexpr const char* kShipping =
    "INSERT INTO cliente (cd_cliente, no_cliente, sobrenome, apelido) VALUES (10, 'Ana', 'Reis', 'Mercado da Ana');"
    "INSERT INTO cotacao_new (cd_cotacao, dt_cotacao, cd_cliente, observacao, id, aoencerramento, ao_cancelado) VALUES"
    " (100, DATE '2026-12-10', 10, 'Doca 2', 1, 'N', 'N'), (200, DATE '2026-12-11', 10, NULL, 1, 'S', 'N');"
    "INSERT INTO pecas_cotacao_new (nreg, cd_cotacao, cd_sequencia, cd_produto, quantidade, peso_total, vl_total,"
    " vl_unitario, cd_estoque, item_rejeitado) VALUES (1001, 100, 1, 'P4', 2, NULL, 1000, 500, 1, 'N'),"
    " (1002, 100, 2, 'P4', 4, 0, 800, 200, 1, 'N'), (1003, 100, 3, 'P1', 1, 0, 10, 10, 1, 'N'),"
    " (1004, 100, 4, 'P4', 1, 0, 10, 10, 1, 'S'), (2001, 200, 1, 'P4', 1, 0, 100, 100, 1, 'N');"
    "INSERT INTO numero_de_serie (nreg, cd_numero_serie, cd_numero_serie_for, cd_produto, peso, ativo, item_locacao,"
    " id, cd_estoque, cd_cliente, chave, sequencia, tipo, nr_lote, chave_dest_ctl, seq_dest_ctl) VALUES"
    " (1, 'S-01', 'F-01', 'P4', 100, 'S', NULL, 1, 1, NULL, 55, 1, 'E', NULL, NULL, NULL),"
    " (2, 'S-02', 'F-02', 'P4', 120, 'S', 'N', 1, 1, 10, 56, 1, 'E', 'LOTE-9', NULL, NULL),"
    " (3, 'S-03', 'F-03', 'P4', 80, 'S', NULL, 1, 2, NULL, 57, 1, 'E', NULL, NULL, NULL),"
    " (4, 'S-04', 'F-04', 'P4', 90, 'S', NULL, 1, 1, NULL, 58, 1, 'E', NULL, NULL, NULL),"
    " (5, 'S-05', 'F-05', 'P4', 70, 'S', NULL, 1, 1, NULL, 59, 1, 'E', NULL, 9999, 1),"
    " (6, 'S-06', NULL, 'P4', 60, 'N', NULL, 1, 1, NULL, 60, 1, 'E', NULL, NULL, NULL),"
    " (7, 'S-07', 'F-07', 'P4', 50, 'S', 'S', 1, 1, NULL, 61, 1, 'E', NULL, NULL, NULL),"
    " (8, 'S-08', 'F-08', 'P4', 40, 'S', NULL, 2, 1, NULL, 62, 1, 'E', NULL, NULL, NULL);"
    "INSERT INTO csv_bobina (lote_pi, peso, valor) VALUES ('S-01', 100, 3), ('S-02', 120, 2);";

constexpr const char* kLines =
    "SELECT nreg, quantidade, peso_total, vl_total, vl_unitario FROM pecas_cotacao_new WHERE cd_cotacao = 100"
    " ORDER BY nreg";
constexpr const char* kNumbers =
    "SELECT cd_numero_serie, ativo, chave_dest_ctl, seq_dest_ctl, cd_operador_saida_ctl FROM numero_de_serie"
    " ORDER BY nreg";

struct Line {
  std::string nreg, sequencia;
  Texts numeros;
};
std::string ConfSaida(const std::string& cotacao, const std::string& operador, const std::vector<Line>& lines) {
  namespace C = transfer::TSincronizaConfSaidaCotacao;
  namespace P = transfer::TSincronizaConfSaidaProduto;
  transfer::List list(transfer::ClassId::TListaSincronizaConfSaida);
  transfer::Record& header = list.Add();
  header.Set(C::FCd_Cotacao, cotacao);
  header.Set(C::FCd_Operador, operador);
  for (const Line& l : lines) {
    transfer::Record& line = list.Add(header, C::FItensCotacao);
    line.Set(P::FNreg, l.nreg);
    line.Set(P::FSequencia, l.sequencia);
    line.Set(P::FCd_Produto, "P4");
    for (const std::string& n : l.numeros) {
      list.Add(line, P::FNumerosSerie).Set(transfer::TSincronizaConfSaidaNumeros::FCd_Numero_serie, n);
    }
  }
  return transfer::ToJSON(&list);
}

class Shipping : public ::testing::Test {
 protected:
  void SetUp() override { s_ = warehousetest::Start(kShipping); }
  std::unique_ptr<warehousetest::Server> s_;
};

TEST_F(Shipping, ListsTheOpenControlsTheirSerialLinesAndTheNumbersInStock) {
  {
    namespace T = transfer::TCotacao_new;
    const transfer::ClassId kList = transfer::TListaCotacao_new::Class;
    liststest::ListAnswer count = s_->List("Cotacao_new", kList, "T");
    ASSERT_TRUE(count.list) << count.body;
    EXPECT_EQ(liststest::Column(*count.list, T::FQtd_Registro), Texts{"1"});
    EXPECT_FALSE(s_->LogFrom("Preparando para receber controle de serviço. Total: 1").empty());
    liststest::ListAnswer page = s_->List("Cotacao_new", kList, "I", 1, 10);
    ASSERT_TRUE(page.list) << page.body;
    ASSERT_EQ(page.list->items().size(), 1u);
    const transfer::Record& c = *page.list->items()[0];
    EXPECT_EQ(Texts({c.Get(T::FCd_Cotacao), c.Get(T::FData), c.Get(T::FCd_Cliente), c.Get(T::FRazao_Social),
                     c.Get(T::FNome_Fantasia), c.Get(T::FObservacao)}),
              (Texts{"100", "10/12/2026", "10", "Ana Reis", "Mercado da Ana", "Doca 2"}));
    EXPECT_EQ(s_->LogFrom("Obtendo Controle de serviço 100 para conferências"),
              (Texts{"Obtendo Controle de serviço 100 para conferências", "Controle de serviço - Processo Finalizado.",
                     "----------------------------"}));
  }
  {
    namespace T = transfer::TProdutos_Cotacao_new;
    liststest::ListAnswer all = s_->List("Produtos_Cotacao_new", transfer::TListaProdutos_Cotacao_new::Class, "");
    ASSERT_TRUE(all.list) << all.body;
    Texts rows;
    for (const transfer::Record* r : all.list->items()) {
      rows.push_back(r->Get(T::FCd_Cotacao) + "|" + r->Get(T::FCd_Produto) + "|" + r->Get(T::FNo_Produto) + "|" +
                     r->Get(T::FPeso) + "|" + r->Get(T::FQuantidade) + "|" + r->Get(T::FNreg) + "|" +
                     r->Get(T::FSequencia));
    }
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (Texts{"100|P4|Bobina|0|2|1001|1", "100|P4|Bobina|0|4|1002|2"}));
    EXPECT_FALSE(s_->LogFrom("Obtendo Produto Bobina do Controle de serviço para conferências").empty());
    EXPECT_EQ(s_->Log().end()[-2], "Produtos do Controle de serviço - Processo Finalizado.");
  }
  {
    namespace T = transfer::TNrSerie_Cotacao_new;
    const transfer::ClassId kList = transfer::TListaNrSerie_Cotacao_new::Class;
    liststest::ListAnswer count = s_->List("NrSerie_Cotacao_new", kList, "T");
    ASSERT_TRUE(count.list) << count.body;
    EXPECT_EQ(liststest::Column(*count.list, T::FQtd_Registro), Texts{"6"});
    EXPECT_FALSE(s_->LogFrom("Preparando para receber grupo. Total: 6").empty());
    liststest::ListAnswer all = s_->List("NrSerie_Cotacao_new", kList, "X");
    ASSERT_TRUE(all.list) << all.body;
    Texts rows;
    for (const transfer::Record* r : all.list->items()) {
      rows.push_back(r->Get(T::FNr_Serie) + "|" + r->Get(T::FNr_Serie_For) + "|" + r->Get(T::FCd_Produto) + "|" +
                     r->Get(T::FPeso));
    }
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (Texts{"S-01|F-01|P4|100", "S-02|F-02|P4|120", "S-03|F-03|P4|80", "S-04|F-04|P4|90",
                           "S-05|F-05|P4|70", "S-08|F-08|P4|40"}));
    EXPECT_FALSE(s_->LogFrom("Obtendo Número de série S-01 para conferência").empty());
    EXPECT_EQ(s_->Log().end()[-2], "Conferência de número de série - Processo Finalizado.");
  }
}

TEST_F(Shipping, MovesTheNumbersFoundAndRecomputesEveryLineNamed) {
  // S-03 lies in another stock place, S-08 belongs to another company and S-99 is unknown: passed
  // over. The ERP refuses S-05's move: logged, and the rest commits.
  const std::string json =
      ConfSaida("100", "3", {{"1001", "1", {"S-01", "S-03", "S-05", "S-02", "S-08", "S-99"}}, {"1002", "2", {}}});
  EXPECT_EQ(s_->Upload("SincronizarCotacao_new", json).body, kTrue);
  EXPECT_EQ(s_->Rows(kNumbers), (Texts{"S-01|N|1001|1|3", "S-02|N|1001|1|3", "S-03|S|||", "S-04|S|||", "S-05|S|9999|1|",
                                       "S-06|N|||", "S-07|S|||", "S-08|S|||"}));
  // Each move as the ERP recorded it: the row's own values, nulls where the row had none, the remark.
  EXPECT_EQ(s_->Rows("SELECT nreg_numero_serie, tipo_mov, id, cd_estoque, cd_cliente, chave, sequencia, tipo,"
                     " cd_operador, nr_lote, chave_dest_ctl, seq_dest_ctl, observacao"
                     " FROM movimento_numero_de_serie ORDER BY nreg_numero_serie"),
            (Texts{"1|S|1|1||55|1|E|3||1001|1|Saída pelo Controle de Serviço Nr: 100",
                   "2|S|1|1|10|56|1|E|3|LOTE-9|1001|1|Saída pelo Controle de Serviço Nr: 100"}));
  // Line 1001: two coils weighing 220 in all, worth 3 x 100 + 2 x 120; line 1002 keeps no serial
  // number: 0 everywhere but its unit price.
  EXPECT_EQ(s_->Rows(kLines), (Texts{"1001|2|220|540|270", "1002|0|0|0|200", "1003|1|0|10|10", "1004|1|0|10|10"}));
  const Texts log = s_->Log();
  const auto refused = std::find_if(log.begin(), log.end(), [](const std::string& line) {
    return line.starts_with("Erro: F_Movimenta_Numero_de_Serie - ");
  });
  ASSERT_NE(refused, log.end());
  EXPECT_NE(refused->find("S-05 já saiu do estoque"), std::string::npos) << *refused;
  EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.starts_with("Erro:"); }), 1);
  const Texts update = s_->LogFrom("------------UPDATE ------------------------------------------------------");
  ASSERT_GE(update.size(), 3u);
  EXPECT_EQ(update[1],
            "UPDATE PECAS_COTACAO_NEW   SET QUANTIDADE = '0' ,PESO_TOTAL     = '0' ,VL_TOTAL       = '0' WHERE NREG"
            "      = '1002'");
  EXPECT_EQ(update[2], "------------------------------------------------------");
  EXPECT_EQ(s_->LogFrom("Commit - Controle de serviço 100 atualizada com êxito !"),
            (Texts{"Commit - Controle de serviço 100 atualizada com êxito !", "Processo Finalizado.",
                   "----------------------------"}));
  const Texts select = s_->LogFrom("------------SELECT ------------------------------------------------------");
  ASSERT_GE(select.size(), 3u);
  EXPECT_TRUE(select[1].starts_with("SELECT NVL(SUM(N.PESO),0) PESO,")) << select[1];
  EXPECT_EQ(select[2], "------------------------------------------------------------------------");

  // A line left at 0 that later gets a serial number: the per-unit share is its unit price. A
  // number already moved is passed over the second time.
  EXPECT_EQ(s_->Upload("SincronizarCotacao_new", ConfSaida("100", "4", {{"1002", "2", {"S-04", "S-01"}}})).body, kTrue);
  EXPECT_EQ(s_->Rows(kLines)[1], "1002|1|90|200|200");
  EXPECT_EQ(s_->Row("SELECT chave_dest_ctl, seq_dest_ctl, cd_operador_saida_ctl FROM numero_de_serie"
                    " WHERE cd_numero_serie = 'S-04'"),
            "1002|2|4");
  // Named again without a new number, the line keeps its share.
  EXPECT_EQ(s_->Upload("SincronizarCotacao_new", ConfSaida("100", "4", {{"1002", "2", {}}})).body, kTrue);
  EXPECT_EQ(s_->Rows(kLines)[1], "1002|1|90|200|200");
}

TEST_F(Shipping, AnErrorOutsideTheMovesRollsEverythingBack) {
  // The line's NREG is no number: the totals statement fails after the move ran; nothing stays.
  const std::string json = ConfSaida("100", "3", {{"1001", "1", {"S-01"}}, {"abc", "1", {}}});
  EXPECT_EQ(s_->Upload("SincronizarCotacao_new", json).body, kFalse);
  EXPECT_EQ(s_->Rows(kNumbers)[0], "S-01|S|||");
  EXPECT_EQ(s_->Rows(kLines)[0], "1001|2||1000|500");
  EXPECT_TRUE(s_->Rows("SELECT * FROM movimento_numero_de_serie").empty());
  EXPECT_TRUE(s_->Log().end()[-2].starts_with("Erro: ")) << s_->Log().end()[-2];
  EXPECT_EQ(s_->Upload("SincronizarCotacao_new", "null").body, kFalse);
  EXPECT_EQ(s_->Log().back(), "Lista conferência do número de série não associada!");
}

TEST_F(Shipping, ARemoteSerialMoveAnswersFalseAndMovesNothing) {
  rpctest::HttpReply reply =
      s_->Call("F_Movimenta_Numero_de_Serie",
               {"null", "1", "S", "1", "1", "", "55", "1", "E", "3", "obs", "", "", "", "", "", "3", "1001", "1"});
  EXPECT_EQ(reply.body, kFalse);
  EXPECT_TRUE(s_->Log().back().starts_with("Erro: F_Movimenta_Numero_de_Serie - ")) << s_->Log().back();
  EXPECT_EQ(s_->Rows(kNumbers)[0], "S-01|S|||");
}

}  // namespace
