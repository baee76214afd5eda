#pragma once
// A client's addresses as a nested statement of a list (the client lists of sales and logistics).
#include "lists/paged_list.h"

namespace sales {

// " SELECT E.NREG, ... AND E.CD_CLIENTE = " + the row's CD_CLIENTE quoted, into FEnderecoCliente.
const lists::NestedRows& EnderecoClienteRows();

}  // namespace sales
