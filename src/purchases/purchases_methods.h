#pragma once
// The purchases domain: the purchase requests a device records, and the photos a device takes of
// receipts, accounts, suppliers, collections, outsourced services, operators, products and client
// documents, filed in the ERP's folders and attachment tables.
#include <string>
#include <string_view>

#include "files/erp_paths.h"

namespace db {
class Query;
}  // namespace db

namespace rpc {
class Registry;
}  // namespace rpc

namespace purchases {

// The supplier of the record a photo of type vTipo (ENTRADA, COPAGAR, FORNECE, SERVTER, or any other
// for a collection) with the scanned code vCodigo belongs to, read on QAux; empty when there is none.
// A SERVTER code is "service;supplier".
std::string RetornaCodigoFornecedor(db::Query& QAux, std::string_view vTipo, std::string_view vCodigo);

// Registers SincronizarCompra and SincronizarFotos; the settings map the ERP folders the photos go to.
void RegisterPurchasesMethods(rpc::Registry& registry, const files::FileSettings& settings);

}  // namespace purchases
