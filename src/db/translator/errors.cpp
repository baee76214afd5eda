/*
 * Formats translator errors: each message starts with "cannot translate statement:", names the
 * problem and ends with the whole statement text.
 */
#include "db/translator/errors.h"

namespace db::translator {
namespace {

constexpr size_t kNearLength = 30;

}  // namespace

TranslateError SyntaxError(const std::string& what, std::string_view sql, size_t offset) {
  std::string message = "cannot translate statement: " + what;
  // An offset at or past the end, such as the kEnd token's, reads "at the end"; otherwise up to
  // kNearLength bytes from the offset are quoted.
  if (offset >= sql.size()) {
    message += " at the end";
  } else {
    message += " at offset " + std::to_string(offset) + " near '" + std::string(sql.substr(offset, kNearLength)) + "'";
  }
  message += " in: ";
  message += sql;
  return TranslateError(message);
}

TranslateError UnsupportedError(const std::string& what, std::string_view sql) {
  std::string message = "cannot translate statement: " + what + " in: ";
  message += sql;
  return TranslateError(message);
}

}  // namespace db::translator
