#pragma once
// db::Error: every failure of the data-access layer. It carries the database's own message text
// (what()) and the SQLSTATE of the first diagnostic record ("" when the error is the layer's own and
// has no state, e.g. an unknown field name).
#include <stdexcept>
#include <string>

namespace db {

class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message, std::string sqlstate = {}, int nativeError = 0)
      : std::runtime_error(message), sqlstate_(std::move(sqlstate)), nativeError_(nativeError) {}

  // Five-character SQLSTATE ("08001", "42P01", ...) or "" for errors raised by the layer itself.
  const std::string& sqlstate() const noexcept { return sqlstate_; }
  // The driver's native error code (always 1 with psqlODBC; ORA-nnnnn number with Oracle).
  int nativeError() const noexcept { return nativeError_; }

 private:
  std::string sqlstate_;
  int nativeError_;
};

}  // namespace db
