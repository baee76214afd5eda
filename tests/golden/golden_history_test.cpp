// What the order history lists send the ERP, on the demo data (erp/demo/72_history.sql: operator 1,
// clients 150 and 152).
#include "golden_server.h"

namespace {

using goldentest::Get;
using HistoryGolden = goldentest::GoldenTest;

TEST_F(HistoryGolden, HistoryListsInOneSession) {
  LoadDemoData();
  const std::string method = "GetJSONListaHistorico_Pedido";
  ExpectGoldenCalls({
      Get("history/GetListaHistorico_Pedido.count", method, {"x", "1", "null", "T", "0", "0"}),
      Get("history/GetListaHistorico_Pedido.all", method, {"x", "1", "152", "X", "0", "0"}),
      // The page fills the session's table the item list then reads.
      Get("history/GetListaHistorico_Pedido.page", method, {"x", "1", "150", "I", "1", "10"}),
      Get("history/GetListaHistorico_Itens", "GetJSONListaHistorico_Itens", {"x", "1", "null"}),
  });
}

}  // namespace
