// The carrier's delivery list and the delivery upload over HTTP, each against the same work done
// directly in the process:
//   - a 200-delivery list (3 items and 2 volumes of 2 items each per delivery) by GetJSONListaLogistica,
//     against its statements run straight over ODBC (the list, then per delivery its items, volumes,
//     volume items and the "sent" update) with every value rendered as the device gets it;
//   - SincronizarLogistica of 20 finished deliveries with 2 photos (200 kB) each, against the same
//     statements in one transaction and the same staged file writes, with the share spent on files,
//     and the same body size carrying an empty list (what the transport costs for the body alone).
//
// Needs the stand-in cluster: scripts/erp-cluster.sh start && source .state/erp/env, then
//   build/bench/logistics/logistics_bench [rounds]
// It creates and drops its own database, ERP folder and home folder.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bench_render.h"
#include "bench_timing.h"
#include "db/query.h"
#include "db/sql_text.h"
#include "db/transaction.h"
#include "files/staged_files.h"
#include "lists/list_args.h"
#include "logistics/logistics_methods.h"
#include "rpc_client.h"
#include "test_server.h"
#include "text/base64.h"
#include "transfer/converters.h"
#include "utility/utility_methods.h"

namespace {

// Matches the 200 rows that generate_series creates in Fixture; it is used only in the printout.
constexpr int kDeliveries = 200;
// Deliveries 1 to 20 of the seeded 200 are uploaded, each with three items and two photos.
constexpr int kUploaded = 20;
// Raw bytes per photo. Base64 makes each about a third larger in the JSON, near 273 kB.
constexpr std::size_t kPhotoBytes = 200 * 1024;

// Keys derive from the delivery number g. Items are g * 10 + n (delivery 7 gives 71, 72, 73) and
// volumes are g * 10 + v (71, 72). Volume items are volume * 10 + n (711, 712, 721, 722), each
// pointing at item g * 10 + n as text, so every volume holds items 1 and 2. Customers and
// addresses cycle as g % 20 + 1.
std::string Fixture() {
  std::string sql =
      "INSERT INTO parametro (chave, valor) VALUES ('CAMINHO_IMAGEM', 'C:\\ERP\\Imagens'),"
      " ('AO_UTILIZA_CONTROLE_ROMANEIO', 'S'), ('UTILIZA_VOLUME_LOGISTICA', 'N');"
      "INSERT INTO tipo_de_endereco (tp_endereco, ds_endereco) VALUES ('E', 'Entrega');"
      "INSERT INTO produto (cd_produto, no_produto) VALUES ('P1', 'Cimento'), ('P2', 'Areia'), ('P3', 'Brita');"
      "INSERT INTO cliente (cd_cliente, no_cliente) SELECT g, 'Cliente ' || g FROM generate_series(1, 20) g;"
      "INSERT INTO endereco (nreg, cd_cliente, tp_endereco, ds_endereco) SELECT g, g, 'E', 'Rua ' || g"
      "  FROM generate_series(1, 20) g;"
      "INSERT INTO vendas_balcao (nr_venda, cd_cliente, observacao, nreg_endereco_entrega)"
      "  SELECT 100000 + g, g % 20 + 1, 'Venda ' || g, g % 20 + 1 FROM generate_series(1, 200) g;"
      "INSERT INTO itens_venda_balcao (nreg, nr_venda, cd_produto, quantidade)"
      "  SELECT g * 10 + n, 100000 + g, 'P' || n, 10 * n FROM generate_series(1, 200) g CROSS JOIN generate_series(1, 3) n;"
      "INSERT INTO logistica (cd_logistica, tipo_venda, nr_venda, cd_seq, status, tipo, cd_cliente, cd_transportadora)"
      "  SELECT g, 'V', 100000 + g, 0, 'D', 'E', g % 20 + 1, 1 FROM generate_series(1, 200) g;"
      "INSERT INTO itens_logistica (cd_logistica, cd_item, qtd, nreg_itens, nreg_conferencia, cd_item_logistica)"
      "  SELECT g, 'P' || n, 10 * n, g * 10 + n, 0, (g * 10 + n)::text FROM generate_series(1, 200) g"
      "  CROSS JOIN generate_series(1, 3) n;"
      "INSERT INTO volume_logistica (cd_volume_logistica, cd_logistica, nr_volume, codigo_barra)"
      "  SELECT g * 10 + v, g, v, 'VOL-' || g || '-' || v FROM generate_series(1, 200) g CROSS JOIN generate_series(1, "
      "2) v;"
      "INSERT INTO volume_itens_logistica (cd_volume_itens_logistica, cd_volume_logistica, cd_item_logistica, "
      "quantidade)"
      "  SELECT (g * 10 + v) * 10 + n, g * 10 + v, (g * 10 + n)::text, 5 FROM generate_series(1, 200) g"
      "  CROSS JOIN generate_series(1, 2) v CROSS JOIN generate_series(1, 2) n;";
  return sql;
}

// The list's statements, run straight on one connection.
void DirectList(db::Connection& connection) {
  // Type "X", date "x" and carrier "1" are the texts the HTTP path sends, so both sides run the
  // same list statement.
  lists::ListArgs args;
  args.vTipo = "X";
  args.texts = {{"vData", "x"}, {"vCd_Transportadora", "1"}};
  db::Query deliveries(connection), items(connection), volumes(connection), volumeItems(connection), mark(connection);
  deliveries.Open(lists::BuildStatement(logistics::LogisticaList(), args));
  // Every value is rendered as the device gets it, the work the served list does before writing
  // JSON.
  bench::RenderRows(deliveries);
  for (std::size_t row = 0; row < deliveries.rowCount(); ++row) {
    // The delivery code is read as text and quoted into each follow-up statement.
    const std::string cd = deliveries.row(row).Text("CD_LOGISTICA");
    items.Open(logistics::RetornaSQLItensLogistica(cd, "V", deliveries.row(row).Text("NR_VENDA")));
    bench::RenderRows(items);
    volumes.Open("SELECT * FROM VOLUME_LOGISTICA WHERE CD_LOGISTICA = " + db::QuotedStr(cd));
    bench::RenderRows(volumes);
    // Each of a delivery's two volumes gets its own item query.
    for (std::size_t volume = 0; volume < volumes.rowCount(); ++volume) {
      volumeItems.Open("SELECT * FROM VOLUME_ITENS_LOGISTICA WHERE CD_VOLUME_LOGISTICA = " +
                       db::QuotedStr(volumes.row(volume).Text("CD_VOLUME_LOGISTICA")));
      bench::RenderRows(volumeItems);
    }
    // The IS NULL guard lets a row be marked only once. Once a delivery has been marked, later
    // runs of this statement change nothing for it.
    mark.Execute("UPDATE LOGISTICA SET AO_MOBILE = 'S',  DT_SINCRONISMO_MOBILE = SYSDATE  WHERE CD_LOGISTICA = " +
                 db::QuotedStr(cd) + " AND DT_SINCRONISMO_MOBILE IS NULL ");
  }
}

// Only the low byte of each draw is kept, filling kPhotoBytes bytes.
std::string RandomBytes(std::mt19937& random) {
  std::string bytes(kPhotoBytes, '\0');
  for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
  return bytes;
}

// Builds the upload body: 20 finished deliveries, each with three items numbered like the seeded
// ones and two photos taken in turn from the shared list.
std::string UploadJson(const std::vector<std::string>& photos) {
  namespace L = transfer::TLogistica;
  transfer::List list(transfer::ClassId::TListaLogistica);
  for (int d = 1; d <= kUploaded; ++d) {
    transfer::Record& delivery = list.Add();
    delivery.Set(L::FCd_Logistica, std::to_string(d));
    delivery.Set(L::FStatus, "F");
    delivery.Set(L::FCd_Transportadora, "1");
    delivery.Set(L::FAssinatura_Romaneio, "Maria");
    delivery.Set(L::FDt_Entrega, "13/12/2026 10:00:00");
    for (int n = 1; n <= 3; ++n) {
      transfer::Record& item = list.Add(delivery, L::FItensLogistica);
      // d * 10 + n is the seeded item's nreg_itens, for example 11, 12 and 13 for delivery 1.
      item.Set(transfer::TItensLogistica::FNreg_Itens, std::to_string(d * 10 + n));
      item.Set(transfer::TItensLogistica::FNreg_Conferencia, "0");
      item.Set(transfer::TItensLogistica::FCd_Produto, "P" + std::to_string(n));
      item.Set(transfer::TItensLogistica::FQuantidade, std::to_string(10 * n));
      item.Set(transfer::TItensLogistica::FQuantidade_Original, std::to_string(10 * n));
    }
    for (int p = 0; p < 2; ++p) {
      transfer::Record& photo = list.Add(delivery, L::FLogisticaFoto);
      // With eight photos, (d * 2 + p) % 8 gives delivery 3 photos 6 and 7, and delivery 4 wraps
      // to photos 0 and 1.
      photo.Set(transfer::TLogisticaFoto::FFoto, photos[(d * 2 + p) % photos.size()]);
      photo.Set(transfer::TLogisticaFoto::FDt_Foto, "13/12/2026 10:00:00");
      photo.Set(transfer::TLogisticaFoto::FTipo_Foto, "E");
    }
  }
  return transfer::ToJSON(&list);
}

// The upload's statements and file writes, done straight in one transaction; returns the
// milliseconds spent on the files (decoding, staged writes, moving them into place).
double DirectUpload(session::TServerMethods1& module, const files::PathMap& paths,
                    const std::vector<std::string>& photos) {
  // Only file work is added here; statement time shows up only in the whole call's measured time.
  double fileMs = 0;
  db::Connection& connection = module.FDConnection();
  // Writes go to staging first, and Commit moves them into place after the database commit.
  files::StagedFiles staged;
  // Every update and insert shares one transaction, committed only after the last delivery.
  db::Transaction transaction(connection);
  db::Query QGeral(connection);
  // The two parameter reads are there only for their cost; their rows are not used.
  QGeral.Open("SELECT VALOR FROM PARAMETRO WHERE CHAVE = 'AO_UTILIZA_CONTROLE_ROMANEIO'");
  QGeral.Open("SELECT VALOR FROM PARAMETRO WHERE CHAVE = 'CAMINHO_IMAGEM'");
  // A device-style path; paths maps its "C:\ERP" root to the temporary ERP folder.
  const std::string folder = "C:\\ERP\\Imagens\\Logistica\\Fotos\\";
  for (int d = 1; d <= kUploaded; ++d) {
    const std::string cd = db::QuotedStr(std::to_string(d));
    QGeral.Execute(
        " UPDATE LOGISTICA SET STATUS = 'F', DT_FINALIZACAO = SYSDATE, ASSINATURA_ROMANEIO = UPPER('Maria'),"
        " DT_ENTREGA = TO_DATE('13/12/2026 10:00:00','DD/MM/YYYY HH24:MI:SS'), OBS_VALIDACAO = '', LATITUDE = '',"
        " LONGITUDE = '', VALIDADO = 'S' WHERE CD_LOGISTICA = " +
        cd);
    for (int n = 1; n <= 3; ++n) {
      // The quantity goes in as a bound parameter; the rest of the statement is literal text.
      QGeral.Execute(" UPDATE ITENS_LOGISTICA SET QTD = :QTD WHERE CD_LOGISTICA = " + cd + " AND NREG_ITENS = '" +
                         std::to_string(n) + "' AND NREG_CONFERENCIA = '0'",
                     {{"QTD", db::Value::Integer(10 * n)}});
    }
    for (int p = 0; p < 2; ++p) {
      // One new code per photo names both the stored file and its LOGISTICA_FOTO row.
      const std::string numero = utility::ProximoCodigo(module, "SEQ_LOGISTICA_FOTO");
      const std::string arquivo = "Imagem_" + numero + ".jpg";
      // Only decoding and the staged write are timed as file work; the insert below is not.
      fileMs += bench::Milliseconds([&] {
        staged.Write(paths.ForDeviceName(folder, arquivo), utility::DecodeFile(photos[(d * 2 + p) % photos.size()]));
      });
      QGeral.Execute(
          " INSERT INTO LOGISTICA_FOTO (CD_LOGISTICA_FOTO, CD_LOGISTICA, CD_TRANSPORTADORA, DT_FOTO, ARQUIVO_FOTO,"
          " LATITUDE, LONGITUDE, TIPO_FOTO) VALUES (" +
          db::QuotedStr(numero) + ", " + cd + ", '1', TO_DATE('13/12/2026 10:00:00','DD/MM/YYYY HH24:MI:SS'), " +
          db::QuotedStr(arquivo) + ", '', '', 'E')");
    }
  }
  // The database commits first, then the staged files; their move is the last part of the file
  // time.
  transaction.Commit();
  fileMs += bench::Milliseconds([&] { staged.Commit(); });
  return fileMs;
}

}  // namespace

