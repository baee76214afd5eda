// The technician's app, each against the same work done directly in the process:
//   - a 100-order service list (every order with an open appropriation of his, 2 hour records, its
//     equipment and a 20 kB signature) by GetJSONListaOrdemServico, against its statements run
//     straight over ODBC (the parameters, the operator's flag, the image root, the list, then per
//     order its equipment, appropriations and hours) with every value rendered as the device gets it,
//     plus reading and encoding the same signature files;
//   - SincronizarApropriacao of 20 orders, each a new appropriation with 2 hour records, a 20 kB
//     signature and 2 photos of 200 kB, against the same statements, the planned-end query and
//     procedure in one transaction and the same staged file writes, with the share spent on files,
//     and the same body size carrying an empty list (what the transport costs for the body alone).
//
// Needs the stand-in cluster: scripts/erp-cluster.sh start && source .state/erp/env, then
//   build/bench/serviceorders/serviceorders_bench [rounds]
// It creates and drops its own database, ERP folder and home folder.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench_render.h"
#include "bench_timing.h"
#include "db/query.h"
#include "db/sql_text.h"
#include "db/stored_proc.h"
#include "db/transaction.h"
#include "files/staged_files.h"
#include "lists/list_args.h"
#include "lists/paged_list.h"
#include "serviceorders/serviceorders_methods.h"
#include "support/domain_bench.h"
#include "tests/support/fixture_readers.h"
#include "text/base64.h"
#include "transfer/converters.h"
#include "utility/utility_methods.h"

