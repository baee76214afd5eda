// Files that appear only on commit, through an upload of the tests' own over HTTP: it writes a
// signature under a fixed name and a photo in a folder named by the device, inserts a row in one
// transaction, and fails when asked. A failed call leaves no new file and every earlier one intact;
// name parts that are not plain names are refused with nothing written.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <set>

#include "db/query.h"
#include "db/sql_text.h"
#include "db/transaction.h"
#include "file_fixture.h"
#include "files/staged_files.h"
#include "rpc_client.h"
#include "session/methods.h"
#include "text/base64.h"
#include "utility/utility_methods.h"

namespace fs = std::filesystem;

namespace {

// The folder parameter as the ERP keeps it: Windows form, trailing separator.
constexpr const char* kUploadFolder = "C:\\ERP\\Apropriacoes\\";

std::string Member(const rapidjson::Document& document, const char* name) {
  if (!document.HasMember(name) || !document[name].IsString()) throw std::runtime_error(std::string("falta ") + name);
  return {document[name].GetString(), document[name].GetStringLength()};
}

// {"codigo":..., "tipo":..., "assinatura":<Base64>, "foto":<Base64>, "falhar":true|false}
// Published under the name of the appropriation upload, whose shape it borrows, in the registry this
// test's server is built with: the real SincronizarApropriacao is not in it (tests/serviceorders).
void RegisterTestUpload(rpc::Registry& registry, const files::PathMap& paths) {
  session::Publish(registry, "SincronizarApropriacao", [paths](session::TServerMethods1& module, rpc::Call& call) {
    files::StagedFiles staged;  // discarded on every way out but the last line
    try {
      rapidjson::Document document;
      const std::string& json = call.Json("JSONOrdemServico");
      document.Parse(json.data(), json.size());
      if (document.HasParseError() || !document.IsObject()) throw std::runtime_error("JSON inválido");
      const std::string codigo = Member(document, "codigo");
      const std::string tipo = Member(document, "tipo");
      files::RequirePlainName("Código", codigo);
      files::RequirePlainName("Tipo", tipo);
      db::Transaction transaction(module.FDConnection());
      module.FDConnection().Execute("INSERT INTO apropriacao_teste (codigo) VALUES (" + db::QuotedStr(codigo) + ")");
      staged.Write(paths.ForDeviceName(kUploadFolder, "Assinatura_" + codigo),
                   utility::DecodeFile(Member(document, "assinatura")));
      staged.Write(paths.ForDeviceName(files::JoinErp(kUploadFolder, tipo), "Foto_" + codigo),
                   utility::DecodeFile(Member(document, "foto")));
      if (document.HasMember("falhar") && document["falhar"].IsTrue()) throw std::runtime_error("falha pedida");
      transaction.Commit();
      staged.Commit();
      return rpc::Result::Boolean(true);
    } catch (const std::exception& error) {
      module.P_Gera_Log(std::string("Erro: ") + error.what());
      return rpc::Result::Boolean(false);
    }
  });
}

class StagedUpload : public ::testing::Test {
 protected:
  void SetUp() override {
    files_ = filestest::StartFilesServer(RegisterTestUpload);
    files_->server->erp().Exec("CREATE TABLE apropriacao_teste (codigo varchar2(200))");
    fs::create_directories(files_->erpFolder / "Apropriacoes");
    fs::create_directory_symlink(outside_.path(), files_->erpFolder / "Apropriacoes" / "sair");
    client_ = std::make_unique<rpctest::HttpClient>(files_->server->http());
  }
  std::string Upload(const std::string& codigo, const std::string& tipo, const std::string& assinatura,
                     const std::string& foto, bool falhar) {
    auto quote = [](const std::string& text) {
      std::string out = "\"";
      for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
      }
      return out + "\"";
    };
    const std::string body = "{\"codigo\":" + quote(codigo) + ",\"tipo\":" + quote(tipo) + ",\"assinatura\":\"" +
                             text::Base64Encode(assinatura) + "\",\"foto\":\"" + text::Base64Encode(foto) +
                             "\",\"falhar\":" + (falhar ? "true" : "false") + "}";
    const rpctest::HttpReply reply =
        client_->Request("POST", "/datasnap/rest/TServerMethods1/%22SincronizarApropriacao%22/", body);
    EXPECT_EQ(reply.status, 200) << reply.body;
    return reply.body;
  }
  // Every file under the ERP folder and the outside folder, with its content.
  std::set<std::string> Files() const {
    std::set<std::string> found;
    for (const fs::path& root : {files_->erpFolder.path(), outside_.path()}) {
      for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file()) {
          found.insert(fs::relative(entry.path(), root).string() + "=" + testsupport::ReadFile(entry.path()));
        }
      }
    }
    return found;
  }
  int Rows() {
    auto connection = files_->server->erp().Connect();
    db::Query query(*connection);
    query.Open("SELECT COUNT(*) N FROM apropriacao_teste");
    return std::stoi(query.row(0).Text("N"));
  }

  testsupport::TempDir outside_;
  std::unique_ptr<filestest::FilesServer> files_;
  std::unique_ptr<rpctest::HttpClient> client_;
};

