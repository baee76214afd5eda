// The warehouse app's heavy calls over HTTP, each against the same work done directly over ODBC:
//   - SincronizarInventario of 1,000 products, against the same 1,000 updates in one transaction;
//   - SincronizarCotacao_new of 200 serial numbers on 10 lines, against the same statements and
//     procedure calls (the move prepared once) in one transaction;
//   - GetJSONListaInventario of 10 inventories of 100 items, against the inventory statement and the
//     ten item statements run straight, every value rendered as the device gets it.
//
// Needs the stand-in cluster: scripts/erp-cluster.sh start && source .state/erp/env, then
//   build/bench/warehouse/warehouse_bench [rounds]
// It creates and drops its own database and home folder.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_render.h"
#include "bench_timing.h"
#include "db/query.h"
#include "db/sql_text.h"
#include "db/stored_proc.h"
#include "db/transaction.h"
#include "lists/list_args.h"
#include "rpc_client.h"
#include "test_server.h"
#include "transfer/json_writer.h"
#include "transfer/schema.h"
#include "warehouse/warehouse_methods.h"

namespace {

// These counts must match the literal series in Fixture: 1,000 products and inventory items, 10
// inventories of 100 items each, and 10 quote lines of 20 serial numbers each, which together use
// serial numbers 1 to 200.
constexpr int kProducts = 1000;
constexpr int kInventories = 10;
constexpr int kLines = 10;
constexpr int kNumbersPerLine = 20;

// All rows share one company, stock place, unit, group, account and maker. Products WB0001 to
// WB1000 do not control serial numbers; SB01 does. Item g belongs to inventory (g - 1) / 100 + 1,
// so items 1-100 are in inventory 1 and items 901-1000 are in inventory 10. The quote's 10 lines
// each ask for 20 of SB01. Serial numbers N001 to N200 are active in stock place 1, and only the
// odd ones have a csv_bobina row.
std::string Fixture() {
  return "INSERT INTO empresa (id, nome_empresa) VALUES (1, 'Matriz');"
         "INSERT INTO estoque (cd_estoque, descricao, id) VALUES (1, 'Depósito', 1);"
         "INSERT INTO unidades (cd_unidade, ds_unidade) VALUES (1, 'UN');"
         "INSERT INTO grupo (cd_grupo, ds_grupo) VALUES (1, 'Geral');"
         "INSERT INTO plano_contas_produto (cd_plano_contas_produto, ds_plano_contas) VALUES (1, 'Revenda');"
         "INSERT INTO fabricante (cd_fabricante, no_fabricante) VALUES (1, 'Aurora');"
         "INSERT INTO produto (cd_produto, no_produto, cd_produto_original, ativo, unidade_estoque, cd_grupo,"
         " cd_plano_contas_produto, cd_fabricante, ao_controla_numero_de_serie)"
         " SELECT 'WB' || lpad(g::text, 4, '0'), 'Produto ' || g, 'O' || g, 'S', 1, 1, 1, 1, 'N'"
         " FROM generate_series(1, 1000) g;"
         "INSERT INTO produto (cd_produto, no_produto, ativo, unidade_estoque, cd_grupo, cd_plano_contas_produto,"
         " ao_controla_numero_de_serie) VALUES ('SB01', 'Bobina', 'S', 1, 1, 1, 'S');"
         "INSERT INTO produto_endereco (cd_produto, cd_estoque, endereco)"
         " SELECT 'WB' || lpad(g::text, 4, '0'), 1, 'Rua ' || g % 20 || ' - Prateleira ' || g FROM generate_series(1, "
         "1000) g;"
         "INSERT INTO inventario_estoque (nr_inventario, dt_inventario, cd_estoque, status)"
         " SELECT g, DATE '2026-12-13', 1, 'A' FROM generate_series(1, 10) g;"
         "INSERT INTO itens_inventario_estoque (nreg, nr_inventario, cd_produto, unidade_estoque, qtd_contada,"
         " qtd_conferida) SELECT g, (g - 1) / 100 + 1, 'WB' || lpad(g::text, 4, '0'), 1, NULL, g % 7"
         " FROM generate_series(1, 1000) g;"
         "INSERT INTO cliente (cd_cliente, no_cliente, sobrenome) VALUES (1, 'Ana', 'Reis');"
         "INSERT INTO cotacao_new (cd_cotacao, cd_cliente, id, aoencerramento, ao_cancelado) VALUES (1, 1, 1, 'N', "
         "'N');"
         "INSERT INTO pecas_cotacao_new (nreg, cd_cotacao, cd_sequencia, cd_produto, quantidade, vl_total, vl_unitario,"
         " cd_estoque, item_rejeitado) SELECT g, 1, g, 'SB01', 20, 1000, 50, 1, 'N' FROM generate_series(1, 10) g;"
         "INSERT INTO numero_de_serie (nreg, cd_numero_serie, cd_produto, peso, ativo, id, cd_estoque, chave, "
         "sequencia,"
         " tipo) SELECT g, 'N' || lpad(g::text, 3, '0'), 'SB01', 100 + g, 'S', 1, 1, g, 1, 'E'"
         " FROM generate_series(1, 200) g;"
         "INSERT INTO csv_bobina (lote_pi, peso, valor) SELECT 'N' || lpad(g::text, 3, '0'), 100 + g, 4"
         " FROM generate_series(1, 200, 2) g;";
}

// The serial numbers back in stock and the lines as they were, between rounds (not measured).
constexpr const char* kReset[] = {
    "UPDATE numero_de_serie SET ativo = 'S', chave_dest_ctl = NULL, seq_dest_ctl = NULL, cd_operador_saida_ctl = NULL",
    "DELETE FROM movimento_numero_de_serie",
    "UPDATE pecas_cotacao_new SET quantidade = 20, vl_total = 1000, vl_unitario = 50, peso_total = NULL"};

// Matches the fixture's 'WB' || lpad(g, 4, '0'): 42 gives "WB0042". The 8-byte buffer holds that
// and its NUL; snprintf cuts anything longer.
std::string Product(int n) {
  char code[8];
  std::snprintf(code, sizeof code, "WB%04d", n);
  return code;
}
// Matches 'N' || lpad(g, 3, '0'): 7 gives "N007".
std::string Number(int n) {
  char code[8];
  std::snprintf(code, sizeof code, "N%03d", n);
  return code;
}

// Builds the SincronizarInventario body, one record per product. Each record's inventory comes
// from the fixture's (p - 1) / 100 + 1 rule, and its quantity is p % 13, so p = 27 gives 1.
// DirectInventory writes the same values, so both sides do the same work.
std::string InventoryJson() {
  namespace C = transfer::TInventario_conferido;
  transfer::List list(transfer::ClassId::TListaInventario_conferido);
  for (int p = 1; p <= kProducts; ++p) {
    transfer::Record& r = list.Add();
    r.Set(C::FNreg, "0");
    r.Set(C::FCd_Produto, Product(p));
    r.Set(C::FNr_Inventario, std::to_string((p - 1) / 100 + 1));
    r.Set(C::FQuantidade, std::to_string(p % 13));
  }
  return transfer::ToJSON(&list);
}

// Runs one UPDATE per product inside a single transaction and commits once at the end. All values
// are quoted as text, the same form the upload sends.
void DirectInventory(db::Connection& connection) {
  db::Transaction transaction(connection);
  db::Query query(connection);
  for (int p = 1; p <= kProducts; ++p) {
    // p % 13 is between 0 and 12. The same quoted value is written to both the counted and the
    // checked quantity.
    const std::string quantidade = db::QuotedStr(std::to_string(p % 13));
    query.Execute(" UPDATE ITENS_INVENTARIO_ESTOQUE SET    QTD_CONTADA = " + quantidade + "   ,QTD_CONFERIDA = " +
                  quantidade + "   ,DT_MOBILE = SYSDATE  WHERE CD_PRODUTO = " + db::QuotedStr(Product(p)) +
                  " AND NR_INVENTARIO = " + db::QuotedStr(std::to_string((p - 1) / 100 + 1)));
  }
  transaction.Commit();
}

std::string ShippingJson() {
  namespace C = transfer::TSincronizaConfSaidaCotacao;
  namespace P = transfer::TSincronizaConfSaidaProduto;
  transfer::List list(transfer::ClassId::TListaSincronizaConfSaida);
  transfer::Record& cotacao = list.Add();
  cotacao.Set(C::FCd_Cotacao, "1");
  cotacao.Set(C::FCd_Operador, "3");
  for (int l = 1; l <= kLines; ++l) {
    transfer::Record& line = list.Add(cotacao, C::FItensCotacao);
    line.Set(P::FNreg, std::to_string(l));
    line.Set(P::FSequencia, std::to_string(l));
    for (int n = 1; n <= kNumbersPerLine; ++n) {
      list.Add(line, P::FNumerosSerie)
          .Set(transfer::TSincronizaConfSaidaNumeros::FCd_Numero_serie, Number((l - 1) * kNumbersPerLine + n));
    }
  }
  return transfer::ToJSON(&list);
}

// The upload's statements and procedure calls, straight: the control's company, per line its stock
// place, per number its row and the move, then the line's totals read and written. With
// `savepoints`, each move inside its own savepoint (the one before released in the same round trip),
// as the upload sets them so that a move the database refuses leaves the transaction usable on
// PostgreSQL.
void DirectShipping(db::Connection& connection, bool savepoints) {
  // The move is prepared once, before the transaction starts. Each serial number then reuses it,
  // with ClearValues and a fresh set of parameters.
  db::StoredProc move(connection);
  move.Prepare(warehouse::kMovimentaNumeroSerie);
  db::Transaction transaction(connection);
  db::Query q1(connection), q2(connection), q3(connection), q4(connection);
  // The quote's company is read once. It then filters every serial-number lookup below.
  q1.Open("SELECT ID FROM COTACAO_NEW WHERE CD_COTACAO = '1'");
  const std::string id = q1.row(0).Text("ID");
  for (int l = 1; l <= kLines; ++l) {
    const std::string nreg = db::QuotedStr(std::to_string(l));
    // Each line's stock place narrows the serial-number lookup to numbers kept there.
    q2.Open("SELECT CD_ESTOQUE FROM PECAS_COTACAO_NEW WHERE NREG = " + nreg);
    const std::string estoque = q2.row(0).Text("CD_ESTOQUE");
    for (int n = 1; n <= kNumbersPerLine; ++n) {
      // The number must be active, of the quote's company and in the line's stock place. row(0)
      // relies on that row existing, which kReset ensures between rounds by setting every number
      // active again.
      q3.Open("SELECT * FROM NUMERO_DE_SERIE N   WHERE N.CD_NUMERO_SERIE = " +
              db::QuotedStr(Number((l - 1) * kNumbersPerLine + n)) +
              " AND N.ATIVO  = 'S' AND N.ID = " + db::QuotedStr(id) + " AND N.CD_ESTOQUE = " + db::QuotedStr(estoque));
      const db::Row row = q3.row(0);
      move.ClearValues();
      // Parameters 0 to 7 come from the serial-number row in this order, except the nullptr at
      // position 1, which takes the literal "S".
      const char* columns[] = {"NREG", nullptr, "ID", "CD_ESTOQUE", "CD_CLIENTE", "CHAVE", "SEQUENCIA", "TIPO"};
      for (std::size_t p = 0; p < 8; ++p) move.SetText(p, columns[p] ? row.Text(columns[p]) : "S");
      // Parameters 8 and 14 carry the same "3" the upload sends as FCd_Operador. Parameters 9 to
      // 13 are null, and 15 and 16 both take l, this line's NREG and sequence in the fixture.
      move.SetText(8, "3");
      for (std::size_t p = 9; p < 14; ++p) move.SetNull(p);
      move.SetText(14, "3");
      move.SetText(15, std::to_string(l));
      move.SetText(16, std::to_string(l));
      move.SetText(17, "Saída pelo Controle de Serviço Nr: 1");
      // The first move opens the savepoint. Each later move releases the previous one and opens a
      // new one in one native call, so at most one savepoint is live at a time.
      if (savepoints) {
        connection.ExecuteNative(l == 1 && n == 1 ? "SAVEPOINT movimento"
                                                  : "RELEASE SAVEPOINT movimento; SAVEPOINT movimento");
      }
      move.Execute();
    }
    // Counts and weighs the numbers whose CHAVE_DEST_CTL and SEQ_DEST_CTL point to this line. The
    // (+) outer join keeps numbers without a CSV_BOBINA row. When the matched bobina weights sum
    // above zero, the value is the sum of VALOR times PESO. Otherwise it is the sum of each row's
    // VL_TOTAL / QUANTIDADE, or VL_UNITARIO when the quantity is 0.
    q4.Open(
        "SELECT NVL(SUM(N.PESO),0) PESO, COUNT(*) QTD, CASE WHEN SUM(NVL(CB.PESO,0)) > 0 THEN"
        " NVL(SUM(NVL(CB.VALOR,0) * NVL(CB.PESO,0)),0) ELSE NVL(SUM(CASE WHEN NVL(PC.QUANTIDADE,0) = 0 THEN"
        " NVL(PC.VL_UNITARIO,0) ELSE NVL(PC.VL_TOTAL,0) / PC.QUANTIDADE END),0) END VL_TOTAL"
        " FROM PECAS_COTACAO_NEW PC, PRODUTO P, NUMERO_DE_SERIE N, CSV_BOBINA CB WHERE PC.CD_PRODUTO = P.CD_PRODUTO"
        " AND P.AO_CONTROLA_NUMERO_DE_SERIE = 'S' AND PC.NREG = " +
        nreg +
        " AND N.CHAVE_DEST_CTL = PC.NREG AND SEQ_DEST_CTL = PC.CD_SEQUENCIA AND N.CD_NUMERO_SERIE = CB.LOTE_PI(+) ");
    // The whole statement text, including q4's three values, is built before Execute runs, so q4's
    // result is read before q4 is reused.
    q4.Execute("UPDATE PECAS_COTACAO_NEW SET QUANTIDADE = " + db::QuotedStr(q4.row(0).Text("QTD")) + " ,PESO_TOTAL = " +
               db::QuotedStr(q4.row(0).Text("PESO")) + " ,VL_TOTAL = " + db::QuotedStr(q4.row(0).Text("VL_TOTAL")) +
               " ,VL_UNITARIO = '1' WHERE NREG = " + nreg);
  }
  transaction.Commit();
}

// Builds the list statement from the same vData, vCd_Operador and vTipo texts the HTTP path
// passes. It then opens one items statement per inventory row, with the stock place spliced in
// unquoted and the inventory number quoted. Each result is rendered so that the direct side also
// pays to turn every value into text.
void DirectList(db::Connection& connection) {
  lists::ListArgs args;
  args.vTipo = "X";
  args.texts = {{"vData", "x"}, {"vCd_Operador", "1"}};
  db::Query inventories(connection), items(connection);
  inventories.Open(lists::BuildStatement(warehouse::InventarioList(), args));
  bench::RenderRows(inventories);
  // With the fixture, this loop runs once for each of the 10 inventories.
  for (std::size_t row = 0; row < inventories.rowCount(); ++row) {
    items.Open(
        "SELECT I.NREG, I.CD_PRODUTO, NVL(I.QTD_CONFERIDA, 0) QTD_CONFERIDA, P.NO_PRODUTO, P.CD_PRODUTO_ORIGINAL,"
        " PP.DS_PLANO_CONTAS, SUBSTR(PCK_VENDA.F_PRODUTO_ENDERECO_EMPRESA(P.CD_PRODUTO, " +
        inventories.row(row).Text("CD_ESTOQUE") +
        "), 1,25) ENDERECO, G.DS_GRUPO, PCK_MOBILE.F_RETORNA_FABRICANTE(P.CD_PRODUTO) NOME_FABRICANTE"
        " FROM ITENS_INVENTARIO_ESTOQUE I INNER JOIN PRODUTO P ON I.CD_PRODUTO = P.CD_PRODUTO"
        " INNER JOIN PLANO_CONTAS_PRODUTO PP ON P.CD_PLANO_CONTAS_PRODUTO = PP.CD_PLANO_CONTAS_PRODUTO"
        " INNER JOIN GRUPO G ON P.CD_GRUPO = G.CD_GRUPO WHERE I.NR_INVENTARIO = " +
        db::QuotedStr(inventories.row(row).Text("NR_INVENTARIO")) + " ORDER BY P.NO_PRODUTO ");
    bench::RenderRows(items);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Seven rounds by default. A non-numeric or non-positive argument makes atoi give 0 or less,
  // which max raises to 1.
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  rpctest::TestServerOptions options;
  options.registry = [](rpc::Registry& registry) { warehouse::RegisterWarehouseMethods(registry); };
  rpctest::TestServer server(options);
  // The fixture is loaded and Analyze runs before any timing, so every round plans against the
  // same statistics.
  server.erp().Exec(Fixture());
  server.erp().Analyze();

  rpctest::HttpClient client(server.http());
  // A round fails unless the status is 200 and the body contains no "false" anywhere. The first
  // reply's session is kept for all later requests. The body size is returned for the list's byte
  // count.
  auto call = [&](const rpctest::HttpReply& reply, const char* what) {
    bench::Check(reply.status == 200 && reply.body.find("false") == std::string::npos, what);
    if (client.session.empty()) client.session = reply.sessionId();  // one session, as a device keeps it
    return reply.body.size();
  };
  // The measured direct work and the untimed restores each use their own connection.
  std::unique_ptr<db::Connection> direct = server.erp().Connect();
  std::unique_ptr<db::Connection> reset = server.erp().Connect();

  const std::string inventory = InventoryJson();
  // The result has one time per callable in order: [0] HTTP, [1] direct. Nothing is reset between
  // rounds, because every round writes the same quantities to the same rows.
  const std::vector<double> upload = bench::MeasureInTurn(
      rounds, {[&] {
                 call(client.Request("POST", "/datasnap/rest/TServerMethods1/%22SincronizarInventario%22/", inventory),
                      "inventory upload");
               },
               [&] { DirectInventory(*direct); }});
  std::printf("inventory upload, %d products: HTTP %.1f ms, direct %.1f ms, ratio %.2fx (target 1.3)\n", kProducts,
              upload[0], upload[1], upload[0] / upload[1]);

  const std::string shipping = ShippingJson();
  // Restores the fixture state after every measured step, so each shipping variant starts from
  // active numbers and untouched lines.
  auto restore = [&] {
    for (const char* statement : kReset) reset->ExecuteNative(statement);
  };
  // Times come back by position: HTTP is 0, plain direct is 2 and savepoint direct is 4. The odd
  // positions are the restores, which are not reported.
  const std::vector<double> moves = bench::MeasureInTurn(
      rounds,
      {[&] {
         call(client.Request("POST", "/datasnap/rest/TServerMethods1/%22SincronizarCotacao_new%22/", shipping),
              "shipping upload");
       },
       restore, [&] { DirectShipping(*direct, false); }, restore, [&] { DirectShipping(*direct, true); }, restore});
  std::printf(
      "shipping-check upload, %d serial numbers on %d lines: HTTP %.1f ms, direct %.1f ms, ratio %.2fx"
      " (target 1.3); direct with a savepoint per move %.1f ms, ratio %.2fx\n",
      kLines * kNumbersPerLine, kLines, moves[0], moves[2], moves[0] / moves[2], moves[4], moves[0] / moves[4]);

  const std::string listPath = rpctest::RestPath("GetJSONListaInventario", {"x", "1", "X", "0", "0"});
  std::size_t listBytes = 0;
  // listBytes keeps the body size from the last HTTP round.
  const std::vector<double> list = bench::MeasureInTurn(
      rounds, {[&] { listBytes = call(client.Get(listPath), "inventory list"); }, [&] { DirectList(*direct); }});
  std::printf(
      "inventory list, %d inventories of 100 items (%zu bytes of JSON): HTTP %.1f ms, direct %.1f ms,"
      " ratio %.2fx (target 1.2)\n",
      kInventories, listBytes, list[0], list[1], list[0] / list[1]);
  return 0;
}
