// The waiter's app under service load, in one run:
//   - SincronizarLancamento of one bill's round (8 items with 2 complements each) over HTTP, against
//     the same statements (sequences, the bill lookup, the inserts) in one transaction done directly
//     over ODBC;
//   - GetJSONListaGrupo_Restaurante with 20 group pictures (JPEG, 1024x768) over HTTP, against bare
//     TurboJPEG decode and encode at the list's quality of the same files;
//   - 50 devices, each launching one item on its own bill every 100 ms for 20 s over its own
//     session (MAX_CONEXOES_BANCO set to 60): the errors, the latency percentiles and the rate held.
//
// Needs the stand-in cluster: scripts/erp-cluster.sh start && source .state/erp/env, then
//   build/bench/restaurant/restaurant_bench [rounds] [devices] [seconds]
// It creates and drops its own database, ERP folder and home folder.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "bench_timing.h"
#include "db/query.h"
#include "db/sql_text.h"
#include "db/transaction.h"
#include "files/picture_preparation.h"
#include "files/pictures.h"
#include "log/home_folder.h"
#include "restaurant/restaurant_methods.h"
#include "rpc/settings.h"
#include "rpc_client.h"
#include "test_server.h"
#include "tests/support/fixture_readers.h"
#include "transfer/converters.h"
#include "utility/utility_methods.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kItems = 8;
constexpr int kGroups = 20;

std::string Fixture() {
  return "INSERT INTO parametro (chave, valor) VALUES ('AO_TIPO_CONTROLE_RESTAURANTE', 'C');"
         "INSERT INTO controle_cliente_rest (cd_controle_cliente_rest, cd_cliente) VALUES (1, 7);"
         "INSERT INTO comanda (cd_comanda, nr_comanda, cd_controle_cliente_rest)"
         "  SELECT g, g, CASE WHEN g % 2 = 0 THEN 1 END FROM generate_series(1, 200) g;"
         "INSERT INTO produto (cd_produto, no_produto, vl_venda, ativo, ao_envia_mobile)"
         "  SELECT 'R' || g, 'Prato ' || g, 10 + g, 'S', 'S' FROM generate_series(1, 50) g;"
         "INSERT INTO produto_complemento (cd_produto_complemento, cd_produto, descricao, valor)"
         "  SELECT 'C' || g, 'R' || g, 'Extra ' || g, 2 FROM generate_series(1, 50) g;"
         "INSERT INTO grupo (cd_grupo, ds_grupo, caminho_imagem, ao_mobile_restaurante, ao_ativo)"
         "  SELECT g, 'Grupo ' || LPAD(g::text, 2, '0'), 'C:\\ERP\\Menu\\grupo_' || g || '.jpg', 'S', 'S'"
         "  FROM generate_series(1, 20) g;";
}

// One bill's round: kItems items, each with two complements.
std::string LaunchJson(const std::string& comanda, int items) {
  namespace L = transfer::TLancamento;
  namespace LI = transfer::TItensLancamento;
  transfer::List list(transfer::ClassId::TListaLancamento);
  transfer::Record& launch = list.Add();
  launch.Set(L::FCd_Cliente, "7");
  launch.Set(L::FCd_Comanda, comanda);
  launch.Set(L::FCd_Local_Rest, "1");
  for (int i = 1; i <= items; ++i) {
    transfer::Record& item = list.Add(launch, L::FItensLancamento);
    item.Set(LI::FCd_Produto, "R" + std::to_string(i));
    item.Set(LI::FQtd_Produto, "1");
    item.Set(LI::FCd_Local_Rest, "1");
    item.Set(LI::FCd_Operador, "1");
    item.Set(LI::FObservacao, "sem sal");
    item.Set(LI::FAo_Cortesia, "N");
    for (int c = 0; c < 2; ++c) {
      list.Add(item, LI::FItensLancamentoComplemento)
          .Set(transfer::TItensLancamentoComplemento::FCd_Produto_Complemento, "C" + std::to_string(i));
    }
  }
  return transfer::ToJSON(&list);
}

