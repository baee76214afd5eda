// The calls docs/collection.md shows work on the demo data and do what it says.
#include <gtest/gtest.h>

#include "collection_fixture.h"
#include "tests/support/documented_calls.h"
#include "transfer/schema.h"

namespace {

using Texts = std::vector<std::string>;

// Runs every call that collection.md shows, which must be exactly ten, against a server on the
// demo data. GET calls must answer 200 with no "null" anywhere in the body, so no list may come
// back empty. POST calls must answer true.
TEST(CollectionDemo, AnswersTheDocumentedCalls) {
  auto s = collectiontest::Start(collectiontest::Data::kDemo);
  const std::vector<testsupport::DocumentedCall> calls = testsupport::DocumentedCalls("collection.md");
  ASSERT_EQ(calls.size(), 10u);
  for (const testsupport::DocumentedCall& call : calls) {
    SCOPED_TRACE(call.target);
    const std::string target = "/datasnap/rest/TServerMethods1/" + call.target;
    if (call.body.empty()) {
      const rpctest::HttpReply reply = s->client->Request("GET", target);
      EXPECT_EQ(reply.status, 200);
      EXPECT_EQ(reply.body.find("null"), std::string::npos) << reply.body;
    } else {
      EXPECT_EQ(s->client->Request("POST", target, call.body).body, "{\"result\":[true]}");
    }
  }
  // The documented uploads leave exactly two files: a residue photo for 9761 and a photo for
  // recyclable item 97621 of 9762. Both sit under Uploads/Produtos in the mapped folder.
  EXPECT_EQ(s->Files(), (Texts{"Uploads/Produtos/Coletas/9761/S/Imagem_1.jpg",
                               "Uploads/Produtos/Coletas/9762/R/97621/Imagem_2.jpg"}));
  // After the documented checks, 9762 is the only collection with an unchecked residue item, and
  // 9763 the only one with an unchecked recyclable item.
  const liststest::ListAnswer residue = collectiontest::CallColeta(*s, "S", "");
  ASSERT_TRUE(residue.list) << residue.body;
  EXPECT_EQ(liststest::Column(*residue.list, transfer::TColeta::FCd_Coleta), Texts{"9762"});
  const liststest::ListAnswer recyclables = collectiontest::CallColeta(*s, "R", "");
  ASSERT_TRUE(recyclables.list) << recyclables.body;
  EXPECT_EQ(liststest::Column(*recyclables.list, transfer::TColeta::FCd_Coleta), Texts{"9763"});
}

}  // namespace
