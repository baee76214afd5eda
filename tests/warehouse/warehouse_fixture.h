#pragma once
// What the warehouse tests share: a test server with the warehouse methods on a fresh stand-in
// database holding the base fixture below (plus the test's own rows), and readers of the database
// and the log.
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "list_client.h"
#include "rpc_client.h"
#include "test_server.h"
#include "transfer/record.h"

namespace warehousetest {

// The base fixture:
//   companies 1 and 2; stock places 1 'Depósito' and 2 'Loja' (company 1), 3 'Filial' (company 2)
//   units 1 'UN', 2 'CX'; group 1 'Geral'; account 1 'Revenda'; manufacturer 1 'Aurora'
//   products (active, unit 1, group 1, account 1, cost 2.5 unless said):
//     P1 'Parafuso'  own bar code B-P1, original O-P1, additional A-P1, manufacturer Aurora
//     P2 'Tinta'     own bar code B-P2, lots, validity required
//     P3 'Cola'      no own bar code, generated lots
//     P4 'Bobina'    serial-controlled, no own bar code
//     P5 'Inativo'   inactive, own bar code B-P5
struct Server {
  std::unique_ptr<rpctest::TestServer> server;
  std::unique_ptr<rpctest::HttpClient> client;

  void Exec(const std::string& nativeSql) { server->erp().Exec(nativeSql); }
  // The rows of a native statement, each row's columns joined with '|' (null as empty).
  std::vector<std::string> Rows(const std::string& nativeSql) const;
  std::string Row(const std::string& nativeSql) const;  // the only row ("" when none)
  // GET of a method with its path arguments.
  rpctest::HttpReply Call(const std::string& method, std::initializer_list<std::string> args);
  // POST of a JSON body to an upload method.
  rpctest::HttpReply Upload(const std::string& method, const std::string& json);
  // GetJSONLista<suffix>("13/12/2026", "1", vTipo, vInicio, vFim), read back as `listClass`.
  liststest::ListAnswer List(const std::string& suffix, transfer::ClassId listClass, const std::string& vTipo,
                             int vInicio = 0, int vFim = 0);
  // The log texts from the last occurrence of `first` on (empty when it is not there).
  std::vector<std::string> LogFrom(const std::string& first) const;
  std::vector<std::string> Log() const { return liststest::LogTexts(*server); }
};

std::unique_ptr<Server> Start(const std::string& fixture = {});

inline constexpr const char* kTrue = "{\"result\":[true]}";
inline constexpr const char* kFalse = "{\"result\":[false]}";

}  // namespace warehousetest
