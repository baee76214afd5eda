// The crew's check of 20 collections with 2 photos of 200 kB each by SincronizarColeta (odd ones a
// residue check: 2 item statuses and a remark; even ones a recyclables check: the invoice-weight
// confirmation, 2 item statuses, 2 classifications and a remark, the photos in the item's folder),
// against the same statements in one transaction and the same folder creations and staged file
// writes done directly, with the share spent on files, and the same body size carrying an empty list
// (what the transport costs for the body alone) and reading the list into its records in the process
// (what the direct work skips). Fastest, median and slowest round of each.
//
// Needs the stand-in cluster: scripts/erp-cluster.sh start && source .state/erp/env, then
//   build/bench/collection/collection_bench [rounds]
// It creates and drops its own database, ERP folder and home folder.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench_timing.h"
#include "collection/collection_methods.h"
#include "db/query.h"
#include "db/sql_text.h"
#include "db/transaction.h"
#include "files/staged_files.h"
#include "session/server_methods.h"
#include "support/domain_bench.h"
#include "text/base64.h"
#include "transfer/converters.h"
#include "utility/utility_methods.h"

namespace {

// Every count here drives both UploadJson and DirectUpload, so both sides do the same work: 20
// collections, each with 2 photos of 200 kB before Base64.
constexpr int kCollections = 20;
constexpr int kPhotos = 2;
constexpr std::size_t kPhotoBytes = 200 * 1024;

// 2000 collections of client 1, each with residue items 10c+1, 10c+2 and recyclable items 10c+1,
// 10c+2; the first 20 are checked, round after round.
constexpr const char* kFixture =
    "INSERT INTO parametro (chave, valor) VALUES ('CAMINHO_IMAGEM_PRODUTO', 'C:\\ERP\\Produtos\\');"
    "INSERT INTO empresa (id, nome_empresa) VALUES (1, 'Recicla Sul');"
    "INSERT INTO cliente (cd_cliente, no_cliente, apelido) VALUES (1, 'Ana', 'Aninha');"
    "INSERT INTO residuo (cd_residuo, descricao) VALUES (1, 'Óleo');"
    "INSERT INTO produto (cd_produto, no_produto, ao_coleta) VALUES ('P1', 'Garrafa PET', 'S');"
    "INSERT INTO coleta (cd_coleta, cd_cliente, id) SELECT g, 1, 1 FROM generate_series(1, 2000) g;"
    "INSERT INTO item_coleta_residuo (cd_item_coleta_residuo, cd_coleta, cd_residuo, peso)"
    "  SELECT g * 10 + n, g, 1, 10 FROM generate_series(1, 2000) g CROSS JOIN generate_series(1, 2) n;"
    "INSERT INTO item_coleta_reciclado (cd_item_coleta_reciclado, cd_coleta, cd_produto, peso, ao_destruicao)"
    "  SELECT g * 10 + n, g, 'P1', 4, 'N' FROM generate_series(1, 2000) g CROSS JOIN generate_series(1, 2) n;"
    "INSERT INTO coleta_nota_classificacao VALUES (1, 'Boa', 'S');"
    "INSERT INTO coleta_tipo_classificacao VALUES (1, 'Plástico', 'S'), (2, 'Vidro', 'S');";

// Odd collections are residue checks ("S") and even ones are recyclables checks ("R"), so
// collection 3 gives "S" and collection 4 gives "R".
std::string Kind(int c) { return c % 2 ? "S" : "R"; }
// Item codes follow the fixture's g * 10 + n, so collection 4, item 2 is "42", which exists in
// both item tables.
std::string Item(int c, int n) { return std::to_string(c * 10 + n); }
// Cycles the 40 photo slots through the generated photos. With 8 photos, collection 5, photo 1
// takes index (5 * 2 + 1) % 8 = 3. photos must not be empty, because the index is taken modulo its
// size.
const std::string& Photo(const std::vector<std::string>& photos, int c, int p) {
  return photos[(c * kPhotos + p) % photos.size()];
}

// Builds the device's body once. Each collection record gets its children through list.Add(parent,
// field). Recyclables get two classifications and a recyclable remark tied to item 1. Residues get
// a remark tied to the collection. Every collection gets photos.
std::string UploadJson(const std::vector<std::string>& photos) {
  namespace K = transfer::TColetaConferido;
  transfer::List list(transfer::ClassId::TListaColetaConferido);
  for (int c = 1; c <= kCollections; ++c) {
    transfer::Record& coleta = list.Add();
    coleta.Set(K::FCd_Coleta, std::to_string(c));
    coleta.Set(K::FTipo, Kind(c));
    // Only recyclables checks confirm the invoice weight; residue checks send an empty field. This
    // matches DirectUpload, which updates COLETA only when reciclado is true.
    coleta.Set(K::FConfere_Peso_Nota, Kind(c) == "R" ? "S" : "");
    for (int n = 1; n <= 2; ++n) {
      transfer::Record& item = list.Add(coleta, K::FItemColetaConferido);
      item.Set(transfer::TItemColetaConferido::FCd_Item, Item(c, n));
      item.Set(transfer::TItemColetaConferido::FStatus, "C");
    }
    if (Kind(c) == "R") {
      for (int n = 1; n <= 2; ++n) {
        transfer::Record& classe = list.Add(coleta, K::FItemColetaRecClass);
        classe.Set(transfer::TItemColetaRecClass::FCd_Item, Item(c, n));
        classe.Set(transfer::TItemColetaRecClass::FCd_Coleta_Tipo_Classificacao, std::to_string(n));
      }
      namespace O = transfer::TColetaObservacaoReciclado;
      transfer::Record& obs = list.Add(coleta, K::FColetaObservacaoReciclado);
      obs.Set(O::FObservacao, "Fardos bem prensados");
      obs.Set(O::FDt_Observacao, "13/12/2026 11:05:00");
      obs.Set(O::FCd_Operador, "1");
      obs.Set(O::FCd_Coleta_Nota_Classificacao, "1");
      obs.Set(O::FCd_Item_Coleta_Reciclado, Item(c, 1));
      obs.Set(O::FCd_Produto, "P1");
    } else {
      namespace O = transfer::TColetaObservacaoResiduo;
      transfer::Record& obs = list.Add(coleta, K::FColetaObservacaoResiduo);
      obs.Set(O::FObservacao, "Tambores lacrados");
      obs.Set(O::FDt_Observacao, "13/12/2026 10:05:00");
      obs.Set(O::FCd_Operador, "1");
      obs.Set(O::FCd_Coleta, std::to_string(c));
    }
    for (int p = 0; p < kPhotos; ++p) {
      transfer::Record& foto = list.Add(coleta, K::FFotoColetaConferido);
      foto.Set(transfer::TFotoColetaConferido::FDt_Foto, "13/12/2026 10:00:00");
      foto.Set(transfer::TFotoColetaConferido::FFoto, Photo(photos, c, p));
      // Recyclable photo p goes to item p + 1, the same item whose folder DirectUpload writes it
      // into. Residue photos carry an empty item.
      foto.Set(transfer::TFotoColetaConferido::FCd_Item_Coleta_Reciclado, Kind(c) == "R" ? Item(c, p + 1) : "");
    }
  }
  return transfer::ToJSON(&list);
}

// Returns the date expression followed by ", ", so callers append the next value directly:
// ToDate(x) + "'1')" closes the VALUES list.
std::string ToDate(const std::string& text) {
  return " TO_DATE(" + db::QuotedStr(text) + ",'DD/MM/YYYY HH24:MI:SS'), ";
}

// The check's statements, folder creations and file writes done straight in one transaction;
// returns the milliseconds spent on the files (folders, decoding, staged writes, moving them into place).
double DirectUpload(session::TServerMethods1& module, const files::PathMap& paths,
                    const std::vector<std::string>& photos) {
  // fileMs gathers only file work. Each folder creation, each staged write and the final staged
  // commit are timed on their own, so statement time stays out of it.
  double fileMs = 0;
  const auto createFolder = [&](const std::string& folder) {
    fileMs += bench::Milliseconds([&] {
      // Maps the ERP path to its local folder and checks it with RequireInside before creating it,
      // all inside the timed span.
      const files::LocalPath local = *paths.ToLocal(folder);
      files::RequireInside(local);
      std::filesystem::create_directories(local.path);
    });
  };
  files::StagedFiles staged;
  db::Transaction transaction(module.FDConnection());
  db::Query query(module.FDConnection());
  // One query object serves every statement, so it is closed before each new one is executed.
  const auto execute = [&](const std::string& sql) {
    query.Close();
    query.Execute(sql);
  };
  query.Open("SELECT VALOR FROM PARAMETRO WHERE CHAVE = 'CAMINHO_IMAGEM_PRODUTO'");
  const std::string root = "C:\\ERP\\Produtos\\Coletas\\";
  createFolder(root);
  for (int c = 1; c <= kCollections; ++c) {
    // K is the quoted collection code. It is reused in the residue remark and in every photo row
    // of this collection.
    const std::string K = db::QuotedStr(std::to_string(c));
    const bool reciclado = Kind(c) == "R";
    if (reciclado) execute("UPDATE COLETA SET CONFERE_PESO_NOTA = 'S' WHERE CD_COLETA = " + K);
    for (int n = 1; n <= 2; ++n) {
      execute(reciclado ? "UPDATE ITEM_COLETA_RECICLADO SET  STATUS_MOBILE = 'C' WHERE CD_ITEM_COLETA_RECICLADO = " +
                              db::QuotedStr(Item(c, n))
                        : "UPDATE ITEM_COLETA_RESIDUO SET  STATUS_MOBILE = 'C' WHERE CD_ITEM_COLETA_RESIDUO = " +
                              db::QuotedStr(Item(c, n)));
    }
    if (reciclado) {
      for (int n = 1; n <= 2; ++n) {
        execute(
            " INSERT INTO ITEM_COLETA_REC_CLASSIFICACAO (     NREG,     CD_ITEM_COLETA_RECICLADO,     "
            "CD_COLETA_TIPO_CLASSIFICACAO)  VALUES (     SEQ_ITEM_COLETA_REC_CLASSI.NEXTVAL, " +
            db::QuotedStr(Item(c, n)) + ", " + db::QuotedStr(std::to_string(n)) + ")");
      }
      execute(
          " INSERT INTO COLETA_OBSERVACAO_RECICLADO (    CD_COLETA_OBSERVACAO_RECICLADO,    "
          "CD_COLETA_NOTA_CLASSIFICACAO,    CD_ITEM_COLETA_RECICLADO,    OBSERVACAO,    DT_OBSERVACAO,    "
          "CD_OPERADOR)  VALUES (    SEQ_COLETA_OBS_RECICLADO.NEXTVAL, '1', " +
          db::QuotedStr(Item(c, 1)) + ", 'Fardos bem prensados', " + ToDate("13/12/2026 11:05:00") + "'1')");
    } else {
      execute(
          " INSERT INTO COLETA_OBSERVACAO_RESIDUO (    CD_COLETA_OBSERVACAO_RESIDUO,    CD_COLETA,    OBSERVACAO,    "
          "DT_OBSERVACAO,    CD_OPERADOR)  VALUES (     SEQ_COLETA_OBS_RESIDUO.NEXTVAL, " +
          K + ", 'Tambores lacrados', " + ToDate("13/12/2026 10:05:00") + "'1')");
    }
    for (int p = 0; p < kPhotos; ++p) {
      const std::string item = reciclado ? Item(c, p + 1) : "";
      query.Close();
      // Each photo first takes its code from the sequence, because the same code names the file
      // and keys the COLETA_FOTO row.
      query.Open("SELECT SEQ_COLETA_FOTO.NEXTVAL QTD FROM DUAL");
      const std::string codigo = query.row(0).Text("QTD");
      const std::string folder = root + std::to_string(c) + "\\" + Kind(c) + "\\" + (reciclado ? item + "\\" : "");
      createFolder(folder);
      const std::string name = "Imagem_" + codigo + ".jpg";
      // Decoding the Base64 photo and staging its write both count as file time.
      fileMs += bench::Milliseconds(
          [&] { staged.Write(paths.ForDeviceName(folder, name), utility::DecodeFile(Photo(photos, c, p))); });
      execute(
          " INSERT INTO COLETA_FOTO (    CD_COLETA_FOTO,    CD_COLETA,    DT_FOTO,    ARQUIVO_FOTO,    "
          "CD_ITEM_COLETA_RECICLADO)  VALUES ( " +
          db::QuotedStr(codigo) + ", " + K + ", " + ToDate("13/12/2026 10:00:00") + db::QuotedStr(folder + name) +
          ", " + db::QuotedStr(item) + ")");
    }
  }
  // The database work is committed first. Only then are the staged files moved into place, and
  // that move is timed into fileMs as well.
  transaction.Commit();
  fileMs += bench::Milliseconds([&] { staged.Commit(); });
  return fileMs;
}

// The label is left-aligned in 44 columns, followed by min, median and max to one decimal each.
void Print(const char* what, const bench::Spread& spread) {
  std::printf("  %-44s %7.1f %7.1f %7.1f\n", what, spread.min, spread.median, spread.max);
}

}  // namespace

