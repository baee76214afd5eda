#pragma once
// The named query frame behind RetornaSelect: one description per named statement and one runner.
//
// A device names a statement (vTipo) and passes up to five texts; the statement is built from the
// entry's fragments in order, vWhere is appended unchanged, and the rows go back as one unnamed data
// set (data_set_json.h), written while they are read. A name that matches no entry (exactly,
// case-sensitively) makes vWhere the whole statement. An entry reads like this:
//
//   {"CONSUMO_COMANDA_TOTAL",
//    {"SELECT 'Total: R$ '||TO_CHAR(SUM(X.VL_TOTAL), 'FM999G999G990D90') TOTAL ",
//     " FROM ( ", ...,                                       // SQL text exactly as written
//     WhenParameter("AO_TIPO_CONTROLE_RESTAURANTE", "M",
//                   {" WHERE L.CD_LOCAL_REST = ", Quoted("vOutrasInformacoes")},
//                   {" JOIN COMANDA D ON ...", " WHERE D.NR_COMANDA = ", Quoted("vOutrasInformacoes")}),
//     " AND CD_OPERADOR_EXCLUSAO IS NULL) X "}},
//
// Device values enter only through Quoted(argument) (a quoted SQL text) or, where the device sends
// the statement itself, Unchanged(argument); ERP parameters through QuotedParameter(key) and
// WhenParameter(key, value, then, otherwise). Arguments are named as published: vOperador,
// vOutrasInformacoes, vOutrasInformacoes2, vOutrasInformacoes3 (vWhere is the frame's).
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "lists/fragment.h"
#include "rpc/call.h"
#include "rpc/registry.h"

namespace session {
class TServerMethods1;
}

namespace queries {

// The fragments are the shared statement fragments (lists/fragment.h), named here as entries use them.
using lists::Fragment;
using lists::Quoted;
using lists::QuotedParameter;
using lists::Unchanged;
using lists::WhenParameter;

struct NamedQuery {
  std::string name;  // vTipo, compared exactly
  std::vector<Fragment> fragments;
};

// The texts of one call, "NULL" already emptied (vTipo is taken as it came).
struct QueryArgs {
  std::string vTipo, vWhere, vOperador, vOutrasInformacoes, vOutrasInformacoes2, vOutrasInformacoes3;

  static QueryArgs FromCall(const rpc::Call& call);
  // The argument of that published name; std::logic_error for a name RetornaSelect does not have.
  const std::string& Get(std::string_view name) const;
};

// Every named statement, in catalogue order; the first entry of a name wins.
const std::vector<NamedQuery>& Catalogue();
// Adds a domain's named statements to the catalogue (catalogue.h has the frame's own groups). Called
// from the domain's registration, before the server takes calls; adding a group again changes nothing.
using NamedQueryGroup = std::vector<NamedQuery> (*)();
void AddNamedQueries(NamedQueryGroup group);
const NamedQuery* FindNamedQuery(std::string_view vTipo);

// The statement a call sends: the entry's fragments (none for an unknown name) and vWhere.
// parameter reads an ERP parameter's value.
std::string BuildStatement(const QueryArgs& args, const std::function<std::string(std::string_view key)>& parameter);

// Refuses, with rpc::CallError, a statement that is empty, holds more than one statement or is not
// a query: RetornaSelect only reads.
void CheckReadOnlyStatement(std::string_view statement);

// RetornaSelect: builds the statement, logs "RetornaSelect - <vTipo>", runs it in a read-only
// transaction and answers the data-set container, produced as the rows are read. Errors the
// database reports when the statement is executed are thrown here, before any answer is written.
rpc::Result RetornaSelect(session::TServerMethods1& module, const rpc::Call& call);

// Publishes RetornaSelect.
void RegisterQueriesMethods(rpc::Registry& registry);

}  // namespace queries
