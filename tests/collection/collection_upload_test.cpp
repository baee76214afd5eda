// SincronizarColeta over HTTP with real files in a temporary ERP folder: a residue check, a
// recyclables check, an unknown letter, a photo that is no Base64 and device codes that try to
// leave their folder (nothing appears, nothing stays), and JSON null.
#include <gtest/gtest.h>

#include "collection_fixture.h"
#include "text/base64.h"
#include "transfer/json_writer.h"
#include "transfer/schema.h"

namespace {

namespace K = transfer::TColetaConferido;
using Texts = std::vector<std::string>;

// SincronizarColeta answers with a whole JSON body that wraps a single boolean. Tests compare that
// body byte for byte.
constexpr const char* kTrue = "{\"result\":[true]}";
constexpr const char* kFalse = "{\"result\":[false]}";

// One checked collection to upload. confere defaults to "S". An empty item in photos makes it a
// collection-level photo, with no recyclable item.
struct Check {
  std::string coleta, tipo, confere = "S";
  std::vector<std::pair<std::string, std::string>> items;    // item, status
  std::vector<std::pair<std::string, std::string>> classes;  // item, type
  std::vector<std::string> remarks;                          // texts
  std::vector<std::pair<std::string, std::string>> photos;   // recyclable item, Base64
};

// Builds a TListaColetaConferido list with one record per Check and nested child records for item
// statuses, classifications, remarks and photos, then serializes it with ToJSON. The order of the
// Checks is the order the server receives them.
std::string Upload(std::initializer_list<Check> checks) {
  transfer::List list(transfer::ClassId::TListaColetaConferido);
  for (const Check& check : checks) {
    transfer::Record& c = list.Add();
    c.Set(K::FCd_Coleta, check.coleta);
    c.Set(K::FTipo, check.tipo);
    c.Set(K::FConfere_Peso_Nota, check.confere);
    for (const auto& [item, status] : check.items) {
      transfer::Record& i = list.Add(c, K::FItemColetaConferido);
      i.Set(transfer::TItemColetaConferido::FCd_Item, item);
      i.Set(transfer::TItemColetaConferido::FStatus, status);
    }
    for (const auto& [item, tipo] : check.classes) {
      transfer::Record& i = list.Add(c, K::FItemColetaRecClass);
      i.Set(transfer::TItemColetaRecClass::FCd_Item, item);
      i.Set(transfer::TItemColetaRecClass::FCd_Coleta_Tipo_Classificacao, tipo);
    }
    // Each remark is sent twice: once as a residue remark and once as a recyclable remark tied to
    // grade 1 and item 6201. The tests show the check's tipo deciding which one is stored ("S"
    // writes only the residue remark, "R" only the recyclable one).
    for (const std::string& remark : check.remarks) {
      transfer::Record& r = list.Add(c, K::FColetaObservacaoResiduo);
      r.Set(transfer::TColetaObservacaoResiduo::FObservacao, remark);
      r.Set(transfer::TColetaObservacaoResiduo::FDt_Observacao, "05/02/2026 10:00:00");
      r.Set(transfer::TColetaObservacaoResiduo::FCd_Operador, "12");
      transfer::Record& n = list.Add(c, K::FColetaObservacaoReciclado);
      n.Set(transfer::TColetaObservacaoReciclado::FObservacao, remark);
      n.Set(transfer::TColetaObservacaoReciclado::FDt_Observacao, "05/02/2026 11:00:00");
      n.Set(transfer::TColetaObservacaoReciclado::FCd_Operador, "12");
      n.Set(transfer::TColetaObservacaoReciclado::FCd_Coleta_Nota_Classificacao, "1");
      n.Set(transfer::TColetaObservacaoReciclado::FCd_Item_Coleta_Reciclado, "6201");
    }
    for (const auto& [item, base64] : check.photos) {
      transfer::Record& f = list.Add(c, K::FFotoColetaConferido);
      f.Set(transfer::TFotoColetaConferido::FDt_Foto, "05/02/2026 12:00:00");
      f.Set(transfer::TFotoColetaConferido::FFoto, base64);
      f.Set(transfer::TFotoColetaConferido::FCd_Item_Coleta_Reciclado, item);
    }
  }
  return transfer::ToJSON(&list);
}

// Only Base64 of the given bytes, not real image data. The server writes the decoded bytes
// unchanged, so a file's content equals the text passed here.
std::string Jpeg(const std::string& bytes) { return text::Base64Encode(bytes); }

class CollectionUpload : public ::testing::Test {
 protected:
  void SetUp() override { s_ = collectiontest::Start(); }
  // Reads a file under the temporary folder that stands for C:\ERP, given a path relative to it.
  std::string File(const std::string& relative) { return testsupport::ReadFile(s_->erpFolder / relative); }
  // Gives "code:status" for every item of both tables, with '-' for null. The sort is on text, so
  // "6201" comes before "621".
  Texts Statuses() {
    return s_->Rows(
        "SELECT cd_item_coleta_residuo || ':' || coalesce(status_mobile, '-') FROM item_coleta_residuo"
        " UNION ALL SELECT cd_item_coleta_reciclado || ':' || coalesce(status_mobile, '-') FROM item_coleta_reciclado"
        " ORDER BY 1");
  }
  // One text per row from classifications, residue remarks, recyclable remarks and photos, each
  // prefixed by its kind. An empty result proves that none of the four tables received a row.
  Texts Written() {
    return s_->Rows(
        "SELECT 'class ' || cd_item_coleta_reciclado || '/' || cd_coleta_tipo_classificacao"
        " FROM item_coleta_rec_classificacao UNION ALL"
        " SELECT 'res ' || cd_coleta || '/' || observacao || '/' || to_char(dt_observacao, 'DD/MM/YYYY HH24:MI')"
        " || '/' || cd_operador FROM coleta_observacao_residuo UNION ALL"
        " SELECT 'rec ' || cd_item_coleta_reciclado || '/' || cd_coleta_nota_classificacao || '/' || observacao"
        " FROM coleta_observacao_reciclado UNION ALL"
        " SELECT 'foto ' || cd_coleta_foto || '/' || cd_coleta || '/' || arquivo_foto || '/'"
        " || coalesce(cd_item_coleta_reciclado::text, '-') FROM coleta_foto ORDER BY 1");
  }
  std::unique_ptr<collectiontest::Server> s_;
};

// Collection 61 checked as residue: 611 and 612 set to 'C', a classification for 6201, one remark
// and one collection-level photo.
TEST_F(CollectionUpload, ResidueCheckWritesStatusesRecordsAndAPhotoPerCollection) {
  ASSERT_EQ(s_->Upload(Upload({{.coleta = "61",
                                .tipo = "S",
                                .items = {{"611", "C"}, {"612", "C"}},
                                .classes = {{"6201", "2"}},
                                .remarks = {"Tambor 'amassado'"},
                                .photos = {{"", Jpeg("JPEG-61")}}}}))
                .body,
            kTrue);
  // Only 612 changes, because 611 was already 'C'; recyclable statuses stay as in the fixture.
  EXPECT_EQ(Statuses(), (Texts{"611:C", "612:C", "6201:-", "6202:C", "621:-", "6301:-", "631:C"}));
  // The photo gets cd_coleta_foto 1 and the name Imagem_1.jpg under the parameter root plus
  // Coletas\61\S. Its item is '-' because the photo has no recyclable item. Only the residue
  // remark is stored.
  EXPECT_EQ(Written(), (Texts{"class 6201/2", "foto 1/61/C:\\ERP\\Produtos\\Coletas\\61\\S\\Imagem_1.jpg/-",
                              "res 61/Tambor 'amassado'/05/02/2026 10:00/12"}));
  // The check sends confere "S", yet a residue check leaves confere_peso_nota null.
  EXPECT_EQ(s_->Row("SELECT coalesce(confere_peso_nota, '-') FROM coleta WHERE cd_coleta = 61"), "-");
  EXPECT_EQ(s_->Files(), Texts{"Produtos/Coletas/61/S/Imagem_1.jpg"});
  EXPECT_EQ(File("Produtos/Coletas/61/S/Imagem_1.jpg"), "JPEG-61");
  constexpr const char* kPhotoLine = "Gravando foto da coleta: 61 - Foto: C:\\ERP\\Produtos\\Coletas\\Imagem_1.jpg";
  // After the photo line the log holds the per-collection commit line, the final line and the
  // separator, in that order.
  EXPECT_EQ(s_->LogFrom(kPhotoLine), (Texts{kPhotoLine, "Commit - Coleta 61 processada com êxito !",
                                            "Processo Finalizado.", "----------------------------"}));
  // Fully checked now: gone from the residue list.
  const liststest::ListAnswer residue = collectiontest::CallColeta(*s_, "S", "");
  ASSERT_TRUE(residue.list) << residue.body;
  EXPECT_EQ(liststest::Column(*residue.list, transfer::TColeta::FCd_Coleta), Texts{"62"});
}

// Two checks in one call: 62 as recyclables and 63 under a letter that is neither "S" nor "R". The
// photos of both go into per-item folders.
TEST_F(CollectionUpload, RecyclablesAndUnknownLettersFileTheirPhotosPerItem) {
  // The image folder without its final backslash gives the same root.
  s_->Exec("UPDATE parametro SET valor = 'C:\\ERP\\Produtos' WHERE chave = 'CAMINHO_IMAGEM_PRODUTO'");
  ASSERT_EQ(
      s_->Upload(Upload({{.coleta = "62",
                          .tipo = "R",
                          .confere = "N",
                          .items = {{"6201", "C"}},
                          .remarks = {"Sujo"},
                          .photos = {{"6201", Jpeg("PET")}, {"6202", Jpeg("LATA")}}},
                         {.coleta = "63", .tipo = "X", .items = {{"631", "D"}}, .photos = {{"6301", Jpeg("X")}}}}))
          .body,
      kTrue);
  // An "R" check stores its confere value; the "X" check for 63 leaves the column null, as a
  // residue check does.
  EXPECT_EQ(s_->Row("SELECT confere_peso_nota FROM coleta WHERE cd_coleta = 62"), "N");
  EXPECT_EQ(s_->Row("SELECT coalesce(confere_peso_nota, '-') FROM coleta WHERE cd_coleta = 63"), "-");
  // 63's letter is residue for the statements: its residue item changes, its remark would be residue.
  EXPECT_EQ(Statuses(), (Texts{"611:C", "612:-", "6201:C", "6202:C", "621:-", "6301:-", "631:D"}));
  // Photo numbers and Imagem_n run on across both collections in the call (1, 2, 3), each under
  // Coletas\<collection>\<letter>\<item>. Only the recyclable remark from 62 is stored.
  EXPECT_EQ(Written(),
            (Texts{"foto 1/62/C:\\ERP\\Produtos\\Coletas\\62\\R\\6201\\Imagem_1.jpg/6201",
                   "foto 2/62/C:\\ERP\\Produtos\\Coletas\\62\\R\\6202\\Imagem_2.jpg/6202",
                   "foto 3/63/C:\\ERP\\Produtos\\Coletas\\63\\X\\6301\\Imagem_3.jpg/6301", "rec 6201/1/Sujo"}));
  EXPECT_EQ(s_->Files(), (Texts{"Produtos/Coletas/62/R/6201/Imagem_1.jpg", "Produtos/Coletas/62/R/6202/Imagem_2.jpg",
                                "Produtos/Coletas/63/X/6301/Imagem_3.jpg"}));
  EXPECT_EQ(File("Produtos/Coletas/62/R/6202/Imagem_2.jpg"), "LATA");
  EXPECT_FALSE(s_->LogFrom("Commit - Coleta 63 processada com êxito !").empty());
}

// The second photo fails to decode, so the whole call answers false. No file is left on disk, no
// row is written, and item statuses do not move.
TEST_F(CollectionUpload, AFailedCallLeavesNoFileAndNamesTheFilesItMeantToWrite) {
  // Counts the residue items that already have a status, so it can show afterwards that 612's 'C'
  // was not kept.
  const std::string before = s_->Row("SELECT count(*) FROM item_coleta_residuo WHERE status_mobile IS NOT NULL");
  // The second photo is no Base64: the first one's file never appears.
  ASSERT_EQ(s_->Upload(Upload({{.coleta = "61",
                                .tipo = "S",
                                .items = {{"612", "C"}},
                                .photos = {{"", Jpeg("BOA")}, {"", "%%não é base64%%"}}}}))
                .body,
            kFalse);
  EXPECT_EQ(s_->Files(), Texts{});
  EXPECT_EQ(Written(), Texts{});
  EXPECT_EQ(s_->Row("SELECT count(*) FROM item_coleta_residuo WHERE status_mobile IS NOT NULL"), before);
  const Texts log = s_->LogFrom("Gravando foto da coleta: 61 - Foto: C:\\ERP\\Produtos\\Coletas\\Imagem_1.jpg");
  // From the first photo line on there are five lines: the two delete lines name both files the
  // call planned, Imagem_1 and Imagem_2, even though the second was never written. Then comes an
  // "Erro: " line.
  ASSERT_EQ(log.size(), 5u) << testing::PrintToString(log);
  EXPECT_EQ(log[1], "Deletando arquivo : C:\\ERP\\Produtos\\Coletas\\61\\S\\Imagem_1.jpg");
  EXPECT_EQ(log[2], "Deletando arquivo : C:\\ERP\\Produtos\\Coletas\\61\\S\\Imagem_2.jpg");
  EXPECT_EQ(log[3].rfind("Erro: ", 0), 0u) << log[3];

  // Codes that name folders must be plain names: nothing is written outside, nothing stays.
  for (const Check& check : {Check{.coleta = "..", .tipo = "S", .photos = {{"", Jpeg("A")}}},
                             Check{.coleta = "61", .tipo = "../..", .photos = {{"", Jpeg("A")}}},
                             Check{.coleta = "62", .tipo = "R", .photos = {{"../../../fora", Jpeg("A")}}}}) {
    // A collection "..", a letter "../.." or an item "../../../fora" would each lead out of the
    // Coletas folder. Every one answers false and leaves no file and no row.
    SCOPED_TRACE(check.coleta + " " + check.tipo);
    EXPECT_EQ(s_->Upload(Upload({check})).body, kFalse);
    EXPECT_EQ(s_->Files(), Texts{});
    EXPECT_EQ(Written(), Texts{});
  }
}

// A body of JSON null, with no list, answers false and writes the "não associada" line exactly
// once.
TEST_F(CollectionUpload, JsonNullAnswersFalseWithItsLine) {
  EXPECT_EQ(s_->Upload("null").body, kFalse);
  EXPECT_EQ(s_->LogFrom("Lista Coleta conferido não associada!").size(), 1u);
}

}  // namespace
