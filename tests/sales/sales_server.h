#pragma once
// A test server with the sales lists registered, and the calls the sales tests make on it.
#include <memory>
#include <string>
#include <vector>

#include "list_client.h"
#include "rpc_client.h"
#include "test_server.h"

namespace salestest {

std::unique_ptr<rpctest::TestServer> StartServer();

// GetJSONLista<suffix>(vData, vCd_Operador, vTipo, vInicio, vFim), read back as `listClass`.
liststest::ListAnswer CallList(rpctest::HttpClient& client, const std::string& suffix, transfer::ClassId listClass,
                               const std::string& vCd_Operador, const std::string& vTipo, int vInicio = 0, int vFim = 0,
                               const std::string& vData = "13/12/2026");

// The log texts from the last occurrence of `first` on (empty when it is not there).
std::vector<std::string> LogFrom(const rpctest::TestServer& server, const std::string& first);

// The last `count` log texts.
std::vector<std::string> LogTail(const rpctest::TestServer& server, std::size_t count);

// An operator code that is SQL text enters quoted, so the statement stays as written: the database
// refuses to compare it with a number column (Oracle's "invalid number"), the call fails with that
// error, and the session's next call (operator 1, count form) is answered.
void ExpectRefusedThenServed(rpctest::HttpClient& client, const std::string& suffix, transfer::ClassId listClass);

}  // namespace salestest
