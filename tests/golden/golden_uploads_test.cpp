// What the uploads the docs' calls leave out send the ERP, on the demo data: the delivery absences
// and odometer readings (each with a picture and without) and the restaurant's client link.
#include "golden_server.h"
#include "transfer/json_writer.h"
#include "transfer/schema.h"

namespace {

using UploadsGolden = goldentest::GoldenTest;

// The target is the method's name between "%22" quotes. The body is not empty, so ExpectGoldenCall
// sends a POST with the list as JSON.
goldentest::GoldenCall Upload(std::string file, const std::string& method, const transfer::List& list) {
  return {std::move(file), "%22" + method + "%22/", transfer::ToJSON(&list)};
}

// Both uploads are recorded on one session, absences first, on top of the demo data.
TEST_F(UploadsGolden, DeliveryAbsencesAndOdometerReadings) {
  LoadDemoData();
  namespace A = transfer::TLogistica_Ausencia;
  namespace AF = transfer::TLogistica_Ausencia_foto;
  transfer::List absences(transfer::ClassId::TListaLogistica_Ausencia);
  transfer::Record& absence = absences.Add();
  absence.Set(A::FCd_Logistica, "9001");
  absence.Set(A::FCd_Transportadora, "1");
  absence.Set(A::FDt_Entrega, "13/12/2026 09:15:00");
  absence.Set(A::FObservacao, "ninguém em casa");
  // The coordinates are written with a decimal comma, here and in the photo record.
  absence.Set(A::FLatitude, "-22,9");
  absence.Set(A::FLongitude, "-47,0");
  // The photo is added as a nested record under the absence's FLogistica_Ausencia_foto field, not
  // as a second absence.
  transfer::Record& photo = absences.Add(absence, A::FLogistica_Ausencia_foto);
  photo.Set(AF::FFoto, "QTE=");  // "A1"
  photo.Set(AF::FDt_Foto, "13/12/2026 09:16:00");
  photo.Set(AF::FLatitude, "-22,9");
  photo.Set(AF::FLongitude, "-47,0");

  namespace K = transfer::TKM_Informado;
  transfer::List readings(transfer::ClassId::TListaKM_Informado);
  // Vehicle 1 carries a picture and vehicle 2 an empty FFoto. Both belong to carrier 1 and share
  // the same reading time.
  for (const auto& [veiculo, km, foto] : {std::tuple{"1", "120345", "QTE="}, std::tuple{"2", "98000", ""}}) {
    transfer::Record& reading = readings.Add();
    reading.Set(K::FCd_Transportadora, "1");
    reading.Set(K::FNreg_Veiculo, veiculo);
    reading.Set(K::FData, "13/12/2026 07:00:00");
    reading.Set(K::FKM, km);
    reading.Set(K::FFoto, foto);
  }
  ExpectGoldenCalls({Upload("logistics/SincronizarLogisticaAusencia", "SincronizarLogisticaAusencia", absences),
                     Upload("logistics/SincronizarKM_Informado", "SincronizarKM_Informado", readings)});
}

TEST_F(UploadsGolden, RestaurantClientLink) {
  LoadDemoData();
  namespace V = transfer::TControleClienteComanda;
  transfer::List links(transfer::ClassId::TListaControleClienteComanda);
  transfer::Record& link = links.Add();
  link.Set(V::FCd_Cliente, "1");
  link.Set(V::FCd_Comanda, "20");
  // The name contains an apostrophe and an accented letter, so the recorded statement shows how
  // such text is sent to the ERP.
  link.Set(V::FNo_Cliente, "Rui D'Ávila");
  link.Set(V::FDinamico1, "mesa da janela");
  ExpectGoldenCalls(
      {Upload("restaurant/SincronizarControleClienteComanda", "SincronizarControleClienteComanda", links)});
}

}  // namespace
