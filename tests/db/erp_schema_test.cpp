// The core stand-in ERP objects (erp/00..29): conventions, core functions, access tables.
#include <gtest/gtest.h>

#include "db/error.h"
#include "db/query.h"
#include "tests/support/erp_database.h"

namespace {

using db::Value;
using testsupport::ErpDatabase;

// Runs PostgreSQL SQL as is (kNative) and returns the first column of the first row as text; the
// comparisons below rely on a true boolean coming back as "1".
std::string One(db::Connection& c, const std::string& nativeSql) {
  db::Query q(c);
  q.Open(nativeSql, {}, db::Sql::kNative);
  return q.row(0).Text(q.columns()[0].name);
}

TEST(ErpSchema, EmptyStringsAreStoredAsNull) {
  ErpDatabase erp;
  // Empty strings must turn into NULL alike in a varchar2 column, a text column and the existing
  // parametro table.
  erp.Exec(
      "CREATE TABLE nova (a varchar2(10), b text, n numeric);"
      "INSERT INTO nova VALUES ('', '', 1);"
      "INSERT INTO parametro (chave, valor, valor_longo) VALUES ('X', '', '')");
  auto c = erp.Connect();
  EXPECT_EQ(One(*c, "SELECT count(*) FROM nova WHERE a IS NULL AND b IS NULL"), "1");
  EXPECT_EQ(One(*c, "SELECT count(*) FROM parametro WHERE chave = 'X' AND valor IS NULL AND valor_longo IS NULL"), "1");
  // The rule holds for UPDATE as well as INSERT: setting '' after 'x' leaves NULL.
  erp.Exec("UPDATE nova SET a = 'x'; UPDATE nova SET a = ''");
  EXPECT_EQ(One(*c, "SELECT count(*) FROM nova WHERE a IS NULL"), "1");
}

TEST(ErpSchema, DatesHaveOracleArithmetic) {
  ErpDatabase erp;
  auto c = erp.Connect();
  // Adding 1 to a date moves it one day, here across into the next year.
  EXPECT_EQ(One(*c, "SELECT to_date('31/12/2024','DD/MM/YYYY') + 1"), "01/01/2025");
  EXPECT_EQ(One(*c, "SELECT pg_typeof(sysdate())::text"), "date");
  // oracle comes before pg_catalog, so functions defined there take precedence over built-ins of
  // the same name.
  EXPECT_EQ(One(*c, "SELECT current_setting('search_path')"), "\"$user\", oracle, pg_catalog, public");
  EXPECT_EQ(One(*c, "SELECT current_schema()"), "erp");
  // The orafce time zone setting must equal the session's, so Oracle-style and PostgreSQL date
  // functions see the same clock.
  EXPECT_EQ(One(*c, "SELECT current_setting('orafce.timezone') = current_setting('TimeZone')"), "1");
  // G and D take the group and decimal marks, here '.' and ','.
  EXPECT_EQ(One(*c, "SELECT to_char(1234.5, 'FM999G999G990D90')"), "1.234,50");
  // The session's default date format is Oracle's for territory BRAZIL (DD/MM/RR).
  EXPECT_EQ(One(*c, "SELECT to_char(to_date('31/12/2024 10:30', 'DD/MM/YYYY HH24:MI'))"), "31/12/24");
}

TEST(ErpSchema, VerificaParametroPrefersTheLongValue) {
  ErpDatabase erp;
  erp.Exec(
      "INSERT INTO parametro (chave, ds_parametro, valor, valor_longo) VALUES "
      "('CURTO', 'só valor', '10', NULL), ('LONGO', 'com longo', 'v', 'valor longo')");
  auto c = erp.Connect();
  // CURTO has no long value, so the short one is returned; LONGO has both, and the long one wins.
  EXPECT_EQ(One(*c, "SELECT f_verifica_parametro('CURTO')"), "10");
  // The upper-case call resolves to the same function, since PostgreSQL folds unquoted names to
  // lower case.
  EXPECT_EQ(One(*c, "SELECT F_VERIFICA_PARAMETRO('LONGO')"), "valor longo");
  db::Query q(*c);
  q.Open("SELECT F_VERIFICA_PARAMETRO('AUSENTE') V", {}, db::Sql::kNative);
  // A key with no row gives SQL NULL, not an error or empty text.
  EXPECT_TRUE(q.row(0)["V"].isNull());
}

TEST(ErpSchema, CriptIsItsOwnInverse) {
  ErpDatabase erp;
  auto c = erp.Connect();
  const std::string cipher = One(*c, "SELECT cript('segredo123', 'QPLUNA-VORTE')");
  EXPECT_NE(cipher, "segredo123");
  EXPECT_EQ(cipher.size(), 10u);
  db::Query q(*c);
  // Ciphering the cipher again with the same key restores the plain text, passed here as a bound
  // parameter.
  q.Open("SELECT CRIPT(:S, 'QPLUNA-VORTE') SENHA", {{"S", Value::Text(cipher)}}, db::Sql::kNative);
  EXPECT_EQ(q.row(0).Text("SENHA"), "segredo123");
  // Non-ASCII input gives the same result on each call, so repeated ciphering of multi-byte text
  // stays comparable.
  EXPECT_EQ(One(*c, "SELECT cript('ção', 'QPLUNA-VORTE') = cript('ção', 'QPLUNA-VORTE')"), "1");
  // NULL in, NULL out.
  EXPECT_EQ(One(*c, "SELECT cript(NULL, 'QPLUNA-VORTE') IS NULL"), "1");
}

TEST(ErpSchema, RoundAbnt) {
  ErpDatabase erp;
  auto c = erp.Connect();
  // Exactly half a unit rounds to the even neighbour: 2.345 to 2,34 and 2.355 to 2,36. Anything
  // past half, like 2.3451, rounds up.
  EXPECT_EQ(One(*c, "SELECT pck_utilitarios.f_round_abnt(2.345, 2)"), "2,34");
  EXPECT_EQ(One(*c, "SELECT pck_utilitarios.f_round_abnt(2.355, 2)"), "2,36");
  EXPECT_EQ(One(*c, "SELECT pck_utilitarios.f_round_abnt(2.3451, 2)"), "2,35");
  EXPECT_EQ(One(*c, "SELECT pck_utilitarios.f_round_abnt(2.344, 2)"), "2,34");
  // Negatives follow their magnitude: -2.345 goes to -2,34, not -2,35.
  EXPECT_EQ(One(*c, "SELECT pck_utilitarios.f_round_abnt(-2.345, 2)"), "-2,34");
  // With 0 digits the same rule sends 10.5 to 10 and 11.5 to 12.
  EXPECT_EQ(One(*c, "SELECT pck_utilitarios.f_round_abnt(10.5, 0)"), "10");
  EXPECT_EQ(One(*c, "SELECT pck_utilitarios.f_round_abnt(11.5, 0)"), "12");
  EXPECT_EQ(One(*c, "SELECT pck_utilitarios.f_round_abnt(1.005)"), "1");
}

TEST(ErpSchema, AccessTablesExist) {
  ErpDatabase erp;
  // One operator linked to one stock, its company and one mobile module, with the password stored
  // through cript.
  erp.Exec(R"SQL(
    INSERT INTO empresa (id, nome_empresa) VALUES (1, 'Matriz');
    INSERT INTO estoque (cd_estoque, descricao, id) VALUES (10, 'Loja', 1);
    INSERT INTO operador (cd_operador, no_operador, senha, ao_mobile, ao_ativo, cd_estoque)
      VALUES (1, 'Ana', cript('abc', 'QPLUNA-VORTE'), 'S', 'S', 10);
    INSERT INTO operador_empresa VALUES (1, 1, 'S');
    INSERT INTO operador_estoque VALUES (1, 10, 'S');
    INSERT INTO modulo_mobile VALUES (1, 'Vendas');
    INSERT INTO operador_modulo_mobile VALUES (1, 1);
  )SQL");
  auto c = erp.Connect();
  db::Query q(*c);
  // The join walks from operator to stock, company and module; exactly one row means each link
  // table joins on the columns named here.
  q.Open(
      "SELECT O.CD_OPERADOR, CRIPT(O.SENHA, 'QPLUNA-VORTE') SENHA, OE.CD_ESTOQUE, OEMP.PADRAO, M.DESCRICAO "
      "FROM OPERADOR O JOIN OPERADOR_ESTOQUE OE ON OE.CD_OPERADOR = O.CD_OPERADOR "
      "JOIN ESTOQUE E ON E.CD_ESTOQUE = OE.CD_ESTOQUE "
      "JOIN OPERADOR_EMPRESA OEMP ON OEMP.ID = E.ID AND OEMP.CD_OPERADOR = O.CD_OPERADOR "
      "JOIN OPERADOR_MODULO_MOBILE OM ON OM.CD_OPERADOR = O.CD_OPERADOR "
      "JOIN MODULO_MOBILE M ON M.CD_MODULO_MOBILE = OM.CD_MODULO_MOBILE",
      {}, db::Sql::kNative);
  ASSERT_EQ(q.rowCount(), 1u);
  // CRIPT applied to the stored password recovers the plain 'abc'.
  EXPECT_EQ(q.row(0).Text("SENHA"), "abc");
  EXPECT_EQ(q.row(0).Text("CD_ESTOQUE"), "10");
  EXPECT_EQ(q.row(0).Text("DESCRICAO"), "Vendas");
  // The parametros table already holds one row in a fresh database.
  EXPECT_EQ(One(*c, "SELECT count(*) FROM parametros"), "1");
}

}  // namespace