int main(int argc, char** argv) {
  // Seven rounds by default; anything below 1 becomes 1.
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  testsupport::TempDir erpFolder;
  files::FileSettings settings;
  // Maps the device-side "C:\ERP" root to the temporary folder, so photo paths land inside it.
  settings.folders.push_back({"C:\\ERP", erpFolder.path()});
  const files::PathMap paths(settings.folders);
  rpctest::TestServerOptions options;
  // settings is copied into the hook, so the registered methods get the same folder settings that
  // paths was built from.
  options.registry = [settings](rpc::Registry& registry) { logistics::RegisterLogisticsMethods(registry, settings); };
  rpctest::TestServer server(options);
  server.erp().Exec(Fixture());
  server.erp().Analyze();

  rpctest::HttpClient client(server.http());
  // A reply counts as good only with status 200 and no "false" anywhere in its body; the body's
  // size is returned.
  auto call = [&](const rpctest::HttpReply& reply, const char* what) {
    bench::Check(reply.status == 200 && reply.body.find("false") == std::string::npos, what);
    if (client.session.empty()) client.session = reply.sessionId();  // one session, as a device keeps it
    return reply.body.size();
  };
  // The texts match DirectList's args.
  const std::string listPath = rpctest::RestPath("GetJSONListaLogistica", {"x", "1", "X", "0", "0"});
  std::size_t listBytes = 0;
  // A connection of its own for the direct list.
  std::unique_ptr<db::Connection> direct = server.erp().Connect();
  // list[0] is the HTTP median and list[1] the direct one.
  const std::vector<double> list = bench::MeasureInTurn(
      rounds, {[&] { listBytes = call(client.Get(listPath), "list"); }, [&] { DirectList(*direct); }});
  std::printf(
      "delivery list, %d deliveries (%zu bytes of JSON): HTTP %.1f ms, direct %.1f ms, ratio %.2fx (target 1.2)\n",
      kDeliveries, listBytes, list[0], list[1], list[0] / list[1]);

  // Fixed seed, so the eight photos have the same bytes on every run.
  std::mt19937 random(7);
  std::vector<std::string> photos;
  for (int i = 0; i < 8; ++i) photos.push_back(text::Base64Encode(RandomBytes(random)));
  // Built once, so encoding the body stays out of every timing.
  const std::string json = UploadJson(photos);
  // An empty list in a body of the same size (an envelope member the reader ignores): what the
  // transport and the dispatch cost for the body alone.
  const std::string padded = "{\"type\":\"utLogistica.TListaLogistica\",\"id\":1,\"pad\":\"" +
                             std::string(json.size(), 'A') + "\",\"fields\":{\"FListaLogistica\":[]}}";
  // The direct upload runs on this session module's connection.
  std::unique_ptr<session::TServerMethods1> module = server.SessionModule();
  std::vector<double> fileTimes;
  // upload[0] is the real upload over HTTP, upload[1] the direct one and upload[2] the padded
  // empty list.
  const std::vector<double> upload = bench::MeasureInTurn(
      rounds,
      {[&] {
         call(client.Request("POST", "/datasnap/rest/TServerMethods1/%22SincronizarLogistica%22/", json), "upload");
       },
       [&] { fileTimes.push_back(DirectUpload(*module, paths, photos)); },
       [&] {
         call(client.Request("POST", "/datasnap/rest/TServerMethods1/%22SincronizarLogistica%22/", padded), "padded");
       }});
  // Median of the file times over the direct uploads, set against the direct upload's median.
  const double files = bench::Median(fileTimes);
  std::printf(
      "delivery upload, %d deliveries with 2 photos of %zu kB (%.1f MB of JSON): HTTP %.1f ms, direct %.1f ms,"
      " ratio %.2fx (target 1.3); files %.1f ms, %.0f%% of the direct upload\n",
      kUploaded, kPhotoBytes / 1024, json.size() / 1e6, upload[0], upload[1], upload[0] / upload[1], files,
      100 * files / upload[1]);
  // Set against upload[0], the rest of the real upload's time is what handling 20 deliveries adds
  // beyond moving the body.
  std::printf("the same body size carrying an empty list over HTTP: %.1f ms (what the transport costs for the body)\n",
              upload[2]);
  return 0;
}
