// The database probe: its own short-lived connection, short time limits, secrets masked.
#include "ops/database_probe.h"

#include <cctype>

#include "text/ascii.h"

namespace ops {
namespace {

// The value of key=value in an ODBC connection string ("" when absent); braces are taken off.
std::string ConnectionValue(std::string_view text, std::string_view key) {
  // Items are split on ';' and names compared ignoring case and surrounding spaces; the first
  // match wins. For example, "Driver={PostgreSQL Unicode};Server=x" with key "Driver" gives
  // "PostgreSQL Unicode".
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(';', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view item = text.substr(start, end - start);
    const std::size_t eq = item.find('=');
    if (eq != std::string_view::npos) {
      std::string_view name = item.substr(0, eq);
      while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
      while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
      if (text::EqualsIgnoreCase(name, key)) {
        std::string_view value = item.substr(eq + 1);
        // Only one enclosing pair of braces is removed. Spaces around the value are kept.
        if (value.size() >= 2 && value.front() == '{' && value.back() == '}') value = value.substr(1, value.size() - 2);
        return std::string(value);
      }
    }
    start = end + 1;
  }
  return {};
}

const char* DialectName(db::Dialect dialect) {
  switch (dialect) {
    case db::Dialect::kOracle:
      return "oracle";
    case db::Dialect::kPostgres:
      return "postgres";
    default:
      return "unknown";
  }
}

}  // namespace

std::string MaskSecrets(std::string_view text) {
  static constexpr std::string_view kSecretKeys[] = {"pwd", "password"};
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    bool masked = false;
    for (std::string_view key : kSecretKeys) {
      // A key starts the text or follows a separator, and is followed by '='.
      const bool boundary = i == 0 || !std::isalnum(static_cast<unsigned char>(text[i - 1]));
      // The size check keeps the '=' lookup inside the text.
      if (!boundary || i + key.size() >= text.size() || text[i + key.size()] != '=' ||
          !text::EqualsIgnoreCase(text.substr(i, key.size()), key))
        continue;
      // The key is kept as written, with its '=', followed by "***" in place of the value.
      out.append(text.substr(i, key.size() + 1)).append("***");
      i += key.size() + 1;
      // The value runs to the next ';' (or to the closing brace of a braced value) or a blank.
      if (i < text.size() && text[i] == '{') {
        const std::size_t close = text.find('}', i);
        i = close == std::string_view::npos ? text.size() : close + 1;
      } else {
        while (i < text.size() && text[i] != ';' && text[i] != ' ' && text[i] != '"' && text[i] != '\'') ++i;
      }
      masked = true;
      break;
    }
    if (!masked) out.push_back(text[i++]);
  }
  return out;
}

DatabaseProbe::DatabaseProbe(std::function<config::ConnectionCredentials()> credentials, db::ConnectOptions options,
                             int timeoutSeconds)
    : credentials_(std::move(credentials)), options_(std::move(options)) {
  options_.loginTimeoutSeconds = timeoutSeconds;
  // Login and statement use the same limit.
  options_.statementTimeoutSeconds = static_cast<unsigned>(timeoutSeconds);
}

ProbeResult DatabaseProbe::Probe() {
  std::lock_guard lock(mutex_);
  const auto started = std::chrono::steady_clock::now();
  // The mutex is held for the whole probe, so concurrent callers wait and then get the cached
  // result. A default lastAt_ means no probe has run yet.
  if (lastAt_ != std::chrono::steady_clock::time_point{} && started - lastAt_ < std::chrono::seconds(1)) return last_;

  const config::ConnectionCredentials credentials = credentials_ ? credentials_() : config::ConnectionCredentials{};
  ProbeResult result;
  result.database = MaskSecrets(credentials.database);
  // When the database value has no '=', it is not read as a connection string, and the driver
  // reported is options_.oracleDriver.
  result.driver = credentials.database.find('=') != std::string::npos ? ConnectionValue(credentials.database, "Driver")
                                                                      : options_.oracleDriver;
  // With no database configured, no connection is tried. The error is still cached like any other
  // result.
  if (credentials.database.empty()) {
    result.error = "Banco de dados não configurado.";
  } else {
    try {
      db::Connection connection;
      connection.Connect(credentials.database, credentials.user, credentials.password, options_);
      result.dbms = connection.dbmsName();
      result.dialect = DialectName(connection.dialect());
      // Oracle needs DUAL for a FROM-less select; other dialects run "SELECT 1" as it is.
      connection.ExecuteNative(connection.dialect() == db::Dialect::kOracle ? "SELECT 1 FROM DUAL" : "SELECT 1");
      result.reachable = true;
    } catch (const std::exception& error) {
      result.error = MaskSecrets(error.what());
      // A driver may quote the password elsewhere in its message.
      if (credentials.password.size() >= 6) {
        for (std::size_t at = result.error.find(credentials.password); at != std::string::npos;
             at = result.error.find(credentials.password, at + 3))
          result.error.replace(at, credentials.password.size(), "***");
      }
    }
  }
  // lastAt_ is set after the attempt whether it succeeded or not, so failures are cached for a
  // second too.
  lastAt_ = std::chrono::steady_clock::now();
  result.took = std::chrono::duration_cast<std::chrono::milliseconds>(lastAt_ - started);
  last_ = result;
  return result;
}

}  // namespace ops
