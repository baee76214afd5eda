#pragma once
// The lists a device downloads to sign in and set itself up: operators and the operator-module
// matrix (paged lists), basic data, parameters by module and the dynamic fields of the sales order
// (single statements). Each is published as GetListaX with its wrapper GetJSONListaX.
#include <memory>
#include <string_view>

#include "lists/access_settings.h"
#include "lists/paged_list.h"

namespace rpc {
class Registry;
}  // namespace rpc

namespace lists {

PagedList OperadorList(const AccessListSettings& settings);
const PagedList& ModuloList();
const PagedList& DadosBasicoList();
// The statement is chosen by vModulo, exactly and case-sensitively: "LOGISTICA", "RESTAURANTE", or
// any other value (one row with both columns null).
const PagedList& ParametroList(std::string_view vModulo);
const PagedList& DinamicoList();

// Registers GetListaOperador, GetListaModulo, GetListaDadosBasico, GetListaParametro,
// GetListaDinamico and their GetJSONLista wrappers.
void RegisterAccessLists(rpc::Registry& registry, const AccessListSettings& settings = {});

}  // namespace lists
