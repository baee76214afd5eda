// SincronizarFotos over HTTP with real files in a temporary ERP folder: every type with its folder,
// file name and record; photos skipped with and without a line; a call that fails after photos were
// written; device codes that try to leave their folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "purchases_fixture.h"
#include "text/base64.h"
#include "transfer/converters.h"
#include "transfer/schema.h"

namespace {

namespace F = transfer::TFotos;
using Texts = std::vector<std::string>;

// First line each SincronizarFotos call writes; LogFrom returns the log from this line on.
constexpr const char* kOpening = "Criando variáveis para receber logísticas...";

// One photo to send. scanner carries the type prefix and its key, as in "ENTRADA471". The defaults
// are operator 12, content "JPEG" and no attachment name, in which case the attachment takes the
// file name.
struct PhotoRow {
  std::string scanner;
  std::string operador = "12";
  std::string bytes = "JPEG";
  std::string nomeArquivo = "";
};

// Builds TListaFotos JSON with one record per row. Every record has the same date and coordinates,
// and the content is Base64-encoded into FFoto.
std::string Photos(std::initializer_list<PhotoRow> photos) {
  transfer::List list(transfer::ClassId::TListaFotos);
  for (const PhotoRow& row : photos) {
    transfer::Record& foto = list.Add();
    foto.Set(F::FScanner, row.scanner);
    foto.Set(F::FCd_Operador, row.operador);
    foto.Set(F::FDt_Foto, "05/02/2026 10:00:00");
    foto.Set(F::FNome_Arquivo, row.nomeArquivo);
    foto.Set(F::FFoto, text::Base64Encode(row.bytes));
    foto.Set(F::FLatitude, "-22,9");
    foto.Set(F::FLongitude, "-47,06");
  }
  return transfer::ToJSON(&list);
}

class PhotoUpload : public ::testing::Test {
 protected:
  // Each test starts a fresh server with empty tables and folders.
  void SetUp() override { s_ = purchasestest::Start(); }

  rpctest::HttpReply Send(const std::string& json) { return s_->Upload("SincronizarFotos", json); }
  std::string File(const std::string& relative) { return testsupport::ReadFile(s_->erpFolder / relative); }
  // The dt_cadastro comparison shows as 1 in expected rows when the row was registered within the
  // last day.
  Texts Attachments() {
    return s_->Rows(
        "SELECT cd_dados_cadastrais_fornecedor, cd_fornecedor, tipo, chave, caminho, tipo_cadastro,"
        " dt_cadastro > localtimestamp - interval '1 day', cd_operador, nome_anexo"
        " FROM dados_cadastrais_fornecedor ORDER BY 1");
  }
  // Everything a failed call must leave untouched: no file, and no row in any of the four places a
  // photo can land.
  void ExpectNothingWritten(const std::string& name) {
    EXPECT_EQ(s_->Files(), Texts{}) << name;
    EXPECT_EQ(Attachments(), Texts{}) << name;
    EXPECT_EQ(s_->Row("SELECT count(*) FROM dados_cadastrais_cliente"), "0") << name;
    EXPECT_EQ(s_->Row("SELECT count(*) FROM imagem_produto"), "0") << name;
    EXPECT_EQ(s_->Row("SELECT count(*) FROM operador WHERE foto IS NOT NULL"), "0") << name;
  }

