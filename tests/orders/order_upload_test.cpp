// SincronizarPedido over HTTP: new and resent documents of every type, closing, the all-or-nothing
// rule for refused headers, bad input and a connection lost in the middle of an upload.
#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <thread>

#include "list_client.h"
#include "order_client.h"
#include "orders/orders.h"
#include "rpc/settings.h"
#include "tests/support/fixture_readers.h"

namespace {

using namespace orderstest;
using liststest::LogTexts;

// Each test builds its own server with kFixture and one HTTP client. Every test's numbering
// therefore starts on an empty document history: the first new quotation is 101001 and the first
// counter sale 105001.
class OrderUpload : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = StartServer();
    client_ = std::make_unique<rpctest::HttpClient>(server_->http());
  }
  // All given documents travel in one SincronizarPedido call, as one TListaPedido.
  UploadAnswer Send(const std::vector<Pedido>& pedidos) { return Upload(*client_, PedidoJSON(pedidos)); }
  // Yields "<no row>" when the query returns nothing.
  std::string Q(const std::string& sql) { return Scalar(*server_, sql); }
  // The log from the opening line of the last upload on.
  std::vector<std::string> LastUploadLog() {
    // Element 0 of the result is that opening line, so log[1] onwards are the upload's own
    // messages.
    return testsupport::LogFrom(LogTexts(*server_), "Criando variáveis para receber pedido do mobile...");
  }
  std::unique_ptr<rpctest::TestServer> server_;
  std::unique_ptr<rpctest::HttpClient> client_;
};

// Pedido's defaults with no management code make this a new quotation for client 10, operator 1,
// payment form 1 and type 2. In kFixture, P1 carries 10% IPI, P2 none, and service 5 carries 5%
// ISS.
Pedido Quotation() {
  Pedido p;
  p.produtos = {{"P1", "2", "10"}, {"P2", "3", "5.25"}};
  p.servicos = {{"5", "1", "100"}};
  return p;
}

TEST_F(OrderUpload, NewQuotationWithTwoProductsAndOneService) {
  UploadAnswer answer = Send({Quotation()});
  ASSERT_EQ(answer.status, 200) << answer.body;
  EXPECT_TRUE(answer.result);
  // 101001 is the code of the first new quotation on a fresh database.
  EXPECT_EQ(answer.vCodigoRetorno, 101001);
  EXPECT_EQ(LastUploadLog(),
            (std::vector<std::string>{"Criando variáveis para receber pedido do mobile...", "Gerando Cotação: 101001",
                                      "Cotação: 101001 gerada com sucesso !", "Processo Finalizado.",
                                      "----------------------------"}));
  // The header: client, delivery address, payment, company, description, origin.
  EXPECT_EQ(Q("SELECT concat_ws('|', cd_cliente, nreg_endereco_entrega, cd_forma_pagto, cd_tipo_pagto, id,"
              " cd_operador, descricao, origem, cd_vendedor) FROM cotacao"),
            "10|77|1|2|3|1|Cotação realizada pelo VIMO Mobile|R|0");
  // P1's IPI is 10% of 2 × 10 = 2.00, and P2 has no IPI rate, so 0.00.
  EXPECT_EQ(Column(*server_,
                   "SELECT concat_ws('|', cd_produto, quantidade, vl_unitario, vl_ipi) FROM pecas_cotacao"
                   " ORDER BY nreg"),
            (std::vector<std::string>{"P1|2|10|2.00", "P2|3|5.25|0.00"}));
  // ISS is 5% of the service total of 100.
  EXPECT_EQ(Q("SELECT concat_ws('|', cd_servico, vl_total, vl_iss) FROM servicos_cotacao"), "5|100.00|5.00");
  // One tax row for the products and one for the services, both carrying company 3, which comes
  // from operator 1's stock.
  EXPECT_EQ(Column(*server_, "SELECT tipo || ':' || id FROM calculo_imposto ORDER BY nreg"),
            (std::vector<std::string>{"COTACAO-P:3", "COTACAO-S:3"}));
  // Totals by hand: products 20 + 15.75, service 100, IPI 2.
  EXPECT_EQ(Q("SELECT concat_ws('|', vl_total_liquido, vl_total_pecas, vl_total_servicos, vl_total_desconto)"
              " FROM cotacao"),
            "137.75|35.75|100|0");
  // Two instalments, the first 10 days from today.
  EXPECT_EQ(Column(*server_,
                   "SELECT concat_ws('|', parcela, valor, dt_vencimento::pg_catalog.date - current_date)"
                   " FROM vencimento_pedido ORDER BY parcela"),
            (std::vector<std::string>{"1|68.88|10", "2|68.87|40"}));
}

