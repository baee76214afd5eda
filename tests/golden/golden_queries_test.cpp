// What the named queries the docs' calls leave out send the ERP, on the demo data: the order
// history queries (docs/history.md), the tax query, the appropriation queries, the recyclables'
// schedule and the device's own search statement.
#include "golden_server.h"

namespace {

using goldentest::Get;
using QueriesGolden = goldentest::GoldenTest;

// RetornaSelect(vTipo, vWhere, vOperador, vOutrasInformacoes, vOutrasInformacoes2, vOutrasInformacoes3).
goldentest::GoldenCall Query(const std::string& form, const std::vector<std::string>& args) {
  return Get("queries/RetornaSelect." + form, "RetornaSelect", args);
}

TEST_F(QueriesGolden, NamedQueries) {
  LoadDemoData();
  ExpectGoldenCalls({
      Query("HISTORICO_PEDIDO_CLIENTE", {"HISTORICO_PEDIDO_CLIENTE", "NULL", "1", "NULL", "NULL", "NULL"}),
      Query("HISTORICO_PEDIDO_OPERADOR", {"HISTORICO_PEDIDO_OPERADOR", "NULL", "1", "13/12/2026", "NULL", "NULL"}),
      Query("HISTORICO_PEDIDO_OPERADOR_ITENS.sale",
            {"HISTORICO_PEDIDO_OPERADOR_ITENS", "NULL", "NULL", "Venda balcão", "7007", "0"}),
      Query("HISTORICO_PEDIDO_OPERADOR_ITENS.budget",
            {"HISTORICO_PEDIDO_OPERADOR_ITENS", "NULL", "NULL", "Orçamento", "8002", "55001"}),
      Query("HISTORICO_PEDIDO_OPERADOR_ITENS_RESTANTE",
            {"HISTORICO_PEDIDO_OPERADOR_ITENS_RESTANTE", "NULL", "NULL", "Orçamento", "8001", "1"}),
      Query("IMPOSTO_PEDIDO_COTACAO", {"IMPOSTO_PEDIDO_COTACAO", "NULL", "NULL", "9101", "NULL", "NULL"}),
      Query("AGENDA_RECICLADO", {"AGENDA_RECICLADO", "NULL", "NULL", "NULL", "NULL", "NULL"}),
      Query("APROPRIACAO_SERVICO_ONLINE", {"APROPRIACAO_SERVICO_ONLINE", "NULL", "2", "97711", "NULL", "NULL"}),
      Query("APROPRIACAO_SERVICO_ONLINE_EQUIPAMENTO",
            {"APROPRIACAO_SERVICO_ONLINE_EQUIPAMENTO", "NULL", "2", "97711", "1", "NULL"}),
      Query("PESQUISA_CAMPO_DINAMICO_VENDA", {"PESQUISA_CAMPO_DINAMICO_VENDA", "NULL", "1",
                                              "SELECT NO_CLIENTE FROM CLIENTE WHERE CD_CLIENTE = 10", "NULL", "NULL"}),
  });
}

}  // namespace
