// The real sync_service process sharing its pool of database connections among many sessions: no
// 503 while the line moves, 503 with the server's message once a wait runs out, a connection killed
// while it rests in the pool replaced, and the order history's two lists agreeing across connections.
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "service_process.h"

namespace {

using rpctest::HttpClient;
using rpctest::RestPath;

class ConnectionPool : public rpctest::ServiceProcess {
 protected:
  // MAX_CONEXOES_BANCO counts the start-up's own connection: the sessions' pool gets one less.
  void StartWithPool(int sessionConnections, const std::string& more = "") {
    Start("[RPC]\r\nMAX_CONEXOES_BANCO=" + std::to_string(sessionConnections + 1) + "\r\n" + more);
    mainPids_ = BackendPids();
  }

  // Backends of the test's database other than the start-up's connection and this query's.
  std::vector<std::string> PoolPids() {
    std::vector<std::string> pids;
    for (const std::string& pid : BackendPids())
      if (std::find(mainPids_.begin(), mainPids_.end(), pid) == mainPids_.end()) pids.push_back(pid);
    return pids;
  }

  std::vector<std::string> BackendPids() {
    auto connection = erp_.Connect();
    db::Query query(*connection);
    query.Open(
        "SELECT pid FROM pg_stat_activity WHERE datname = current_database() AND pid <> pg_backend_pid() AND "
        "backend_type = 'client backend'",
        {}, db::Sql::kNative);
    std::vector<std::string> pids;
    for (const db::Row& row : query) pids.push_back(row.Text("PID"));
    return pids;
  }

  double Metric(const std::string& name) {
    HttpClient client(http_);
    const std::string text = client.Get("/metrics").body;
    const std::smatch found = [&] {
      std::smatch match;
      std::regex_search(text, match, std::regex("\n" + name + " ([0-9.e+]+)\n"));
      return match;
    }();
    return found.empty() ? -1 : std::stod(found[1].str());
  }

