/*
 * Tests db::Connection against a live PostgreSQL database and against drivers or servers that are
 * absent. It covers how connection strings are built, what each failed connect reports, the
 * transaction rules and use from several threads. Failures surface as db::Error carrying a message
 * and a SQLSTATE. Most tests open connections through a fresh ErpDatabase; the pure string tests
 * need no database.
 */
#include "db/connection.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

#include "db/error.h"
#include "db/query.h"
#include "tests/support/erp_database.h"

namespace {

using testsupport::ErpDatabase;

// Counts rows through db::Query's default SQL path, aliasing the count as QTD so it can be read by
// name.
std::string Count(db::Connection& c, const std::string& table) {
  db::Query q(c);
  q.Open("SELECT COUNT(*) QTD FROM " + table);
  return q.row(0).Text("QTD");
}

TEST(ConnectionString, OracleNetServiceNameUsesTheOracleDriver) {
  db::ConnectOptions o;
  o.oracleDriver = "Oracle in instantclient_19_8";
  // A bare net service name becomes DBQ under the configured driver; the password is wrapped in
  // braces with its '}' doubled, so ';' and '}' cannot end the value.
  EXPECT_EQ(db::BuildConnectionString("ERP", "vendas", "s;e}cret", o),
            "DRIVER={Oracle in instantclient_19_8};DBQ=ERP;UID=vendas;PWD={s;e}}cret};");
}

TEST(ConnectionString, CompleteStringKeepsItsOwnCredentials) {
  // A string that names its own Uid and Pwd ignores the separate credentials; one without them
  // gets UID and PWD appended, and empty credentials add nothing. Each result ends in ';'.
  EXPECT_EQ(db::BuildConnectionString("Driver={X};Server=h;Uid=a;Pwd=b", "u", "p", {}),
            "Driver={X};Server=h;Uid=a;Pwd=b;");
  EXPECT_EQ(db::BuildConnectionString("Driver={X};Server=h;", "u", "p", {}), "Driver={X};Server=h;UID=u;PWD=p;");
  EXPECT_EQ(db::BuildConnectionString("Driver={X};Server=h;", "", "", {}), "Driver={X};Server=h;");
}

TEST(Connection, MissingOracleDriverSaysSoAndNamesTheSetting) {
  db::Connection c;
  db::ConnectOptions o;
  o.oracleDriver = "Oracle 19 ODBC driver (not installed here)";
  o.oracleDriverSetting = "OracleDriver";
  try {
    c.Connect("ERPPROD", "user", "pass", o);
    FAIL() << "connected without an Oracle driver";
  } catch (const db::Error& e) {
    const std::string m = e.what();
    EXPECT_NE(m.find("Oracle ODBC driver"), std::string::npos) << m;
    EXPECT_NE(m.find("is not installed"), std::string::npos) << m;
    EXPECT_NE(m.find("OracleDriver"), std::string::npos) << m;
    // The driver manager's IM002 state is kept together with a message naming the setting the
    // operator must change.
    EXPECT_EQ(e.sqlstate(), "IM002");
  }
  EXPECT_FALSE(c.connected());
}

TEST(Connection, OracleConnectSetsNlsLangAndTnsAdminFirst) {
  db::Connection c;
  db::ConnectOptions o;
  o.oracleDriver = "no such driver";
  o.tnsAdmin = "/srv/sync";
  // The driver check comes first, so nothing is set when the driver is missing...
  ::unsetenv("NLS_LANG");
  EXPECT_THROW(c.Connect("ERP", "u", "p", o), db::Error);
  // ...and with an installed driver that is not Oracle's the variables are set before connecting.
  o.oracleDriver = "PostgreSQL Unicode";
  EXPECT_THROW(c.Connect("ERP", "u", "p", o), db::Error);
  ASSERT_NE(std::getenv("NLS_LANG"), nullptr);
  // Only the language and territory part is checked; whatever follows the dot is not.
  EXPECT_EQ(std::string(std::getenv("NLS_LANG")).rfind("BRAZILIAN PORTUGUESE_BRAZIL.", 0), 0u);
  ASSERT_NE(std::getenv("TNS_ADMIN"), nullptr);
  EXPECT_STREQ(std::getenv("TNS_ADMIN"), "/srv/sync");
}

TEST(Connection, RefusedConnectionGivesAClearMessage) {
  db::Connection c;
  try {
    // Port 1 on the loopback: nothing listens there.
    c.Connect("Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=1;Database=x;Uid=u;Pwd=p;", "", "");
    FAIL() << "connected to a closed port";
  } catch (const db::Error& e) {
    const std::string m = e.what();
    EXPECT_EQ(m.rfind("Cannot connect to the database: ", 0), 0u) << m;
    EXPECT_NE(m.find("127.0.0.1"), std::string::npos) << m;
    // Only the two-character class is compared, so any 08xxx state passes.
    EXPECT_EQ(e.sqlstate().substr(0, 2), "08") << e.sqlstate();
  }
  EXPECT_FALSE(c.connected());
  // The failed Connect leaves nothing usable: a statement on the connection throws too.
  EXPECT_THROW(db::Query(c).Open("SELECT 1 FROM DUAL"), db::Error);
}

TEST(Connection, WrongPasswordGivesTheDatabaseMessage) {
  ErpDatabase erp;
  db::Connection c;
  auto s = erp.settings();
  s.password = "wrong";
  try {
    c.Connect(s.ConnectionString(erp.name()), "", "");
    FAIL();
  } catch (const db::Error& e) {
    const std::string m = e.what();
    EXPECT_NE(m.find("password authentication failed"), std::string::npos) << m;
    // The server's own wording is passed through; only a non-empty SQLSTATE is required.
    EXPECT_FALSE(e.sqlstate().empty());
  }
}

TEST(Connection, UnknownDriverGivesTheDriverManagerMessage) {
  db::Connection c;
  try {
    c.Connect("Driver={No Such Driver};Server=x;", "", "");
    FAIL();
  } catch (const db::Error& e) {
    // An unknown driver must still arrive as db::Error, with state 01000; any other exception type
    // fails the test.
    EXPECT_EQ(e.sqlstate(), "01000") << e.what();
  } catch (...) {
    FAIL();
  }
}

TEST(Connection, DetectsThePostgresDialectAndAutocommits) {
  ErpDatabase erp;
  auto c = erp.Connect();
  EXPECT_TRUE(c->connected());
  // After connecting, the connection knows the server kind, here PostgreSQL, and starts in
  // autocommit.
  EXPECT_EQ(c->dialect(), db::Dialect::kPostgres);
  EXPECT_EQ(c->dbmsName(), "PostgreSQL");
  EXPECT_FALSE(c->inTransaction());
  c->Execute("INSERT INTO MODULO_MOBILE (CD_MODULO_MOBILE, DESCRICAO) VALUES (1, 'Vendas')");
  auto other = erp.Connect();
  EXPECT_EQ(Count(*other, "MODULO_MOBILE"), "1");  // autocommit: visible at once
  c->Disconnect();
  EXPECT_FALSE(c->connected());
  c->Disconnect();  // harmless twice
}

TEST(Connection, CredentialsMayComeSeparately) {
  ErpDatabase erp;
  const auto& s = erp.settings();
  db::Connection c;
  // The string carries no Uid or Pwd, so the user and password passed separately are the ones
  // used.
  c.Connect("Driver={PostgreSQL Unicode};Server=" + s.host + ";Port=" + s.port + ";Database=" + erp.name() + ";",
            s.user, s.password);
  EXPECT_TRUE(c.connected());
}

TEST(Transactions, RollbackKeepsNothing) {
  ErpDatabase erp;
  auto c = erp.Connect();
  c->Begin();
  EXPECT_TRUE(c->inTransaction());
  c->Execute("INSERT INTO MODULO_MOBILE (CD_MODULO_MOBILE, DESCRICAO) VALUES (1, 'Vendas')");
  c->Execute("INSERT INTO MODULO_MOBILE (CD_MODULO_MOBILE, DESCRICAO) VALUES (2, 'Logística')");
  EXPECT_EQ(Count(*c, "MODULO_MOBILE"), "2");
  c->Rollback();
  EXPECT_FALSE(c->inTransaction());
  EXPECT_EQ(Count(*c, "MODULO_MOBILE"), "0");
  // Autocommit is back on after the rollback.
  c->Execute("INSERT INTO MODULO_MOBILE (CD_MODULO_MOBILE, DESCRICAO) VALUES (3, 'Coleta')");
  // Counted from a second connection, the single row shows that insert 3 was committed at once.
  EXPECT_EQ(Count(*erp.Connect(), "MODULO_MOBILE"), "1");
}

TEST(Transactions, OtherConnectionsSeeDataOnlyAfterCommit) {
  ErpDatabase erp;
  auto a = erp.Connect();
  auto b = erp.Connect();
  a->Begin();
  a->Execute("INSERT INTO MODULO_MOBILE (CD_MODULO_MOBILE, DESCRICAO) VALUES (1, 'Vendas')");
  EXPECT_EQ(Count(*a, "MODULO_MOBILE"), "1");
  EXPECT_EQ(Count(*b, "MODULO_MOBILE"), "0");
  b->Begin();
  b->Execute("INSERT INTO MODULO_MOBILE (CD_MODULO_MOBILE, DESCRICAO) VALUES (2, 'Coleta')");
  EXPECT_EQ(Count(*a, "MODULO_MOBILE"), "1");
  a->Commit();
  // b, still inside its own transaction, sees a's row as soon as a commits, plus its own: each
  // statement reads the latest committed data.
  EXPECT_EQ(Count(*b, "MODULO_MOBILE"), "2");
  b->Commit();
  EXPECT_EQ(Count(*a, "MODULO_MOBILE"), "2");
}

TEST(Transactions, FailedStatementDoesNotAbortTheTransaction) {
  ErpDatabase erp;
  auto c = erp.Connect();
  c->Begin();
  c->Execute("INSERT INTO MODULO_MOBILE (CD_MODULO_MOBILE, DESCRICAO) VALUES (1, 'Vendas')");
  // On PostgreSQL a failed statement would normally leave the whole transaction aborted; here the
  // next insert and the commit must still succeed and keep both rows.
  EXPECT_THROW(c->Execute("INSERT INTO NO_SUCH_TABLE VALUES (1)"), db::Error);
  c->Execute("INSERT INTO MODULO_MOBILE (CD_MODULO_MOBILE, DESCRICAO) VALUES (2, 'Coleta')");
  c->Commit();
  EXPECT_EQ(Count(*c, "MODULO_MOBILE"), "2");
}

TEST(Transactions, BeginTwiceIsAnError) {
  ErpDatabase erp;
  auto c = erp.Connect();
  c->Begin();
  // A second Begin on an open transaction throws instead of nesting.
  EXPECT_THROW(c->Begin(), db::Error);
  c->Rollback();
  c->Commit();  // no transaction: nothing happens
}

TEST(Connection, DatabaseErrorsCarryMessageAndSqlstate) {
  ErpDatabase erp;
  auto c = erp.Connect();
  try {
    db::Query q(*c);
    q.Open("SELECT * FROM NO_SUCH_TABLE");
    FAIL();
  } catch (const db::Error& e) {
    // 42P01 is PostgreSQL's state for an unknown table; the message names the table in the lower
    // case the server folds it to.
    EXPECT_EQ(e.sqlstate(), "42P01");
    EXPECT_NE(std::string(e.what()).find("no_such_table"), std::string::npos) << e.what();
  }
  try {
    c->Execute("INSERT INTO MODULO_MOBILE (CD_MODULO_MOBILE) VALUES (1)");
    // Inserting the same key twice must fail with the unique-violation state 23505.
    c->Execute("INSERT INTO MODULO_MOBILE (CD_MODULO_MOBILE) VALUES (1)");
    FAIL();
  } catch (const db::Error& e) {
    EXPECT_EQ(e.sqlstate(), "23505") << e.what();
  }
}

TEST(Connection, SessionsRunInParallelOnTheirOwnConnections) {
  ErpDatabase erp;
  constexpr int kThreads = 4, kRows = 25;
  std::vector<std::thread> threads;
  std::vector<std::string> failures(kThreads);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      try {
        auto c = erp.Connect();
        c->Begin();
        for (int i = 0; i < kRows; ++i) {
          db::Query q(*c);
          // Keys t*1000+i never repeat across threads (at most 3024), so a failure here cannot
          // come from duplicate keys.
          q.Execute("INSERT INTO MODULO_MOBILE (CD_MODULO_MOBILE, DESCRICAO) VALUES (:COD, :DS)",
                    {{"COD", db::Value::Integer(t * 1000 + i)}, {"DS", db::Value::Text("m")}});
        }
        c->Commit();
      } catch (const std::exception& e) {
        failures[t] = e.what();
      }
    });
  }
  for (auto& th : threads) th.join();
  for (const auto& f : failures) EXPECT_EQ(f, "");
  // 4 threads times 25 rows gives 100 committed rows.
  EXPECT_EQ(Count(*erp.Connect(), "MODULO_MOBILE"), std::to_string(kThreads * kRows));
}

