// CancelaPedido: the ERP's cancellation procedure, committed by the session's automatic commit.
#include "db/error.h"
#include "db/stored_proc.h"
#include "orders/orders.h"
#include "session/methods.h"

namespace orders {

void RegisterOrderCancel(rpc::Registry& registry) {
  // Parameters 0 to 5 are inputs. Output 6 is read after Execute: null means success, logged with
  // type and code, and true is returned. Any other value is logged as the error and false is
  // returned. A db::Error is logged and also gives false.
  session::Publish(registry, "CancelaPedido", [](session::TServerMethods1& module, rpc::Call& call) {
    const std::string& vTipo = call.Text("vTipo");
    const std::string& vCodigo = call.Text("vCodigo");
    try {
      db::StoredProc cancela(module.FDConnection());
      cancela.Prepare("PCK_GESTAO_WEB.P_CANCELA_PEDIDO");
      cancela.SetText(0, vTipo);
      cancela.SetText(1, vCodigo);
      cancela.SetText(2, call.Text("vSeq"));
      cancela.SetText(3, call.Text("vStatus"));
      cancela.SetText(4, call.Text("vObservacao"));  // the remark comes before the operator
      cancela.SetText(5, call.Text("vOperador"));
      cancela.Execute();
      // Only the null check decides success; the content of output 6 is used only for the log
      // line.
      if (cancela.Get(6).isNull()) {
        module.P_Gera_Log("Cancelando pedido: Tipo: " + vTipo + " - Código: " + vCodigo);
        return rpc::Result::Boolean(true);
      }
      module.P_Gera_Log("Erro: CancelaPedido - " + db::RenderForDevice(cancela.Get(6)));
    } catch (const db::Error& e) {
      module.P_Gera_Log(std::string("Erro: CancelaPedido - ") + e.what());
    }
    return rpc::Result::Boolean(false);
  });
}

}  // namespace orders
