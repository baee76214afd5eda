// The upload journal's cost: the 50-order upload of bench/orders (50 quotations of 20 lines) over HTTP
// with the journal on and off, alternating in one run; and the answer to a resent upload of a journaled
// body of 1 MB (answered from the journal, nothing runs).
//
// Needs the stand-in cluster: scripts/erp-cluster.sh start && source .state/erp/env, then
//   build/bench/uploads/uploads_journal_bench [rounds]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_timing.h"
#include "journal/journal.h"
#include "order_client.h"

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
  return 0;
}