namespace {

// The whole schema and the demo data of every domain with the ERP's keys on: the demo loads, the
// numbering of every table it fills starts above the codes it holds, and a key taken twice or a line
// naming no document fails as it would on the ERP.
TEST(ErpSchema, DemoDataLoadsUnderTheKeysBelowTheNumbering) {
  ErpDatabase erp;
  // With the ERP's constraints on, every domain's demo rows must load without error.
  erp.LoadDemoData();
  auto c = erp.Connect();
  const struct {
    const char* sequence;
    const char* table;
    const char* key;
  } numbered[] = {{"seq_cotacao", "cotacao", "cd_cotacao"},
                  {"seq_cotacao", "cotacao_new", "cd_cotacao"},
                  {"seq_venda_balcao", "vendas_balcao", "nr_venda"},
                  {"seq_orcamento", "orcamento", "cd_orcamento"},
                  {"seq_nreg_item", "pecas_cotacao", "nreg"},
                  {"seq_nreg_item", "pecas_cotacao_new", "nreg"},
                  {"seq_nreg_item", "itens_venda_balcao", "nreg"},
                  {"seq_nreg_item", "pecas_orcamento", "nreg"},
                  {"seq_nreg_item", "servicos_orcamento", "nreg"},
                  {"seq_logistica", "logistica", "cd_logistica"},
                  {"seq_item_logistica", "itens_logistica", "cd_item_logistica::numeric"},
                  {"seq_retirada_pedido", "retirada_pedido", "nreg"},
                  {"seq_imagem_produto", "imagem_produto", "nreg"},
                  {"seq_lancamento_rest", "lancamento_rest", "cd_lancamento_rest"},
                  {"seq_itens_lancamento_rest", "itens_lancamento_rest", "cd_itens_lancamento_rest"},
                  {"seq_controle_cliente_rest", "controle_cliente_rest", "cd_controle_cliente_rest"},
                  {"seq_solicitacao_compras", "solicitacao_compra", "nr_solicitacao"},
                  {"seq_itens_sol_compra", "itens_solicitacao_compra", "nreg"},
                  {"seq_itens_entrada_estoque", "itens_entrada_estoque", "nreg"},
                  {"seq_numero_de_serie", "numero_de_serie", "nreg"},
                  {"seq_itens_inventario_estoque", "itens_inventario_estoque", "nreg"},
                  {"seq_dados_cadastrais_cliente", "dados_cadastrais_cliente", "nreg"},
                  {"seq_apro_serv_orc", "apro_serv_orc", "cd_serv_apro_orc"},
                  {"seq_hora_trab_serv_orc", "hora_trab_serv_orc", "nreg"}};
  for (const auto& n : numbered) {
    // For each pair, the largest key in use must be below the sequence's next value: last_value +
    // increment_by once the sequence has been used, start_value while last_value is still NULL. An
    // empty table counts as 0. E.g. a max key of 8002 and an unused sequence starting at 9000 give
    // 8002 < 9000, read back as "1".
    EXPECT_EQ(One(*c, std::string("SELECT (SELECT coalesce(max(") + n.key + "), 0) FROM " + n.table +
                          ") < (SELECT coalesce(last_value + increment_by, start_value) FROM pg_sequences"
                          " WHERE sequencename = '" + n.sequence + "')"),
              "1")
        << n.table;
  }
  // A code taken twice, and lines, items and launches of documents the ERP does not have.
  for (const char* refused :
       {"INSERT INTO cotacao (cd_cotacao, cd_cliente) VALUES (900, 10)",
        "INSERT INTO orcamento (cd_orcamento, cd_cliente) VALUES (7000, 501)",
        "INSERT INTO produto (cd_produto, no_produto) VALUES ('1001', 'outro')",
        "INSERT INTO itens_venda_balcao (nreg, nr_venda, cd_produto) VALUES (80001, 8000, '1001')",
        "INSERT INTO pecas_cotacao (nreg, cd_cotacao, cd_produto) VALUES (1, 979797, '1001')",
        "INSERT INTO pecas_orcamento (nreg, cd_orcamento, cd_produto) VALUES (1, 979797, '1001')",
        "INSERT INTO servicos_orcamento (nreg, cd_orcamento, cd_sequencia_orc, cd_servico) VALUES (1, 8001, 3, 900)",
        "INSERT INTO itens_venda_balcao (nreg, nr_venda, cd_produto) VALUES (1, 979797, '1001')",
        "INSERT INTO itens_logistica (cd_logistica, cd_item) VALUES (979797, '1001')",
        "INSERT INTO itens_inventario_estoque (nr_inventario, cd_produto) VALUES (979797, '1001')",
        "INSERT INTO itens_lancamento_rest (cd_lancamento_rest, cd_produto) VALUES (979797, '2001')",
        "INSERT INTO vencimento_pedido (tipo_pedido, codigo, parcela) VALUES ('C', 900, 1), ('C', 900, 1)"}) {
    // Each statement must break a constraint: a key repeated from the demo, a line whose parent
    // document does not exist, or, in the last one, the same (tipo_pedido, codigo, parcela) row
    // twice in one statement.
    EXPECT_THROW(erp.Exec(refused), db::Error) << refused;
  }
  // A budget's line without a version belongs to version 1.
  erp.Exec("INSERT INTO pecas_orcamento (nreg, cd_orcamento, cd_produto) VALUES (1, 8002, 'H-102')");
  // cd_sequencia_orc was left out of the insert, and the column defaults to 1.
  EXPECT_EQ(One(*c, "SELECT cd_sequencia_orc FROM pecas_orcamento WHERE nreg = 1"), "1");
}

}  // namespace
