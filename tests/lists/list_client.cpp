#include "list_client.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "lists/access_lists.h"
#include "transfer/json_reader.h"

namespace liststest {

std::unique_ptr<rpctest::TestServer> StartServer(const lists::AccessListSettings& settings) {
  rpctest::TestServerOptions options;
  options.registry = [settings](rpc::Registry& registry) { lists::RegisterAccessLists(registry, settings); };
  return std::make_unique<rpctest::TestServer>(options);
}

ListAnswer CallList(rpctest::HttpClient& client, const std::string& method, std::initializer_list<std::string> args,
                    transfer::ClassId listClass) {
  rpctest::HttpReply reply = client.Get(rpctest::RestPath(method, args));
  ListAnswer answer{reply.status, reply.body, nullptr};
  if (reply.status != 200) return answer;
  rapidjson::Document document;
  document.Parse(reply.body.c_str());
  if (document.HasParseError() || !document.IsObject() || !document.HasMember("result") ||
      !document["result"].IsArray() || document["result"].Size() != 1) {
    ADD_FAILURE() << "not a result answer: " << reply.body;
    return answer;
  }
  answer.list = transfer::ReadJSON(document["result"][0], listClass);
  return answer;
}

std::vector<std::string> Column(const transfer::List& list, transfer::TextField field) {
  std::vector<std::string> values;
  for (const transfer::Record* element : list.items()) values.push_back(element->Get(field));
  return values;
}

}  // namespace liststest
