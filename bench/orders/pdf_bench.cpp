// The quotation PDF of 60 items: the whole GerarPDF call over HTTP and the rendering alone, in
// milliseconds per page, and the size of the file.
//
// Needs the stand-in cluster: scripts/erp-cluster.sh start && source .state/erp/env, then
//   build/bench/orders/orders_pdf_bench [rounds] [copy.pdf]
// (with a second argument the report is also copied there, for a look at it)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_timing.h"
#include "db/value.h"
#include "order_client.h"
#include "orders/pdf/quotation_layout.h"
#include "orders/pdf/quotation_statements.h"
#include "session/server_methods.h"

namespace {

using bench::Median;

template <class Work>
double Millis(Work&& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Pages of a PDF: its page objects.
int Pages(const std::string& pdf) {
  int pages = 0;
  for (std::size_t at = pdf.find("/Type /Page"); at != std::string::npos; at = pdf.find("/Type /Page", at + 1)) {
    if (pdf.compare(at, 12, "/Type /Pages") != 0) ++pages;
  }
  return pages;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  auto server = orderstest::StartServer();
  server->erp().Exec(orderstest::kQuotationFixture);
  rpctest::HttpClient client(server->http());
  const std::string path = rpctest::RestPath("GerarPDF", {"C", "123", "1", "7"});
  if (client.Get(path).status != 200) {
    std::fprintf(stderr, "GerarPDF failed: %s\n", client.Get(path).body.c_str());
    return 1;
  }
  std::vector<double> calls;
  for (int i = 0; i < rounds; ++i) calls.push_back(Millis([&] { client.Get(path); }));
  const std::filesystem::path file = server->home() / "Relatorio" / "Operador_7_Cotacao.pdf";

  auto module = server->SessionModule();
  orders::pdf::QuotationData data(module->FDConnection());
  orders::pdf::OpenQuotation(data, "123");
  const orders::pdf::FontFiles fonts = orders::pdf::FindReportFont();
  std::string pdf;
  std::vector<double> renders;
  for (int i = 0; i < rounds; ++i) {
    renders.push_back(Millis([&] { pdf = orders::pdf::RenderQuotation(data, fonts, db::DateTime{2026, 3, 5, 12}); }));
  }
  const int pages = Pages(pdf);
  std::printf("quotation of 60 items: %d pages, file %ju bytes (%s)\n", pages,
              static_cast<std::uintmax_t>(std::filesystem::file_size(file)), fonts.regular.filename().c_str());
  std::printf("GerarPDF over HTTP: %.1f ms per call, %.1f ms per page (median of %d)\n", Median(calls),
              Median(calls) / pages, rounds);
  std::printf("rendering alone:    %.1f ms per report, %.1f ms per page\n", Median(renders), Median(renders) / pages);
  if (argc > 2) std::filesystem::copy_file(file, argv[2], std::filesystem::copy_options::overwrite_existing);
  return 0;
}
