#pragma once
// Calls list methods over HTTP on a test server with the access lists registered, and reads the
// answers back into transfer lists; reads the log file as the list of its texts.
#include <memory>
#include <string>
#include <vector>

#include "lists/access_settings.h"
#include "rpc_client.h"
#include "test_server.h"
#include "transfer/record.h"

namespace liststest {

// A test server whose registry holds the access lists (with these settings).
std::unique_ptr<rpctest::TestServer> StartServer(const lists::AccessListSettings& settings = {});

struct ListAnswer {
  int status = 0;
  std::string body;
  std::unique_ptr<transfer::List> list;  // null for the JSON null or an error
};

// GET <method>/<args...> and, when the answer is 200, reads result[0] as a `listClass` list.
ListAnswer CallList(rpctest::HttpClient& client, const std::string& method, std::initializer_list<std::string> args,
                    transfer::ClassId listClass);

// The texts of the log's lines (what follows " - Erro: "), in file order.
using rpctest::LogTexts;

// The texts of one field of every element of a list.
std::vector<std::string> Column(const transfer::List& list, transfer::TextField field);

}  // namespace liststest
