// Feeds arbitrary text to the translator: it must translate to a non-empty statement or raise
// TranslateError, never crash, hang or throw anything else.
//   translator_fuzz -dict=fuzz/db/translator/sql.dict -max_total_time=600 fuzz/db/translator/corpus
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "db/translator/translator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view sql(reinterpret_cast<const char*>(data), size);
  try {
    if (db::translator::TranslateUncached(sql).empty()) std::abort();
  } catch (const db::TranslateError&) {
  }
  return 0;
}
