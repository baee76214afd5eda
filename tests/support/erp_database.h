#pragma once
// Test support for every module's tests: a fresh stand-in ERP database per test, and a temporary
// folder. Needs the stand-in cluster: scripts/test.sh starts it and exports SYNC_ERP_HOST,
// SYNC_ERP_PORT, SYNC_ERP_USER, SYNC_ERP_PASSWORD and SYNC_ERP_TEMPLATE (by hand:
// `scripts/erp-cluster.sh start && source .state/erp/env`).
//
//   TEST(Operators, ListsActiveOnes) {
//     testsupport::ErpDatabase erp;                       // CREATE DATABASE ... TEMPLATE (fast)
//     erp.Exec("INSERT INTO operador (cd_operador, no_operador, ao_mobile) VALUES (1, 'Ana', 'S')");
//     auto conn = erp.Connect();                           // db::Connection, autocommit on
//     db::Query q(*conn);
//     q.Open("SELECT NO_OPERADOR FROM OPERADOR");
//     EXPECT_EQ(q.row(0).Text("NO_OPERADOR"), "Ana");
//   }                                                      // database dropped here
//
// Without the SYNC_ERP_* variables the constructor records a test failure that says how to start
// the cluster and throws std::runtime_error (so the test stops there).
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "db/connection.h"

namespace testsupport {

// The cluster's coordinates from the environment.
struct ErpSettings {
  std::string host, port, user, password, templateName;
  // Reads SYNC_ERP_*; throws std::runtime_error naming the missing variable.
  static ErpSettings FromEnvironment();
  // "Driver={PostgreSQL Unicode};Server=...;Port=...;Database=<database>;Uid=...;Pwd=...;"
  std::string ConnectionString(const std::string& database) const;
};

// A database created from the stand-in ERP template for one test and dropped at destruction.
class ErpDatabase {
 public:
  ErpDatabase();
  ~ErpDatabase();
  ErpDatabase(const ErpDatabase&) = delete;
  ErpDatabase& operator=(const ErpDatabase&) = delete;

  const std::string& name() const { return name_; }
  // ODBC connection string of this database (the "database" value db::Connection accepts).
  std::string connectionString() const { return settings_.ConnectionString(name_); }
  const ErpSettings& settings() const { return settings_; }

  // Runs native PostgreSQL (fixtures: one or more statements separated by ';'), never translated.
  // Throws db::Error on failure.
  void Exec(std::string_view nativeSql);
  // Runs a file of native PostgreSQL (e.g. erp/demo/*.sql).
  void ExecFile(const std::filesystem::path& file);
  // Loads the demo data (erp/demo/*.sql in file-name order) and gathers its statistics, as
  // scripts/demo.sh does.
  void LoadDemoData();
  // Gathers the statistics of every table (ANALYZE), so that statements after a fixture of many rows
  // run on the plans those rows call for, as the ERP's would.
  void Analyze();

  // A new connection to this database (autocommit on).
  std::unique_ptr<db::Connection> Connect() const;

 private:
  ErpSettings settings_;
  std::string name_;
  std::unique_ptr<db::Connection> fixture_;  // used by Exec
};

// A fresh empty folder, removed with its contents at destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  // path() / name
  std::filesystem::path operator/(std::string_view name) const { return path_ / std::string(name); }

 private:
  std::filesystem::path path_;
};

// The repository's root folder (for erp/, test data files).
std::filesystem::path SourceDir();

// Reads a whole file (binary); throws when it cannot be read.
std::string ReadFile(const std::filesystem::path& file);
// Writes a whole file (binary), creating its folder; throws on failure.
void WriteFile(const std::filesystem::path& file, std::string_view content);

}  // namespace testsupport
