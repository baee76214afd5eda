// DesignaLogisticaTransportadora over HTTP: each kind of key, what it selects and designates, the
// result texts, and keys whose number is no integer refused before any statement.
#include <gtest/gtest.h>

#include "logistics_fixture.h"

namespace {

TEST(Designation, EachKindOfKeyDesignatesWhatItSelects) {
  auto s = logisticstest::Start();
  const std::string designated =
      "SELECT cd_logistica, cd_transportadora, status, dt_designacao IS NOT NULL, obs_desig"
      " FROM logistica WHERE cd_logistica = ";
  const struct {
    const char* key;
    const char* result;
    const char* delivery;  // its row after the call
    const char* row;
  } cases[] = {
      // A pending budget by its sequence (written without leading zeros) and number; once only.
      {"OR017002", "0Orçamento designado com sucesso", "3", "3|5|D|1|Designado através do aplicativo VIMO Logística"},
      {"OR017002", "1Orçamento não encontrado para designação", "3",
       "3|5|D|1|Designado através do aplicativo VIMO Logística"},
      {"OR027002", "1Orçamento não encontrado para designação", "3",
       "3|5|D|1|Designado através do aplicativo VIMO Logística"},
      // A counter sale: the digits are ignored, CD_SEQ must be 0.
      {"VB995004", "0Venda balcão designado com sucesso", "7",
       "7|5|D|1|Designado através do aplicativo VIMO Logística"},
      {"VB005003", "1Venda balcão não encontrada para designação", "4", "4|1|F|0|"},
      // A volume's barcode or a delivery code designates whatever the delivery's state.
      {"VL00VOL-4", "0Volume designado com sucesso", "4", "4|5|D|1|Designado através do aplicativo VIMO Logística"},
      {"LO008", "0Logística designada com sucesso", "8", "8|5|D|1|Designado através do aplicativo VIMO Logística"},
      {"LO00999", "1Logística não encontrada para designação", "2", "2|1|D|0|"},
      {"LO001' OR '1'='1", "", "2", "2|1|D|0|"},  // quoted: the database refuses it as a number
      {"RS001", "1Logística não encontrada para designação", "1", "1|1|D|0|Entregar de manhã"},
  };
  for (const auto& c : cases) {
    rpctest::HttpReply reply = s->client->Get(rpctest::RestPath("DesignaLogisticaTransportadora", {"5", c.key}));
    if (*c.result) {
      EXPECT_EQ(reply.body, std::string("{\"result\":[\"") + c.result + "\"]}") << c.key;
    } else {
      EXPECT_EQ(reply.status, 500) << c.key << ": " << reply.body;
    }
    EXPECT_EQ(s->Row(designated + c.delivery), c.row) << c.key;
  }
  // Characters 3 and 4 must be an integer, for every kind; a key under three characters has none.
  for (const char* key : {"VL", "", "LOxx8", "VB1x2"}) {
    rpctest::HttpReply reply = s->client->Get(rpctest::RestPath("DesignaLogisticaTransportadora", {"5", key}));
    EXPECT_EQ(reply.status, 500) << key << ": " << reply.body;
    EXPECT_NE(reply.body.find("is not a valid integer value"), std::string::npos) << reply.body;
  }
  EXPECT_EQ(s->Row("SELECT count(*) FROM logistica WHERE cd_transportadora = 5"), "4");
}

}  // namespace