namespace {

// Must equal the fixture's 100 service rows of open quotations that carry an appropriation of
// operator 7; the row check in DirectList fails otherwise.
constexpr int kOrders = 100;
// Matches the 20 service rows 201..220 of the closed quotation 900, whose nregs UploadJson and
// DirectUpload both compute as 200 + o for o = 1..20.
constexpr int kUploaded = 20;
// Size of each signature before Base64; 20480 bytes encode to ceil(20480 / 3) × 4 = 27,308
// characters.
constexpr std::size_t kSignatureBytes = 20 * 1024;
constexpr std::size_t kPhotoBytes = 200 * 1024;

// Technician 7's 100 services of open quotation rows 1..100, each with his appropriation 1000+n, two
// hour records and a signature file; service rows 201..220 belong to a closed quotation and take the
// uploads (so the list stays the same round after round).
std::string Fixture() {
  // The service rows go two to a quotation: nreg g lands on quotation 500 + (g + 1) / 2 with
  // sequence 2 - g % 2, so g = 1 and 2 become sequences 1 and 2 of 501, and g = 100 falls on 550.
  // Hour records take nreg g × 10 + n, from 11 up to 1002. The setval leaves the sequence at
  // 10000, so the hour nregs DirectUpload draws from it start at 10001, above every fixture row.
  // The signature paths stored here are the ones main writes under the ERP folder.
  return "INSERT INTO parametro (chave, valor) VALUES ('CAMINHO_IMAGEM_SERVICO', 'C:\\ERP\\Servicos'),"
         " ('TRABALHA_APROPRIACAO_STATUS', 'N'), ('PAR_APROVADO_COT', '5'), ('AO_UTILIZA_HR_FRAC', 'N');"
         "INSERT INTO operador (cd_operador, no_operador, ao_mobile, apro_servico, ao_ativo, ao_mobile_todas_ordens)"
         " VALUES (7, 'Téo', 'S', 'S', 'S', 'N');"
         "INSERT INTO cliente (cd_cliente, no_cliente, sobrenome) SELECT g, 'Cliente', g::text"
         "  FROM generate_series(1, 20) g;"
         "INSERT INTO contato (nreg, cd_cliente, no_contato, telefone) SELECT g, g, 'Contato ' || g, '(19) 3333-0000'"
         "  FROM generate_series(1, 20) g;"
         "INSERT INTO endereco (nreg, cd_cliente, ds_endereco, nr_endereco, bairro, cidade, estado, cep)"
         "  SELECT g, g, 'Rua ' || g, '10', 'Centro', 'Campinas', 'SP', '13000-000' FROM generate_series(1, 20) g;"
         "INSERT INTO indice (cd_indice, ds_indice) VALUES (1, 'Elétrica');"
         "INSERT INTO servico (cd_servico, cd_indice, ds_servico, ao_muda_status_controle)"
         "  SELECT g, 1, 'Serviço ' || g, 'N' FROM generate_series(1, 5) g;"
         "INSERT INTO servico_operador (cd_servico, cd_operador) SELECT g, 7 FROM generate_series(1, 5) g;"
         "INSERT INTO cotacao_new (cd_cotacao, cd_cliente, aoencerramento, ao_cancelado, cd_contato,"
         " nreg_endereco_entrega) SELECT 500 + g, g % 20 + 1, 'N', 'N', g % 20 + 1, g % 20 + 1"
         "  FROM generate_series(1, 50) g;"
         "INSERT INTO cotacao_new (cd_cotacao, cd_cliente, aoencerramento, ao_cancelado) VALUES (900, 1, 'S', 'N');"
         "INSERT INTO servicos_cotacao_new (nreg, cd_cotacao, cd_sequencia, cd_servico, qtd_horas, dt_previsao)"
         "  SELECT g, 500 + (g + 1) / 2, 2 - g % 2, g % 5 + 1, 1.5, DATE '2026-12-20' FROM generate_series(1, 100) g;"
         "INSERT INTO servicos_cotacao_new (nreg, cd_cotacao, cd_sequencia, cd_servico, qtd_horas)"
         "  SELECT 200 + g, 900, g, 1, 2 FROM generate_series(1, 20) g;"
         "INSERT INTO apro_serv_orc (cd_serv_apro_orc, nreg, cd_operador, tipo, ao_encerrado, dt_ini_prev,"
         " imagem_assinatura) SELECT 1000 + g, g, 7, 'S', 'N', TIMESTAMP '2026-12-10 08:00:00',"
         " 'Apropriacoes\\Assinatura\\AssinaturaOS_' || (1000 + g) || '.jpg' FROM generate_series(1, 100) g;"
         "INSERT INTO hora_trab_serv_orc (nreg, cd_serv_apro_orc, hora_ini, hora_fim, justificativa)"
         "  SELECT g * 10 + n, 1000 + g, TIMESTAMP '2026-12-10 08:00:00' + n * INTERVAL '2 hours',"
         "  TIMESTAMP '2026-12-10 09:00:00' + n * INTERVAL '2 hours', 'Trabalho ' || n"
         "  FROM generate_series(1, 100) g CROSS JOIN generate_series(1, 2) n;"
         "INSERT INTO marcas (cd_marca, ds_marca) VALUES (1, 'WEG');"
         "INSERT INTO modelos (cd_modelo, ds_modelo) VALUES (1, 'CFW500');"
         "INSERT INTO servicos_informado_cotacao_new (nreg, cd_cliente, cd_numero_serie, cd_marca, cd_modelo)"
         "  SELECT g, g % 20 + 1, 'SN-' || g, 1, 1 FROM generate_series(1, 50) g;"
         "INSERT INTO itens_numero_serie (cd_itens_numero_serie, cd_cotacao, cd_serv_info_cot_new, defeito)"
         "  SELECT g, 500 + g, g, 'Não liga' FROM generate_series(1, 50) g;"
         "SELECT setval('seq_hora_trab_serv_orc', 10000);";
}

// The list's statements, run straight on one connection, with the signatures read and encoded.
void DirectList(session::TServerMethods1& module, const std::filesystem::path& erpFolder) {
  // Runs on the session module's connection, which reaches the same database the HTTP side reads,
  // so both read the same rows.
  db::Connection& connection = module.FDConnection();
  lists::ListArgs args;
  // These mirror the first four path arguments of the REST call in main (x, 7, X and an empty
  // order code), and the two parameter values are added under their own keys.
  args.vTipo = "X";
  args.texts = {{"vData", "x"},
                {"vCd_Operador", "7"},
                {"vCdOrdemServico", ""},
                {"TRABALHA_APROPRIACAO_STATUS", utility::Checa_Parametro(module, "TRABALHA_APROPRIACAO_STATUS", false)},
                {"PAR_APROVADO_COT", utility::Checa_Parametro(module, "PAR_APROVADO_COT", false)}};
  db::Query orders(connection), equipment(connection), appropriations(connection), hours(connection);
  // The one query object is reopened for each statement, and each Open replaces the previous
  // result. row(0) relies on the fixture's operator 7.
  orders.Open("SELECT AO_MOBILE_TODAS_ORDENS FROM OPERADOR WHERE CD_OPERADOR =:COD", {{"COD", db::Value::Text("7")}});
  args.texts.emplace_back("AO_MOBILE_TODAS_ORDENS", orders.row(0).Text("AO_MOBILE_TODAS_ORDENS"));
  orders.Open("SELECT VALOR FROM PARAMETRO WHERE CHAVE = 'CAMINHO_IMAGEM_SERVICO'");
  // The statement is built from every argument gathered so far, including the flag appended just
  // above, so it has to follow the OPERADOR query.
  orders.Open(lists::BuildStatement(serviceorders::OrdemServicoList(), args));
  bench::Check(orders.rowCount() == kOrders, "direct list rows");
  bench::RenderRows(orders);
  std::size_t encoded = 0;
  for (std::size_t row = 0; row < orders.rowCount(); ++row) {
    const db::Row columns = orders.row(row);
    // The stored path uses Windows separators, e.g. Apropriacoes\Assinatura\AssinaturaOS_1001.jpg.
    // Turned into slashes and joined under erpFolder/Servicos, it names the file main wrote for
    // that appropriation.
    std::string name = columns.Text("IMAGEM_ASSINATURA");
    std::replace(name.begin(), name.end(), '\\', '/');
    // Only the encoded length is kept. The sum gives the check after the loop something to verify.
    encoded += text::Base64Encode(testsupport::ReadFile(erpFolder / "Servicos" / name)).size();
    // For each order, its equipment is read by client and quotation, then its appropriations for
    // operator 7, then the hours of each appropriation. The fixture holds one appropriation of
    // operator 7 per order, each with two hour records.
    equipment.Open(serviceorders::EquipmentStatement(columns.Text("CD_CLIENTE"), columns.Text("CD_COTACAO")));
    bench::RenderRows(equipment);
    appropriations.Open(serviceorders::AppropriationsStatement(columns.Text("NREG"), "7"));
    bench::RenderRows(appropriations);
    for (std::size_t a = 0; a < appropriations.rowCount(); ++a) {
      hours.Open(serviceorders::HoursStatement(appropriations.row(a).Text("CD_SERV_APRO_ORC")));
      bench::RenderRows(hours);
    }
  }
  // Base64 alone pushes the total past the raw size: 100 × 27,308 = 2,730,800 characters against
  // 100 × 20,480 = 2,048,000 bytes. The check therefore needs at least 75 signatures read in full.
  bench::Check(encoded > kOrders * kSignatureBytes, "signatures encoded");
}

// Builds the body SincronizarApropriacao receives. It holds 20 orders on service rows 201..220 of
// quotation 900, each with one appropriation of two hour records, and two photos attached to the
// order itself.
std::string UploadJson(const std::string& signature, const std::vector<std::string>& photos) {
  namespace O = transfer::TOrdemServico;
  namespace A = transfer::TOrdemServicoApropriado;
  namespace H = transfer::TOrdemServicoHora;
  transfer::List list(transfer::ClassId::TListaOrdemServico);
  for (int o = 1; o <= kUploaded; ++o) {
    transfer::Record& order = list.Add();
    order.Set(O::FNreg, std::to_string(200 + o));
    order.Set(O::FCd_Cotacao, "900");
    order.Set(O::FQtd_Horas, "2");
    order.Set(O::FCodigo_Mobile, "M" + std::to_string(o));
    order.Set(O::FImagem_Assinatura, signature);
    transfer::Record& appropriation = list.Add(order, O::FOrdemServicoApropriado);
    appropriation.Set(A::FCd_Serv_Apro_Orc, std::to_string(-o));
    appropriation.Set(A::FCd_Operador, "7");
    appropriation.Set(A::FDt_Ini_Prev, "14/12/2026 08:00:00");
    appropriation.Set(A::FObservacao_Operador, "Feito");
    for (int h = 0; h < 2; ++h) {
      transfer::Record& hour = list.Add(appropriation, A::FOrdemServicoHora);
      hour.Set(H::FNreg_Mobile, std::to_string(h + 1));
      // The hours run 08:00-08:45 and 09:00-09:45. The literal 0 prefix gives two digits only
      // while 8 + h stays below 10, that is for h = 0 and 1.
      hour.Set(H::FHora_Inicio, "14/12/2026 0" + std::to_string(8 + h) + ":00:00");
      hour.Set(H::FHora_Fim, "14/12/2026 0" + std::to_string(8 + h) + ":45:00");
      hour.Set(H::FLatitude_Ini, "-22.90");
      hour.Set(H::FLongitude_Ini, "-47.06");
      hour.Set(H::FLatitude_Fim, "-22.90");
      hour.Set(H::FLongitude_Fim, "-47.06");
    }
    for (int p = 0; p < 2; ++p) {
      transfer::Record& photo = list.Add(order, O::FOrdemServicoFoto);
      // With 8 photos, (o × 2 + p) % 8 gives order 1 photos 2 and 3, order 3 photos 6 and 7 and
      // order 4 photos 0 and 1. So every order gets two different photos and all eight are used.
      // photos must not be empty.
      photo.Set(transfer::TOrdemServicoFoto::FImagem, photos[(o * 2 + p) % photos.size()]);
      photo.Set(transfer::TOrdemServicoFoto::FDataFoto, "14/12/2026 09:30:00");
      photo.Set(transfer::TOrdemServicoFoto::FLatitude, "-22.90");
      photo.Set(transfer::TOrdemServicoFoto::FLongitude, "-47.06");
    }
  }
  return transfer::ToJSON(&list);
}

// Returns one TO_DATE term followed by a comma, so terms concatenate straight into a VALUES list.
// The text must match the DD/MM/YYYY HH24:MI:SS mask, e.g. 14/12/2026 08:00:00.
std::string ToDate(const std::string& text) {
  return " TO_DATE(" + db::QuotedStr(text) + ", 'DD/MM/YYYY HH24:MI:SS'), ";
}

// The upload's statements, the planned end and the file writes, done straight in one transaction;
// returns the milliseconds spent on the files (decoding, staged writes, moving them into place).
double DirectUpload(session::TServerMethods1& module, const files::PathMap& paths, const std::string& signature,
                    const std::vector<std::string>& photos) {
  // Only the timed lambdas add to this. It holds the decode-and-write time plus the final move,
  // and none of the SQL.
  double fileMs = 0;
  db::Connection& connection = module.FDConnection();
  // Writes are held here and moved into place only by the Commit at the end, after the database
  // transaction commits.
  files::StagedFiles staged;
  db::Transaction transaction(connection);
  db::Query QGeral(connection);
  db::StoredProc end(connection);
  // Prepared once and executed 20 times, once per order, with its inputs set again before each
  // run.
  end.Prepare("PCK_UTILITARIOS.P_ENCONTRA_DATA_FIM");
  QGeral.Open("SELECT VALOR FROM PARAMETRO WHERE CHAVE = 'CAMINHO_IMAGEM_SERVICO'");
  // A device-style path under C:\ERP. ForDeviceName maps it through the PathMap onto the temporary
  // ERP folder.
  const std::string root = "C:\\ERP\\Servicos\\Apropriacoes\\";
  for (int o = 1; o <= kUploaded; ++o) {
    // One sequence value per order serves as the appropriation key, as the signature file name,
    // and as the key the hour and photo rows point to.
    QGeral.Open("SELECT SEQ_APRO_SERV_ORC.NEXTVAL QTD FROM DUAL");
    const std::string code = QGeral.row(0).Text("QTD");
    const std::string name = "AssinaturaOS_" + code + ".jpg";
    // Only the decode and the staged write are timed; the sequence fetch and the SQL stay outside
    // fileMs.
    fileMs += bench::Milliseconds(
        [&] { staged.Write(paths.ForDeviceName(root + "Assinatura", name), utility::DecodeFile(signature)); });
    // Converts the order's 2 hours into seconds through the two database functions. The result
    // becomes the procedure's third input.
    module.QAux.Open(
        "SELECT PCK_UTILITARIOS.F_TRANSFORMA_HORA_SEGUNDO(        PCK_UTILITARIOS.F_TRANSFORMA_NUMBER_HORA(:QTD_HORAS))"
        " SEG FROM DUAL",
        {{"QTD_HORAS", db::Value::Float(2)}});
    // The inputs are operator 7, the start 14/12/2026 08:00:00 and the seconds just computed.
    // Parameter 3 returns the planned end.
    end.SetInteger(0, 7);
    end.Set(1, db::Value::FromDateTime({2026, 12, 14, 8, 0, 0}));
    end.SetInteger(2, db::AsInteger(module.QAux.row(0)["SEG"]));
    end.Execute();
    const db::DateTime planned = end.Get(3).datetime();
    // Formatted as DD/MM/YYYY HH:MM:SS to fit ToDate's mask. That is 19 characters plus the
    // terminator, well inside 32 bytes.
    char plannedText[32];
    std::snprintf(plannedText, sizeof plannedText, "%02d/%02d/%04d %02d:%02d:%02d", planned.day, planned.month,
                  planned.year, planned.hour, planned.minute, planned.second);
    // The appropriation row uses the sequence code, nreg 200 + o (201..220) and the signature's
    // relative path in the same backslash form the fixture stores.
    QGeral.Execute(
        "INSERT INTO APRO_SERV_ORC (   CD_SERV_APRO_ORC,   CD_OPERADOR,   NREG,   DT_INI_PREV,   DT_FIM_PREV,   "
        "AO_ENCERRADO,   TIPO,    PROMETIDO,  IMAGEM_ASSINATURA,  OBSERVACAO_OPERADOR)  VALUES ( " +
        db::QuotedStr(code) + ", '7', " + db::QuotedStr(std::to_string(200 + o)) + ", " +
        ToDate("14/12/2026 08:00:00") + ToDate(plannedText) + " 'N',  'S',  'N', " +
        db::QuotedStr("Apropriacoes\\Assinatura\\" + name) + ", 'Feito')");
    // Adds two hour rows per appropriation, with nregs from the sequence the fixture moved to
    // 10000 and the same times as UploadJson.
    for (int h = 0; h < 2; ++h) {
      const std::string hour = "14/12/2026 0" + std::to_string(8 + h);
      QGeral.Execute(
          " INSERT INTO HORA_TRAB_SERV_ORC (    NREG,    CD_SERV_APRO_ORC,    HORA_INI,    LATITUDE_INI,    "
          "LONGITUDE_INI,    FORMA_INI,   HORA_FIM,   FORMA_FIM,   LATITUDE_FIM,   LONGITUDE_FIM,    JUSTIFICATIVA )"
          " VALUES (  SEQ_HORA_TRAB_SERV_ORC.NEXTVAL, " +
          db::QuotedStr(code) + ", " + ToDate(hour + ":00:00") + "'-22.90', '-47.06',  'A', " +
          ToDate(hour + ":45:00") + " 'A', '-22.90', '-47.06', '')");
    }
    for (int p = 0; p < 2; ++p) {
      // Each photo takes its own sequence value, used both for its row key and for its file name.
      QGeral.Open("SELECT SEQ_APROPRIACAO_FOTO.NEXTVAL QTD FROM DUAL");
      const std::string photoCode = QGeral.row(0).Text("QTD");
      const std::string photo = "FotosOS_" + photoCode + ".jpg";
      fileMs += bench::Milliseconds([&] {
        staged.Write(paths.ForDeviceName(root + "Fotos", photo),
                     utility::DecodeFile(photos[(o * 2 + p) % photos.size()]));
      });
      QGeral.Execute(
          " INSERT INTO APROPRIACAO_FOTO (    CD_APROPRIACAO_FOTO,    CD_SERV_APRO_ORC,    DT_FOTO,    ARQUIVO_FOTO,   "
          " "
          "CD_OPERADOR,    LATITUDE,    LONGITUDE)  VALUES ( " +
          db::QuotedStr(photoCode) + ", " + db::QuotedStr(code) +
          ",  TO_DATE('14/12/2026 09:30:00','DD/MM/YYYY HH24:MI:SS'), " +
          db::QuotedStr("Apropriacoes\\Fotos\\" + photo) + ", '7', '-22.90', '-47.06')");
    }
  }
  // The database commits first and the files move second. The move is timed into fileMs as the
  // last file step.
  transaction.Commit();
  fileMs += bench::Milliseconds([&] { staged.Commit(); });
  return fileMs;
}

}  // namespace

