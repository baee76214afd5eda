// The waiter's uploads over HTTP: launches with their items and complements (then shown by the
// consumption query), client links, closing requests that block bills or tables, the status check
// before a launch or link, the closing notice, and two devices launching on one bill at once.
#include <gtest/gtest.h>

#include <thread>

#include "data_set_reader.h"
#include "restaurant_fixture.h"
#include "transfer/converters.h"
#include "transfer/schema.h"

namespace {

using Texts = std::vector<std::string>;
namespace L = transfer::TLancamento;
namespace LI = transfer::TItensLancamento;
namespace LC = transfer::TItensLancamentoComplemento;

// SetUp starts a server on the fixture. Status and SetParameter wrap the status check and the
// parameter table, and s_ owns the server, its HTTP client and its ERP database.
class RestaurantUploads : public ::testing::Test {
 protected:
  void SetUp() override { s_ = restauranttest::Start(); }
  // A GET with the three arguments as path parts. The raw body is returned so tests compare it
  // with TextResult of the expected text, where an empty text means nothing stands in the way.
  std::string Status(const std::string& vTipoMov, const std::string& vTipo, const std::string& vCodigo) {
    return s_->client->Get(rpctest::RestPath("VerificaStatusComandaMesa", {vTipoMov, vTipo, vCodigo})).body;
  }
  void SetParameter(const std::string& chave, const std::string& valor) {
    // This is an UPDATE only: the key must already be in parametro, otherwise nothing changes.
    // That is why the notice test inserts its key instead.
    s_->server->erp().Exec("UPDATE parametro SET valor = '" + valor + "' WHERE chave = '" + chave + "'");
  }
  std::unique_ptr<restauranttest::Server> s_;
};

// Adds a top-level launch for client 7. An empty bill code makes a launch on the table alone.
transfer::Record& Launch(transfer::List& list, const std::string& comanda, const std::string& mesa) {
  transfer::Record& launch = list.Add();
  launch.Set(L::FCd_Cliente, "7");
  launch.Set(L::FCd_Comanda, comanda);
  launch.Set(L::FCd_Local_Rest, mesa);
  return launch;
}

transfer::Record& Item(transfer::List& list, transfer::Record& launch, const std::string& produto,
                       const std::string& quantidade, std::initializer_list<const char*> complementos = {}) {
  // Items hang under the launch's FItensLancamento, copy its table and carry operator 1. The
  // observation holds a comma and an apostrophe so the tables show it is stored exactly as sent.
  transfer::Record& item = list.Add(launch, L::FItensLancamento);
  item.Set(LI::FCd_Produto, produto);
  item.Set(LI::FQtd_Produto, quantidade);
  item.Set(LI::FCd_Local_Rest, launch.Get(L::FCd_Local_Rest));
  item.Set(LI::FCd_Operador, "1");
  item.Set(LI::FObservacao, "sem cebola, d'água");
  item.Set(LI::FAo_Cortesia, "N");
  // Each complement becomes a child record of the item under FItensLancamentoComplemento.
  for (const char* complemento : complementos) {
    list.Add(item, LI::FItensLancamentoComplemento).Set(LC::FCd_Produto_Complemento, complemento);
  }
  return item;
}

TEST_F(RestaurantUploads, ALaunchWritesItsItemsAndComplementsAndTheBillShowsThem) {
  transfer::List list(transfer::ClassId::TListaLancamento);
  transfer::Record& onBill = Launch(list, "51", "1");  // bill 13, linked to client control 900
  Item(list, onBill, "R1", "2", {"C1", "C2"});
  Item(list, onBill, "R2", "1");
  transfer::Record& onTable = Launch(list, "", "4");  // a table only: no bill, no client control
  Item(list, onTable, "R2", "3");
  // Both launches go in one call, whose only answer is true or false.
  ASSERT_EQ(s_->Upload("SincronizarLancamento", transfer::ToJSON(&list)).body, "{\"result\":[true]}");

  // Codes are handed out from 100001 in upload order. The bill launch takes client control 900
  // from bill 51; the table-only launch gets none.
  EXPECT_EQ(s_->Rows("SELECT cd_lancamento_rest, cd_cliente, cd_comanda, cd_local_rest, cd_controle_cliente_rest"
                     " FROM lancamento_rest ORDER BY 1"),
            (Texts{"100001|7|51|1|900", "100002|7||4|"}));
  // Item codes run on across launches, from 100001 to 100003. The launch date is filled in by the
  // server, so the IS NOT NULL test gives 1.
  EXPECT_EQ(s_->Rows("SELECT cd_itens_lancamento_rest, cd_lancamento_rest, cd_produto, quantidade, cd_local_rest,"
                     " cd_operador, observacao, ao_cortesia, dt_lancamento IS NOT NULL"
                     " FROM itens_lancamento_rest ORDER BY 1"),
            (Texts{"100001|100001|R1|2|1|1|sem cebola, d'água|N|1", "100002|100001|R2|1|1|1|sem cebola, d'água|N|1",
                   "100003|100002|R2|3|4|1|sem cebola, d'água|N|1"}));
  // Both complements belong to the first item, R1 on bill 51.
  EXPECT_EQ(s_->Rows("SELECT cd_itens_lancamento_rest, cd_produto_complemento FROM itens_lancamento_rest_comp"
                     " ORDER BY 2"),
            (Texts{"100001|C1", "100001|C2"}));
  // There is one commit line for the whole call, and it names the last launch code, 100002.
  EXPECT_EQ(
      s_->LogFrom("Criando variáveis para receber lançamentos do restaurante..."),
      (Texts{"Criando variáveis para receber lançamentos do restaurante...",
             "Commit - Lançamento 100002 atualizado com êxito !", "Processo Finalizado.", "----------------------------"}));

  // The bill's consumption (per bill: by its number) shows what was launched on it.
  queriestest::Answer consumo = queriestest::RetornaSelect(*s_->client, "CONSUMO_COMANDA", "NULL", "NULL", "13");
  // The consumption query takes the bill number 13, not the code 51, and shows both products
  // launched on that bill.
  ASSERT_EQ(consumo.status, 200) << consumo.body;
  Texts produtos = consumo.dataSet.Column("PRODUTO");
  // Sorted because the order of the query's rows is not under test.
  std::sort(produtos.begin(), produtos.end());
  EXPECT_EQ(produtos, (Texts{"Bife", "Suco"}));
}

TEST_F(RestaurantUploads, AFailingItemRollsBackTheWholeCallAndAnEmptyListCommitsNothing) {
  transfer::List list(transfer::ClassId::TListaLancamento);
  transfer::Record& good = Launch(list, "50", "2");
  Item(list, good, "R1", "1", {"C1"});
  transfer::Record& bad = Launch(list, "50", "2");
  // "muitos" is no number, so the second launch fails after the first one has been written.
  Item(list, bad, "R2", "muitos");  // no number
  EXPECT_EQ(s_->Upload("SincronizarLancamento", transfer::ToJSON(&list)).body, "{\"result\":[false]}");
  // Nothing of the call remains: not even the good launch, its item or its complement.
  EXPECT_TRUE(s_->Rows("SELECT * FROM lancamento_rest").empty());
  EXPECT_TRUE(s_->Rows("SELECT * FROM itens_lancamento_rest").empty());
  EXPECT_TRUE(s_->Rows("SELECT * FROM itens_lancamento_rest_comp").empty());
  const Texts failed = s_->LogFrom("Criando variáveis para receber lançamentos do restaurante...");
  // Three lines: the opening line, the error line and one more. No commit line is written.
  ASSERT_EQ(failed.size(), 3u) << testing::PrintToString(failed);
  EXPECT_EQ(failed[1].rfind("Erro: ", 0), 0u) << failed[1];

  // Each upload method answers true for an empty list and still logs its commit line, with an
  // empty code between the two spaces.
  const struct {
    const char* method;
    transfer::ClassId listClass;
    const char* commit;
  } empties[] = {
      {"SincronizarLancamento", transfer::ClassId::TListaLancamento, "Commit - Lançamento  atualizado com êxito !"},
      {"SincronizarControleClienteComanda", transfer::ClassId::TListaControleClienteComanda,
       "Commit - Comanda  atualizado com êxito !"},
      {"SincronizarFechamentoRestaurante", transfer::ClassId::TListaFechamentoRestaurante,
       "Commit - Fechamento Restaurante  solicitado com êxito !"},
  };
  for (const auto& empty : empties) {
    transfer::List none(empty.listClass);
    EXPECT_EQ(s_->Upload(empty.method, transfer::ToJSON(&none)).body, "{\"result\":[true]}") << empty.method;
    EXPECT_FALSE(s_->LogFrom(empty.commit).empty()) << empty.method;
  }
  // A JSON null in place of the list is refused with false and gets its own log line.
  EXPECT_EQ(s_->Upload("SincronizarLancamento", "null").body, "{\"result\":[false]}");
  EXPECT_FALSE(s_->LogFrom("Lista Lançamento não associada!").empty());
}

TEST_F(RestaurantUploads, AClientLinkPointsTheBillAtItsNewControl) {
  // Before the link, bill 50 (open, unlinked) raises nothing against a link.
  EXPECT_EQ(Status("VINCULO", "C", "50"), restauranttest::TextResult(""));
  transfer::List list(transfer::ClassId::TListaControleClienteComanda);
  namespace V = transfer::TControleClienteComanda;
  transfer::Record& vinculo = list.Add();
  vinculo.Set(V::FCd_Cliente, "7");
  vinculo.Set(V::FCd_Comanda, "50");
  // The apostrophe and the accent in the name must reach the table unchanged.
  vinculo.Set(V::FNo_Cliente, "Rui D'Ávila");
  vinculo.Set(V::FDinamico1, "mesa da janela");
  ASSERT_EQ(s_->Upload("SincronizarControleClienteComanda", transfer::ToJSON(&list)).body, "{\"result\":[true]}");
  // One new control, coded 100001, appears beside the fixture's 900 and 901. The unset dinamico2
  // comes back empty.
  EXPECT_EQ(s_->Rows("SELECT cd_controle_cliente_rest, cd_cliente, no_cliente, dinamico1, dinamico2"
                     " FROM controle_cliente_rest WHERE cd_controle_cliente_rest NOT IN (900, 901)"),
            Texts{"100001|7|Rui D'Ávila|mesa da janela|"});
  // The bill now points at the new control.
  EXPECT_EQ(s_->Rows("SELECT cd_controle_cliente_rest FROM comanda WHERE cd_comanda = 50"), Texts{"100001"});
  // The second log line names the bill code, 50.
  EXPECT_EQ(s_->LogFrom("Criando variáveis para receber lançamentos do restaurante...")[1],
            "Commit - Comanda 50 atualizado com êxito !");
  // The same check now answers that the bill is already linked.
  EXPECT_EQ(Status("VINCULO", "C", "50"), restauranttest::TextResult("Comanda já vinculada ao cliente"));
}

// A closing request of the bills or tables of these codes, for 3 people, with couvert and without service.
std::string Closing(std::initializer_list<const char*> codigos) {
  namespace F = transfer::TFechamentoRestaurante;
  // Builds a single closing record. Its items carry codes that stand for bill numbers or table
  // numbers, depending on AO_TIPO_CONTROLE_RESTAURANTE.
  transfer::List list(transfer::ClassId::TListaFechamentoRestaurante);
  transfer::Record& fechamento = list.Add();
  fechamento.Set(F::FAo_Cobra_Taxa, "N");
  fechamento.Set(F::FAo_Cobra_Couvert, "S");
  fechamento.Set(F::FQtd_Pessoa, "3");
  for (const char* codigo : codigos) {
    list.Add(fechamento, F::FItensFechamentoRestaurante).Set(transfer::TItensFechamentoRestaurante::FCodigo, codigo);
  }
  return transfer::ToJSON(&list);
}

TEST_F(RestaurantUploads, ClosingTwoBillsUnderOneCodeBlocksBoth) {
  EXPECT_EQ(Status("LANCAMENTO", "C", "51"), restauranttest::TextResult(""));
  // In mode 'C', the codes 12 and 13 are bill numbers, of bills 50 and 51.
  ASSERT_EQ(s_->Upload("SincronizarFechamentoRestaurante", Closing({"12", "13"})).body, "{\"result\":[true]}");
  // The couvert flag goes to AO_COBRA_COUVERT, the service flag to AO_COBRA_TX.
  EXPECT_EQ(s_->Rows("SELECT codigo, ao_mobile, ao_cobra_couvert, ao_cobra_tx, qtd_pessoa, dt_geracao IS NOT NULL"
                     " FROM comesa_codigo_barra"),
            Texts{"@$1|S|S|N|3|1"});
  // One item row per code, both under the one generated code "@$1".
  EXPECT_EQ(s_->Rows("SELECT codigo, comesa FROM comesa_codigo_barra_item ORDER BY 2"), (Texts{"@$1|12", "@$1|13"}));
  // Bills 50 and 51 are now blocked. 52, which is closed, stays N, and 53 and 54 were already
  // blocked in the fixture.
  EXPECT_EQ(s_->Rows("SELECT cd_comanda, ao_bloqueada FROM comanda ORDER BY 1"),
            (Texts{"50|S", "51|S", "52|N", "53|S", "54|S"}));
  // In bill mode, no table is blocked.
  EXPECT_TRUE(s_->Rows("SELECT * FROM local_rest WHERE ao_bloqueada = 'S'").empty());
  EXPECT_EQ(s_->LogFrom("Criando variáveis para receber fechamentos do restaurante...")[1],
            "Commit - Fechamento Restaurante @$1 solicitado com êxito !");
  // The linked bill now answers blocked; the unlinked one is not looked at (no link required).
  EXPECT_EQ(Status("LANCAMENTO", "C", "51"), restauranttest::TextResult("Comanda bloqueada"));
  // Bill 50 is blocked too, but it answers empty because it has no link and the fixture does not
  // require one.
  EXPECT_EQ(Status("LANCAMENTO", "C", "50"), restauranttest::TextResult(""));
}

TEST_F(RestaurantUploads, ClosingBlocksTablesPerTableAndNothingInAnotherMode) {
  // In mode 'M', code 13 is a table number, that of table 4.
  SetParameter("AO_TIPO_CONTROLE_RESTAURANTE", "M");
  ASSERT_EQ(s_->Upload("SincronizarFechamentoRestaurante", Closing({"13"})).body, "{\"result\":[true]}");
  EXPECT_EQ(s_->Rows("SELECT cd_local_rest FROM local_rest WHERE ao_bloqueada = 'S'"), Texts{"4"});
  EXPECT_EQ(Status("LANCAMENTO", "M", "4"), restauranttest::TextResult("Mesa bloqueada"));
  // The bill with the same number is left alone.
  EXPECT_EQ(s_->Rows("SELECT ao_bloqueada FROM comanda WHERE nr_comanda = 13"), Texts{"N"});

  // Any other mode still records the request, under the next code "@$2", but blocks nothing.
  SetParameter("AO_TIPO_CONTROLE_RESTAURANTE", "X");
  ASSERT_EQ(s_->Upload("SincronizarFechamentoRestaurante", Closing({"10", "12"})).body, "{\"result\":[true]}");
  EXPECT_EQ(s_->Rows("SELECT codigo, comesa FROM comesa_codigo_barra_item ORDER BY 1, 2"),
            (Texts{"@$1|13", "@$2|10", "@$2|12"}));
  // The blocks are unchanged from before the 'X' request.
  EXPECT_EQ(s_->Rows("SELECT cd_local_rest FROM local_rest WHERE ao_bloqueada = 'S'"), Texts{"4"});
  EXPECT_EQ(s_->Rows("SELECT cd_comanda FROM comanda WHERE ao_bloqueada = 'S' ORDER BY 1"), (Texts{"53", "54"}));
}

TEST_F(RestaurantUploads, StatusOfBillsAndTables) {
  const struct {
    // obriga is written to AO_OBRIGA_VINCULO_COMANDA_CLIENTE before each case, so no case depends
    // on the one before it.
    const char *vTipoMov, *vTipo, *vCodigo, *obriga, *answer;
  } cases[] = {
      {"LANCAMENTO", "C", "51", "N", ""},                                  // linked
      {"LANCAMENTO", "A", "53", "N", "Comanda bloqueada"},                 // linked, blocked
      {"LANCAMENTO", "C", "54", "N", ""},                                  // unlinked: its block is not read
      {"LANCAMENTO", "C", "54", "S", "Comanda não vinculada ao cliente"},  // the link is required
      {"LANCAMENTO", "C", "51", "S", ""},
      {"LANCAMENTO", "C", "52", "N", ""},  // a closed bill has no answer of its own
      {"LANCAMENTO", "C", "99", "N", "Comanda não encontrada"},
      {"LANCAMENTO", "M", "2", "N", ""},
      {"LANCAMENTO", "M", "99", "N", "Mesa não encontrada"},
      {"LANCAMENTO", "X", "99", "N", ""},
      {"lancamento", "C", "53", "N", ""},  // exact comparisons
      {"LANCAMENTO", "c", "53", "N", ""},
      {"VINCULO", "C", "51", "N", "Comanda já vinculada ao cliente"},
      {"VINCULO", "C", "54", "N", "Comanda bloqueada"},
      {"VINCULO", "C", "50", "N", ""},
      {"VINCULO", "C", "99", "N", "Comanda não encontrada"},
      {"OUTRO", "C", "99", "N", ""},
  };
  for (const auto& c : cases) {
    SetParameter("AO_OBRIGA_VINCULO_COMANDA_CLIENTE", c.obriga);
    // The whole tuple is printed on failure, since several cases share a code.
    EXPECT_EQ(Status(c.vTipoMov, c.vTipo, c.vCodigo), restauranttest::TextResult(c.answer))
        << c.vTipoMov << " " << c.vTipo << " " << c.vCodigo << " " << c.obriga;
  }
  // The code enters the statement quoted: the database refuses it as a bill code and the call fails.
  EXPECT_EQ(
      s_->client->Get(rpctest::RestPath("VerificaStatusComandaMesa", {"LANCAMENTO", "C", "51' OR '1'='1"})).status,
      500);
}

TEST_F(RestaurantUploads, TheClosingNoticeAnswersFalseWhenTheProcedureFails) {
  // The fixture has no CD_OPERADOR_MOBILE_AVISO, so the key is inserted rather than updated.
  // Operator 5 becomes the operator to be told.
  s_->server->erp().Exec("INSERT INTO parametro (chave, valor) VALUES ('CD_OPERADOR_MOBILE_AVISO', '5')");
  const auto notice = [&](const std::string& operador, const std::string& mensagem) {
    return s_->client->Get(rpctest::RestPath("SolicitaFechamentoRestaurante", {operador, mensagem})).body;
  };
  // Operator 1 is accepted, and the row it makes names both it and operator 5.
  EXPECT_EQ(notice("1", "Fechar mesa 4"), "{\"result\":[true]}");
  EXPECT_EQ(notice("Ana", "Fechar mesa 4"), "{\"result\":[false]}");  // the procedure takes no such operator
  // Only the first notice left a row. Its code, type and client stay empty.
  EXPECT_EQ(s_->Rows("SELECT codigo, cd_operador, cd_operador_aviso, mensagem, tipo, cd_cliente"
                     " FROM mensagem_aviso_mobile"),
            Texts{"|1|5|Fechar mesa 4||"});
  // The failed call leaves no log line naming Ana.
  EXPECT_TRUE(s_->LogFrom("Ana").empty());
}

TEST_F(RestaurantUploads, TwoDevicesLaunchingOnOneBillAtOnceBothLand) {
  constexpr int kLaunches = 15;
  // Each device uses its own HTTP client and posts 15 one-item launches on bill 51, each with
  // complement C1. allTrue ends true only if every answer was true.
  const auto device = [&](const std::string& produto, bool& allTrue) {
    rpctest::HttpClient client(s_->server->http());
    allTrue = true;
    for (int i = 0; i < kLaunches; ++i) {
      transfer::List list(transfer::ClassId::TListaLancamento);
      Item(list, Launch(list, "51", "1"), produto, "1", {"C1"});
      // The POST goes straight to the REST path of SincronizarLancamento instead of through
      // Upload.
      const std::string body =
          client.Request("POST", "/datasnap/rest/TServerMethods1/%22SincronizarLancamento%22/", transfer::ToJSON(&list))
              .body;
      allTrue = allTrue && body == "{\"result\":[true]}";
    }
  };
  // Each flag is written by one thread only and read after both joins.
  bool first = false, second = false;
  // std::ref is needed because std::thread passes its arguments as copies, which a bool& parameter
  // cannot bind to.
  std::thread a(device, "R1", std::ref(first));
  std::thread b(device, "R2", std::ref(second));
  a.join();
  b.join();
  EXPECT_TRUE(first);
  EXPECT_TRUE(second);
  // Thirty launches with thirty distinct codes: no code was handed to both devices.
  EXPECT_EQ(s_->Rows("SELECT COUNT(DISTINCT cd_lancamento_rest), COUNT(*) FROM lancamento_rest WHERE cd_comanda = 51"),
            Texts{std::to_string(2 * kLaunches) + "|" + std::to_string(2 * kLaunches)});
  // Per product, there are 15 items, each with its one complement.
  EXPECT_EQ(s_->Rows("SELECT cd_produto, COUNT(DISTINCT i.cd_itens_lancamento_rest), COUNT(c.cd_produto_complemento)"
                     " FROM itens_lancamento_rest i JOIN itens_lancamento_rest_comp c USING (cd_itens_lancamento_rest)"
                     " GROUP BY cd_produto ORDER BY 1"),
            (Texts{"R1|15|15", "R2|15|15"}));
}

}  // namespace
