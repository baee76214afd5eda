// The calls docs/collection.md shows work on the demo data and do what it says.
#include <gtest/gtest.h>

#include <regex>

#include "collection_fixture.h"
#include "transfer/schema.h"

namespace {

using Texts = std::vector<std::string>;

// The document's curl calls, in order: "GET <path>" or "POST <method> <body>".
Texts DocumentedCalls() {
  const std::string doc = testsupport::ReadFile(testsupport::SourceDir() / "docs" / "collection.md");
  Texts calls;
  const std::regex call(R"re(curl -s (?:-X POST "\$base/%22(\w+)%22/" -d '([^']*)'|"\$base/([^"]*)"))re");
  for (auto match = std::sregex_iterator(doc.begin(), doc.end(), call); match != std::sregex_iterator(); ++match) {
    calls.push_back((*match)[1].matched ? "POST " + (*match)[1].str() + " " + (*match)[2].str()
                                        : "GET " + (*match)[3].str());
  }
  return calls;
}

TEST(CollectionDemo, AnswersTheDocumentedCalls) {
  auto s = collectiontest::Start(collectiontest::Data::kDemo);
  const Texts calls = DocumentedCalls();
  ASSERT_EQ(calls.size(), 10u);
  for (const std::string& call : calls) {
    SCOPED_TRACE(call);
    if (call.starts_with("GET ")) {
      const rpctest::HttpReply reply = s->client->Request("GET", "/datasnap/rest/TServerMethods1/" + call.substr(4));
      EXPECT_EQ(reply.status, 200);
      EXPECT_EQ(reply.body.find("null"), std::string::npos) << reply.body;
    } else {
      const std::size_t space = call.find(' ', 5);
      EXPECT_EQ(s->client->Request("POST", "/datasnap/rest/TServerMethods1/%22" + call.substr(5, space - 5) + "%22/",
                                   call.substr(space + 1))
                    .body,
                "{\"result\":[true]}");
    }
  }
  EXPECT_EQ(s->Files(), (Texts{"Uploads/Produtos/Coletas/9761/S/Imagem_1.jpg",
                               "Uploads/Produtos/Coletas/9762/R/97621/Imagem_2.jpg"}));
  const liststest::ListAnswer residue = collectiontest::CallColeta(*s, "S", "");
  ASSERT_TRUE(residue.list) << residue.body;
  EXPECT_EQ(liststest::Column(*residue.list, transfer::TColeta::FCd_Coleta), Texts{"9762"});
  const liststest::ListAnswer recyclables = collectiontest::CallColeta(*s, "R", "");
  ASSERT_TRUE(recyclables.list) << recyclables.body;
  EXPECT_EQ(liststest::Column(*recyclables.list, transfer::TColeta::FCd_Coleta), Texts{"9763"});
}

}  // namespace