constexpr const char* kTrue = "{\"result\":[true]}";
constexpr const char* kFalse = "{\"result\":[false]}";

TEST_F(StagedUpload, AFailedResendUnderTheSameFixedNamesLeavesTheCommittedFilesAsTheyWere) {
  ASSERT_EQ(Upload("7", "Fotos", "assinatura 1", "foto 1", false), kTrue);
  const std::set<std::string> committed{"Apropriacoes/Assinatura_7=assinatura 1", "Apropriacoes/Fotos/Foto_7=foto 1"};
  EXPECT_EQ(Files(), committed);
  EXPECT_EQ(Rows(), 1);

  EXPECT_EQ(Upload("7", "Fotos", "assinatura 2", "foto 2", true), kFalse);
  EXPECT_EQ(Files(), committed) << "no temporary left, nothing overwritten";
  EXPECT_EQ(Rows(), 1);

  ASSERT_EQ(Upload("7", "Fotos", "assinatura 3", "foto 3", false), kTrue);
  EXPECT_EQ(Files(),
            (std::set<std::string>{"Apropriacoes/Assinatura_7=assinatura 3", "Apropriacoes/Fotos/Foto_7=foto 3"}));
  EXPECT_EQ(Rows(), 2);
}

TEST_F(StagedUpload, NamePartsThatAreNotPlainNamesWriteNothing) {
  ASSERT_EQ(Upload("1", "Fotos", "a", "b", false), kTrue);
  const std::set<std::string> before = Files();
  const struct {
    std::string codigo, tipo;
  } refused[] = {
      {"..", "Fotos"},      // climbing out
      {"/tmp/x", "Fotos"},  // an absolute path
      {"2", "sair"},        // a symlink out of the folder, after the signature was staged
      {"2", ".."},         {"2", "C:\\Windows"}, {"1", std::string(200, 'x')},  // too long
  };
  for (const auto& c : refused) {
    EXPECT_EQ(Upload(c.codigo, c.tipo, "novo", "novo", false), kFalse) << c.codigo << " " << c.tipo;
  }
  // A NUL is refused before the upload runs at all.
  const rpctest::HttpReply nul = client_->Request(
      "POST", "/datasnap/rest/TServerMethods1/%22SincronizarApropriacao%22/",
      R"({"codigo":"2\u0000x","tipo":"Fotos","assinatura":"bm92bw==","foto":"bm92bw==","falhar":false})");
  EXPECT_EQ(nul.status, 500);
  EXPECT_NE(nul.body.find("caractere nulo"), std::string::npos) << nul.body;
  EXPECT_EQ(Files(), before);
  EXPECT_TRUE(fs::is_empty(outside_.path()));
  EXPECT_EQ(Rows(), 1);
}

// Commit and Discard without any call around them, as an upload's commit and rollback hooks use them.
TEST(StagedFiles, CommitMovesInOrderAndDiscardLeavesNothing) {
  testsupport::TempDir root;
  const files::LocalPath target = *files::Inside(root.path(), "pasta/arquivo");
  {
    files::StagedFiles staged;
    staged.Write(target, "um");
    staged.Write(target, "dois");
    EXPECT_FALSE(fs::exists(target.path));
    EXPECT_EQ(staged.Targets(), (std::vector<fs::path>{target.path, target.path}));
    staged.Commit();
  }
  EXPECT_EQ(testsupport::ReadFile(target.path), "dois");
  {
    files::StagedFiles staged;
    staged.Write(target, "tres");
    staged.Discard();
    staged.Commit();  // nothing left to move
  }
  {
    files::StagedFiles staged;
    staged.Write(target, "quatro");
  }
  EXPECT_EQ(testsupport::ReadFile(target.path), "dois");
  EXPECT_EQ(std::distance(fs::directory_iterator(root / "pasta"), fs::directory_iterator()), 1);
}

}  // namespace
