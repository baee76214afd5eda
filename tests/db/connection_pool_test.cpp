/*
 * Exercises db::ConnectionPool against a live PostgreSQL database: which connections survive being
 * handed back, how queued takers are served, and when idle connections close. TryTake returns an
 * empty lease when no place is free, and Wait answers its callback later with either a granted or
 * an empty lease. A lease hands its connection back when released or destroyed.
 */
#include "db/connection_pool.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "db/cursor.h"
#include "db/error.h"
#include "db/query.h"
#include "db/transaction.h"
#include "tests/support/erp_database.h"

namespace {

using Lease = db::ConnectionPool::Lease;
using std::chrono::milliseconds;

// Runs PostgreSQL SQL untranslated and returns the first column as text; it reads only row 0, so
// the query must return a row.
std::string First(db::Connection& connection, const std::string& sql) {
  db::Query query(connection);
  query.Open(sql, {}, db::Sql::kNative);
  return query.row(0).Text(query.columns()[0].name);
}

class Pool : public ::testing::Test {
 protected:
  // A new place in the pool comes unconnected, so this connects it and reports that with
  // Opened(true); a reused connection is returned as is, and a full pool gives an empty lease.
  Lease Connected(db::ConnectionPool& pool) {
    Lease lease = pool.TryTake();
    if (lease && !lease.connection().connected()) {
      lease.connection().Connect(erp_.connectionString(), "", "");
      lease.Opened(true);
    }
    return lease;
  }
  // Counts client sessions on this database other than the one doing the count, so the test sees
  // how many backends the pool holds open.
  int Backends() { return std::stoi(First(*erp_.Connect(), "SELECT count(*) FROM pg_stat_activity WHERE datname = "
                                                           "current_database() AND pid <> pg_backend_pid() "
                                                           "AND backend_type = 'client backend'")); }
  testsupport::ErpDatabase erp_;
};

// What a call may leave behind on its connection, and whether the pool keeps the connection (the same
// backend serves the next taker) or closes it.
TEST_F(Pool, KeepsOnlyConnectionsGivenBackInAKnownState) {
  erp_.Exec("CREATE TABLE probe (id integer)");
  const struct {
    const char* name;
    std::function<void(db::Connection&, std::vector<std::unique_ptr<db::Cursor>>&)> leave;
    bool kept;
  } cases[] = {
      {"nothing", [](db::Connection&, auto&) {}, true},
      {"an open transaction (rolled back)",
       [](db::Connection& c, auto&) {
         c.Begin();
         c.ExecuteNative("INSERT INTO probe VALUES (1)");
       },
       true},
      {"a cursor still open",
       [](db::Connection& c, auto& cursors) {
         cursors.push_back(std::make_unique<db::Cursor>(c));
         cursors.back()->Open("SELECT id FROM probe", db::Sql::kNative);
       },
       false},
      {"a killed backend",
       [this](db::Connection& c, auto&) {
         erp_.Exec("SELECT pg_terminate_backend(" + First(c, "SELECT pg_backend_pid()") + ")");
         try {
           First(c, "SELECT 1");  // the driver learns of it
         } catch (const db::Error&) {
         }
       },
       false},
  };
  // Each case gets its own one-place pool, so the second Connected must land on the same slot; the
  // backend pid shows whether the connection was reused or a new one opened.
  for (const auto& test : cases) {
    auto pool = db::ConnectionPool::Make({.maxConnections = 1});
    std::vector<std::unique_ptr<db::Cursor>> cursors;
    std::string pid;
    {
      Lease lease = Connected(*pool);
      ASSERT_TRUE(lease) << test.name;
      pid = First(lease.connection(), "SELECT pg_backend_pid()");
      test.leave(lease.connection(), cursors);
    }
    // The first lease ended at the closing brace, so the pool has already judged the connection it
    // was handed back.
    Lease next = Connected(*pool);
    ASSERT_TRUE(next) << test.name;
    EXPECT_EQ(First(next.connection(), "SELECT pg_backend_pid()") == pid, test.kept) << test.name;
    // Whether kept or replaced, the connection comes back with no transaction and the probe insert
    // undone, so the table is empty.
    EXPECT_FALSE(next.connection().inTransaction()) << test.name;
    EXPECT_EQ(First(next.connection(), "SELECT count(*) FROM probe"), "0") << test.name;
    next.Release();
    // The pool closed the connection under the cursor (a real caller ends its cursor first): the
    // cursor must not touch it again.
    for (auto& cursor : cursors) (void)cursor.release();
  }
}

TEST_F(Pool, TakersWaitInArrivalOrderUpToTheirTime) {
  // One place and a 400 ms limit on waiting; held takes that place, so every later taker must
  // queue.
  auto pool = db::ConnectionPool::Make({.maxConnections = 1, .maxWait = milliseconds(400)});
  Lease held = pool->TryTake();
  ASSERT_TRUE(held);
  EXPECT_FALSE(pool->TryTake());

  std::mutex mutex;
  std::vector<std::string> order;
  std::vector<std::promise<void>> answered(3);
  std::vector<Lease> granted(3);
  const auto waiter = [&](int i) {
    // Each callback records its outcome and keeps its lease; an empty lease means the wait ended
    // without a connection.
    return [&, i](Lease lease) {
      std::lock_guard lock(mutex);
      order.push_back(std::to_string(i) + (lease ? " granted" : " timed out"));
      granted[i] = std::move(lease);
      answered[i].set_value();
    };
  };
  for (int i = 0; i < 3; ++i) pool->Wait(waiter(i));
  // Nobody jumps the line, though the connection is free for a moment.
  held.Release();
  answered[0].get_future().wait();
  // The released connection went straight to waiter 0, so a direct TryTake still finds nothing.
  EXPECT_FALSE(pool->TryTake());
  granted[0].Release();
  answered[1].get_future().wait();
  // The third keeps waiting until its time is over.
  EXPECT_EQ(answered[2].get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_EQ(order, (std::vector<std::string>{"0 granted", "1 granted", "2 timed out"}));

  // A taker whose wait is cancelled hears so at once.
  std::promise<bool> cancelled;
  const std::uint64_t id = pool->Wait([&](Lease lease) { cancelled.set_value(static_cast<bool>(lease)); });
  pool->CancelWait(id);
  EXPECT_FALSE(cancelled.get_future().get());
  // With no waiter left, releasing the last lease leaves the place free for TryTake.
  granted[1].Release();
  EXPECT_TRUE(pool->TryTake());
}

TEST_F(Pool, ConnectionsRestingLongerThanTheIdleTimeClose) {
  const int before = Backends();
  auto pool = db::ConnectionPool::Make({.maxConnections = 2, .idleClose = milliseconds(200)});
  {
    Lease a = Connected(*pool), b = Connected(*pool);
    ASSERT_TRUE(a && b);
  }
  EXPECT_EQ(Backends(), before + 2);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (Backends() != before && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(milliseconds(20));
  EXPECT_EQ(Backends(), before);
  // Their places are free again.
  Lease a = Connected(*pool), b = Connected(*pool);
  EXPECT_TRUE(a && b);
}

}  // namespace
