// The frame's own named statements over HTTP: a restaurant table's or bill's consumption in both
// ways of working, the cover charge, inventories, and the services a technician may record time on.
#include <gtest/gtest.h>

#include "data_set_reader.h"

namespace {

using queriestest::Answer;
using queriestest::RetornaSelect;
using Texts = std::vector<std::string>;

// A new server and client for each test, so each test's inserts start from an empty database.
class Catalogue : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = queriestest::StartServer();
    client_ = std::make_unique<rpctest::HttpClient>(server_->http());
  }
  // Runs raw SQL on the server's database. It accepts several statements separated by semicolons.
  void Exec(const char* sql) { server_->erp().Exec(sql); }
  std::unique_ptr<rpctest::TestServer> server_;
  std::unique_ptr<rpctest::HttpClient> client_;
};

// Table 5 holds launch 1 (open, bill 12) and launch 2 (closed); launch 1 has a steak with two
// complements (one negative, ignored), a courtesy juice and a deleted juice.
constexpr const char* kRestaurant =
    "INSERT INTO operador (cd_operador, no_operador) VALUES (7, 'Garçom');"
    "INSERT INTO produto (cd_produto, no_produto, vl_venda) VALUES ('R1', 'BIFE ACEBOLADO', 30), ('R2', 'SUCO', 8);"
    "INSERT INTO produto_complemento (cd_produto, cd_produto_complemento, valor)"
    " VALUES ('R1', 'C1', 2.5), ('R1', 'C2', -1);"
    "INSERT INTO comanda (cd_comanda, nr_comanda, dt_encerramento) VALUES (50, 12, NULL), (51, 13, '2026-06-14');"
    "INSERT INTO lancamento_rest (cd_lancamento_rest, cd_local_rest, cd_comanda, dt_fechamento)"
    " VALUES (1, 5, 50, NULL), (2, 5, 51, '2026-06-14 23:00:00');"
    "INSERT INTO itens_lancamento_rest (cd_itens_lancamento_rest, cd_lancamento_rest, cd_produto, quantidade,"
    "                                   ao_cortesia, dt_lancamento, cd_operador, cd_operador_exclusao)"
    " VALUES (1, 1, 'R1', 2, 'N', '2026-06-15 12:00:00', 7, NULL),"
    "        (2, 1, 'R2', 1, 'S', '2026-06-15 12:05:00', 7, NULL),"
    "        (3, 1, 'R2', 3, 'N', '2026-06-15 12:10:00', 7, 7),"
    "        (4, 2, 'R1', 9, 'N', '2026-06-14 20:00:00', 7, NULL)";