TEST(Connection, OneConnectionSharedByThreadsIsSerialised) {
  ErpDatabase erp;
  auto c = erp.Connect();
  std::vector<std::thread> threads;
  std::atomic<int> ok{0};
  // Four threads run twenty queries each on one Connection; all 80 must return their single row,
  // which needs the connection to serialise the calls.
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 20; ++i) {
        db::Query q(*c);
        q.Open("SELECT 1 X FROM DUAL");
        if (q.rowCount() == 1) ++ok;
      }
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(ok.load(), 80);
}

}  // namespace

namespace {

TEST(Connection, FailedConnectionIsTriedAgainByTheNextStatement) {
  testsupport::ErpDatabase erp;
  const std::string late = erp.name() + "_late";
  db::Connection c;
  // The database named by late does not exist yet, so Connect fails but keeps its parameters.
  EXPECT_THROW(c.Connect(erp.settings().ConnectionString(late), "", ""), db::Error);
  EXPECT_FALSE(c.connected());
  EXPECT_THROW(db::Query(c).Open("SELECT 1 X FROM DUAL"), db::Error);  // still no database
  erp.Exec("CREATE DATABASE " + late + " TEMPLATE " + erp.settings().templateName + " STRATEGY FILE_COPY");
  {
    // Now that the database exists, this statement connects again with the remembered parameters
    // before it runs.
    db::Query q(c);
    q.Open("SELECT 1 X FROM DUAL");
    EXPECT_TRUE(c.connected());
    EXPECT_EQ(q.row(0).Text("X"), "1");
  }
  c.Disconnect();
  EXPECT_THROW(db::Query(c).Open("SELECT 1 X FROM DUAL"), db::Error);  // Disconnect forgets the parameters
  // FORCE ends any sessions still open on the database so that it can be dropped.
  erp.Exec("DROP DATABASE " + late + " WITH (FORCE)");
}

}  // namespace
