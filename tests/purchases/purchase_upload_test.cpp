// SincronizarCompra over HTTP: requests with their numbers, lines with the last purchase's quantity,
// one row per stock place, and a call that fails rolled back whole.
#include <gtest/gtest.h>

#include "purchases_fixture.h"
#include "transfer/converters.h"
#include "transfer/schema.h"

namespace {

namespace C = transfer::TCompra;
namespace I = transfer::TItensCompra;
using Texts = std::vector<std::string>;

// One requested item, given as the three texts that go into the item record's product, quantity
// and stock-place fields.
struct Line {
  const char* produto;
  const char* quantidade;
  const char* estoque;
};

// Adds one purchase record to the list, with operator 12 fixed, and then nests one item record
// under its FItensCompra for each line. An empty list of lines gives a request with no items: in
// the first test that request still gets number 2 but writes no item or stock-place rows.
void Request(transfer::List& list, const std::string& data, const std::string& observacao,
             std::initializer_list<Line> lines) {
  transfer::Record& compra = list.Add();
  compra.Set(C::FData, data);
  compra.Set(C::FCd_Operador, "12");
  compra.Set(C::FObservacao, observacao);
  for (const Line& line : lines) {
    transfer::Record& item = list.Add(compra, C::FItensCompra);
    item.Set(I::FCd_Produto, line.produto);
    item.Set(I::FQtd_Solicitada, line.quantidade);
    item.Set(I::FCd_Estoque, line.estoque);
  }
}

// Each test starts a new server on the purchases fixture, so request numbers and nreg start at 1
// and every table is empty before the upload.
class PurchaseUpload : public ::testing::Test {
 protected:
  void SetUp() override { s_ = purchasestest::Start(); }

  // Sends the whole list as one JSON body in a single call, which is why a bad request can undo
  // the good ones. The HTTP status is not checked here.
  rpctest::HttpReply Send(const transfer::List& list) {
    return s_->Upload("SincronizarCompra", transfer::ToJSON(&list));
  }
  // The table name goes into the failure message, so a failure shows which of the three tables
  // kept a row.
  void ExpectNothingWritten() {
    for (const char* table : {"solicitacao_compra", "itens_solicitacao_compra", "solicitacao_compra_estoque"}) {
      EXPECT_EQ(s_->Row(std::string("SELECT count(*) FROM ") + table), "0") << table;
    }
  }