int main(int argc, char** argv) {
  // Rounds default to 7. A zero, negative or unreadable argument gives 1.
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  bench::DomainServer server(
      [](rpc::Registry& registry, const files::FileSettings& settings, const std::filesystem::path&) {
        collection::RegisterCollectionMethods(registry, settings);
      },
      kFixture);
  // A fixed seed gives the same eight photos on every run, so every round and every run sends
  // identical bodies.
  std::mt19937 random(11);
  std::vector<std::string> photos;
  for (int i = 0; i < 8; ++i) photos.push_back(text::Base64Encode(bench::RandomJpeg(random, kPhotoBytes)));
  const std::string json = UploadJson(photos);
  // An empty list padded to the real body's length. Posting it measures what the transport costs
  // for that many bytes without any of the check's work.
  const std::string padded =
      bench::PaddedEmptyList("utColetaConferido.TListaColetaConferido", "FListaColetaConferido", json.size());
  // SpreadInTurn also calls each way in its two warm-up rounds. So fileTimes holds rounds + 2
  // values, and its median takes the warm-up in too.
  std::vector<double> fileTimes;
  // The four ways run in turn each round: upload[0] is HTTP, [1] direct, [2] the padded body and
  // [3] parsing only. The Print calls below rely on that order.
  const std::vector<bench::Spread> upload =
      bench::SpreadInTurn(rounds, {[&] { server.Post("SincronizarColeta", json, "upload"); },
                                   [&] { fileTimes.push_back(DirectUpload(server.module(), server.paths(), photos)); },
                                   [&] { server.Post("SincronizarColeta", padded, "padded"); },
                                   [&] { transfer::JSONToColetaConferido(json); }});
  const double files = bench::Median(fileTimes);
  std::printf(
      "collection check upload, %d collections with %d photos of %zu kB (%.1f MB of JSON), %d rounds, ms:\n"
      "  %-44s %7s %7s %7s\n",
      kCollections, kPhotos, kPhotoBytes / 1024, json.size() / 1e6, rounds, "", "min", "median", "max");
  Print("HTTP", upload[0]);
  Print("direct", upload[1]);
  Print("the same body size carrying an empty list", upload[2]);
  Print("reading the list into its records", upload[3]);
  // With an HTTP median of 130 ms and a direct one of 100 ms this prints 1.30x. Files of 25 ms
  // then show as 25% of the direct upload.
  std::printf("ratio of the medians %.2fx (target 1.3); files %.1f ms, %.0f%% of the direct upload\n",
              upload[0].median / upload[1].median, files, 100 * files / upload[1].median);
  return 0;
}
