#pragma once
// Calls list methods over HTTP on a test server with the access lists registered, and reads the
// answers back into transfer lists; reads the log file as the list of its texts; pages through a
// list and checks its three forms the way every domain's list tests do.
#include <functional>
#include <memory>
#include <optional>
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

// One call of a list with the domain's own arguments and this form (vTipo "T", "I" or ""), rows
// vInicio to vFim.
using ListCall = std::function<ListAnswer(const std::string& vTipo, int vInicio, int vFim)>;

// Every page of `size` rows from row 1 on, each answered 200 with at most `size` rows, the rows'
// `field` values joined in order; the last page asked starts past the `total` rows and must answer
// the JSON null.
std::vector<std::string> Paged(const ListCall& call, transfer::TextField field, int total, int size);

// What a list's three forms give for one set of arguments.
struct ListForms {
  transfer::TextField key;
  std::vector<std::string> keys;  // every row's key, in order
  std::string countLine, rowLine, closing;
  std::optional<transfer::TextField> count;  // the field the count form answers in, when the list has one
};

// The count form counts the rows (in `count`) and logs the count line, the closing line and the
// separator; the whole list gives the keys in order and logs `rowLine`; pages of one row give every
// key once, in order. `logFrom` is the log's texts from a line on.
void ExpectCountListAndPages(const ListCall& call,
                             const std::function<std::vector<std::string>(const std::string&)>& logFrom,
                             const ListForms& forms);

}  // namespace liststest
