// RetornaSelect's answer written as its rows are read: chunked over HTTP, continuation frames over
// TCP, the same data set either way; a failure after the answer began cuts the connection and the
// session goes on with its read-only transaction ended.
#include <gtest/gtest.h>

#include <zlib.h>

#include "data_set_reader.h"
#include "db/cursor.h"

namespace {

using queriestest::RetornaSelect;

// Enough rows for several blocks and pieces; DIVISOR is 0 on the last row only.
constexpr int kRows = 3 * static_cast<int>(db::Cursor::kBlockRows) + 7;

class Streaming : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = queriestest::StartServer();
    server_->erp().Exec(
        "CREATE TABLE linhas AS SELECT n::numeric AS n, repeat('x', 40) || n AS texto,"
        " (" +
        std::to_string(kRows) +
        " - n)::numeric AS divisor"
        " FROM generate_series(1, " +
        std::to_string(kRows) + ") n");
  }
  std::unique_ptr<rpctest::TestServer> server_;
};

// The path and the TCP request of RetornaSelect with a statement of the caller's own.
std::string FreeQuery(const std::string& statement) {
  return rpctest::RestPath("RetornaSelect", {"X", statement, "NULL", "NULL", "NULL", "NULL"});
}
std::string TcpFreeQuery(const std::string& statement) {
  return "{\"method\":\"TServerMethods1.RetornaSelect\",\"params\":[\"X\",\"" + statement +
         "\",\"NULL\",\"NULL\",\"NULL\",\"NULL\"]}";
}

std::string Gunzip(const std::string& data) {
  z_stream stream{};
  inflateInit2(&stream, 15 + 16);
  std::string out;
  char buffer[65536];
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  int status = Z_OK;
  while (status == Z_OK) {
    stream.next_out = reinterpret_cast<Bytef*>(buffer);
    stream.avail_out = sizeof buffer;
    status = inflate(&stream, Z_NO_FLUSH);
    out.append(buffer, sizeof buffer - stream.avail_out);
  }
  inflateEnd(&stream);
  EXPECT_EQ(status, Z_STREAM_END);
  return out;
}

// Sends one GET on a fresh connection and reads until the server closes it.
std::string RawExchange(std::uint16_t port, const std::string& target, const std::string& session = {}) {
  std::string request = "GET " + target + " HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n";
  if (!session.empty()) request += "Pragma: dssession=" + session + "\r\n";
  request += "\r\n";
  return rpctest::ExchangeUntilClosed(port, request).received;
}

TEST_F(Streaming, HttpAnswerIsChunkedAndReadsBackWhole) {
  rpctest::HttpClient client(server_->http());
  const std::string select = "SELECT N, TEXTO FROM LINHAS ORDER BY N";
  rpctest::HttpReply reply = client.Get(FreeQuery(select));
  ASSERT_EQ(reply.status, 200) << reply.body.substr(0, 300);
  EXPECT_EQ(reply.header("transfer-encoding"), "chunked");
  EXPECT_FALSE(reply.sessionId().empty());
  const queriestest::DataSet set = queriestest::ReadDataSets(reply.body)[""];
  ASSERT_EQ(set.rows.size(), static_cast<std::size_t>(kRows));
  EXPECT_EQ(set.At(0, "N"), "1");
  EXPECT_EQ(set.At(kRows - 1, "TEXTO"), std::string(40, 'x') + std::to_string(kRows));

  // Compressed as it goes for a client that takes gzip: the same answer.
  rpctest::HttpReply zipped = client.Get(FreeQuery(select), {{"Accept-Encoding", "gzip"}});
  ASSERT_EQ(zipped.status, 200);
  EXPECT_EQ(zipped.header("content-encoding"), "gzip");
  EXPECT_LT(zipped.body.size(), reply.body.size() / 4);
  EXPECT_EQ(Gunzip(zipped.body), reply.body);

  // The keep-alive connection and the session serve the next call.
  EXPECT_EQ(RetornaSelect(client, "X", "SELECT COUNT(*) N FROM LINHAS").dataSet.Column("N"),
            (std::vector<std::string>{std::to_string(kRows)}));
}

TEST_F(Streaming, TcpAnswerIsTheSameDataSet) {
  rpctest::HttpClient http(server_->http());
  const std::string select = "SELECT N, TEXTO FROM LINHAS ORDER BY N";
  rpctest::HttpReply overHttp = http.Get(FreeQuery(select));
  rpctest::TcpClient tcp(server_->tcp());
  const std::optional<std::string> overTcp = tcp.Call(TcpFreeQuery(select));
  ASSERT_TRUE(overTcp);
  EXPECT_EQ(*overTcp, overHttp.body);
  // The connection goes on with ordinary answers.
  const std::optional<std::string> small = tcp.Call(TcpFreeQuery("SELECT 1 UM FROM DUAL"));
  ASSERT_TRUE(small);
  EXPECT_EQ(queriestest::ReadDataSets(*small)[""].Column("UM"), (std::vector<std::string>{"1"}));
}

TEST_F(Streaming, FailureAfterTheAnswerBeganCutsTheConnection) {
  // In table order (no sort, which would compute every row first): the last row fails.
  const std::string failing = "SELECT N, 1 / DIVISOR Q FROM LINHAS";
  rpctest::HttpClient client(server_->http());
  ASSERT_EQ(RetornaSelect(client, "AGENDA_RESIDUO").status, 200);
  const std::string session = client.session;

  const std::string received = RawExchange(server_->http(), FreeQuery(failing), session);
  EXPECT_EQ(received.rfind("HTTP/1.1 200", 0), 0u) << received.substr(0, 200);
  EXPECT_NE(received.find("\"RowID\":1000,"), std::string::npos);
  EXPECT_EQ(received.find("\r\n0\r\n\r\n"), std::string::npos) << "the last chunk was sent";
  EXPECT_EQ(received.find("]}"), std::string::npos) << "the answer was closed";

  rpctest::TcpClient tcp(server_->tcp());
  EXPECT_FALSE(tcp.Call(TcpFreeQuery(failing)));

  // The session's read-only transaction ended with the cut: its next call runs.
  client.session = session;
  queriestest::Answer next = RetornaSelect(client, "X", "SELECT COUNT(*) N FROM LINHAS");
  EXPECT_EQ(next.status, 200) << next.body;
  EXPECT_EQ(next.dataSet.Column("N"), (std::vector<std::string>{std::to_string(kRows)}));
}

}  // namespace
