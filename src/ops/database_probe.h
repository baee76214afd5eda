#pragma once
// The database probe of the health and status pages: a connection of its own, with a short login and
// statement time limit, that runs the cheapest statement and goes. It never takes a session's place
// in the connection budget.
#include <chrono>
#include <functional>
#include <mutex>
#include <string>

#include "config/credentials.h"
#include "db/connection.h"

namespace ops {

struct ProbeResult {
  bool reachable = false;
  std::string dbms;      // as the driver names it ("PostgreSQL", "Oracle")
  std::string dialect;   // "oracle", "postgres", "unknown"
  std::string driver;    // the ODBC driver the database value names
  std::string database;  // the database value with its secrets masked
  std::string error;     // why it is not reachable, secrets masked
  std::chrono::milliseconds took{0};
};

// The connection value or driver message with the values of Pwd= and Password= replaced by "***".
std::string MaskSecrets(std::string_view text);

class DatabaseProbe {
 public:
  DatabaseProbe(std::function<config::ConnectionCredentials()> credentials, db::ConnectOptions options,
                int timeoutSeconds);

  // Probes now, or answers the last probe when it is younger than a second (a page refreshed by
  // many browsers opens one connection, not one each).
  ProbeResult Probe();

 private:
  std::function<config::ConnectionCredentials()> credentials_;
  db::ConnectOptions options_;
  std::mutex mutex_;
  std::chrono::steady_clock::time_point lastAt_{};
  ProbeResult last_;
};

}  // namespace ops
