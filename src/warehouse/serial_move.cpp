// F_Movimenta_Numero_de_Serie: one serial number moved by the ERP's stock procedure. Only the
// server's own uploads call it with their connection; called remotely it has none to work on.
#include <cstddef>
#include <string>

#include "db/error.h"
#include "db/stored_proc.h"
#include "session/methods.h"
#include "uploads/upload.h"
#include "warehouse/warehouse_methods.h"

namespace warehouse {

namespace {

constexpr std::string_view kErro = "Erro: F_Movimenta_Numero_de_Serie - ";

// The procedure's position (from 0) of each argument: the remark, the tenth argument, goes last.
constexpr std::size_t kPosicao[18] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 17, 9, 10, 11, 12, 13, 14, 15, 16};

// Positions that receive the database null when their text is empty: the client, the lot, the
// addressing keys, the exit operator and the destination line.
bool NuloQuandoVazio(std::size_t posicao) { return posicao == 4 || (posicao >= 9 && posicao <= 16); }

void Movimenta(db::StoredProc& procedure, const MovimentoNumeroSerie& values) {
  procedure.ClearValues();
  for (std::size_t argumento = 0; argumento < values.size(); ++argumento) {
    const std::size_t posicao = kPosicao[argumento];
    if (values[argumento].empty() && NuloQuandoVazio(posicao)) {
      procedure.SetNull(posicao);
    } else {
      procedure.SetText(posicao, values[argumento]);
    }
  }
  procedure.Execute();
}

}  // namespace

bool F_Movimenta_Numero_de_Serie(uploads::Context& context, db::StoredProc& procedure,
                                 const MovimentoNumeroSerie& values) {
  return context.Record([&] { Movimenta(procedure, values); },
                        [&](const db::Error& error) { context.Log(std::string(kErro) + error.what()); });
}

void RegisterSerialMove(rpc::Registry& registry) {
  // A remote caller cannot hand over a connection (vConexao arrives as null): the move is refused.
  session::Publish(
      registry, "F_Movimenta_Numero_de_Serie",
      [](session::TServerMethods1& module, rpc::Call&) {
        module.P_Gera_Log(std::string(kErro) +
                          "nenhuma conexão informada; o movimento é feito só pelas rotinas do servidor.");
        return rpc::Result::Boolean(false);
      },
      session::Database::kNotUsed);
}

}  // namespace warehouse
