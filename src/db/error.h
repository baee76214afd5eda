#pragma once
// db::Error: every failure of the data-access layer. It carries the database's own message text
// (what()) and the SQLSTATE of the first diagnostic record ("" when the error is the layer's own and
// has no state, e.g. an unknown field name).
#include <stdexcept>
#include <string>

namespace db {

class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message, std::string sqlstate = {}, int native_error = 0)
      : std::runtime_error(message), sqlstate_(std::move(sqlstate)), native_error_(native_error) {}

  // Five-character SQLSTATE ("08001", "42P01", ...) or "" for errors raised by the layer itself.
  const std::string& sqlstate() const noexcept { return sqlstate_; }
  // The driver's native error code (always 1 with psqlODBC; ORA-nnnnn number with Oracle).
  int native_error() const noexcept { return native_error_; }

 private:
  std::string sqlstate_;
  int native_error_;
};

}  // namespace db