// The launch's statements done straight, in one transaction.
void DirectLaunch(session::TServerMethods1& module, const std::string& comanda) {
  db::Connection& connection = module.FDConnection();
  db::Transaction transaction(connection);
  db::Query QGeral(connection);
  const std::string lancamento = utility::ProximoCodigo(module, "SEQ_LANCAMENTO_REST");
  module.QAux.Close();
  module.QAux.Open(" SELECT CD_CONTROLE_CLIENTE_REST    FROM COMANDA   WHERE CD_COMANDA = " + db::QuotedStr(comanda));
  const std::string controle =
      module.QAux.rowCount() == 0 ? std::string() : module.QAux.row(0).Text("CD_CONTROLE_CLIENTE_REST");
  QGeral.Execute(
      "INSERT INTO LANCAMENTO_REST (   CD_LANCAMENTO_REST,   CD_CLIENTE,   CD_COMANDA,   CD_LOCAL_REST,   "
      "CD_CONTROLE_CLIENTE_REST)  VALUES ( " +
      db::QuotedStr(lancamento) + ", '7', " + db::QuotedStr(comanda) + ", '1', " + db::QuotedStr(controle) + ")");
  for (int i = 1; i <= kItems; ++i) {
    const std::string item = utility::ProximoCodigo(module, "SEQ_ITENS_LANCAMENTO_REST");
    const std::string produto = std::to_string(i);
    QGeral.Execute(
        "INSERT INTO ITENS_LANCAMENTO_REST (   CD_ITENS_LANCAMENTO_REST,   CD_LANCAMENTO_REST,   CD_PRODUTO,   "
        "QUANTIDADE,   CD_LOCAL_REST,   CD_OPERADOR,   OBSERVACAO,   AO_CORTESIA)  VALUES (" +
        db::QuotedStr(item) + ", " + db::QuotedStr(lancamento) + ", " + db::QuotedStr("R" + produto) +
        ", '1', '1', '1', 'sem sal', 'N')");
    for (int c = 0; c < 2; ++c) {
      QGeral.Execute(
          " INSERT INTO ITENS_LANCAMENTO_REST_COMP (    CD_ITENS_LANCAMENTO_REST,    CD_PRODUTO_COMPLEMENTO)  "
          "VALUES ( " +
          db::QuotedStr(item) + ", " + db::QuotedStr("C" + produto) + ")");
    }
  }
  transaction.Commit();
}

// A photo-like 1024x768 picture (smooth areas and edges), encoded at a camera's quality.
std::string GroupPicture(int seed) {
  files::Picture picture{1024, 768, 3, {}};
  picture.pixels.resize(1024u * 768u * 3u);
  for (int y = 0; y < 768; ++y) {
    for (int x = 0; x < 1024; ++x) {
      unsigned char* p = &picture.pixels[(static_cast<std::size_t>(y) * 1024 + x) * 3];
      p[0] = static_cast<unsigned char>((x / 3 + seed * 17) & 0xFF);
      p[1] = static_cast<unsigned char>((y / 2 + ((x * y) >> 9) + seed) & 0xFF);
      p[2] = static_cast<unsigned char>(((x ^ y) & 0x3F) + 96);
    }
  }
  return files::EncodeJpeg(picture, 90);
}

double Percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, static_cast<std::size_t>(fraction * values.size()))];
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
  const int devices = argc > 2 ? std::max(1, std::atoi(argv[2])) : 50;
  const double seconds = argc > 3 ? std::atof(argv[3]) : 20;

  testsupport::TempDir erpFolder;
  files::FileSettings settings;
  settings.folders.push_back({"C:\\ERP", erpFolder.path()});
  rpctest::TestServerOptions options;
  // One database connection per waiter's session, and a few for the benchmark's own sessions, so that
  // the figures measure the work rather than the wait in line for a connection of the pool.
  const std::size_t connections = static_cast<std::size_t>(devices) + 10;
  options.settings = [connections](rpc::RpcSettings& rpcSettings) { rpcSettings.maxDatabaseConnections = connections; };
  options.registry = [settings](rpc::Registry& registry) {
    restaurant::RegisterRestaurantMethods(registry, synclog::HomeFolder(), settings);
  };
  rpctest::TestServer server(options);
  server.erp().Exec(Fixture());
  server.erp().Analyze();
  std::vector<std::string> pictures;
  for (int g = 1; g <= kGroups; ++g) {
    pictures.push_back(GroupPicture(g));
    testsupport::WriteFile(erpFolder / ("Menu/grupo_" + std::to_string(g) + ".jpg"), pictures.back());
  }
  std::size_t pictureBytes = 0;
  for (const std::string& p : pictures) pictureBytes += p.size();

  rpctest::HttpClient client(server.http());
  auto call = [&](const rpctest::HttpReply& reply, const char* what) {
    bench::Check(reply.status == 200 && reply.body.find("false") == std::string::npos, what);
    if (client.session.empty()) client.session = reply.sessionId();  // one session, as a device keeps it
    return reply.body.size();
  };

  // The launch upload.
  const std::string launch = LaunchJson("2", kItems);
  std::unique_ptr<session::TServerMethods1> module = server.SessionModule();
  const std::vector<double> upload = bench::MeasureInTurn(
      rounds * 5, {[&] {
                     call(client.Request("POST", "/datasnap/rest/TServerMethods1/%22SincronizarLancamento%22/", launch),
                          "launch");
                   },
                   [&] { DirectLaunch(*module, "2"); }});
  std::printf(
      "launch upload, %d items with 2 complements each: HTTP %.2f ms, direct %.2f ms, ratio %.2fx (target 1.3)\n",
      kItems, upload[0], upload[1], upload[0] / upload[1]);

  // The group list with its pictures.
  const std::string groupsPath = rpctest::RestPath("GetJSONListaGrupo_Restaurante", {"x", "1", "I", "1", "20"});
  std::size_t groupBytes = 0;
  const std::vector<double> groups =
      bench::MeasureInTurn(rounds, {[&] { groupBytes = call(client.Get(groupsPath), "groups"); },
                                    [&] {
                                      for (const std::string& p : pictures)
                                        files::EncodeJpeg(files::DecodeJpeg(p), files::kPictureQuality);
                                    }});
  std::printf(
      "group list, %d pictures of 1024x768 (%.1f MB of JPEG, %.1f MB of JSON): HTTP %.1f ms, bare decode + encode "
      "q%d %.1f ms, ratio %.2fx (target 1.2)\n",
      kGroups, pictureBytes / 1e6, groupBytes / 1e6, groups[0], files::kPictureQuality, groups[1],
      groups[0] / groups[1]);

  // Devices launching at a steady pace, each on its own bill and session.
  const auto period = std::chrono::milliseconds(100);
  std::vector<std::vector<double>> latencies(devices);
  std::vector<long> errors(devices, 0);
  std::atomic<bool> stop{false};
  std::atomic<int> shown{0};
  std::vector<std::thread> threads;
  const Clock::time_point start = Clock::now();
  for (int d = 0; d < devices; ++d) {
    threads.emplace_back([&, d] {
      rpctest::HttpClient device(server.http());
      const std::string json = LaunchJson(std::to_string(10 + d), 1);
      Clock::time_point next = start + std::chrono::milliseconds(d * 100 / devices);
      while (!stop.load()) {
        std::this_thread::sleep_until(next);
        const Clock::time_point sent = Clock::now();
        rpctest::HttpReply reply =
            device.Request("POST", "/datasnap/rest/TServerMethods1/%22SincronizarLancamento%22/", json);
        latencies[d].push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
        if (reply.status != 200 || reply.body != "{\"result\":[true]}") {
          if (++errors[d] == 1 && shown++ < 3) {
            std::fprintf(stderr, "device %d: %d %s\n", d, reply.status, reply.body.substr(0, 300).c_str());
          }
        }
        if (device.session.empty()) device.session = reply.sessionId();
        next += period;
        if (next < Clock::now()) next = Clock::now();  // behind: send at once, never in a burst
      }
    });
  }
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  stop = true;
  for (std::thread& t : threads) t.join();
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  std::vector<double> all;
  long failed = 0;
  for (int d = 0; d < devices; ++d) {
    all.insert(all.end(), latencies[d].begin(), latencies[d].end());
    failed += errors[d];
  }
  const std::vector<std::string> landed =
      testsupport::Rows(server.erp(), "SELECT COUNT(*) FROM lancamento_rest WHERE cd_comanda >= 10");
  std::printf(
      "%d devices launching every %lld ms for %.0f s: %zu launches (%s landed), %ld errors, %.0f launches/s (asked "
      "%.0f), p50 %.1f ms, p99 %.1f ms, max %.1f ms\n",
      devices, static_cast<long long>(period.count()), elapsed, all.size(), landed.empty() ? "?" : landed[0].c_str(),
      failed, all.size() / elapsed, devices * 1000.0 / period.count(), Percentile(all, 0.5), Percentile(all, 0.99),
      Percentile(all, 1.0));
  return failed == 0 ? 0 : 1;
}
