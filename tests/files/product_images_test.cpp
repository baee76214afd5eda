// The product picture list over HTTP: the newest mobile picture of each product, recompressed from
// real files in a temporary ERP folder mapped from C:\ERP, the working folder per operator, and
// the per-picture errors that let the list go on.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "file_fixture.h"
#include "list_client.h"
#include "rpc_client.h"
#include "transfer/schema.h"

namespace fs = std::filesystem;

namespace {

using filestest::FromBase64;
using filestest::JpegFile;
using filestest::PngFile;
using testsupport::WriteFile;
namespace TImagem = transfer::TImagem_Produto;

// Operator 1 sells the products of group 10 from stock 1; operator 2 has no group.
constexpr const char* kCatalogue =
    "INSERT INTO operador (cd_operador, no_operador, ao_mobile, ao_ativo, cd_estoque)"
    " VALUES (1, 'Ana', 'S', 'S', 1), (2, 'Bruno', 'S', 'S', 1);"
    "INSERT INTO grupo (cd_grupo, ds_grupo) VALUES (10, 'Bebidas'), (20, 'Outros');"
    "INSERT INTO grupo_mobile (cd_grupo, cd_operador) VALUES (10, 1);"
    "INSERT INTO produto (cd_produto, cd_grupo, ativo, ao_envia_mobile) VALUES"
    " ('P1', 10, 'S', 'S'), ('P2', 10, 'S', 'S'), ('P3', 10, 'S', 'S'), ('P4', 10, 'S', 'S'), ('P5', 10, 'S', 'S'),"
    " ('P6', 10, 'S', 'S'), ('P7', 10, 'S', 'S'), ('P8', 10, 'S', 'S'), ('P9', 10, 'S', 'N'), ('P10', 10, 'S', 'S'),"
    " ('P11', 20, 'S', 'S');"
    "INSERT INTO produto_estoque (cd_estoque, cd_produto) SELECT 1, cd_produto FROM produto;"
    "INSERT INTO imagem_produto (nreg, cd_produto, cd_imagem, ao_excluida) VALUES"
    " (1, 'P1', 'C:\\ERP\\Imagens\\p1_velha.jpg', 'N'),"
    " (2, 'P1', 'C:\\ERP\\Imagens\\p1.jpg', 'N'),"
    " (3, 'P1', 'C:\\ERP\\Imagens\\p1_excluida.jpg', 'S'),"
    " (4, 'P2', 'C:\\ERP\\Imagens\\p2.png', 'N'),"
    " (5, 'P3', 'C:\\ERP\\Imagens\\sumiu.jpg', 'N'),"
    " (6, 'P4', 'C:\\ERP\\Imagens\\p4.jpeg', 'N'),"
    " (7, 'P5', 'C:\\ERP\\A\\foto.jpg', 'N'),"
    " (8, 'P6', 'c:/erp/B/foto.jpg', 'N'),"
    " (9, 'P7', 'E:\\Outro\\p7.jpg', 'N'),"
    " (10, 'P8', 'C:\\ERP\\Imagens\\sair\\p8.jpg', 'N'),"
    " (11, 'P9', 'C:\\ERP\\Imagens\\p1.jpg', 'N'),"
    " (12, 'P11', 'C:\\ERP\\Imagens\\p1.jpg', 'N')";

// Order matters: the server must exist before the catalogue is executed. p4.jpeg holds PNG bytes
// under a JPEG name, and p8 lies outside the ERP folder, reached only through the Imagens/sair
// symlink.
class ProductImages : public ::testing::Test {
 protected:
  void SetUp() override {
    files_ = filestest::StartFilesServer();
    files_->server->erp().Exec(kCatalogue);
    const testsupport::TempDir& erp = files_->erpFolder;
    WriteFile(erp / "Imagens/p1_velha.jpg", JpegFile(8, 8, 1));
    WriteFile(erp / "Imagens/p1.jpg", JpegFile(64, 48, 2));
    WriteFile(erp / "Imagens/p1_excluida.jpg", JpegFile(40, 40, 3));
    WriteFile(erp / "Imagens/p2.png", PngFile(10, 6, 4));
    WriteFile(erp / "Imagens/p4.jpeg", PngFile(5, 5, 5));
    WriteFile(erp / "A/foto.jpg", JpegFile(12, 12, 6));
    WriteFile(erp / "B/foto.jpg", JpegFile(20, 20, 7));
    WriteFile(outside_ / "p8.jpg", JpegFile(9, 9, 8));
    fs::create_directory_symlink(outside_.path(), erp / "Imagens/sair");
    client_ = std::make_unique<rpctest::HttpClient>(files_->server->http());
  }
  // Calls the list method with the operator code, the form ("I" for pictures, "T" for the count)
  // and two further fixed arguments.
  liststest::ListAnswer Imagens(const std::string& vCd_Operador, const std::string& vTipo) {
    return liststest::CallList(*client_, "GetJSONListaImagem_Produto", {vCd_Operador, vTipo, "1", "100"},
                               transfer::TListaImagem_Produto::Class);
  }
  // The per-operator folder under the server's home that the list method prepares and fills.
  fs::path WorkingFolder(const std::string& code) const { return files_->server->home() / "Imagem_Mobile" / code; }