  std::vector<std::string> mainPids_;
};

const std::string kList = RestPath("GetJSONListaDadosBasico", {"01/01/2026", "1"});

// A free statement through RetornaSelect: holds its connection for the seconds given.
std::string Sleep(int seconds) {
  return RestPath("RetornaSelect",
                  {"X", "SELECT 1 AS N FROM DUAL WHERE PG_SLEEP(" + std::to_string(seconds) + ") IS NULL", "NULL",
                   "NULL", "NULL", "NULL"});
}

TEST_F(ConnectionPool, FiftySessionsShareFourConnectionsAndEveryCallIsAnswered) {
  StartWithPool(4);
  const double waitsBefore = Metric("sync_database_pool_waits_total");
  std::atomic<bool> done{false};
  std::atomic<int> mostConnections{0};
  std::thread watcher([&] {
    while (!done.load()) {
      mostConnections = std::max<int>(mostConnections.load(), static_cast<int>(PoolPids().size()));
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
  constexpr int kSessions = 50, kCalls = 20;
  std::vector<std::vector<int>> statuses(kSessions);
  std::atomic<int> ready{0};
  std::vector<std::thread> devices;
  for (int d = 0; d < kSessions; ++d) {
    devices.emplace_back([&, d] {
      HttpClient device(http_);
      ++ready;
      while (ready.load() < kSessions) std::this_thread::yield();  // all at once
      for (int c = 0; c < kCalls; ++c) statuses[d].push_back(device.Get(kList).status);
    });
  }
  for (std::thread& device : devices) device.join();
  done = true;
  watcher.join();

  for (int d = 0; d < kSessions; ++d) EXPECT_EQ(statuses[d], std::vector<int>(kCalls, 200)) << "session " << d;
  EXPECT_LE(mostConnections.load(), 4);
  EXPECT_GE(mostConnections.load(), 1);
  EXPECT_LE(PoolPids().size(), 4u);
  // The sessions did meet in line: some calls waited for a connection.
  EXPECT_GT(Metric("sync_database_pool_waits_total"), waitsBefore);
  EXPECT_EQ(Metric("sync_database_pool_waiting"), 0);
  EXPECT_EQ(Metric("sync_database_pool_timeouts_total"), 0);
}

TEST_F(ConnectionPool, AWaitLongerThanItsTimeGets503WhileOtherSessionsAreServed) {
  StartWithPool(1, "TEMPO_ESPERA_CONEXAO=1\r\n");
  rpctest::HttpReply slow;
  std::thread holder([&] {
    HttpClient client(http_);
    slow = client.Get(Sleep(4));
  });
  ASSERT_TRUE(rpctest::Eventually([&] {
    auto connection = erp_.Connect();
    db::Query query(*connection);
    query.Open("SELECT count(*) AS n FROM pg_stat_activity WHERE wait_event = 'PgSleep' AND pid <> pg_backend_pid()",
               {}, db::Sql::kNative);
    return query.row(0).Text("N") == "1";
  }));

  HttpClient waiting(http_);
  rpctest::HttpReply refused;
  std::thread waiter([&] { refused = waiting.Get(kList); });
  // While that call waits in line, a new session's calls are answered at once.
  HttpClient other(http_);
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(other.Get(RestPath("EchoString", {"vivo"})).body, R"({"result":["vivo"]})");
  EXPECT_EQ(other.Get(RestPath("P_Gera_Log", {"ao lado"})).status, 200);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(900));
  waiter.join();
  EXPECT_EQ(refused.status, 503);
  EXPECT_NE(refused.body.find("Limite de conexões do servidor com o banco de dados atingido; tente novamente mais "
                              "tarde."),
            std::string::npos)
      << refused.body;
  holder.join();
  EXPECT_EQ(slow.status, 200) << slow.body;
  // The connection is back: the refused session's next call is served.
  EXPECT_EQ(waiting.Get(kList).status, 200);
  EXPECT_EQ(Metric("sync_database_pool_timeouts_total"), 1);
  EXPECT_EQ(PoolPids().size(), 1u);
}

TEST_F(ConnectionPool, AConnectionKilledWhileItRestsIsReplacedAndTheNextCallWorks) {
  StartWithPool(2);
  HttpClient device(http_);
  ASSERT_EQ(device.Get(kList).status, 200);
  const std::vector<std::string> resting = PoolPids();
  ASSERT_EQ(resting.size(), 1u);
  erp_.Exec("SELECT pg_terminate_backend(" + resting[0] + ")");
  ASSERT_TRUE(rpctest::Eventually([&] { return PoolPids().empty(); }));
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));  // it rested: checked before use

  HttpClient newcomer(http_);
  for (HttpClient* client : {&device, &newcomer}) {
    const rpctest::HttpReply reply = client->Get(kList);
    EXPECT_EQ(reply.status, 200) << reply.body;
  }
  const std::vector<std::string> now = PoolPids();
  ASSERT_EQ(now.size(), 1u);
  EXPECT_NE(now[0], resting[0]);
  EXPECT_EQ(Metric("sync_database_pool_connections_open"), 1);
}

// The transfer objects of a JSON answer that have both fields, as "<FTipo> <FCodigo>".
void CollectDocuments(const rapidjson::Value& value, std::set<std::string>& out) {
  if (value.IsObject()) {
    if (value.HasMember("FCodigo") && value.HasMember("FTipo") && value["FCodigo"].IsString() &&
        value["FTipo"].IsString()) {
      out.insert(std::string(value["FTipo"].GetString()) + " " + value["FCodigo"].GetString());
    }
    for (auto member = value.MemberBegin(); member != value.MemberEnd(); ++member)
      CollectDocuments(member->value, out);
  } else if (value.IsArray()) {
    for (const rapidjson::Value& element : value.GetArray()) CollectDocuments(element, out);
  }
}

std::set<std::string> Documents(const rpctest::HttpReply& reply) {
  rapidjson::Document document;
  document.Parse(reply.body.c_str());
  std::set<std::string> documents;
  if (!document.HasParseError()) CollectDocuments(document, documents);
  return documents;
}

TEST_F(ConnectionPool, TheHistoryListAndItsItemListAgreeAcrossCallsOnDifferentConnections) {
  erp_.LoadDemoData();
  StartWithPool(2);
  HttpClient device(http_);
  const rpctest::HttpReply page =
      device.Get(RestPath("GetJSONListaHistorico_Pedido", {"15/06/2026", "1", "null", "I", "1", "20"}));
  ASSERT_EQ(page.status, 200) << page.body;
  std::set<std::string> listed;
  for (const std::string& document : Documents(page)) {
    if (document.rfind("Cotação ", 0) != 0) listed.insert(document);  // quotations have no delivery state
  }
  ASSERT_GE(listed.size(), 2u) << page.body;

  // The page's connection is gone before the item list: that call gets another one.
  for (const std::string& pid : PoolPids()) erp_.Exec("SELECT pg_terminate_backend(" + pid + ")");
  ASSERT_TRUE(rpctest::Eventually([&] { return PoolPids().empty(); }));
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  const rpctest::HttpReply items = device.Get(RestPath("GetJSONListaHistorico_Itens", {"15/06/2026", "1", "null"}));
  ASSERT_EQ(items.status, 200) << items.body;
  EXPECT_EQ(Documents(items), listed) << items.body;
}

}  // namespace