// Launch 1 on table 5 with bill 12 holds two steaks at 30 + 2.5, which is 65. The -1 complement is
// ignored, the courtesy juice appears but adds nothing, and the juice with an exclusion operator
// is left out. In mode M the number is a table, so "12" finds nothing. In mode C, and with no
// parameter, the number is a bill, so "5" finds nothing and closed bill 13 finds nothing.
TEST_F(Catalogue, RestaurantConsumptionPerTableOrPerBill) {
  Exec(kRestaurant);
  // One case is one parameter value and one number, together with the product list and the total
  // text they must give.
  struct Case {
    const char* mode;  // AO_TIPO_CONTROLE_RESTAURANTE; nullptr: not set
    const char* vOutrasInformacoes;
    Texts produtos;
    const char* total;  // the sum of nothing is null, and null joins as nothing
  } cases[] = {
      {"M", "5", {"Suco", "Bife Acebolado"}, "Total: R$ 65,00"},
      {"M", "12", {}, "Total: R$ "},
      {"C", "12", {"Suco", "Bife Acebolado"}, "Total: R$ 65,00"},
      {nullptr, "12", {"Suco", "Bife Acebolado"}, "Total: R$ 65,00"},
      {"C", "5", {}, "Total: R$ "},
      {"C", "13", {}, "Total: R$ "},  // a closed bill
  };
  for (const Case& c : cases) {
    // The parameter is removed first, so one case's mode never carries into the next case. This
    // matters most for the nullptr case.
    server_->erp().Exec("DELETE FROM parametro WHERE chave = 'AO_TIPO_CONTROLE_RESTAURANTE'");
    if (c.mode) {
      server_->erp().Exec(std::string("INSERT INTO parametro (chave, valor)"
                                      " VALUES ('AO_TIPO_CONTROLE_RESTAURANTE', '") +
                          c.mode + "')");
    }
    // A label such as "M/5" or "none/12", added to each failure message.
    const std::string what = std::string(c.mode ? c.mode : "none") + "/" + c.vOutrasInformacoes;
    Answer lines = RetornaSelect(*client_, "CONSUMO_COMANDA", "NULL", "NULL", c.vOutrasInformacoes);
    ASSERT_EQ(lines.status, 200) << what << ": " << lines.body;
    EXPECT_EQ(lines.dataSet.Column("PRODUTO"), c.produtos) << what;
    if (!c.produtos.empty()) {
      // Newest line first. The juice shows only its courtesy text. The steak's unit price is 30 +
      // 2.5 = 32,50, and 32,50 x 2 = 65,00.
      EXPECT_EQ(lines.dataSet.Column("TOTAL"), (Texts{"Qtde: 1 - Cortesia", "R$ 32,50 x 2 = R$ 65,00"})) << what;
      // The dates come back in compact form, 12:05 before 12:00, which matches the order of the
      // product column.
      EXPECT_EQ(lines.dataSet.Column("DT_LANCAMENTO"), (Texts{"20260615T120500", "20260615T120000"})) << what;
    }
    // The total is always one row, even for an empty consumption. Its text then ends right after
    // "R$ ".
    Answer total = RetornaSelect(*client_, "CONSUMO_COMANDA_TOTAL", "NULL", "NULL", c.vOutrasInformacoes);
    ASSERT_EQ(total.status, 200) << what << ": " << total.body;
    ASSERT_EQ(total.dataSet.rows.size(), 1u) << what;
    EXPECT_EQ(total.dataSet.At(0, "TOTAL"), c.total) << what;
  }
}

// The value is stored with a decimal comma as '1234,5'. It comes back with a thousands dot, a
// decimal comma and two decimal places.
TEST_F(Catalogue, CoverCharge) {
  Exec("INSERT INTO parametro (chave, valor) VALUES ('VL_COUVERT', '1234,5')");
  Answer answer = RetornaSelect(*client_, "PARAMETRO_VL_COUVERT");
  ASSERT_EQ(answer.status, 200) << answer.body;
  EXPECT_EQ(answer.dataSet.Column("VALOR"), (Texts{"R$1.234,50"}));
}

// Inventory 2 has no items, 4 has a closing date and 5 has status F, so only 1 and 3 are listed.
// They come in that order even though 3 was inserted first. LINHA3 shows the date with a two-digit
// year.
TEST_F(Catalogue, OpenInventoriesWithItemsAndTheItemsOfOne) {
  Exec(
      "INSERT INTO empresa (id, nome_empresa) VALUES (1, 'Matriz');"
      "INSERT INTO estoque (cd_estoque, descricao, id) VALUES (1, 'Central', 1);"
      "INSERT INTO grupo (cd_grupo, ds_grupo) VALUES (1, 'Ferragens');"
      "INSERT INTO plano_contas_produto (cd_plano_contas_produto, ds_plano_contas) VALUES (1, 'Revenda');"
      "INSERT INTO produto (cd_produto, no_produto, cd_grupo, cd_plano_contas_produto, cd_produto_original)"
      " VALUES ('P1', 'Parafuso', 1, 1, NULL), ('P2', 'Porca', 1, 1, 'ORIG-2');"
      "INSERT INTO inventario_estoque (nr_inventario, cd_estoque, dt_inventario, status, dt_encerramento)"
      " VALUES (3, 1, '2026-06-01', 'A', NULL), (1, 1, '2026-05-01', 'A', NULL), (2, 1, '2026-05-02', 'A', NULL),"
      "        (4, 1, '2026-04-01', 'A', '2026-04-30'), (5, 1, '2026-04-01', 'F', NULL);"
      "INSERT INTO itens_inventario_estoque (nreg, nr_inventario, cd_produto, qtd_contada)"
      " VALUES (10, 1, 'P1', 4), (11, 1, 'P2', NULL), (12, 3, 'P1', 1), (13, 4, 'P1', 1), (14, 5, 'P1', 1)");
  Answer open = RetornaSelect(*client_, "INVENTARIO");
  ASSERT_EQ(open.status, 200) << open.body;
  EXPECT_EQ(open.dataSet.Column("NR_INVENTARIO"), (Texts{"1", "3"}));
  EXPECT_EQ(open.dataSet.Column("LINHA1"), (Texts{"Inventário: 1", "Inventário: 3"}));
  EXPECT_EQ(open.dataSet.Column("LINHA2"), (Texts{"Estoque: Central", "Estoque: Central"}));
  EXPECT_EQ(open.dataSet.Column("LINHA3"), (Texts{"Data: 01/05/26", "Data: 01/06/26"}));

  // The second argument is appended to the statement as a filter and an ordering. P2 shows its
  // original code after " / ", and its null counted quantity reads as 0.
  Answer items = RetornaSelect(*client_, "ITENS_INVENTARIO", " AND I.NR_INVENTARIO = 1 ORDER BY I.NREG");
  ASSERT_EQ(items.status, 200) << items.body;
  EXPECT_EQ(items.dataSet.Column("LINHA1"), (Texts{"P1", "P2 / ORIG-2"}));
  EXPECT_EQ(items.dataSet.Column("QTD_CONFERIDA"), (Texts{"4", "0"}));
  EXPECT_EQ(items.dataSet.Column("DSGRUPO"), (Texts{"Ferragens", "Ferragens"}));
}