  std::unique_ptr<purchasestest::Server> s_;
};

// setval to 89 makes the next attachment number 90, so the five photos get 90 to 94 in the order
// sent. The receipt and the collection land under supplier 33, and FORNECE under its key 44.
// SERVTER's "5;44" splits into key 5 and supplier 44.
TEST_F(PhotoUpload, SupplierPhotosGoToTheSupplierFolderWithTheirAttachmentRows) {
  s_->Exec("SELECT setval('seq_dados_cad_fornecedor', 89)");
  const rpctest::HttpReply reply = Send(Photos({{"ENTRADA471", "12", "E-471"},
                                                {"COPAGAR880", "7", "P-880", "Boleto de janeiro"},
                                                {"FORNECE44"},
                                                {"COLETA_61"},
                                                {"SERVTER5;44", "12", "ST-5"}}));
  ASSERT_EQ(reply.body, "{\"result\":[true]}");

  EXPECT_EQ(s_->Files(), (Texts{"Dados/Fornecedor/33/90_ENTRADA_471.jpg", "Dados/Fornecedor/33/91_PAGAR_880.jpg",
                                "Dados/Fornecedor/33/93_FORNECEDOR_61.jpg", "Dados/Fornecedor/44/92_FORNECEDOR_44.jpg",
                                "Dados/Fornecedor/44/94_SERVTER_5_44.jpg"}));
  EXPECT_EQ(File("Dados/Fornecedor/33/90_ENTRADA_471.jpg"), "E-471");
  EXPECT_EQ(File("Dados/Fornecedor/44/94_SERVTER_5_44.jpg"), "ST-5");
  // Stored paths use the C:\ERP root with backslashes, while the files lie under erpFolder.
  // nome_anexo keeps a given name ("Boleto de janeiro") and otherwise repeats the file name.
  EXPECT_EQ(Attachments(),
            (Texts{"90|33|E|471|C:\\ERP\\Dados\\Fornecedor\\33\\90_ENTRADA_471.jpg|A|1|12|90_ENTRADA_471.jpg",
                   "91|33|P|880|C:\\ERP\\Dados\\Fornecedor\\33\\91_PAGAR_880.jpg|A|1|7|Boleto de janeiro",
                   "92|44|F|44|C:\\ERP\\Dados\\Fornecedor\\44\\92_FORNECEDOR_44.jpg|A|1|12|92_FORNECEDOR_44.jpg",
                   "93|33|C|61|C:\\ERP\\Dados\\Fornecedor\\33\\93_FORNECEDOR_61.jpg|A|1|12|93_FORNECEDOR_61.jpg",
                   "94|44|ST|5|C:\\ERP\\Dados\\Fornecedor\\44\\94_SERVTER_5_44.jpg|A|1|12|94_SERVTER_5_44.jpg"}));
  EXPECT_EQ(
      s_->LogFrom(kOpening),
      (Texts{kOpening, "Gravando Tipo: Entrada - 471 |Foto: C:\\ERP\\Dados\\Fornecedor\\33\\90_ENTRADA_471.jpg",
             "Gravando Tipo: C. Pagar - 880 |Foto: C:\\ERP\\Dados\\Fornecedor\\33\\91_PAGAR_880.jpg",
             "Gravando Tipo: Fornecedor - 44 |Foto: C:\\ERP\\Dados\\Fornecedor\\44\\92_FORNECEDOR_44.jpg",
             "Gravando Tipo: Coleta - 61 |Foto: C:\\ERP\\Dados\\Fornecedor\\33\\93_FORNECEDOR_61.jpg",
             "Gravando Tipo: Serviço de terceiro - 5;44 |Foto: C:\\ERP\\Dados\\Fornecedor\\44\\94_SERVTER_5_44.jpg",
             "Processo Finalizado.", "----------------------------"}));
}

// OPERADO names its file after the operator field (12), not its key 999. LGPDFOR33, NOTINLIST and
// SERV write no file, no row and no log line.
TEST_F(PhotoUpload, OperatorProductAndClientDocumentPhotosAndTypesPassedOver) {
  const rpctest::HttpReply reply = Send(Photos({{"OPERADO999", "12", "BIA"},
                                                {"PRODUTO9001", "12", "CANECA"},
                                                {"LGPDCLI55", "7", "TERMO"},
                                                {"LGPDFOR33"},
                                                {"NOTINLIST"},
                                                {"SERV"}}));
  ASSERT_EQ(reply.body, "{\"result\":[true]}");

  EXPECT_EQ(s_->Files(),
            (Texts{"Dados/55/3 - Termo LGPD/LGPD_55_1.jpg", "Operadores/Foto_12.jpg", "Produtos/1_Produto_9001.jpg"}));
  EXPECT_EQ(File("Operadores/Foto_12.jpg"), "BIA");
  EXPECT_EQ(s_->Rows("SELECT cd_operador, foto FROM operador ORDER BY 1"), (Texts{"7|", "12|Foto_12.jpg"}));
  EXPECT_EQ(s_->Rows("SELECT nreg, cd_cliente, caminho FROM dados_cadastrais_cliente"),
            (Texts{"1|55|C:\\ERP\\Dados\\55\\3 - Termo LGPD\\LGPD_55_1.jpg"}));
  // The product picture list reads CD_IMAGEM back: it leads to the file written.
  const std::string imagem = s_->Row(
      "SELECT cd_imagem FROM imagem_produto WHERE cd_produto = '9001' AND nreg = 1"
      " AND ao_excluida = 'N' AND tamanho_img = 'N' AND ao_mobile = 'S'");
  // The doubled backslash is part of the stored value, and ToLocal must still lead from it to the
  // written file.
  EXPECT_EQ(imagem, "C:\\ERP\\Produtos\\\\1_Produto_9001.jpg");
  const std::optional<files::LocalPath> local = s_->paths.ToLocal(imagem);
  ASSERT_TRUE(local);
  EXPECT_EQ(testsupport::ReadFile(local->path), "CANECA");
  EXPECT_EQ(Attachments(), Texts{});
  EXPECT_EQ(s_->LogFrom(kOpening),
            (Texts{kOpening, "Gravando Tipo: Operador - 999 |Foto: C:\\ERP\\Operadores\\Foto_12.jpg",
                   "Gravando Tipo: Produto - 9001 |Foto: C:\\ERP\\Produtos\\\\1_Produto_9001.jpg",
                   "Gravando Tipo: LGPD - Cliente - 55 |Foto: C:\\ERP\\Dados\\55\\3 - Termo LGPD\\LGPD_55_1.jpg",
                   "Processo Finalizado.", "----------------------------"}));
}

// Receipt 999 is unknown, collection 62 has no supplier and service 5 is registered with a
// supplier other than 33; these three leave no file, row or log line.
TEST_F(PhotoUpload, APhotoWithoutRecordOrWithABadPictureOrAFailingRowIsSkippedAndTheRestCommits) {
  // The client registration row the sequence's next value would take exists already.
  s_->Exec("INSERT INTO dados_cadastrais_cliente (nreg, cd_cliente, caminho) VALUES (1, 55, 'antigo')");
  const rpctest::HttpReply reply = Send(Photos({{"ENTRADA999"},
                                                {"COLETA_62"},
                                                {"SERVTER5;33"},
                                                {"ENTRADA471", "12", "E-471"},
                                                {"LGPDCLI55", "12", "TERMO"},
                                                {"FORNECE33", "12", "FORN"}}));
  ASSERT_EQ(reply.body, "{\"result\":[true]}");
  // A picture that is not Base64.
  std::string json = Photos({{"COPAGAR880"}});
  // Inserting right after the 9-character "FFoto":" prefix puts non-Base64 text before the encoded
  // content. The call still answers true and logs that photo as an error.
  const std::size_t foto = json.find("\"FFoto\":\"");
  ASSERT_NE(foto, std::string::npos);
  json.insert(foto + 9, "%%não é base64%%");
  ASSERT_EQ(Send(json).body, "{\"result\":[true]}");

  // The unknown receipt, the collection without supplier and the service of another supplier leave
  // no trace; the client document's row failed but its file stays, as the others.
  EXPECT_EQ(s_->Files(), (Texts{"Dados/55/3 - Termo LGPD/LGPD_55_1.jpg", "Dados/Fornecedor/33/1_ENTRADA_471.jpg",
                                "Dados/Fornecedor/33/2_FORNECEDOR_33.jpg"}));
  // The existing row keeps "antigo" because the new insert failed on the primary key.
  EXPECT_EQ(s_->Rows("SELECT nreg, caminho FROM dados_cadastrais_cliente"), (Texts{"1|antigo"}));
  // Numbers 1 and 2 show that the skipped photos took no supplier attachment number.
  EXPECT_EQ(s_->Rows("SELECT cd_dados_cadastrais_fornecedor, tipo, chave FROM dados_cadastrais_fornecedor ORDER BY 1"),
            (Texts{"1|E|471", "2|F|33"}));
  Texts log = s_->LogFrom(kOpening);
  // Opening line, the C. Pagar error, Processo Finalizado and the separator. The failed photo
  // still shows number 3, after 1 and 2.
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(
      log[1].rfind("ERRO - Tipo: C. Pagar - 880 |Foto: C:\\ERP\\Dados\\Fornecedor\\33\\3_PAGAR_880.jpg |Erro: ", 0), 0u)
      << log[1];
  // The first call's lines are read from the whole server log, starting at its first opening line.
  log = rpctest::LogTexts(*s_->server);
  const auto first = std::find(log.begin(), log.end(), kOpening);
  ASSERT_NE(first, log.end());
  const Texts call(first, first + 6);
  EXPECT_EQ(call[1], "Gravando Tipo: Entrada - 471 |Foto: C:\\ERP\\Dados\\Fornecedor\\33\\1_ENTRADA_471.jpg");
  EXPECT_EQ(call[2].rfind("ERRO - Tipo: LGPD - Cliente - 55 |Foto: C:\\ERP\\Dados\\55\\3 - Termo LGPD\\LGPD_55_1.jpg"
                          " |Erro: ",
                          0),
            0u)
      << call[2];
  // The error text carries the name of the violated constraint.
  EXPECT_NE(call[2].find("dados_cadastrais_cliente_pkey"), std::string::npos) << call[2];
  EXPECT_EQ(call[3], "Gravando Tipo: Fornecedor - 33 |Foto: C:\\ERP\\Dados\\Fornecedor\\33\\2_FORNECEDOR_33.jpg");
  EXPECT_EQ(call[4], "Processo Finalizado.");
}

// Each case: two photos written, then an error that ends the call.
struct Failure {
  const char* name;
  const char* setup;
  PhotoRow failing;
  const char* message;
};

// Each case sends an operator photo and a product photo before the failing one. The reply is false
// and nothing stays on disk or in tables. The log names both files deleted in write order, then
// one "Erro: " line with the case's message, then the separator.
TEST_F(PhotoUpload, AnErrorAfterTwoPhotosRollsBackNamesTheFilesBeforeTheErrorAndLeavesNone) {
  const Failure failures[] = {
      {"supplier lookup", "", {"ENTRADAabc"}, "numeric"},
      {"sequence", "DROP SEQUENCE seq_dados_cadastrais_cliente", {"LGPDCLI55"}, "seq_dados_cadastrais_cliente"},
      {"folder outside the ERP folders",
       "UPDATE parametro SET valor = 'D:\\Outro\\' WHERE chave = 'CAMINHO_DADOS_CLIENTE'",
       {"FORNECE33"},
       "Pasta fora das pastas do ERP: D:\\Outro\\"},
      {"missing parameter",
       "DELETE FROM parametro WHERE chave = 'CAMINHO_DADOS_CLIENTE'",
       {"COPAGAR880"},
       "Pasta fora das pastas do ERP"},
      {"document folder climbing out",
       "UPDATE documento_cadastro_cliente SET ds_documento = '..\\..\\..\\fora'",
       {"LGPDCLI55"},
       "Pasta fora das pastas do ERP"},
  };
  for (const Failure& failure : failures) {
    // Replaces the server built by SetUp, so each case starts clean; an empty setup runs no SQL.
    s_ = purchasestest::Start();
    if (*failure.setup) s_->Exec(failure.setup);
    EXPECT_EQ(Send(Photos({{"OPERADO", "12"}, {"PRODUTO9001", "7"}, failure.failing})).body, "{\"result\":[false]}")
        << failure.name;
    ExpectNothingWritten(failure.name);
    const Texts log = s_->LogFrom(kOpening);
    const auto deleting = std::find(log.begin(), log.end(), "Deletando arquivo : C:\\ERP\\Operadores\\Foto_12.jpg");
    ASSERT_NE(deleting, log.end()) << failure.name;
    // Exactly three lines follow the first deletion: the second deletion, the error and the
    // separator.
    EXPECT_EQ(Texts(deleting + 1, log.end()).size(), 3u) << failure.name;
    EXPECT_EQ(deleting[1], "Deletando arquivo : C:\\ERP\\Produtos\\\\1_Produto_9001.jpg") << failure.name;
    EXPECT_EQ(deleting[2].rfind("Erro: ", 0), 0u) << failure.name << ": " << deleting[2];
    EXPECT_NE(deleting[2].find(failure.message), std::string::npos) << failure.name << ": " << deleting[2];
    EXPECT_EQ(deleting[3], "----------------------------") << failure.name;
  }
}

// Codes with separators or ".." fail only their own photo, and the later product photo still goes
// in.
TEST_F(PhotoUpload, DeviceCodesThatAreNoPlainNamesAreThatPhotosErrorAndWriteNothingOutside) {
  // The folder above the ERP folder, where a climbing code would place its file.
  const std::filesystem::path outside = s_->erpFolder.path().parent_path();
  const rpctest::HttpReply reply = Send(Photos({{"OPERADO", "../../fora"},
                                                {"OPERADO", "..\\fora"},
                                                {"PRODUTO../../fora"},
                                                {"PRODUTOa/b"},
                                                {"LGPDCLI.."},
                                                {"LGPDCLI../../fora"},
                                                {"PRODUTO9001", "12", "OK"}}));
  ASSERT_EQ(reply.body, "{\"result\":[true]}");
  // Only the valid product photo left a file, numbered 3.
  EXPECT_EQ(s_->Files(), (Texts{"Produtos/3_Produto_9001.jpg"}));
  for (const std::filesystem::path& path :
       {s_->erpFolder / "3 - Termo LGPD", outside / "fora", outside / "3 - Termo LGPD"})
    EXPECT_FALSE(std::filesystem::exists(path)) << path;
  EXPECT_EQ(s_->Row("SELECT count(*) FROM operador WHERE foto IS NOT NULL"), "0");
  EXPECT_EQ(s_->Rows("SELECT cd_produto FROM imagem_produto"), Texts{"9001"});
  const Texts log = s_->LogFrom(kOpening);
  // Opening line, six errors, the product line, Processo Finalizado and the separator make 10.
  ASSERT_EQ(log.size(), 10u);
  for (std::size_t i = 1; i <= 6; ++i) EXPECT_EQ(log[i].rfind("ERRO - Tipo: ", 0), 0u) << log[i];
  EXPECT_NE(log[1].find("|Erro: Código de operador inválido: ../../fora"), std::string::npos) << log[1];
  EXPECT_NE(log[5].find("|Erro: Código de cliente inválido: .."), std::string::npos) << log[5];
}

// A null list returns false after the opening and one line, without the closing lines of a
// processed call.
TEST_F(PhotoUpload, NullGivesFalseWithItsLine) {
  EXPECT_EQ(Send("null").body, "{\"result\":[false]}");
  EXPECT_EQ(s_->LogFrom(kOpening), (Texts{kOpening, "Lista Fotos não associada!"}));
}

}  // namespace
