// SincronizarApropriacao over HTTP with real files in a temporary ERP folder: new appropriations with
// their planned end, signatures and photos; changes to existing ones and their hour records; an image
// that cannot go to its place; a failed call that leaves no row and no file; bad input.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "serviceorders_fixture.h"
#include "text/base64.h"
#include "transfer/json_writer.h"
#include "transfer/schema.h"

namespace {

namespace O = transfer::TOrdemServico;
namespace A = transfer::TOrdemServicoApropriado;
namespace H = transfer::TOrdemServicoHora;
namespace F = transfer::TOrdemServicoFoto;
using Texts = std::vector<std::string>;

// Answer bodies of the upload: a one-element result array, true when the batch was stored and
// false when the call failed.
constexpr const char* kTrue = "{\"result\":[true]}";
constexpr const char* kFalse = "{\"result\":[false]}";
// A signature the list sends back as it is: the head of a JPEG.
const std::string kAssinatura("\xFF\xD8\xFF\xE0 assinatura", 15);

// An hour record: nreg names an existing record to change, mobile marks a new one from the device.
// An empty fim leaves the hour open and sends empty end coordinates.
struct Hora {
  std::string nreg, mobile, inicio, fim, observacao;
};
// A negative codigo such as -1 or -2 makes a new appropriation that receives the next code
// (100001, 100002). A positive one changes that existing row. A non-empty fimReal closes it.
struct Apropriacao {
  std::string codigo, operador = "7", inicio = "10/12/2026 08:00:00", fimReal, observacao;
  std::vector<Hora> horas;
};
// horas uses a decimal comma: "1,5" is 1.5 h, added to each appropriation's start to give the
// planned end.
struct Ordem {
  std::string nreg = "1", cotacao = "500", horas = "1,5", mobile, assinatura;  // assinatura: bytes
  std::vector<Apropriacao> apropriacoes;
  std::vector<std::string> fotos;  // bytes
  std::string fotoBase64;          // a photo sent as this text instead, when not empty
};

// Builds the SincronizarApropriacao body: a TListaOrdemServico with each order's fields, its
// appropriations nested under it and their hours under them, then one photo record per entry of
// fotos plus one for fotoBase64, sent unencoded. All photos share one date and position, so tests
// tell them apart only by content and file name.
std::string Json(std::initializer_list<Ordem> ordens) {
  transfer::List list(transfer::ClassId::TListaOrdemServico);
  for (const Ordem& ordem : ordens) {
    transfer::Record& o = list.Add();
    o.Set(O::FNreg, ordem.nreg);
    o.Set(O::FCd_Cotacao, ordem.cotacao);
    o.Set(O::FQtd_Horas, ordem.horas);
    o.Set(O::FCodigo_Mobile, ordem.mobile);
    if (!ordem.assinatura.empty()) o.Set(O::FImagem_Assinatura, text::Base64Encode(ordem.assinatura));
    for (const Apropriacao& apropriacao : ordem.apropriacoes) {
      transfer::Record& a = list.Add(o, O::FOrdemServicoApropriado);
      a.Set(A::FCd_Serv_Apro_Orc, apropriacao.codigo);
      a.Set(A::FCd_Operador, apropriacao.operador);
      a.Set(A::FDt_Ini_Prev, apropriacao.inicio);
      a.Set(A::FDt_Fim_Prev, "01/01/2030 00:00:00");  // never used: the ERP computes the planned end
      a.Set(A::FDt_Fim_Real, apropriacao.fimReal);
      a.Set(A::FObservacao_Operador, apropriacao.observacao);
      for (const Hora& hora : apropriacao.horas) {
        transfer::Record& h = list.Add(a, A::FOrdemServicoHora);
        h.Set(H::FCd_Ordem_Servico_Hora, hora.nreg);
        h.Set(H::FNreg_Mobile, hora.mobile);
        h.Set(H::FHora_Inicio, hora.inicio);
        h.Set(H::FHora_Fim, hora.fim);
        h.Set(H::FObservacao, hora.observacao);
        h.Set(H::FLatitude_Ini, "-22.90");
        h.Set(H::FLongitude_Ini, "-47.06");
        // Only a closed hour carries end coordinates.
        h.Set(H::FLatitude_Fim, hora.fim.empty() ? "" : "-22.91");
        h.Set(H::FLongitude_Fim, hora.fim.empty() ? "" : "-47.07");
      }
    }
    std::vector<std::string> fotos;
    for (const std::string& bytes : ordem.fotos) fotos.push_back(text::Base64Encode(bytes));
    if (!ordem.fotoBase64.empty()) fotos.push_back(ordem.fotoBase64);
    for (const std::string& base64 : fotos) {
      transfer::Record& f = list.Add(o, O::FOrdemServicoFoto);
      f.Set(F::FImagem, base64);
      f.Set(F::FDataFoto, "11/12/2026 15:00:00");
      f.Set(F::FLatitude, "-22.90");
      f.Set(F::FLongitude, "-47.06");
    }
  }
  return transfer::ToJSON(&list);
}

// SetUp starts a server through serviceorderstest::Start. The helpers read rows back as |-joined
// text, with '-' for NULL, ordered by their first column.
class ApropriacaoUpload : public ::testing::Test {
 protected:
  void SetUp() override { s_ = serviceorderstest::Start(); }
  std::string File(const std::string& relative) { return testsupport::ReadFile(s_->erpFolder / relative); }
  // By default only codes above 100000, the ones new appropriations receive here. Pass "true" to
  // compare the whole table.
  Texts Apropriacoes(const std::string& where = "cd_serv_apro_orc > 100000") {
    return s_->Rows(
        "SELECT cd_serv_apro_orc, cd_operador, nreg, tipo, coalesce(prometido, '-'), ao_encerrado,"
        " coalesce(to_char(dt_ini_prev, 'DD/MM/YYYY HH24:MI:SS'), '-'),"
        " coalesce(to_char(dt_fim_prev, 'DD/MM/YYYY HH24:MI:SS'), '-'),"
        " coalesce(to_char(dtfim_real, 'DD/MM/YYYY HH24:MI:SS'), '-'), coalesce(imagem_assinatura, '-'),"
        " coalesce(observacao_operador, '-') FROM apro_serv_orc WHERE " +
        where + " ORDER BY 1");
  }
  // Lists every hour, including 1000 and 1001 under appropriation 100, which each expectation must
  // repeat.
  Texts Horas() {
    return s_->Rows(
        "SELECT nreg, cd_serv_apro_orc, to_char(hora_ini, 'DD/MM HH24:MI'), coalesce(to_char(hora_fim, 'DD/MM "
        "HH24:MI'),"
        " '-'), coalesce(forma_ini, '-'), coalesce(forma_fim, '-'), coalesce(latitude_fim, '-'), "
        "coalesce(justificativa, '-')"
        " FROM hora_trab_serv_orc ORDER BY 1");
  }
  // Photo rows get codes 1, 2, … in insertion order, and each is tied to one appropriation.
  Texts Fotos() {
    return s_->Rows(
        "SELECT cd_apropriacao_foto, cd_serv_apro_orc, to_char(dt_foto, 'DD/MM/YYYY HH24:MI:SS'), arquivo_foto,"
        " cd_operador, latitude FROM apropriacao_foto ORDER BY 1");
  }
  std::unique_ptr<serviceorderstest::Server> s_;
};

TEST_F(ApropriacaoUpload, NewAppropriationsTakeTheirCodesPlannedEndsSignaturesAndTheOrdersPhotosEach) {
  // A root that does not exist yet, with its final backslash: its folders are made first.
  s_->Exec("UPDATE parametro SET valor = 'C:\\ERP\\Novo\\' WHERE chave = 'CAMINHO_IMAGEM_SERVICO'");
  // Order 2 brings two new appropriations. -1 starts 10/12 08:00, so with 1,5 h its planned end is
  // 09:30. -2 starts 11/12 23:00, so its planned end crosses midnight to 12/12 00:30, and its real
  // end sets the closed flag to S.
  ASSERT_EQ(s_->Upload(Json({{.nreg = "2",
                              .cotacao = "501",
                              .mobile = "M1",
                              .assinatura = kAssinatura,
                              .apropriacoes = {{.codigo = "-1",
                                                .observacao = "Troca 'rápida'",
                                                .horas = {{.mobile = "1",
                                                           .inicio = "10/12/2026 08:00:00",
                                                           .fim = "10/12/2026 09:00:00",
                                                           .observacao = "Feito"},
                                                          {.mobile = "2", .inicio = "10/12/2026 10:00:00"}}},
                                               {.codigo = "-2",
                                                .operador = "8",
                                                .inicio = "11/12/2026 23:00:00",
                                                .fimReal = "12/12/2026 01:00:00"}},
                              .fotos = {"FOTO"}}}))
                .body,
            kTrue);
  // 1.5 h after each start; only a real end closes and names DTFIM_REAL.
  EXPECT_EQ(Apropriacoes(), (Texts{"100001|7|2|S|N|N|10/12/2026 08:00:00|10/12/2026 09:30:00|-|"
                                   "Apropriacoes\\Assinatura\\AssinaturaOS_100001.jpg|"
                                   "Troca 'rápida'",
                                   "100002|8|2|S|N|S|11/12/2026 23:00:00|12/12/2026 00:30:00|12/12/2026 01:00:00|"
                                   "Apropriacoes\\Assinatura\\AssinaturaOS_100002.jpg|-"}));
  // The new hours take codes from 100001 under appropriation 100001. Their start form is A, and an
  // end form and end latitude appear only on the closed one.
  EXPECT_EQ(Horas(),
            (Texts{"1000|100|10/12 08:00|10/12 10:00|-|-|-|Início", "1001|100|11/12 08:00|-|-|-|-|-",
                   "100001|100001|10/12 08:00|10/12 09:00|A|A|-22.91|Feito", "100002|100001|10/12 10:00|-|A|-|-|-"}));
  // The order's photo once per appropriation.
  EXPECT_EQ(Fotos(), (Texts{"1|100001|11/12/2026 15:00:00|Apropriacoes\\Fotos\\FotosOS_1.jpg|7|-22.90",
                            "2|100002|11/12/2026 15:00:00|Apropriacoes\\Fotos\\FotosOS_2.jpg|8|-22.90"}));
  // The signature file under Servicos is already there before the upload and stays.
  EXPECT_EQ(s_->Files(),
            (Texts{"Novo/Apropriacoes/Assinatura/AssinaturaOS_100001.jpg",
                   "Novo/Apropriacoes/Assinatura/AssinaturaOS_100002.jpg", "Novo/Apropriacoes/Fotos/FotosOS_1.jpg",
                   "Novo/Apropriacoes/Fotos/FotosOS_2.jpg", "Servicos/Apropriacoes/Assinatura/AssinaturaOS_100.jpg"}));
  EXPECT_EQ(File("Novo/Apropriacoes/Assinatura/AssinaturaOS_100002.jpg"), kAssinatura);
  EXPECT_EQ(File("Novo/Apropriacoes/Fotos/FotosOS_2.jpg"), "FOTO");
  // Writes follow appropriation order: each one's signature, then its own copy of the order's
  // photo. A single commit line follows, naming the code the device sent (-2), not the one
  // assigned.
  constexpr const char* kFirst =
      "Gravando assinatura da apropriação: 100001 - Arquivo: "
      "C:\\ERP\\Novo\\Apropriacoes\\Assinatura\\AssinaturaOS_100001.jpg";
  EXPECT_EQ(
      s_->LogFrom(kFirst),
      (Texts{kFirst, "Gravando foto da ordem: 501 - Assinatura: C:\\ERP\\Novo\\Apropriacoes\\Fotos\\FotosOS_1.jpg",
             "Gravando assinatura da apropriação: 100002 - Arquivo: "
             "C:\\ERP\\Novo\\Apropriacoes\\Assinatura\\AssinaturaOS_100002.jpg",
             "Gravando foto da ordem: 501 - Assinatura: C:\\ERP\\Novo\\Apropriacoes\\Fotos\\FotosOS_2.jpg",
             "Commit - Apropriação -2 processada com êxito !", "Processo Finalizado.",
             "----------------------------"}));
  // Téo's new one is listed with its hours, beside Rui's closed one.
  const liststest::ListAnswer teo = serviceorderstest::CallOrdens(*s_, "7", "", "501");
  ASSERT_TRUE(teo.list) << teo.body;
  EXPECT_EQ(liststest::Column(*teo.list, O::FNreg), (Texts{"2", "21", "31"}));  // the order filters branch S only
  const transfer::Record& row = *teo.list->items()[0];
  EXPECT_EQ(row.Get(O::FApropriado_Outro_Operador), "S");
  ASSERT_EQ(row.items(O::FOrdemServicoApropriado).size(), 1u);
  const transfer::Record& apropriado = *row.items(O::FOrdemServicoApropriado)[0];
  EXPECT_EQ(apropriado.Get(A::FCd_Serv_Apro_Orc), "100001");
  EXPECT_EQ(apropriado.Get(A::FDt_Fim_Prev), "10/12/2026 09:30:00");
  EXPECT_EQ(apropriado.items(A::FOrdemServicoHora).size(), 2u);
}

TEST_F(ApropriacaoUpload, ExistingAppropriationsChangeTheirRowsAndHoursAndARealEndDropsThemFromTheList) {
  // Order 1's appropriation 100 gets a real end, hour 1001 an end and hour 1000 nothing. Order 3's
  // 101 changes operator and remark. The signature bytes replace the existing
  // AssinaturaOS_100.jpg.
  ASSERT_EQ(
      s_->Upload(
            Json({{.assinatura = "NOVA 100",
                   .apropriacoes = {{.codigo = "100",
                                     .fimReal = "11/12/2026 12:00:00",
                                     .horas = {{.nreg = "1001", .fim = "11/12/2026 12:00:00"}, {.nreg = "1000"}}}}},
                  {.nreg = "3", .apropriacoes = {{.codigo = "101", .operador = "8", .observacao = "Peça"}}}}))
          .body,
      kTrue);
  // The remark sent (empty included), the closed flag, the signature under its own code.
  EXPECT_EQ(Apropriacoes("cd_serv_apro_orc IN (100, 101)"),
            (Texts{"100|7|1|S|-|S|10/12/2026 08:00:00|-|-|Apropriacoes\\Assinatura\\AssinaturaOS_100.jpg|-",
                   "101|8|3|S|-|N|-|-|-|-|Peça"}));
  // 1001 is closed with the record's end values; 1000 (no new record, no end) is left alone.
  EXPECT_EQ(Horas(),
            (Texts{"1000|100|10/12 08:00|10/12 10:00|-|-|-|Início", "1001|100|11/12 08:00|11/12 12:00|-|A|-22.91|-"}));
  EXPECT_EQ(File("Servicos/Apropriacoes/Assinatura/AssinaturaOS_100.jpg"), "NOVA 100");
  EXPECT_FALSE(s_->LogFrom("Commit - Apropriação 101 processada com êxito !").empty());
  // 100 was Téo's only open appropriation of row 1: the service leaves his list.
  const liststest::ListAnswer teo = serviceorderstest::CallOrdens(*s_, "7", "");
  ASSERT_TRUE(teo.list) << teo.body;
  EXPECT_EQ(liststest::Column(*teo.list, O::FNreg), (Texts{"2", "21", "31"}));

  // Sent again without a real end: open again.
  ASSERT_EQ(s_->Upload(Json({{.apropriacoes = {{.codigo = "100", .observacao = "Reaberta"}}}})).body, kTrue);
  EXPECT_EQ(
      s_->Row("SELECT ao_encerrado || '|' || observacao_operador FROM apro_serv_orc WHERE cd_serv_apro_orc = 100"),
      "N|Reaberta");
}

// A plain file sits where the Fotos folder belongs, so the photo is written to the same relative
// path under Erro_imagem. The row still names the usual path, the log records the directory error,
// and the call answers true.
TEST_F(ApropriacaoUpload, AnImageThatCannotGoToItsPlaceGoesToErroImagemAndLeavesWithAFailedCall) {
  // A file where the photo folder belongs.
  std::filesystem::create_directories(s_->erpFolder / "Servicos" / "Apropriacoes");
  testsupport::WriteFile(s_->erpFolder / "Servicos/Apropriacoes/Fotos", "não é pasta");
  ASSERT_EQ(s_->Upload(Json({{.apropriacoes = {{.codigo = "100"}}, .fotos = {"FOTO"}}})).body, kTrue);
  EXPECT_EQ(File("Erro_imagem/Apropriacoes/Fotos/FotosOS_1.jpg"), "FOTO");
  EXPECT_EQ(Fotos(), Texts{"1|100|11/12/2026 15:00:00|Apropriacoes\\Fotos\\FotosOS_1.jpg|7|-22.90"});
  EXPECT_FALSE(s_->LogFrom("Erro de diretorio: C:\\ERP\\Servicos\\Apropriacoes\\Fotos - Gravando foto da ordem: 500 - "
                           "Assinatura: C:\\ERP\\Servicos\\Apropriacoes\\Fotos\\FotosOS_1.jpg")
                   .empty());

  // The fallback file of a call that fails later goes with it.
  const Texts before = s_->Files();
  // The first order's photo falls back again, then the second order's hour start is no date. The
  // call answers false, and the fallback file is removed with the rest, so files and photo rows
  // stay as before.
  ASSERT_EQ(
      s_->Upload(Json({{.apropriacoes = {{.codigo = "100"}}, .fotos = {"OUTRA"}},
                       {.apropriacoes = {{.codigo = "100", .horas = {{.mobile = "1", .inicio = "não é data"}}}}}}))
          .body,
      kFalse);
  EXPECT_EQ(s_->Files(), before);
  EXPECT_EQ(Fotos().size(), 1u);
}

// Images go to disk during the call, so a failure later in the same call must delete them and log
// each deletion in write order, then the error and the separator.
TEST_F(ApropriacaoUpload, ADatabaseErrorAfterTwoFilesLeavesNoRowAndNoFileAndNamesThemBeforeTheError) {
  const Texts filesBefore = s_->Files();
  const Texts rowsBefore = Apropriacoes("true");
  // Both images are staged, then the next order's hour record starts on no date.
  ASSERT_EQ(
      s_->Upload(
            Json({{.mobile = "M1", .assinatura = kAssinatura, .apropriacoes = {{.codigo = "-1"}}, .fotos = {"FOTO"}},
                  {.apropriacoes = {{.codigo = "100", .horas = {{.mobile = "1", .inicio = "amanhã"}}}}}}))
          .body,
      kFalse);
  EXPECT_EQ(s_->Files(), filesBefore);
  EXPECT_EQ(Apropriacoes("true"), rowsBefore);
  EXPECT_EQ(Fotos(), Texts{});
  const Texts log =
      s_->LogFrom("Deletando arquivo : C:\\ERP\\Servicos\\Apropriacoes\\Assinatura\\AssinaturaOS_100001.jpg");
  // Exactly four lines from the signature's deletion: the photo's deletion, the error and the
  // separator follow it.
  ASSERT_EQ(log.size(), 4u) << testing::PrintToString(log);
  EXPECT_EQ(log[1], "Deletando arquivo : C:\\ERP\\Servicos\\Apropriacoes\\Fotos\\FotosOS_1.jpg");
  EXPECT_EQ(log[2].rfind("Erro: ", 0), 0u) << log[2];
  EXPECT_EQ(log[3], "----------------------------");
}

TEST_F(ApropriacaoUpload, BadInputFailsTheCallWithNothingWritten) {
  const Texts filesBefore = s_->Files();
  const Texts rowsBefore = Apropriacoes("true");
  // Each bad order follows a good one that stages a signature and a photo, so every case also
  // checks that those files are deleted and named before the error. The cases are invalid Base64,
  // codes holding .. or a backslash, a non-numeric operator or hour count, and 31 February.
  const struct {
    const char* name;
    Ordem ordem;
  } cases[] = {
      {"photo not Base64", {.apropriacoes = {{.codigo = "100"}}, .fotoBase64 = "%%não é base64%%"}},
      {"code climbing out", {.assinatura = "X", .apropriacoes = {{.codigo = "../../fora"}}}},
      {"code with a separator", {.assinatura = "X", .apropriacoes = {{.codigo = "1\\2"}}}},
      {"operator not a number", {.mobile = "M", .apropriacoes = {{.codigo = "-1", .operador = "sete"}}}},
      {"hours not a number", {.horas = "uma", .mobile = "M", .apropriacoes = {{.codigo = "-1"}}}},
      {"start not a date", {.mobile = "M", .apropriacoes = {{.codigo = "-1", .inicio = "31/02/2026 08:00:00"}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(
        s_->Upload(Json({{.assinatura = "BOA", .apropriacoes = {{.codigo = "100"}}, .fotos = {"F"}}, c.ordem})).body,
        kFalse);
    EXPECT_EQ(s_->Files(), filesBefore);
    EXPECT_EQ(Apropriacoes("true"), rowsBefore);
    EXPECT_EQ(Fotos(), Texts{});
    // The files the call meant to write are named before the error line.
    const Texts log =
        s_->LogFrom("Deletando arquivo : C:\\ERP\\Servicos\\Apropriacoes\\Assinatura\\AssinaturaOS_100.jpg");
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[1].rfind("Deletando arquivo : C:\\ERP\\Servicos\\Apropriacoes\\Fotos\\FotosOS_", 0), 0u) << log[1];
    // The number of deletion lines varies by case, so the search skips them all. The first other
    // line must be the error.
    const auto error = std::find_if(log.begin() + 1, log.end(),
                                    [](const std::string& line) { return line.rfind("Deletando arquivo : ", 0) != 0; });
    ASSERT_NE(error, log.end());
    EXPECT_EQ(error->rfind("Erro: ", 0), 0u) << *error;
  }
  // A code that is no plain name is refused before anything is written outside the folders.
  EXPECT_FALSE(std::filesystem::exists(s_->erpFolder / "fora"));

  // A JSON null is a handled failure: the answer is false and one log line names the missing list.
  EXPECT_EQ(s_->Upload("null").body, kFalse);
  EXPECT_EQ(s_->LogFrom("Lista apropriação não associada!").size(), 1u);
  // JSON that is no list of orders: a failed call, before any transaction.
  for (const char* json : {R"({"type":"utOrdemServico.TListaOrdemServico","id":1,"fields":{"FListaOrdemServico":7}})",
                           R"({"type":"utOrdemServico.TListaOrdemServico","id":1,"fields":{"FListaOrdemServico":)"
                           R"([{"type":"utOrdemServico.TOrdemServico","id":2,"fields":{"FOrdemServicoFoto":"x"}}]}})",
                           "[1,2]", "{\"type\":"}) {
    SCOPED_TRACE(json);
    const rpctest::HttpReply reply = s_->Upload(json);
    EXPECT_EQ(reply.status, 500) << reply.body;
    const Texts log = rpctest::LogTexts(*s_->server);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().rfind("SincronizarApropriacao - Erro:", 0), 0u) << log.back();
  }
  EXPECT_EQ(Apropriacoes("true"), rowsBefore);
}

}  // namespace
