#pragma once
// Builds the TranslateError that names what failed, where, and shows the whole statement.
#include <string>
#include <string_view>

#include "db/translator/translator.h"

namespace db::translator {

// "cannot translate statement: <what> at offset <n> near '<text>' in: <statement>"
TranslateError SyntaxError(const std::string& what, std::string_view sql, size_t offset);
// "cannot translate statement: <what> in: <statement>"
TranslateError UnsupportedError(const std::string& what, std::string_view sql);

}  // namespace db::translator