int main(int argc, char** argv) {
  // At least 1 round. A non-numeric argument makes atoi return 0 and so gives 1; no argument gives
  // 7.
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  // The server gets only the service-order methods, with the ERP folder as their home, and starts
  // on the fixture above.
  bench::DomainServer server(
      [](rpc::Registry& registry, const files::FileSettings& settings, const std::filesystem::path& home) {
        serviceorders::RegisterServiceOrderMethods(registry, settings, home);
      },
      Fixture());
  const std::filesystem::path& erpFolder = server.erpFolder();
  // A fixed seed makes the signature files, the uploaded signature and the photos the same from
  // run to run.
  std::mt19937 random(7);
  // Writes the 100 signatures at the paths the fixture stores for appropriations 1001..1100.
  for (int n = 1; n <= kOrders; ++n) {
    testsupport::WriteFile(
        erpFolder / "Servicos/Apropriacoes/Assinatura" / ("AssinaturaOS_" + std::to_string(1000 + n) + ".jpg"),
        bench::RandomJpeg(random, kSignatureBytes));
  }

  // The first four arguments match DirectList's x, 7, X and empty order code.
  const std::string listPath = rpctest::RestPath("GetJSONListaOrdemServico", {"x", "7", "X", "", "0", "0"});
  std::size_t listBytes = 0;
  // The two list workloads take turns each round. list[0] is the HTTP time and list[1] the direct
  // one, and listBytes keeps the size of the last answer.
  const std::vector<double> list = bench::MeasureInTurn(
      rounds, {[&] { listBytes = server.Get(listPath, "list"); }, [&] { DirectList(server.module(), erpFolder); }});
  std::printf(
      "service-order list, %d orders with a %zu kB signature, 2 hour records and equipment (%zu kB of JSON): HTTP %.1f "
      "ms, direct %.1f ms, ratio %.2fx (target 1.2)\n",
      kOrders, kSignatureBytes / 1024, listBytes / 1024, list[0], list[1], list[0] / list[1]);

  // Drawn from the same generator after the 100 signature files, so the uploaded signature differs
  // from every file on disk.
  const std::string signature = text::Base64Encode(bench::RandomJpeg(random, kSignatureBytes));
  std::vector<std::string> photos;
  for (int i = 0; i < 8; ++i) photos.push_back(text::Base64Encode(bench::RandomJpeg(random, kPhotoBytes)));
  const std::string json = UploadJson(signature, photos);
  // Has the same byte count as json, so upload[2] can be set against upload[0] for the body size
  // alone.
  const std::string padded =
      bench::PaddedEmptyList("utOrdemServico.TListaOrdemServico", "FListaOrdemServico", json.size());
  std::vector<double> fileTimes;
  // upload[0] is the HTTP upload, upload[1] the direct one and upload[2] the padded empty list.
  // fileTimes gets one entry per direct run.
  const std::vector<double> upload = bench::MeasureInTurn(
      rounds, {[&] { server.Post("SincronizarApropriacao", json, "upload"); },
               [&] { fileTimes.push_back(DirectUpload(server.module(), server.paths(), signature, photos)); },
               [&] { server.Post("SincronizarApropriacao", padded, "padded"); }});
  // The median file time is set against the direct upload's time to give the printed percentage.
  const double files = bench::Median(fileTimes);
  std::printf(
      "appropriation upload, %d new appropriations with 2 hour records, a %zu kB signature and 2 photos of %zu kB "
      "(%.1f MB of JSON): HTTP %.1f ms, direct %.1f ms, ratio %.2fx (target 1.3); files %.1f ms, %.0f%% of the direct "
      "upload\n",
      kUploaded, kSignatureBytes / 1024, kPhotoBytes / 1024, json.size() / 1e6, upload[0], upload[1],
      upload[0] / upload[1], files, 100 * files / upload[1]);
  std::printf("the same body size carrying an empty list over HTTP: %.1f ms (what the transport costs for the body)\n",
              upload[2]);
  return 0;
}
