#pragma once
// Bodies the transport tests register for methods whose real bodies live in other modules, so that
// every kind of argument and answer can be driven through real sockets against the real database:
//   CancelaPedido                  opens a transaction and inserts a row into RPC_PROBE (left open)
//   AtualizaProdutoInventario      opens a transaction, inserts a row into RPC_PROBE, then fails
//   RetornaSQLItensLogistica       the number of RPC_PROBE rows this session sees, as text
//   VerificaStatusComandaMesa      the session's database backend id, as text
//   GerarPDF                       the bytes "%PDF-probe" with their length in Size
//   SincronizarPedido              true, with the length of the JSON received in vCodigoRetorno
//   F_Gera_Lote                    fails with the message "falha de teste: <CodProduto>"
//   GetListaModulo/GetJSONListaModulo  a list of vFim items, none for vTipo "T"
//   SolicitaFechamentoRestaurante  logs "Aguardando o banco por <vMensagem> s", waits that long in the
//                                  database, then answers true
//   RetornaQtdProdutoInventario    logs vNrInventario lines "Linha <i> xxx..." (300 x), answers their number
#include <atomic>

#include "rpc/registry.h"

namespace rpctest {

// RPC_PROBE must exist in the test database: CREATE TABLE rpc_probe (id integer).
void RegisterProbeMethods(rpc::Registry& registry);

// Lists made by the list probe that are still alive (0 after every call).
extern std::atomic<int> liveProbeLists;

}  // namespace rpctest
