// The upload journal's cost: the 50-order upload of bench/orders (50 quotations of 20 lines) over HTTP
// with the journal on and off, alternating in one run; the answer to a resent upload of a journaled
// body of 1 MB (answered from the journal, nothing runs); and an 11 MB photo upload (four photos in
// Base64) with the journal on and off.
//
// Needs the stand-in cluster: scripts/erp-cluster.sh start && source .state/erp/env, then
//   build/bench/uploads/uploads_journal_bench [rounds]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bench_timing.h"
#include "journal/journal.h"
#include "order_client.h"
#include "purchases_fixture.h"
#include "text/base64.h"
#include "transfer/converters.h"
#include "transfer/schema.h"

namespace {

using bench::Median;

constexpr int kOrders = 50;
constexpr int kLines = 20;

template <class Work>
double Millis(Work&& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// n orders of 20 lines; `mark` makes the body differ from every other, so that the journal never
// answers it from an earlier row.
std::string Orders(int n, int mark) {
  std::vector<orderstest::Pedido> pedidos(static_cast<std::size_t>(n));
  for (orderstest::Pedido& p : pedidos) {
    p.observacao = "rodada " + std::to_string(mark);
    for (int l = 0; l < kLines; ++l) p.produtos.push_back({l % 2 ? "P1" : "P2", "2", "10"});
  }
  return orderstest::PedidoJSON(pedidos);
}

void Upload(rpctest::HttpClient& client, const std::string& body) {
  if (!orderstest::Upload(client, body).result) std::abort();
}

// Four photos of 2 MB of random bytes (as incompressible as a JPEG): about 11 MB of Base64. `seed`
// makes each body differ from every other.
std::string Photos(unsigned seed) {
  std::mt19937 generator(seed);
  transfer::List list(transfer::ClassId::TListaFotos);
  for (int i = 0; i < 4; ++i) {
    std::string bytes(2u << 20, '\0');
    for (char& byte : bytes) byte = static_cast<char>(generator() & 0xff);
    transfer::Record& foto = list.Add();
    foto.Set(transfer::TFotos::FScanner, "FORNECE44");
    foto.Set(transfer::TFotos::FCd_Operador, "12");
    foto.Set(transfer::TFotos::FDt_Foto, "13/12/2026 10:00:00");
    foto.Set(transfer::TFotos::FFoto, text::Base64Encode(bytes));
  }
  return transfer::ToJSON(&list);
}

// The photo upload with the journal off and on, alternating; each body differs.
void PhotoUploads(int rounds) {
  auto purchases = purchasestest::Start();
  const std::shared_ptr<journal::Journal> journal = journal::Journal::ForServer(purchases->server->home(), {});
  const auto upload = [&](const std::string& body) {
    if (purchases->Upload("SincronizarFotos", body).body != "{\"result\":[true]}") std::abort();
  };
  std::vector<double> on, off;
  unsigned seed = 0;
  std::size_t size = 0;
  for (int r = 0; r < rounds + 1; ++r) {
    const std::string without = Photos(++seed), with = Photos(++seed);
    size = with.size();
    journal::SetProcessJournal(nullptr);
    const double tOff = Millis([&] { upload(without); });
    journal::SetProcessJournal(journal);
    const double tOn = Millis([&] { upload(with); });
    journal->Flush();  // the writer's work ends before the next round is timed
    if (r == 0) continue;
    off.push_back(tOff);
    on.push_back(tOn);
  }
  journal::SetProcessJournal(nullptr);
  const double mOn = Median(on), mOff = Median(off);
  std::printf("photo upload of %.1f MB, median of %d rounds: journal off %.1f ms, on %.1f ms, cost %.1f ms\n",
              static_cast<double>(size) / (1 << 20), rounds, mOff, mOn, mOn - mOff);
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  auto server = orderstest::StartServer();
  rpctest::HttpClient client(server->http());
  const std::shared_ptr<journal::Journal> journal = journal::Journal::ForServer(server->home(), {});

  std::vector<double> on, off;
  int mark = 0;
  for (int r = 0; r < rounds + 1; ++r) {  // the first round warms up
    journal::SetProcessJournal(nullptr);
    const double without = Millis([&, body = Orders(kOrders, ++mark)] { Upload(client, body); });
    journal::SetProcessJournal(journal);
    const double with = Millis([&, body = Orders(kOrders, ++mark)] { Upload(client, body); });
    journal->Flush();  // the writer's work ends before the next round is timed
    if (r == 0) continue;
    off.push_back(without);
    on.push_back(with);
  }
  const double mOn = Median(on), mOff = Median(off);
  std::printf("%d orders x %d lines, median of %d rounds: journal off %.1f ms, on %.1f ms, ratio %.3f\n", kOrders,
              kLines, rounds, mOff, mOn, mOn / mOff);

  // A body of at least 1 MB that commits once; every later send is answered from its row.
  ++mark;
  int n = static_cast<int>((1u << 20) / Orders(kOrders, mark).size() * kOrders) + 1;
  std::string big = Orders(n, mark);
  while (big.size() < (1u << 20)) big = Orders(++n, mark);
  Upload(client, big);
  std::vector<double> resend;
  for (int i = 0; i < 20 * rounds + 1; ++i) {
    const double t = Millis([&] { Upload(client, big); });
    if (i > 0) resend.push_back(t);
  }
  std::printf("resend of a journaled %.2f MB upload (%d orders), median of %zu: %.2f ms\n",
              static_cast<double>(big.size()) / (1 << 20), n, resend.size(), Median(resend));
  journal::SetProcessJournal(nullptr);

  PhotoUploads(rounds);
  return 0;
}