TEST_F(OrderUpload, RefusedLinesAreLoggedAndTheDocumentGoesOn) {
  Pedido pedido = Quotation();
  // The unknown product goes between P1 and P2, so the test also shows that the lines after it are
  // still written.
  pedido.produtos.insert(pedido.produtos.begin() + 1, {"NOPE", "1", "1"});
  pedido.servicos.push_back({"77", "1", "1"});
  UploadAnswer answer = Send({pedido});
  ASSERT_EQ(answer.status, 200) << answer.body;
  EXPECT_TRUE(answer.result);
  // Each refused line gets its own error line between the header's lines, and the document still
  // ends with its success line.
  EXPECT_EQ(LastUploadLog(),
            (std::vector<std::string>{"Criando variáveis para receber pedido do mobile...", "Gerando Cotação: 101001",
                                      "Erro ao inserir produto : NOPE - Produto NOPE não cadastrado.",
                                      "Erro ao inserir serviço : 77 - Serviço 77 não cadastrado.",
                                      "Cotação: 101001 gerada com sucesso !", "Processo Finalizado.",
                                      "----------------------------"}));
  EXPECT_EQ(Column(*server_, "SELECT cd_produto FROM pecas_cotacao ORDER BY nreg"),
            (std::vector<std::string>{"P1", "P2"}));
  // The refused lines add nothing, so the total matches the two-product quotation.
  EXPECT_EQ(Q("SELECT vl_total_liquido::text FROM cotacao"), "137.75");
}

TEST_F(OrderUpload, ResendUpdatesPaymentAndRegeneratesLinesWithoutANewHeader) {
  // The first call creates 101001, which the resend below names.
  ASSERT_TRUE(Send({Quotation()}).result);
  Pedido again = Quotation();
  again.codigoGestao = "101001";
  again.forma = "4";
  again.tipoPagto = "3";
  again.produtos = {{"P2", "1", "7"}};
  again.servicos = {};
  UploadAnswer answer = Send({again});
  ASSERT_EQ(answer.status, 200) << answer.body;
  EXPECT_TRUE(answer.result);
  EXPECT_EQ(answer.vCodigoRetorno, 101001);
  // Still one header row, now with payment form 4 and type 3.
  EXPECT_EQ(Q("SELECT count(*) || '|' || max(cd_forma_pagto) || '|' || max(cd_tipo_pagto) FROM cotacao"), "1|4|3");
  // P2 at 1 × 7 with form 4's 2% surcharge: 7 × 0.02 = 0.14.
  EXPECT_EQ(Column(*server_, "SELECT cd_produto || '|' || vl_acrescimo FROM pecas_cotacao"),
            (std::vector<std::string>{"P2|0.14"}))
      << "old lines deleted, the new one surcharged 2% by the new payment form";
  EXPECT_EQ(Q("SELECT count(*) FROM servicos_cotacao"), "0");
  // 7 + 0.14, with the service removed.
  EXPECT_EQ(Q("SELECT vl_total_liquido::text FROM cotacao"), "7.14");
  const std::vector<std::string> log = LastUploadLog();
  EXPECT_EQ(log[1], "Atualizando Cotação: 101001");
  EXPECT_EQ(log[2], "Atualizando forma e tipo de pagamento da cotação: 101001");
  EXPECT_EQ(log[3], "Cotação: 101001 gerada com sucesso !");
}

