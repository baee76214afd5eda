// Prints the statement a page of the module list sends to the stand-in ERP, translated, so that
// pgbench can run the very same text (bench/cost/run.sh).
//
//   list_statement <vInicio> <vFim>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "db/translator/translator.h"
#include "lists/access_lists.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s <vInicio> <vFim>\n", argv[0]);
    return 2;
  }
  const lists::ListArgs args{.vTipo = "I",
                             .vInicio = std::atoi(argv[1]),
                             .vFim = std::atoi(argv[2]),
                             .texts = {{"vData", ""}, {"vCd_Operador", "1"}}};
  std::printf("%s;\n", db::TranslateOracleToPostgres(lists::BuildStatement(lists::ModuloList(), args)).c_str());
  return 0;
}