// Quotation 300 of client 3 has service 1 (no status control; operator 8 has time on it) and
// service 2 (status control, quotation not yet approved); operator 7 may work on both.
constexpr const char* kServices =
    "INSERT INTO cliente (cd_cliente, no_cliente, sobrenome) VALUES (3, 'Maria', 'Silva');"
    "INSERT INTO cotacao_new (cd_cotacao, cd_cliente, aoencerramento, ao_cancelado, observacao)"
    " VALUES (300, 3, 'N', 'N', 'Cliente aguarda');"
    "INSERT INTO indice (cd_indice, ds_indice) VALUES (1, 'Hora técnica');"
    "INSERT INTO servico (cd_servico, cd_indice, ds_servico, ao_muda_status_controle)"
    " VALUES (1, 1, 'Instalação', 'N'), (2, 1, 'Revisão', 'S');"
    "INSERT INTO servicos_cotacao_new (nreg, cd_cotacao, cd_sequencia, cd_servico, qtd_horas)"
    " VALUES (1, 300, 1, 1, 1.5), (2, 300, 2, 2, 2);"
    "INSERT INTO servico_operador (cd_servico, cd_operador) VALUES (1, 7), (2, 7);"
    "INSERT INTO apro_serv_orc (nreg, cd_operador, ao_encerrado, tipo) VALUES (1, 8, 'N', 'S')";

// Without the status rule both services are listed. 1.5 hours shows as "1:30". The client's name
// and surname are joined. Only service 1 is marked as having time from another operator.
TEST_F(Catalogue, ServicesOfAQuotationWithTheApprovalBlockOnlyWhenAsked) {
  Exec(kServices);
  Answer open = RetornaSelect(*client_, "APROPRIACAO_SERVICO_ONLINE", "NULL", "7", "300");
  ASSERT_EQ(open.status, 200) << open.body;
  EXPECT_EQ(open.dataSet.Column("DS_SERVICO"), (Texts{"Instalação", "Revisão"}));
  EXPECT_EQ(open.dataSet.Column("NOME_CLIENTE"), (Texts{"Maria Silva", "Maria Silva"}));
  EXPECT_EQ(open.dataSet.Column("QTD_HORAS_TRATADA"), (Texts{"1:30", "2:00"}));
  EXPECT_EQ(open.dataSet.Column("APROPRIADO_OUTRO_OPERADOR"), (Texts{"S", "N"}));
  EXPECT_EQ(open.dataSet.Column("APROPRIADO_MESMO_OPERADOR"), (Texts{"N", "N"}));

  // With the status rule: nothing until the quotation is approved (PAR_APROVADO_COT's status).
  Exec("INSERT INTO parametro (chave, valor) VALUES ('TRABALHA_APROPRIACAO_STATUS', 'S'), ('PAR_APROVADO_COT', '9')");
  Answer unapproved = RetornaSelect(*client_, "APROPRIACAO_SERVICO_ONLINE", "NULL", "7", "300");
  ASSERT_EQ(unapproved.status, 200) << unapproved.body;
  EXPECT_TRUE(unapproved.dataSet.rows.empty());
  // Both the approver and a status 9 row are set here. Together they make the quotation count as
  // approved for PAR_APROVADO_COT 9.
  Exec(
      "UPDATE cotacao_new SET aprovada_reprovada_por = 1;"
      "INSERT INTO status_cotacao_new (cd_status_cotacao_new, cd_cotacao, cd_status) VALUES (1, 300, 9)");
  Answer approved = RetornaSelect(*client_, "APROPRIACAO_SERVICO_ONLINE", "NULL", "7", "300");
  ASSERT_EQ(approved.status, 200) << approved.body;
  EXPECT_EQ(approved.dataSet.Column("DS_SERVICO"), (Texts{"Instalação", "Revisão"}));

  // The technician's own closed time hides the service.
  Exec("INSERT INTO apro_serv_orc (nreg, cd_operador, ao_encerrado, tipo) VALUES (2, 7, 'S', 'S')");
  Answer mine = RetornaSelect(*client_, "APROPRIACAO_SERVICO_ONLINE", "NULL", "7", "300");
  ASSERT_EQ(mine.status, 200) << mine.body;
  EXPECT_EQ(mine.dataSet.Column("DS_SERVICO"), (Texts{"Instalação"}));
}

