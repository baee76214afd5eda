/*
 * Test-side helpers for the list methods: StartServer brings up a test server whose registry gets
 * the access lists, CallList does a GET and turns a 200 answer's single result element into a
 * transfer list of the given class, and Column pulls one text field out of every element. Paged
 * and ExpectCountListAndPages build on those through a ListCall, so one domain test can drive the
 * count, whole-list and one-row-page forms of a list and compare their keys and log lines.
 */
#include "list_client.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "lists/access_lists.h"
#include "transfer/json_reader.h"

namespace liststest {

std::unique_ptr<rpctest::TestServer> StartServer(const lists::AccessListSettings& settings) {
  rpctest::TestServerOptions options;
  // The lambda captures the settings by value, so the registry callback holds its own copy rather
  // than a reference to the caller's argument.
  options.registry = [settings](rpc::Registry& registry) { lists::RegisterAccessLists(registry, settings); };
  return std::make_unique<rpctest::TestServer>(options);
}

ListAnswer CallList(rpctest::HttpClient& client, const std::string& method, std::initializer_list<std::string> args,
                    transfer::ClassId listClass) {
  rpctest::HttpReply reply = client.Get(rpctest::RestPath(method, args));
  ListAnswer answer{reply.status, reply.body, nullptr};
  // A non-200 answer comes back with its status and body and a null list, and nothing is parsed,
  // so the caller's own status assertion reports it.
  if (reply.status != 200) return answer;
  rapidjson::Document document;
  document.Parse(reply.body.c_str());
  // Anything other than an object whose result is a one-element array is a test failure; the
  // answer is still returned with a null list so the caller's checks also report.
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

std::vector<std::string> Paged(const ListCall& call, transfer::TextField field, int total, int size) {
  std::vector<std::string> rows;
  // Pages start at 1, 1+size, 1+2*size and so on: with total 3 and size 1 the calls ask rows 1..1,
  // 2..2, 3..3 and then 4..4, which is past the end and must answer null.
  for (int start = 1;; start += size) {
    const ListAnswer page = call("I", start, start + size - 1);
    EXPECT_EQ(page.status, 200) << "rows " << start << ": " << page.body;
    if (start > total) {
      EXPECT_FALSE(page.list) << "rows " << start << " past the end: " << page.body;
      return rows;
    }
    // A null list before the end adds nothing and the loop moves on, so a missing page shows up
    // only as missing keys in the caller's comparison.
    if (!page.list) continue;
    EXPECT_LE(page.list->items().size(), static_cast<std::size_t>(size)) << "rows " << start;
    for (std::string& value : Column(*page.list, field)) rows.push_back(std::move(value));
  }
}

void ExpectCountListAndPages(const ListCall& call,
                             const std::function<std::vector<std::string>(const std::string&)>& logFrom,
                             const ListForms& forms) {
  const ListAnswer count = call("T", 0, 0);
  ASSERT_EQ(count.status, 200) << count.body;
  ASSERT_TRUE(count.list) << count.body;
  if (forms.count) {
    EXPECT_EQ(Column(*count.list, *forms.count), std::vector<std::string>{std::to_string(forms.keys.size())});
  }
  // logFrom(countLine) must give exactly these three texts, so the count form has to be the last
  // thing that wrote to the log.
  EXPECT_EQ(logFrom(forms.countLine),
            (std::vector<std::string>{forms.countLine, forms.closing, "----------------------------"}));

  const ListAnswer all = call("", 0, 0);
  ASSERT_TRUE(all.list) << all.body;
  EXPECT_EQ(Column(*all.list, forms.key), forms.keys);
  EXPECT_FALSE(logFrom(forms.rowLine).empty()) << forms.rowLine;

  // Pages of one row: every key must come back once and in order, and the call for row
  // keys.size()+1 must answer null.
  EXPECT_EQ(Paged(call, forms.key, static_cast<int>(forms.keys.size()), 1), forms.keys);
}

}  // namespace liststest
