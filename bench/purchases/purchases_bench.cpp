// The purchases domain's uploads over HTTP, each against the same work done directly in the process:
//   - SincronizarFotos of 50 photos of 1 to 3 MB spread over every type (supplier records, operator,
//     product, client document), against the same lookups, parameter reads, sequences, statements
//     and staged file writes in one transaction on one connection, with the share spent on the files;
//   - SincronizarCompra of 50 purchase requests of 10 lines in 3 stock places, against the same
//     statements in one transaction.
// The ERP folder is emptied before every round, outside the time measured.
//
// Needs the stand-in cluster: scripts/erp-cluster.sh start && source .state/erp/env, then
//   build/bench/purchases/purchases_bench [rounds]
// It creates and drops its own database, ERP folder and home folder.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bench_timing.h"
#include "db/query.h"
#include "db/sql_text.h"
#include "db/transaction.h"
#include "db/value.h"
#include "files/staged_files.h"
#include "purchases/purchases_methods.h"
#include "rpc_client.h"
#include "session/server_methods.h"
#include "test_server.h"
#include "text/base64.h"
#include "transfer/converters.h"
#include "utility/utility_methods.h"

namespace {

// Both the photo list sent over HTTP and the loop in DirectPhotos use this count, so the two ways
// write the same number of files.
constexpr int kPhotos = 50;
constexpr int kRequests = 50;
// Each round of either way inserts 50 × 10 = 500 request lines.
constexpr int kLines = 10;

// Parameters read through Parameter, operator 12 named by every photo and request, 200 suppliers,
// 2000 entries, bills and collections tied to supplier g % 200 + 1, 200 services tied one to one,
// and document 3, which CODIGO_DOCUMENTO_LGPD names.
constexpr const char* kFixture =
    "INSERT INTO parametro (chave, valor) VALUES ('CAMINHO_DADOS_CLIENTE', 'C:\\ERP\\Dados\\'),"
    " ('CAMINHO_FOTO_OPERADOR', 'C:\\ERP\\Operadores'), ('CAMINHO_IMAGEM_PRODUTO', 'C:\\ERP\\Produtos'),"
    " ('CODIGO_DOCUMENTO_LGPD', '3');"
    "INSERT INTO operador (cd_operador, no_operador) VALUES (12, 'Bia');"
    "INSERT INTO fornecedor (cd_fornecedor, ds_fornecedor) SELECT g, 'Fornecedor ' || g FROM generate_series(1, 200) g;"
    "INSERT INTO entrada_estoque (nr_entrada, dt_entrada, cd_fornecedor)"
    "  SELECT g, DATE '2026-01-01' + g, g % 200 + 1 FROM generate_series(1, 2000) g;"
    "INSERT INTO itens_entrada_estoque (nr_entrada, qtd_entrada, cd_produto)"
    "  SELECT g, g % 7 + 1, 'P' || (g % 100) FROM generate_series(1, 2000) g;"
    "INSERT INTO contas_pagar (nr_conta, cd_fornecedor) SELECT g, g % 200 + 1 FROM generate_series(1, 2000) g;"
    "INSERT INTO servico_terceiro (cd_servico_ter) SELECT g FROM generate_series(1, 200) g;"
    "INSERT INTO fornecedor_serv_terceiro (cd_servico_ter, cd_fornecedor) SELECT g, g FROM generate_series(1, 200) g;"
    "INSERT INTO coleta (cd_coleta) SELECT g FROM generate_series(1, 2000) g;"
    "INSERT INTO fornecedor_coleta (cd_coleta, cd_fornecedor) SELECT g, g % 200 + 1 FROM generate_series(1, 2000) g;"
    "INSERT INTO documento_cadastro_cliente (nreg, ds_documento) VALUES (3, 'Termo LGPD');"
    "CREATE INDEX ON entrada_estoque (nr_entrada);"
    "CREATE INDEX ON itens_entrada_estoque (cd_produto);";

// The photos' scanner codes, every type in turn.
const std::vector<std::string>& Scanners() {
  // The first 7 characters are the type and the rest is the code, for example "ENTRADA471" gives
  // ENTRADA and 471, and "OPERADO" gives an empty code; with 8 entries, photo i uses entry i % 8,
  // so photo 9 uses COPAGAR880.
  static const std::vector<std::string> scanners{"ENTRADA471", "COPAGAR880", "FORNECE33", "COLETA_61",
                                                 "SERVTER5;5", "OPERADO",    "PRODUTOP7", "LGPDCLI55"};
  return scanners;
}

// Needs at least kPhotos entries in photos; every record gets the scanner in turn, operator 12,
// the same date and the photo text as given.
std::string PhotosJson(const std::vector<std::string>& photos) {
  namespace F = transfer::TFotos;
  transfer::List list(transfer::ClassId::TListaFotos);
  for (int i = 0; i < kPhotos; ++i) {
    transfer::Record& foto = list.Add();
    foto.Set(F::FScanner, Scanners()[i % Scanners().size()]);
    foto.Set(F::FCd_Operador, "12");
    foto.Set(F::FDt_Foto, "13/12/2026 10:00:00");
    foto.Set(F::FFoto, photos[i]);
  }
  return transfer::ToJSON(&list);
}

// Closes first so one query object serves every read; reads VALOR of row 0, so the key has to be
// present, as the fixture ensures.
std::string Parameter(db::Query& query, const char* key) {
  query.Close();
  query.Open("SELECT * FROM PARAMETRO WHERE CHAVE = " + db::QuotedStr(key));
  return query.row(0).Text("VALOR");
}

// Maps a folder given in the C:\ERP form to its local path and creates it with its parents; a
// folder that already exists is left as it is.
void CreateFolder(const files::PathMap& paths, const std::string& folder) {
  std::filesystem::create_directories(paths.ToLocal(folder)->path);
}

// The photo upload's work done straight: per photo its lookup, parameter, folders, sequence, decoding,
// staged write and statement, in one transaction. Returns the milliseconds spent on the files.
double DirectPhotos(session::TServerMethods1& module, const files::PathMap& paths,
                    const std::vector<std::string>& photos) {
  // Only the decoding, staged writes and staged commit are added here; lookups and statements are
  // not.
  double fileMs = 0;
  db::Connection& connection = module.FDConnection();
  // The staged files are committed only after the database transaction has committed.
  files::StagedFiles staged;
  db::Transaction transaction(connection);
  // Separate query objects are needed because Parameter closes its own query, and the lookup's row
  // is still read after a parameter read.
  db::Query lookup(connection), statement(connection), parameter(connection);
  for (int i = 0; i < kPhotos; ++i) {
    const std::string& scanner = Scanners()[i % Scanners().size()];
    const std::string type = scanner.substr(0, 7), code = scanner.substr(7);
    std::string folder, name, sql;
    // An operator photo has a fixed name and updates operator 12; it uses no sequence.
    if (type == "OPERADO") {
      folder = Parameter(parameter, "CAMINHO_FOTO_OPERADOR");
      CreateFolder(paths, folder);
      name = "Foto_12.jpg";
      sql = "UPDATE OPERADOR SET FOTO = " + db::QuotedStr(name) + " WHERE CD_OPERADOR = '12'";
    } else if (type == "PRODUTO") {
      folder = Parameter(parameter, "CAMINHO_IMAGEM_PRODUTO");
      CreateFolder(paths, folder);
      const std::string seq = utility::ProximoCodigo(module, "SEQ_DADOS_CAD_FORNECEDOR");
      name = seq + "_Produto_" + code + ".jpg";
      sql = "INSERT INTO IMAGEM_PRODUTO (NREG, CD_PRODUTO, CD_IMAGEM) VALUES (" + db::QuotedStr(seq) + ", " +
            db::QuotedStr(code) + ", " + db::QuotedStr(folder + "\\" + name) + ")";
    } else if (type == "LGPDCLI") {
      // The document code comes from a parameter; with the fixture, code "55" gives the folder
      // C:\ERP\Dados\55\3 - Termo LGPD.
      lookup.Close();
      lookup.Open("SELECT NREG||' - '||DS_DOCUMENTO DOCUMENTO FROM DOCUMENTO_CADASTRO_CLIENTE WHERE NREG = :COD",
                  {{"COD", db::Value::Text(Parameter(parameter, "CODIGO_DOCUMENTO_LGPD"))}});
      folder = Parameter(parameter, "CAMINHO_DADOS_CLIENTE") + code + "\\" + lookup.row(0).Text("DOCUMENTO");
      CreateFolder(paths, folder);
      const std::string seq = utility::ProximoCodigo(module, "SEQ_DADOS_CADASTRAIS_CLIENTE");
      name = "LGPD_" + code + "_" + seq + ".jpg";
      sql = "INSERT INTO DADOS_CADASTRAIS_CLIENTE (NREG, CD_CLIENTE, CAMINHO) VALUES (" + db::QuotedStr(seq) + ", " +
            db::QuotedStr(code) + ", " + db::QuotedStr(folder + "\\" + name) + ")";
    } else {
      // Every other type is a supplier record: the supplier is found from type and code, and the
      // file goes in Fornecedor\<supplier> under the client data folder, both created first.
      const std::string fornecedor = purchases::RetornaCodigoFornecedor(lookup, type, code);
      const std::string caminho = Parameter(parameter, "CAMINHO_DADOS_CLIENTE");
      CreateFolder(paths, caminho);
      folder = caminho + "Fornecedor\\" + fornecedor;
      CreateFolder(paths, folder);
      const std::string seq = utility::ProximoCodigo(module, "SEQ_DADOS_CAD_FORNECEDOR");
      std::string file = code;
      // "5;5" becomes "5_5" in the file name, while CHAVE keeps "5;5".
      std::replace(file.begin(), file.end(), ';', '_');
      name = seq + "_" + type + "_" + file + ".jpg";
      sql =
          "INSERT INTO DADOS_CADASTRAIS_FORNECEDOR (CD_DADOS_CADASTRAIS_FORNECEDOR, CD_FORNECEDOR, TIPO, CHAVE,"
          " CAMINHO, TIPO_CADASTRO, DT_CADASTRO, CD_OPERADOR, NOME_ANEXO) VALUES (" +
          db::QuotedStr(seq) + ", " + db::QuotedStr(fornecedor) + ", 'E', " + db::QuotedStr(code) + ", " +
          db::QuotedStr(folder + "\\" + name) + ", 'A', SYSDATE, '12', " + db::QuotedStr(name) + ")";
    }
    // The timed part includes decoding the base64 text as well as the staged write.
    fileMs +=
        bench::Milliseconds([&] { staged.Write(paths.ForDeviceName(folder, name), utility::DecodeFile(photos[i])); });
    statement.Close();
    statement.Execute(sql);
  }
  transaction.Commit();
  fileMs += bench::Milliseconds([&] { staged.Commit(); });
  return fileMs;
}

// Request r, line l gets product P((r × 10 + l) % 120), for example r 12, l 3 gives 123 % 120 =
// P3, quantity l + 1 and stock l % 3 + 1 (1, 2, 3 in turn), the same formulas DirectRequests uses.
std::string RequestsJson() {
  namespace C = transfer::TCompra;
  namespace I = transfer::TItensCompra;
  transfer::List list(transfer::ClassId::TListaCompra);
  for (int r = 0; r < kRequests; ++r) {
    transfer::Record& compra = list.Add();
    compra.Set(C::FData, "13/12/2026 09:30:00");
    compra.Set(C::FCd_Operador, "12");
    compra.Set(C::FObservacao, "Pedido " + std::to_string(r));
    for (int l = 0; l < kLines; ++l) {
      transfer::Record& item = list.Add(compra, C::FItensCompra);
      item.Set(I::FCd_Produto, "P" + std::to_string((r * kLines + l) % 120));
      item.Set(I::FQtd_Solicitada, std::to_string(l + 1));
      item.Set(I::FCd_Estoque, std::to_string(l % 3 + 1));
    }
  }
  return transfer::ToJSON(&list);
}

// The request upload's statements done straight, in one transaction.
void DirectRequests(session::TServerMethods1& module) {
  db::Connection& connection = module.FDConnection();
  db::Transaction transaction(connection);
  db::Query query(connection), stock(connection);
  for (int r = 0; r < kRequests; ++r) {
    query.Close();
    query.Open(" SELECT SEQ_SOLICITACAO_COMPRAS.NEXTVAL QTD FROM DUAL ");
    // One sequence value is both the request number and the process number of the request and its
    // lines.
    const std::string R = db::QuotedStr(query.row(0).Text("QTD"));
    query.Close();
    query.Execute(
        "INSERT INTO SOLICITACAO_COMPRA (NR_SOLICITACAO, DATA_SOLICITACAO, NR_PROCESSO, SITUACAO,"
        " CD_OPERADOR, OBSERVACAO, AO_MOBILE) VALUES (" +
        R + ", TO_DATE('13/12/2026 09:30:00','DD/MM/YYYY HH24:MI:SS'), " + R + ", 'A', '12', " +
        db::QuotedStr("Pedido " + std::to_string(r)) + ", 'S')");
    for (int l = 0; l < kLines; ++l) {
      const std::string produto = db::QuotedStr("P" + std::to_string((r * kLines + l) % 120));
      query.Close();
      query.Execute(
          "INSERT INTO ITENS_SOLICITACAO_COMPRA (NR_SOLICITACAO, CD_PRODUTO, QTD_SOLICITADA, NR_PROCESSO,"
          " AO_ALTERADO, CD_ESTOQUE, NREG, QTD_ULTIMA_COMPRA) VALUES (" +
          R + ", " + produto + ", " + db::QuotedStr(std::to_string(l + 1)) + ", " + R + ", 'S', " +
          db::QuotedStr(std::to_string(l % 3 + 1)) +
          ", SEQ_ITENS_SOL_COMPRA.NEXTVAL, PCK_ESTOQUE.F_RETORNA_QTD_ULTIMA_COMPRA(" + produto + "))");
    }
    query.Close();
    // With 10 lines over stocks 1 to 3, each request gets three SOLICITACAO_COMPRA_ESTOQUE rows.
    query.Open(" SELECT CD_ESTOQUE FROM ITENS_SOLICITACAO_COMPRA WHERE NR_SOLICITACAO = " + R +
               " GROUP BY CD_ESTOQUE ");
    // Inserts go through stock because query holds the rows being walked.
    for (const db::Row row : query) {
      stock.Close();
      stock.Execute("INSERT INTO SOLICITACAO_COMPRA_ESTOQUE (NR_SOLICITACAO, CD_ESTOQUE) VALUES (" + R + ", " +
                    db::QuotedStr(row.Text("CD_ESTOQUE")) + ")");
    }
  }
  transaction.Commit();
}

// The ways in turn, round after round after one warm-up round, each after `between` (not timed);
// the median of each in milliseconds.
std::vector<double> InTurn(int rounds, const std::vector<std::function<void()>>& ways,
                           const std::function<void()>& between) {
  std::vector<std::vector<double>> times(ways.size());
  // Round -1 is the warm-up: every way runs but nothing is stored; between runs before each way
  // and is not timed.
  for (int round = -1; round < rounds; ++round) {
    for (std::size_t w = 0; w < ways.size(); ++w) {
      between();
      const double ms = bench::Milliseconds(ways[w]);
      if (round >= 0) times[w].push_back(ms);
    }
  }
  std::vector<double> medians;
  // The medians come back in the order of ways, so index 0 is HTTP and index 1 is direct.
  for (auto& t : times) medians.push_back(bench::Median(t));
  return medians;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  testsupport::TempDir erpFolder;
  files::FileSettings settings;
  // The server's methods and DirectPhotos share this mapping of C:\ERP to the temporary folder, so
  // both write their files under erpFolder.
  settings.folders.push_back({"C:\\ERP", erpFolder.path()});
  const files::PathMap paths(settings.folders);
  rpctest::TestServerOptions options;
  options.registry = [settings](rpc::Registry& registry) { purchases::RegisterPurchasesMethods(registry, settings); };
  // 50 photos of 1 to 3 MB are about 135 MB of JSON: above the default request limit of 64 MiB.
  options.settings = [](rpc::RpcSettings& rpcSettings) { rpcSettings.maxBodyBytes = 256u << 20; };
  rpctest::TestServer server(options);
  server.erp().Exec(kFixture);
  server.erp().Analyze();

  rpctest::HttpClient client(server.http());
  auto call = [&](const std::string& method, const std::string& body) {
    const rpctest::HttpReply reply =
        client.Request("POST", "/datasnap/rest/TServerMethods1/%22" + method + "%22/", body);
    // Fails unless the status is 200 and the body is exactly {"result":[true]}.
    bench::Check(reply.status == 200 && reply.body == "{\"result\":[true]}", method.c_str());
    if (client.session.empty()) client.session = reply.sessionId();  // one session, as a device keeps it
  };
  // The direct ways run on this session module's connection.
  std::unique_ptr<session::TServerMethods1> module = server.SessionModule();

  // A fixed seed gives the same sizes and bytes on every run; sizes are between 1 MiB and 3 MiB
  // inclusive.
  std::mt19937 random(13);
  std::vector<std::string> photos;
  std::size_t photoBytes = 0;
  for (int i = 0; i < kPhotos; ++i) {
    std::string bytes(std::uniform_int_distribution<std::size_t>(1u << 20, 3u << 20)(random), '\0');
    // Each byte is the low 8 bits of one draw.
    for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
    photoBytes += bytes.size();
    photos.push_back(text::Base64Encode(bytes));
  }
  const std::string photosJson = PhotosJson(photos);
  // Removes everything under erpFolder but not the folder itself, so each way starts from an empty
  // folder.
  const auto emptyFolder = [&] {
    for (const auto& entry : std::filesystem::directory_iterator(erpFolder.path())) std::filesystem::remove_all(entry);
  };
  // DirectPhotos also runs in the warm-up round, so this holds rounds + 1 times and its median
  // includes the warm-up.
  std::vector<double> fileTimes;
  const std::vector<double> fotos = InTurn(rounds,
                                           {[&] { call("SincronizarFotos", photosJson); },
                                            [&] { fileTimes.push_back(DirectPhotos(*module, paths, photos)); }},
                                           emptyFolder);
  const double files = bench::Median(fileTimes);
  // What the HTTP call spends before the work: the same body size carrying an empty list (transport,
  // request check, dispatch), and reading the list into its records in the process.
  const std::string padded = "{\"type\":\"utFotos.TListaFotos\",\"id\":1,\"pad\":\"" +
                             std::string(photosJson.size(), 'A') + "\",\"fields\":{\"FListaFotos\":[]}}";
  // No folder emptying is needed here: an empty list and reading the list in the process write no
  // files.
  const std::vector<double> before =
      InTurn(rounds, {[&] { call("SincronizarFotos", padded); }, [&] { transfer::JSONToFotos(photosJson); }}, [] {});
  std::printf(
      "photo upload, %d photos of 1-3 MB (%.1f MB of pictures, %.1f MB of JSON): HTTP %.1f ms, direct %.1f ms,"
      " ratio %.2fx (target 1.3); files %.1f ms, %.0f%% of the direct upload\n",
      kPhotos, photoBytes / 1e6, photosJson.size() / 1e6, fotos[0], fotos[1], fotos[0] / fotos[1], files,
      100 * files / fotos[1]);
  std::printf(
      "  the same body size carrying an empty list over HTTP: %.1f ms; reading the list in the process: %.1f ms\n",
      before[0], before[1]);

  const std::string requestsJson = RequestsJson();
  // Nothing is emptied between rounds; every run adds 50 more requests with new sequence numbers.
  const std::vector<double> compras =
      InTurn(rounds, {[&] { call("SincronizarCompra", requestsJson); }, [&] { DirectRequests(*module); }}, [] {});
  std::printf(
      "purchase requests, %d requests of %d lines (%.1f kB of JSON): HTTP %.1f ms, direct %.1f ms, ratio %.2fx"
      " (target 1.3)\n",
      kRequests, kLines, requestsJson.size() / 1e3, compras[0], compras[1], compras[0] / compras[1]);
  return 0;
}