  testsupport::TempDir outside_;
  std::unique_ptr<filestest::FilesServer> files_;
  std::unique_ptr<rpctest::HttpClient> client_;
};

// Later elements with the same product code overwrite earlier ones, so a duplicate would show up
// as a smaller map.
std::map<std::string, const transfer::Record*> ByProduct(const transfer::List& list) {
  std::map<std::string, const transfer::Record*> byProduct;
  for (const transfer::Record* element : list.items()) byProduct[element->Get(TImagem::FCd_Produto)] = element;
  return byProduct;
}

// Eight products are expected, P1 to P8. P9 is not flagged for mobile, P10 has no picture row, and
// P11 is in group 20, which operator 1 does not sell. P1 takes row 2: row 3 is marked deleted and
// row 1 has a lower nreg.
TEST_F(ProductImages, EachProductGetsItsNewestPictureRecompressedOrAnEmptyOne) {
  const liststest::ListAnswer answer = Imagens("1", "I");
  ASSERT_EQ(answer.status, 200) << answer.body;
  ASSERT_TRUE(answer.list);
  auto byProduct = ByProduct(*answer.list);
  ASSERT_EQ(byProduct.size(), 8u) << answer.body;
  for (const char* left : {"P9", "P10", "P11"}) EXPECT_FALSE(byProduct.count(left)) << left;

  // The newest qualifying picture, re-encoded as a smaller JPEG that decodes.
  const std::string p1 = FromBase64(byProduct["P1"]->Get(TImagem::FImagem));
  const files::Picture picture = files::DecodeJpeg(p1);
  EXPECT_EQ(picture.width, 64);
  EXPECT_EQ(picture.height, 48);
  // The source was encoded at quality 95, so a smaller result shows the picture really was
  // recompressed.
  EXPECT_LT(p1.size(), JpegFile(64, 48, 2).size());
  // The element carries the same bytes as the copy written to the working folder.
  EXPECT_EQ(p1, testsupport::ReadFile(WorkingFolder("1") / "p1.jpg"));

  // ".png" in lower case is a PNG, written again with the same pixels.
  const std::string p2 = FromBase64(byProduct["P2"]->Get(TImagem::FImagem));
  // PNG is lossless, so the pixels must match exactly.
  EXPECT_EQ(files::DecodePng(p2).pixels, filestest::Pattern(10, 6, 4, 4).pixels);

  // Two products whose files share a name: each element holds the copy made for it.
  EXPECT_EQ(files::DecodeJpeg(FromBase64(byProduct["P5"]->Get(TImagem::FImagem))).width, 12);
  EXPECT_EQ(files::DecodeJpeg(FromBase64(byProduct["P6"]->Get(TImagem::FImagem))).width, 20);
  // P5 and P6 both copy to foto.jpg, and one overwrites the other. Either width is accepted, so
  // each element must carry the bytes made for it rather than read them back.
  const int copyWidth = files::DecodeJpeg(testsupport::ReadFile(WorkingFolder("1") / "foto.jpg")).width;
  EXPECT_TRUE(copyWidth == 12 || copyWidth == 20) << copyWidth;

  // Missing, unreadable, outside the mapped folders: empty, the list goes on.
  for (const char* empty : {"P3", "P4", "P7", "P8"}) {
    EXPECT_EQ(byProduct[empty]->Get(TImagem::FImagem), "") << empty;
    EXPECT_FALSE(byProduct[empty]->Get(TImagem::FLinha).empty()) << empty;
  }
  std::vector<std::string> lines = liststest::Column(*answer.list, TImagem::FLinha);
  // Sorting by value rather than by text keeps "10" after "2". The result 1 to 8 means one line
  // per element with no gaps.
  std::sort(lines.begin(), lines.end(),
            [](const std::string& a, const std::string& b) { return std::stoi(a) < std::stoi(b); });
  EXPECT_EQ(lines, (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8"}));
  // Pictures that fail leave no copy in the working folder.
  EXPECT_FALSE(fs::exists(WorkingFolder("1") / "p4.jpeg"));
  EXPECT_FALSE(fs::exists(WorkingFolder("1") / "p8.jpg"));
}

// Every picture logs "Obtendo imagem" with its line number. A missing file (sumiu) must log
// nothing else. The only problem lines expected are P4's codec error and the two out-of-folder
// refusals.
TEST_F(ProductImages, LogsEachPictureAndOnlyTheFailuresThatAreNotMissingFiles) {
  const liststest::ListAnswer answer = Imagens("1", "I");
  ASSERT_EQ(answer.status, 200) << answer.body;
  const std::string p3Line = ByProduct(*answer.list)["P3"]->Get(TImagem::FLinha);
  const std::vector<std::string> log = liststest::LogTexts(*files_->server);
  EXPECT_NE(std::find(log.begin(), log.end(), p3Line + " - Obtendo imagem: C:\\ERP\\Imagens\\sumiu.jpg do produto: P3"),
            log.end());
  std::vector<std::string> problems;
  for (const std::string& line : log) {
    if (line.find("sumiu") != std::string::npos && line.find("Obtendo imagem") == std::string::npos) {
      problems.push_back(line);
    }
    if (line.rfind("Erro na imagem: ", 0) == 0 || line.rfind("Imagem fora", 0) == 0) problems.push_back(line);
  }
  ASSERT_EQ(problems.size(), 3u) << ::testing::PrintToString(problems);
  // After sorting, "Erro" comes before "Imagem", and within the refusals the C: path comes before
  // the E: path.
  std::sort(problems.begin(), problems.end());
  EXPECT_EQ(problems[0].rfind("Erro na imagem: C:\\ERP\\Imagens\\p4.jpeg - JPEG: ", 0), 0u) << problems[0];
  EXPECT_EQ(problems[1], "Imagem fora das pastas do ERP: C:\\ERP\\Imagens\\sair\\p8.jpg");
  EXPECT_EQ(problems[2], "Imagem fora das pastas do ERP: E:\\Outro\\p7.jpg");
  EXPECT_EQ(log[log.size() - 2], "Atualização de imagens de produto - Processo Finalizado.");
  EXPECT_EQ(log.back(), "----------------------------");
}

// The count form empties the top level of the working folder but keeps subfolders and their files.
// It reports the eight qualifying pictures in a single element with no picture data.
TEST_F(ProductImages, CountFormCountsAndStillEmptiesTheWorkingFolder) {
  WriteFile(WorkingFolder("1") / "antiga.jpg", "x");
  WriteFile(WorkingFolder("1") / "sub" / "fica.jpg", "x");
  const liststest::ListAnswer count = Imagens("1", "T");
  ASSERT_EQ(count.status, 200) << count.body;
  ASSERT_EQ(count.list->items().size(), 1u);
  const transfer::Record& element = *count.list->items()[0];
  EXPECT_EQ(element.Get(TImagem::FQtd_Imagem), "8");
  EXPECT_EQ(element.Get(TImagem::FImagem), "");
  EXPECT_FALSE(fs::exists(WorkingFolder("1") / "antiga.jpg"));
  EXPECT_TRUE(fs::exists(WorkingFolder("1") / "sub" / "fica.jpg"));
  EXPECT_FALSE(fs::exists(WorkingFolder("1") / "p1.jpg")) << "the count form prepares no picture";
  const std::vector<std::string> log = liststest::LogTexts(*files_->server);
  EXPECT_NE(std::find(log.begin(), log.end(), "Preparando para receber imagens. Total: 8"), log.end());
}

// Operator 2 sells no group, so there are no rows. The answer holds a null list and no working
// folder is created.
TEST_F(ProductImages, NoRowsNoListAndNoFolder) {
  const liststest::ListAnswer answer = Imagens("2", "I");
  ASSERT_EQ(answer.status, 200) << answer.body;
  EXPECT_EQ(answer.body, "{\"result\":[null]}");
  EXPECT_FALSE(fs::exists(WorkingFolder("2")));
}

// Each code that is not a plain name fails with status 500 and leaves the existing file in
// Imagem_Mobile untouched. A message is logged, and a later valid call still succeeds.
TEST_F(ProductImages, AnOperatorCodeThatIsNotPlainTouchesNoFile) {
  WriteFile(files_->server->home() / "Imagem_Mobile" / "guardada.jpg", "x");
  for (const char* code : {"..", "../..", "/tmp"}) {
    const liststest::ListAnswer answer = Imagens(code, "I");
    EXPECT_EQ(answer.status, 500) << code << answer.body;
  }
  EXPECT_TRUE(fs::exists(files_->server->home() / "Imagem_Mobile" / "guardada.jpg"));
  EXPECT_FALSE(files_->server->Log().empty());
  // The session goes on working.
  EXPECT_EQ(Imagens("1", "T").status, 200);
}

}  // namespace