TEST_F(OrderUpload, StatusEBecomesAnOrderNotifiesAndCloses) {
  ASSERT_TRUE(Send({Quotation()}).result);
  Pedido order = Quotation();
  order.codigoGestao = "101001";
  order.status = "E";
  order.encerrar = "S";
  UploadAnswer answer = Send({order});
  ASSERT_EQ(answer.status, 200) << answer.body;
  EXPECT_TRUE(answer.result);
  // Status 4 is the value of parameter CD_STATUS_COTACAO_MOBILE, and closing sets both the flag
  // and the closing date.
  EXPECT_EQ(
      Q("SELECT concat_ws('|', cd_status, aoencerramento, CASE WHEN dt_encerramento IS NOT NULL THEN 'closed' END)"
        " FROM cotacao"),
      "4|S|closed");
  // The notice goes to operator 9 from parameter CD_OPERADOR_MOBILE_AVISO, and carries the
  // quotation code, the sending operator, type C and client 10.
  EXPECT_EQ(Q("SELECT concat_ws('|', codigo, cd_operador, cd_operador_aviso, mensagem, tipo, cd_cliente)"
              " FROM mensagem_aviso_mobile"),
            "101001|1|9|A PROPOSTA número 101001 se tornou um PEDIDO e foi enviado via VIMO Mobile|C|10");
  EXPECT_EQ(LastUploadLog()[2], "Atualizando status da cotação: 101001");
}

TEST_F(OrderUpload, CounterSaleTaxedOnceWithDecimalTotalAndNoContract) {
  Pedido sale;
  sale.tipo = "V";
  sale.total = "1234.5";
  sale.observacao = "entregar cedo";
  sale.produtos = {{"P1", "1", "10", "55"}, {"P1", "2", "10", "0"}};
  UploadAnswer answer = Send({sale});
  ASSERT_EQ(answer.status, 200) << answer.body;
  EXPECT_TRUE(answer.result);
  // 105001 is the code of the first counter sale on a fresh database.
  EXPECT_EQ(answer.vCodigoRetorno, 105001);
  // Two product lines, yet a single tax row of type VENDAS BALCAO.
  EXPECT_EQ(Column(*server_, "SELECT tipo FROM calculo_imposto"), (std::vector<std::string>{"VENDAS BALCAO"}));
  // The informed total is stored as sent, and the remark is appended to the fixed description
  // after " - ".
  EXPECT_EQ(Q("SELECT concat_ws('|', vl_total_informado, descricao) FROM vendas_balcao"),
            "1234.5|Venda Balcão realizada pelo VIMO Mobile - entregar cedo");
  // Contract 55 is kept, while contract "0" is stored as null.
  EXPECT_EQ(Column(*server_, "SELECT coalesce(cd_contrato::text, 'null') FROM itens_venda_balcao ORDER BY nreg"),
            (std::vector<std::string>{"55", "null"}));
  // 1 × 10 + 2 × 10 = 30, plus 10% IPI = 33. The informed 1234.5 does not enter it.
  EXPECT_EQ(Q("SELECT vl_total_liquido::text FROM vendas_balcao"), "33") << "30 + 10% IPI";
}

TEST_F(OrderUpload, RefusedHeaderRollsBackTheWholeCall) {
  Pedido refused = Quotation();
  // Client 99 is not in kFixture, so the header is refused.
  refused.cliente = "99";
  const struct {
    const char* name;
    std::vector<Pedido> pedidos;
  } cases[] = {{"alone", {refused}},
               {"followed by an accepted one", {refused, Quotation()}},
               {"after an accepted one", {Quotation(), refused}}};
  // All cases share one server. Each call must leave nothing behind, or the zero count of the
  // later cases would fail.
  for (const auto& c : cases) {
    UploadAnswer answer = Send(c.pedidos);
    ASSERT_EQ(answer.status, 200) << c.name << answer.body;
    EXPECT_FALSE(answer.result) << c.name;
    EXPECT_EQ(answer.vCodigoRetorno, 0) << c.name;
    // Headers, lines and tax rows are summed: zero means even the accepted quotation in the same
    // call was undone.
    EXPECT_EQ(Q("SELECT (SELECT count(*) FROM cotacao) + (SELECT count(*) FROM pecas_cotacao)"
                " + (SELECT count(*) FROM calculo_imposto)"),
              "0")
        << c.name;
    const std::vector<std::string> log = LastUploadLog();
    EXPECT_NE(std::find(log.begin(), log.end(), "Erro ao gerar Cotação: Cliente 99 não cadastrado."), log.end())
        << c.name;
    // The refused call still ends its log with the closing separator line.
    EXPECT_EQ(log.back(), "----------------------------") << c.name;
  }
  // After three refused calls, a plain upload on the same client still succeeds.
  EXPECT_TRUE(Send({Quotation()}).result) << "the session goes on";
}

