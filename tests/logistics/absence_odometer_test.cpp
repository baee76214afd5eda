// SincronizarLogisticaAusencia and SincronizarKM_Informado over HTTP with real pictures in a
// temporary ERP folder: absences with their photos, readings with and without a photo, and device
// codes that are no plain names refused with nothing written.
#include <gtest/gtest.h>

#include "logistics_fixture.h"
#include "transfer/converters.h"
#include "transfer/schema.h"

namespace {

namespace A = transfer::TLogistica_Ausencia;
namespace AF = transfer::TLogistica_Ausencia_foto;
namespace K = transfer::TKM_Informado;
using Texts = std::vector<std::string>;

// Each test runs against the server that SetUp starts for it. The expected codes below start at 1
// in every test, so they depend on that fresh start.
class AbsenceAndOdometer : public ::testing::Test {
 protected:
  void SetUp() override { s_ = logisticstest::Start(); }
  std::unique_ptr<logisticstest::Server> s_;
};

// Builds one absence with a fixed carrier, date, note and coordinates, then adds one child photo
// per entry in photos. Each photo's text is base64-encoded, so the file on the server holds
// exactly those bytes, as the FileText checks show. The returned reference lets a caller change a
// field afterwards.
transfer::Record& Absence(transfer::List& list, const std::string& cd, std::initializer_list<const char*> photos) {
  transfer::Record& absence = list.Add();
  absence.Set(A::FCd_Logistica, cd);
  absence.Set(A::FCd_Transportadora, "1");
  absence.Set(A::FDt_Entrega, "07/01/2026 09:15:00");
  absence.Set(A::FObservacao, "ninguém em casa");
  absence.Set(A::FLatitude, "-22,9");
  absence.Set(A::FLongitude, "-47,0");
  for (const char* bytes : photos) {
    transfer::Record& photo = list.Add(absence, A::FLogistica_Ausencia_foto);
    photo.Set(AF::FFoto, logisticstest::Base64(bytes));
    photo.Set(AF::FDt_Foto, "07/01/2026 09:16:00");
    photo.Set(AF::FLatitude, "-22,9");
    photo.Set(AF::FLongitude, "-47,0");
  }
  return absence;
}

// Photo codes come from one counter across both absences. Files are named
// Ausencia_<cd_logistica>_<cd_logistica_foto>, so B1, the third photo and the first under absence
// 2, becomes Ausencia_2_3.jpg. The note is stored upper-cased.
TEST_F(AbsenceAndOdometer, TwoAbsencesKeepTheirPhotosUnderTheirOwnNumbers) {
  transfer::List list(transfer::ClassId::TListaLogistica_Ausencia);
  Absence(list, "1", {"A1", "A2"});
  Absence(list, "2", {"B1"});
  rpctest::HttpReply reply = s_->Upload("SincronizarLogisticaAusencia", transfer::ToJSON(&list));
  ASSERT_EQ(reply.body, "{\"result\":[true]}");
  EXPECT_EQ(
      s_->Rows("SELECT cd_logistica_ausencia, cd_logistica, cd_transportadora, dt_tentativa, observacao, latitude,"
               " longitude FROM logistica_ausencia ORDER BY 1"),
      (Texts{"1|1|1|07/01/2026 09:15:00|NINGUÉM EM CASA|-22,9|-47,0",
             "2|2|1|07/01/2026 09:15:00|NINGUÉM EM CASA|-22,9|-47,0"}));
  EXPECT_EQ(s_->Rows("SELECT cd_logistica_foto, cd_logistica, cd_logistica_ausencia, dt_foto, arquivo_foto"
                     " FROM logistica_foto ORDER BY 1"),
            (Texts{"1|1|1|07/01/2026 09:16:00|Ausencia_1_1.jpg", "2|1|1|07/01/2026 09:16:00|Ausencia_1_2.jpg",
                   "3|2|2|07/01/2026 09:16:00|Ausencia_2_3.jpg"}));
  EXPECT_EQ(s_->Files(), (Texts{"Imagens/Logistica/Fotos/Ausencia_1_1.jpg", "Imagens/Logistica/Fotos/Ausencia_1_2.jpg",
                                "Imagens/Logistica/Fotos/Ausencia_2_3.jpg"}));
  EXPECT_EQ(s_->FileText("Imagens/Logistica/Fotos/Ausencia_2_3.jpg"), "B1");
  EXPECT_EQ(s_->Row("SELECT status FROM logistica WHERE cd_logistica = 1"), "D");  // the delivery is not changed
  // The seven lines are the header, one line per photo (three), a single commit naming the last
  // absence's code, and two closing lines.
  const Texts log = s_->LogFrom("Criando variáveis para receber ausências das logisticas...");
  ASSERT_EQ(log.size(), 7u);
  EXPECT_EQ(log[1], "Gravando ausência da logística: 1 - Foto: C:\\ERP\\Imagens\\Logistica\\Fotos\\Ausencia_1_1.jpg");
  EXPECT_EQ(log[4], "Commit - Logística ausência 2 processada com êxito !");
}

// All cases run against one server. Because a failed call keeps nothing, both counts must still be
// zero when the next case runs.
TEST_F(AbsenceAndOdometer, AnAbsenceThatFailsNamesItsPhotosAndLeavesNothing) {
  const struct {
    const char* name;
    const char* cd;
    const char* dtFoto;
    Texts lines;  // the lines before the error line
    const char* error;
  } cases[] = {
      // The delivery code is quoted: the database refuses it as a number before any photo.
      {"a path as the delivery code", "../1", "07/01/2026 09:16:00", {}, "Erro: "},
      {"a bad photo date",
       "1",
       "31/02/2026 09:16:00",
       {"Deletando arquivo : C:\\ERP\\Imagens\\Logistica\\Fotos\\Ausencia_1_1.jpg"},
       "Erro: "},
  };
  for (const auto& c : cases) {
    transfer::List list(transfer::ClassId::TListaLogistica_Ausencia);
    Absence(list, c.cd, {"A1"});
    // Replaces the date of the first absence's only photo. The first case sets the same date the
    // builder used, so only its delivery code differs.
    list.items()[0]->items(A::FLogistica_Ausencia_foto)[0]->Set(AF::FDt_Foto, c.dtFoto);
    ASSERT_EQ(s_->Upload("SincronizarLogisticaAusencia", transfer::ToJSON(&list)).body, "{\"result\":[false]}")
        << c.name;
    EXPECT_EQ(s_->Files(), Texts{}) << c.name;
    // The two counts are joined as text, so "00" checks both tables in one comparison.
    EXPECT_EQ(s_->Row("SELECT count(*) FROM logistica_ausencia") + s_->Row("SELECT count(*) FROM logistica_foto"), "00")
        << c.name;
    const Texts log = liststest::LogTexts(*s_->server);
    // The log ends with the error line and then a separator. The c.lines lines must sit just
    // before those two. In the bad-date case the photo was already written, so its deletion is
    // logged first. The quoted code fails before any photo, so nothing comes before its error.
    ASSERT_GE(log.size(), c.lines.size() + 2);
    const Texts before(log.end() - 2 - static_cast<std::ptrdiff_t>(c.lines.size()), log.end() - 2);
    EXPECT_EQ(before, c.lines) << c.name;
    // The error line is always second to last.
    EXPECT_TRUE(log[log.size() - 2].starts_with(c.error)) << c.name << ": " << log[log.size() - 2];
  }
}

// A reading's picture is named KM_VEICULO_<cd_controle_km_veiculo>. A reading with an empty photo
// stores an empty image path, writes no file and logs "Sem imagem".
TEST_F(AbsenceAndOdometer, ReadingsWithAndWithoutAPhoto) {
  transfer::List list(transfer::ClassId::TListaKM_Informado);
  for (const auto& [veiculo, km, foto] : {std::tuple{"11", "120345", "ODOMETRO"}, std::tuple{"12", "98000", ""}}) {
    transfer::Record& reading = list.Add();
    reading.Set(K::FCd_Transportadora, "1");
    reading.Set(K::FNreg_Veiculo, veiculo);
    reading.Set(K::FData, "08/01/2026 07:00:00");
    reading.Set(K::FKM, km);
    // *foto tests for an empty C string, so the second reading sends "" rather than the base64 of
    // nothing.
    reading.Set(K::FFoto, *foto ? logisticstest::Base64(foto) : "");
  }
  ASSERT_EQ(s_->Upload("SincronizarKM_Informado", transfer::ToJSON(&list)).body, "{\"result\":[true]}");
  EXPECT_EQ(s_->Rows("SELECT cd_controle_km_veiculo, cd_transportadora, nreg_veiculo, data, caminho_imagem, km"
                     " FROM controle_km_veiculo ORDER BY 1"),
            (Texts{"1|1|11|08/01/2026 07:00:00|\\Logistica\\KM_Veiculos\\KM_VEICULO_1.jpg|120345",
                   "2|1|12|08/01/2026 07:00:00||98000"}));
  EXPECT_EQ(s_->Files(), Texts{"Imagens/Logistica/KM_Veiculos/KM_VEICULO_1.jpg"});
  EXPECT_EQ(s_->FileText("Imagens/Logistica/KM_Veiculos/KM_VEICULO_1.jpg"), "ODOMETRO");
  EXPECT_EQ(s_->LogFrom("Criando variáveis para receber KM dos veículos..."),
            (Texts{"Criando variáveis para receber KM dos veículos...",
                   "Gravando Km do veículo: 11 - Foto: C:\\ERP\\Imagens\\Logistica\\KM_Veiculos\\KM_VEICULO_1.jpg",
                   "Gravando Km do veículo: 12 Sem imagem", "Commit - Km informado 2 processada com êxito !",
                   "Processo Finalizado.", "----------------------------"}));

  // A reading that fails after its photo names it before the error and keeps nothing.
  transfer::List failing(transfer::ClassId::TListaKM_Informado);
  // This reading has only a quoted vehicle code and a photo, with no carrier, date or km. Its
  // picture is written as number 3 before the insert fails. The file is then deleted, so only the
  // first reading's picture remains and the table still has two rows.
  transfer::Record& reading = failing.Add();
  reading.Set(K::FNreg_Veiculo, "11' OR '1'='1");
  reading.Set(K::FFoto, logisticstest::Base64("X"));
  ASSERT_EQ(s_->Upload("SincronizarKM_Informado", transfer::ToJSON(&failing)).body, "{\"result\":[false]}");
  EXPECT_EQ(s_->Files(), Texts{"Imagens/Logistica/KM_Veiculos/KM_VEICULO_1.jpg"});
  EXPECT_EQ(s_->Row("SELECT count(*) FROM controle_km_veiculo"), "2");
  const Texts log = liststest::LogTexts(*s_->server);
  // The deletion line is third from last, followed by the error line and the separator.
  EXPECT_EQ(log[log.size() - 3], "Deletando arquivo : C:\\ERP\\Imagens\\Logistica\\KM_Veiculos\\KM_VEICULO_3.jpg");
  // A truncated JSON body is turned away with HTTP 500 instead of a false result.
  EXPECT_EQ(s_->Upload("SincronizarKM_Informado", "{\"type\":").status, 500);
}

}  // namespace
