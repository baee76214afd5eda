#pragma once
// What the restaurant uploads share: the query every statement of a call runs on (QGeral, closed
// before each statement), made on the session's connection when the call prepares.
#include <optional>
#include <string_view>

#include "db/query.h"
#include "rpc/registry.h"
#include "uploads/upload.h"

namespace restaurant {

class RestaurantUpload : public uploads::Upload {
 public:
  void Prepare(uploads::Context& context) override { QGeral_.emplace(context.connection()); }

 protected:
  void Execute(std::string_view sql, const db::Params& params = {}) {
    QGeral_->Close();
    QGeral_->Execute(sql, params);
  }

 private:
  std::optional<db::Query> QGeral_;
};

// SincronizarLancamento and SincronizarControleClienteComanda; SincronizarFechamentoRestaurante.
void RegisterLaunchUploads(rpc::Registry& registry);
void RegisterClosingUpload(rpc::Registry& registry);

}  // namespace restaurant