TEST_F(OrderUpload, UpdateOfADocumentTheErpDoesNotHaveFailsAndWritesNothing) {
  const struct {
    const char* tipo;
    const char* codigo;
    const char* status;
    const char* label;
  } cases[] = {{"C", "979797", "", "Cotação"},
               {"C", "-1", "", "Cotação"},
               {"C", "7", "E", "Cotação"},
               {"V", "979797", "", "Venda Balcão"},
               {"S", "979797", "E", "Ctrl. Serviço"},
               {"O", "7", "E", "Orçamento"}};
  // Cases cover an unknown code, a negative code, and code 7, alone or with status E, for
  // quotation, counter sale, service control and budget.
  for (const auto& c : cases) {
    const std::string name = std::string(c.tipo) + " " + c.codigo + " status '" + c.status + "'";
    Pedido missing = Quotation();
    missing.tipo = c.tipo;
    missing.codigoGestao = c.codigo;
    missing.status = c.status;
    // After a good new quotation: the whole call goes back, that one included.
    UploadAnswer answer = Send({Quotation(), missing});
    // The missing document is refused with HTTP 200 and result false, never with an error status.
    ASSERT_EQ(answer.status, 200) << name << answer.body;
    EXPECT_FALSE(answer.result) << name;
    EXPECT_EQ(answer.vCodigoRetorno, 0) << name;
    // Headers, lines, tax rows, instalments and notices are summed, so no table written by the
    // good quotation may keep a row.
    EXPECT_EQ(Q("SELECT (SELECT count(*) FROM cotacao) + (SELECT count(*) FROM pecas_cotacao)"
                " + (SELECT count(*) FROM itens_venda_balcao) + (SELECT count(*) FROM calculo_imposto)"
                " + (SELECT count(*) FROM vencimento_pedido) + (SELECT count(*) FROM mensagem_aviso_mobile)"),
              "0")
        << name;
    const std::vector<std::string> log = LastUploadLog();
    ASSERT_GE(log.size(), 2u) << name;
    // The error naming the document's label and code is the second-to-last log line.
    EXPECT_EQ(log[log.size() - 2],
              "Erro: " + std::string(c.label) + " " + c.codigo + " não existe no ERP; nada foi gravado.")
        << name;
    // No success line at all, not even for the first, good quotation of the call.
    EXPECT_EQ(
        std::count_if(log.begin(), log.end(),
                      [](const std::string& line) { return line.find("gerada com sucesso") != std::string::npos; }),
        0)
        << name;
  }
  // The update of a document the ERP has is unchanged.
  const UploadAnswer created = Send({Quotation()});
  ASSERT_TRUE(created.result) << created.body;
  Pedido existing = Quotation();
  // The code is taken from the answer instead of assuming 101001 after the refused calls.
  existing.codigoGestao = std::to_string(created.vCodigoRetorno);
  UploadAnswer answer = Send({existing});
  EXPECT_TRUE(answer.result) << answer.body;
  EXPECT_EQ(answer.vCodigoRetorno, created.vCodigoRetorno);
}

TEST_F(OrderUpload, JsonNullAnswersFalse) {
  UploadAnswer answer = Upload(*client_, "null");
  ASSERT_EQ(answer.status, 200) << answer.body;
  // A JSON null body is answered with 200 and false, and its log stops after "Lista Pedido não
  // associada!" with no separator line.
  EXPECT_FALSE(answer.result);
  EXPECT_EQ(LastUploadLog(), (std::vector<std::string>{"Criando variáveis para receber pedido do mobile...",
                                                       "Lista Pedido não associada!"}));
}

