/*
 * Gives each test its own PostgreSQL database, copied from a template named by environment
 * variables, plus a temporary folder and file helpers. The ErpDatabase constructor creates the
 * database through a maintenance connection to "postgres" and keeps one connection to it that Exec
 * uses. The destructor closes that connection before dropping the database. LoadDemoData runs the
 * demo SQL files in name order and then ANALYZE.
 */
#include "tests/support/erp_database.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace testsupport {

namespace {

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  // An empty value counts as unset.
  if (!v || !*v)
    throw std::runtime_error(std::string("The stand-in ERP is not configured: ") + name +
                             " is not set. Run the tests through scripts/test.sh, or start the cluster with "
                             "`scripts/erp-cluster.sh start && source .state/erp/env`.");
  return v;
}

std::string UniqueSuffix() {
  static std::atomic<unsigned> counter{0};
  static const unsigned seed = std::random_device{}();
  std::ostringstream s;
  // Process id, a per-process counter and up to five hex digits of a random seed keep names apart
  // across parallel test processes and within one. Only lowercase letters, digits and '_' appear,
  // so the name needs no quoting in SQL.
  s << ::getpid() << "_" << counter++ << "_" << std::hex << (seed & 0xFFFFFu);
  return s.str();
}

// A connection to the cluster's maintenance database for CREATE/DROP DATABASE.
std::unique_ptr<db::Connection> Maintenance(const ErpSettings& s) {
  auto c = std::make_unique<db::Connection>();
  c->Connect(s.ConnectionString("postgres"), "", "");
  return c;
}

}  // namespace

ErpSettings ErpSettings::FromEnvironment() {
  ErpSettings s;
  s.host = Env("SYNC_ERP_HOST");
  s.port = Env("SYNC_ERP_PORT");
  s.user = Env("SYNC_ERP_USER");
  s.password = Env("SYNC_ERP_PASSWORD");
  s.templateName = Env("SYNC_ERP_TEMPLATE");
  return s;
}

std::string ErpSettings::ConnectionString(const std::string& database) const {
  return "Driver={PostgreSQL Unicode};Server=" + host + ";Port=" + port + ";Database=" + database + ";Uid=" + user +
         ";Pwd=" + password + ";";
}

ErpDatabase::ErpDatabase() {
  try {
    settings_ = ErpSettings::FromEnvironment();
  } catch (const std::exception& e) {
    ADD_FAILURE() << e.what();
    throw;
  }
  name_ = "t_" + UniqueSuffix();
  try {
    // A new maintenance connection each time, closed when the unique_ptr is destroyed at the end
    // of the statement.
    Maintenance(settings_)->ExecuteNative("CREATE DATABASE " + name_ + " TEMPLATE " + settings_.templateName +
                                          " STRATEGY FILE_COPY");
    fixture_ = Connect();
  } catch (const std::exception& e) {
    ADD_FAILURE() << "Cannot create the test database from the stand-in ERP template: " << e.what();
    throw;
  }
}

ErpDatabase::~ErpDatabase() {
  // Closes this object's own connection first, so the drop is not blocked by it. WITH (FORCE) ends
  // any others.
  fixture_.reset();
  if (name_.empty()) return;
  try {
    Maintenance(settings_)->ExecuteNative("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
  } catch (const std::exception& e) {
    ADD_FAILURE() << "Cannot drop test database " << name_ << ": " << e.what();
  }
}

void ErpDatabase::Exec(std::string_view nativeSql) { fixture_->ExecuteNative(nativeSql); }

void ErpDatabase::ExecFile(const std::filesystem::path& file) { Exec(ReadFile(file)); }

void ErpDatabase::LoadDemoData() {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(SourceDir() / "erp" / "demo"))
    if (entry.is_regular_file() && entry.path().extension() == ".sql") files.push_back(entry.path());
  // Sorting the paths fixes the file-name order, since directory_iterator yields entries in no set
  // order.
  std::sort(files.begin(), files.end());
  for (const auto& f : files) ExecFile(f);
  Analyze();
}

void ErpDatabase::Analyze() { Exec("ANALYZE"); }

std::filesystem::path SourceDir() { return SYNC_SOURCE_DIR; }

std::unique_ptr<db::Connection> ErpDatabase::Connect() const {
  auto c = std::make_unique<db::Connection>();
  c->Connect(connectionString(), "", "");
  return c;
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "sync-test-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in place, which is why the pattern is a writable std::string.
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("Cannot create a temporary folder");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload keeps the destructor from throwing when removal fails.
  std::filesystem::remove_all(path_, ec);
}

std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("Cannot read " + file.string());
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const std::filesystem::path& file, std::string_view content) {
  // Creates missing parent folders first, since the ofstream cannot.
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("Cannot write " + file.string());
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  // Checked again after writing, because a write can fail even though opening succeeded.
  if (!out) throw std::runtime_error("Cannot write " + file.string());
}

}  // namespace testsupport