  std::unique_ptr<purchasestest::Server> s_;
};

// P1 and P3 both use stock place 1 and P2 uses place 2, so request 1 gets the two rows 1|1 and
// 1|2. P1's last quantity of 8 is 6 + 2 from receipt 471. P3's 1 also comes from 471.
TEST_F(PurchaseUpload, EachRequestGetsItsNumberItsLinesAndOneRowPerStockPlace) {
  transfer::List list(transfer::ClassId::TListaCompra);
  Request(list, "05/02/2026 09:30:15", "Reposição d'água", {{"P1", "10", "1"}, {"P2", "4", "2"}, {"P3", "1", "1"}});
  Request(list, "06/02/2026 17:00:00", "", {});
  const rpctest::HttpReply reply = Send(list);
  ASSERT_EQ(reply.body, "{\"result\":[true]}");

  EXPECT_EQ(s_->Rows("SELECT nr_solicitacao, to_char(data_solicitacao, 'DD/MM/YYYY HH24:MI:SS'), nr_processo,"
                     " situacao, cd_operador, observacao, ao_mobile FROM solicitacao_compra ORDER BY 1"),
            (Texts{"1|05/02/2026 09:30:15|1|A|12|Reposição d'água|S", "2|06/02/2026 17:00:00|2|A|12||S"}));
  // P1's last purchase is receipt 471 (the cancelled 472 does not count); P2 was never bought.
  EXPECT_EQ(s_->Rows("SELECT nr_solicitacao, cd_produto, qtd_solicitada, nr_processo, ao_alterado, cd_estoque, nreg,"
                     " qtd_ultima_compra FROM itens_solicitacao_compra ORDER BY nreg"),
            (Texts{"1|P1|10|1|S|1|1|8", "1|P2|4|1|S|2|2|", "1|P3|1|1|S|1|3|1"}));
  // Request 2 has no lines, so it has no stock-place rows.
  EXPECT_EQ(s_->Rows("SELECT nr_solicitacao, cd_estoque FROM solicitacao_compra_estoque ORDER BY 1, 2"),
            (Texts{"1|1", "1|2"}));
  // A commit line follows both inserts, so the whole call is committed once at the end.
  EXPECT_EQ(s_->LogFrom("Criando variáveis para receber solicitações de compra"),
            (Texts{"Criando variáveis para receber solicitações de compra", "Inserindo Compra: 1",
                   "Inserindo Compra: 2", "Commit - Processo de compra realizada com êxito !", "Processo Finalizado.",
                   "----------------------------"}));
}

// Request 1 is valid and is logged as inserted, yet all counts stay 0 because request 2's date
// fails inside the same call.
TEST_F(PurchaseUpload, ADateThatDoesNotMatchItsMaskRollsBackEveryRequest) {
  transfer::List list(transfer::ClassId::TListaCompra);
  Request(list, "05/02/2026 09:30:15", "boa", {{"P1", "10", "1"}});
  Request(list, "2026-02-06", "data errada", {{"P2", "1", "2"}});
  EXPECT_EQ(Send(list).body, "{\"result\":[false]}");
  ExpectNothingWritten();
  const Texts log = s_->LogFrom("Criando variáveis para receber solicitações de compra");
  // Five entries: header, Inserindo 1, Inserindo 2, the error and the separator. There is no
  // commit line.
  ASSERT_EQ(log.size(), 5u);
  EXPECT_EQ(log[2], "Inserindo Compra: 2");
  // rfind with position 0 only matches at the start, so this checks that the line starts with
  // "Erro: ".
  EXPECT_EQ(log[3].rfind("Erro: ", 0), 0u) << log[3];
  EXPECT_EQ(log[4], "----------------------------");
}

// A null body is answered with false and one log line. A body of another list type makes the call
// fail with HTTP 500.
TEST_F(PurchaseUpload, NullGivesFalseAndWhatIsNoListOfRequestsFailsTheCall) {
  EXPECT_EQ(s_->Upload("SincronizarCompra", "null").body, "{\"result\":[false]}");
  EXPECT_EQ(s_->LogFrom("Criando variáveis para receber solicitações de compra"),
            (Texts{"Criando variáveis para receber solicitações de compra", "Lista compra não associada!"}));

  const rpctest::HttpReply wrong = s_->Upload("SincronizarCompra", R"({"type":"utFotos.TListaFotos","id":1})");
  EXPECT_EQ(wrong.status, 500) << wrong.body;
  // LogFrom starts at the last header, so this reads only the second call's log.
  const Texts log = s_->LogFrom("Criando variáveis para receber solicitações de compra");
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[1].rfind("SincronizarCompra - Erro:", 0), 0u) << log[1];

  // A JSON null in place of a request or a line: nothing of the call is kept.
  transfer::List list(transfer::ClassId::TListaCompra);
  Request(list, "05/02/2026 09:30:15", "", {{"P1", "10", "1"}});
  std::string json = transfer::ToJSON(&list);
  // The key with its quotes, colon and bracket is 16 characters long, so the insert below puts
  // null as the first item of the array.
  const std::size_t items = json.find("\"FItensCompra\":[");
  ASSERT_NE(items, std::string::npos) << json;
  json.insert(items + 16, "null,");
  EXPECT_EQ(s_->Upload("SincronizarCompra", json).body, "{\"result\":[false]}") << json;
  ExpectNothingWritten();
}

}  // namespace