TEST_F(OrderUpload, CompanyCarriesOverFromTheLatestNewDocument) {
  ASSERT_TRUE(Send({Quotation()}).result);
  Pedido existing = Quotation();
  existing.codigoGestao = "101001";
  Pedido other = Quotation();
  other.operador = "2";  // no stock: no company of its own
  // Trace of the tax rows' company, in nreg order. The first call's quotation gives 3. In the
  // second call, the opening resend has no new document before it and gets null. The new quotation
  // gives 3, and the resend after it carries 3. Operator 2's new document, lacking a stock, gives
  // null, and the last resend carries that null.
  UploadAnswer answer = Send({existing, Quotation(), existing, other, existing});
  ASSERT_EQ(answer.status, 200) << answer.body;
  EXPECT_TRUE(answer.result);
  EXPECT_EQ(answer.vCodigoRetorno, 101001);
  EXPECT_EQ(Column(*server_,
                   "SELECT coalesce(id::text, 'null') FROM calculo_imposto WHERE tipo = 'COTACAO-P'"
                   " ORDER BY nreg"),
            (std::vector<std::string>{"3", "null", "3", "3", "null", "null"}));
}

// A good quotation followed by one whose first product line is a JSON null.
std::string NullLine() {
  // Two identical quotations, so the second's product array is the last one in the text.
  std::string json = PedidoJSON({Quotation(), Quotation()});
  // The search text includes the closing quote and bracket, so "FItensPedidoServico" never
  // matches.
  const std::size_t second = json.rfind("\"FItensPedido\":[");
  // "null," is inserted right after the opening bracket, making the second quotation's first
  // product entry a null.
  return json.insert(second + std::string("\"FItensPedido\":[").size(), "null,");
}

// Malformed JSON and a record of another class fail with HTTP 500. Every other case is answered
// with 200 and false.
TEST_F(OrderUpload, BadInputIsRefusedAndWritesNothing) {
  Pedido textNumber = Quotation();
  textNumber.cliente = "abc";
  Pedido badTotal = Quotation();
  badTotal.total = "12x";
  Pedido badType = Quotation();
  badType.tipo = "X";
  Pedido sqlText = Quotation();
  sqlText.codigoGestao = "1'; DELETE FROM cliente; --";
  const struct {
    const char* name;
    std::string body;
    int status;
    const char* error = nullptr;  // the error line the log ends the call with, where the case fixes it
  } cases[] = {
      {"malformed JSON", "{\"type\":", 500},
      {"record of another class", "{\"type\":\"utCliente.TListaCliente\",\"id\":1,\"fields\":{}}", 500},
      {"number field holding text", PedidoJSON({textNumber}), 200},
      {"total that is no number", PedidoJSON({badTotal}), 200},
      {"unknown document type", PedidoJSON({badType}), 200},
      {"SQL-looking code", PedidoJSON({sqlText}), 200},
      {"null document", "{\"type\":\"utPedido.TListaPedido\",\"id\":1,\"fields\":{\"FListaPedido\":[null]}}", 200,
       "Erro: Registro vazio (null) na lista recebida."},
      {"null line after a good document", NullLine(), 200, "Erro: Registro vazio (null) na lista recebida."},
  };
  for (const auto& c : cases) {
    UploadAnswer answer = Upload(*client_, c.body);
    // For 500 cases Upload skips parsing, so result stays false by default.
    EXPECT_EQ(answer.status, c.status) << c.name << ": " << answer.body;
    EXPECT_FALSE(answer.result) << c.name;
    // Nothing written, not even the good quotation ahead of the null line.
    EXPECT_EQ(Q("SELECT (SELECT count(*) FROM cotacao) + (SELECT count(*) FROM calculo_imposto)"), "0") << c.name;
    // The fixture's single client row survives the SQL-looking code.
    EXPECT_EQ(Q("SELECT count(*) FROM cliente"), "1") << c.name;
    // The error line is only checked for the null cases, where the test fixes its text.
    if (c.error) {
      const std::vector<std::string> log = LastUploadLog();
      ASSERT_GE(log.size(), 2u) << c.name;
      EXPECT_EQ(log[log.size() - 2], c.error) << c.name;
    }
  }
  // After all the bad inputs, the same client still uploads a good quotation.
  EXPECT_TRUE(Send({Quotation()}).result) << "the session goes on";
}