// Quotation 301 is linked only to telephony record 40. It appears as Equipamento, with telephony's
// own modelo F9 and no serial number.
TEST_F(Catalogue, EquipmentOfAQuotationsService) {
  Exec(
      "INSERT INTO marcas (cd_marca, ds_marca) VALUES (1, 'Acme');"
      "INSERT INTO modelos (cd_modelo, ds_modelo) VALUES (1, 'X1');"
      "INSERT INTO telefonia (nreg, marca, modelo) VALUES (40, 'Fone', 'F9');"
      "INSERT INTO cotacao_new_telefonia (cd_cotacao, nreg_telefonia) VALUES (301, 40)");
  Answer phone = RetornaSelect(*client_, "APROPRIACAO_SERVICO_ONLINE_EQUIPAMENTO", "NULL", "NULL", "3", "301");
  ASSERT_EQ(phone.status, 200) << phone.body;
  ASSERT_EQ(phone.dataSet.rows.size(), 1u);
  EXPECT_EQ(phone.dataSet.At(0, "DESC_TIPO"), "Equipamento");
  EXPECT_EQ(phone.dataSet.At(0, "DS_MODELO"), "F9");
  EXPECT_EQ(phone.dataSet.At(0, "CD_NUMERO_SERIE"), std::nullopt);

  // A serial-number item under quotation 300 for client 3 gives a Patrimônio row. The model X1 is
  // looked up through cd_modelo, and the brand is null because cd_marca is null.
  Exec(
      "INSERT INTO servicos_informado_cotacao_new (nreg, cd_cliente, cd_numero_serie, cd_modelo, cd_marca)"
      " VALUES (1, 3, 'SN-1', 1, NULL);"
      "INSERT INTO itens_numero_serie (cd_itens_numero_serie, cd_cotacao, cd_serv_info_cot_new, defeito, detalhe)"
      " VALUES (77, 300, 1, 'Tela', 'Riscada')");
  Answer asset = RetornaSelect(*client_, "APROPRIACAO_SERVICO_ONLINE_EQUIPAMENTO", "NULL", "NULL", "3", "300");
  ASSERT_EQ(asset.status, 200) << asset.body;
  ASSERT_EQ(asset.dataSet.rows.size(), 1u);
  EXPECT_EQ(asset.dataSet.At(0, "DESC_TIPO"), "Patrimônio");
  EXPECT_EQ(asset.dataSet.At(0, "CD_NUMERO_SERIE"), "SN-1");
  EXPECT_EQ(asset.dataSet.At(0, "DS_MODELO"), "X1");
  EXPECT_EQ(asset.dataSet.At(0, "DS_MARCA"), std::nullopt);
  EXPECT_EQ(asset.dataSet.At(0, "CD_ITENS_NUMERO_SERIE"), "77");
}

}  // namespace