TEST_F(OrderUpload, ConnectionKilledInTheMiddleOfAnUpload) {
  // Line insertion of product SLOW waits, so the test can end the session's backend meanwhile.
  server_->erp().Exec(
      "INSERT INTO produto (cd_produto, no_produto, tipo_composicao) VALUES ('SLOW', 'Lento', 'N');"
      "CREATE FUNCTION lento() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN"
      " IF NEW.cd_produto = 'SLOW' THEN PERFORM pg_sleep(30); END IF; RETURN NEW; END $$;"
      "CREATE TRIGGER lento BEFORE INSERT ON pecas_cotacao FOR EACH ROW EXECUTE FUNCTION lento()");
  Pedido first = Quotation();
  Pedido slow = Quotation();
  // The slow product comes last, after P1 and P2, so its line insert blocks while the call's
  // earlier writes are still uncommitted.
  slow.produtos.push_back({"SLOW", "1", "1"});
  // This first call makes the session's backend exist before the slow upload starts.
  ASSERT_TRUE(Send({Quotation()}).result) << "opens the session";
  // The upload runs on another thread, so this thread can watch and kill the database backend
  // meanwhile.
  auto upload = std::async(std::launch::async, [&] { return Send({first, slow}); });
  // Waits until exactly one backend of this database sits in pg_sleep, which is the trigger
  // holding the SLOW line.
  ASSERT_TRUE(rpctest::Eventually([&] {
    return Q("SELECT count(*) FROM pg_stat_activity WHERE wait_event = 'PgSleep' AND datname = current_database()") ==
           "1";
  }));
  // Ends that backend, which drops the connection in the middle of the call.
  Q("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE wait_event = 'PgSleep'"
    " AND datname = current_database()");
  UploadAnswer answer = upload.get();
  EXPECT_EQ(answer.status, 200) << answer.body;
  EXPECT_FALSE(answer.result);
  // The first quotation of the killed call is gone as well.
  EXPECT_EQ(Q("SELECT count(*) FROM cotacao"), "1") << "only the earlier call's quotation";
  const std::vector<std::string> log = LastUploadLog();
  ASSERT_GE(log.size(), 2u);
  // The second-to-last line must begin with "Erro: "; rfind at position 0 tests a prefix.
  EXPECT_EQ(log[log.size() - 2].rfind("Erro: ", 0), 0u) << log[log.size() - 2];
  // The next call on the same client gets a working connection and writes its quotation.
  UploadAnswer next = Send({Quotation()});
  ASSERT_EQ(next.status, 200) << next.body;
  EXPECT_TRUE(next.result) << "the session's next upload works";
  EXPECT_EQ(Q("SELECT count(*) FROM cotacao"), "2");
}

}  // namespace

namespace {

TEST(OrderUploadLimit, OversizedUploadIsRefusedAndTheSessionGoesOn) {
  rpctest::TestServerOptions options;
  // The limit on request bodies is set to 4096 bytes for this server only.
  options.settings = [](rpc::RpcSettings& settings) { settings.maxBodyBytes = 4096; };
  options.registry = [](rpc::Registry& registry) { orders::RegisterOrderMethods(registry); };
  rpctest::TestServer server(options);
  server.erp().Exec(orderstest::kFixture);
  rpctest::HttpClient client(server.http());
  orderstest::Pedido big = Quotation();
  // Sixty P1 lines give a body the test expects to exceed the 4096-byte limit.
  big.produtos.assign(60, {"P1", "1", "1"});
  orderstest::UploadAnswer refused = orderstest::Upload(client, orderstest::PedidoJSON({big}));
  // The size limit answers 413, and the empty cotacao table shows that nothing was written.
  EXPECT_EQ(refused.status, 413) << refused.body;
  EXPECT_EQ(orderstest::Scalar(server, "SELECT count(*) FROM cotacao"), "0");
  // A new client sends the next upload after the refusal.
  rpctest::HttpClient next(server.http());
  EXPECT_TRUE(orderstest::Upload(next, orderstest::PedidoJSON({Quotation()})).result);
}

}  // namespace
