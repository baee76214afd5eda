// The utility methods: pure ones directly, the database ones through the server.
#include <gtest/gtest.h>

#include <filesystem>

#include "rpc/call.h"
#include "rpc_client.h"
#include "test_server.h"
#include "text/ascii.h"
#include "text/utf8.h"
#include "utility/utility_methods.h"

namespace {

namespace fs = std::filesystem;
using rpctest::HttpClient;
using rpctest::RestPath;

// Each case holds the raw number, the area code used when the number lacks one, and the expected
// text.
struct FoneCase {
  const char* fone;
  const char* area;
  const char* expected;
};

// With a parenthesis, text before "(" is dropped, and the text after ")" is kept verbatim behind
// "(area) ", spaces and dashes included. Empty parentheses take the given area. Without one, an
// 8-character number gets the given area, and a longer one uses its first two characters. What
// follows is four characters, a dash and at most five more, so "3333-444" gives "3333--444" and
// extra characters are cut. A 3-character or empty input comes back unchanged.
TEST(FormataFone, FormatsTheDocumentedExamplesAndEdges) {
  for (const FoneCase& c :
       {FoneCase{"1133334444", "55", "(11) 3333-4444"}, FoneCase{"11999998888", "55", "(11) 9999-98888"},
        FoneCase{"33334444", "19", "(19) 3333-4444"}, FoneCase{"(11)3333-4444", "55", "(11) 3333-4444"},
        FoneCase{"()3333-4444", "21", "(21) 3333-4444"}, FoneCase{"123", "55", "123"}, FoneCase{"", "55", ""},
        FoneCase{"119999988887777", "55", "(11) 9999-98888"}, FoneCase{"(11)33334444", "55", "(11) 33334444"},
        FoneCase{"(11) 3333-4444", "55", "(11)  3333-4444"}, FoneCase{"(11)33-33-4444", "55", "(11) 33-33-4444"},
        FoneCase{"x(11)3333", "55", "(11) 3333"}, FoneCase{"3333-444", "19", "(19) 3333--444"},
        FoneCase{"(11", "19", "(11) "}}) {
    EXPECT_EQ(utility::FormataFone(c.fone, c.area), c.expected) << c.fone;
  }
}

// Reversal works on whole UTF-8 characters, so two-byte and four-byte characters keep their bytes
// in order.
TEST(ReverseString, ReversesCharactersNotBytes) {
  EXPECT_EQ(text::ReverseUtf8("abc"), "cba");
  EXPECT_EQ(text::ReverseUtf8(""), "");
  EXPECT_EQ(text::ReverseUtf8("ação😀"), "😀oãça");
}

// A name is accepted when it starts with a letter, continues with letters, digits, _, $ or #, and
// has at most one dotted prefix. Empty names, a leading digit, spaces, quotes, parentheses,
// semicolons, dashes and a dot at either end are refused.
TEST(ProximoCodigo, AcceptsOnlySequenceNames) {
  for (const char* good : {"SEQ_PEDIDO", "seq_pedido", "ERP.SEQ_PEDIDO", "S1$#"})
    EXPECT_TRUE(utility::IsSequenceName(good)) << good;
  for (const char* bad : {"", "1SEQ", "SEQ;DROP TABLE X", "SEQ PEDIDO", "A.B.C", ".SEQ", "SEQ.", "(SELECT 1)", "SEQ--",
                          "SEQ'", "\"SEQ\""}) {
    EXPECT_FALSE(utility::IsSequenceName(bad)) << bad;
  }
}

// The sequence starts at 41, so two calls answer "41" and then "42" as JSON strings. A name
// carrying extra SQL fails the name check with 500.
TEST(ProximoCodigo, ReturnsIncreasingValuesAndRefusesAnythingButANameOverTheWire) {
  rpctest::TestServer server;
  server.erp().Exec("CREATE SEQUENCE seq_rpc_teste START WITH 41");
  HttpClient client(server.http());
  EXPECT_EQ(client.Get(RestPath("ProximoCodigo", {"SEQ_RPC_TESTE"})).body, "{\"result\":[\"41\"]}");
  EXPECT_EQ(client.Get(RestPath("ProximoCodigo", {"SEQ_RPC_TESTE"})).body, "{\"result\":[\"42\"]}");
  rpctest::HttpReply reply = client.Get(RestPath("ProximoCodigo", {"SEQ_RPC_TESTE.NEXTVAL QTD FROM DUAL; SELECT 1"}));
  EXPECT_EQ(reply.status, 500);
  EXPECT_NE(reply.body.find("sequência inválido"), std::string::npos) << reply.body;
  // A name that is no sequence: the database's error reaches the caller.
  EXPECT_EQ(client.Get(RestPath("ProximoCodigo", {"SEQ_QUE_NAO_EXISTE"})).status, 500);
}

TEST(ChecaParametro, ReadsBothFormsAndAnswersEmptyForMissingOnes) {
  rpctest::TestServer server;
  // The rows cover the three forms: a short value only, a long value, and an empty long value.
  server.erp().Exec(
      "INSERT INTO parametro (chave, ds_parametro, valor, valor_longo) VALUES "
      "('CURTO', 'Curto', 'V1', NULL), ('LONGO', 'Longo', 'V2', 'texto longo'), ('VAZIO', 'Vazio', 'V3', '');"
      "UPDATE parametros SET caminho_imagem = 'C:\\Imagens'");
  HttpClient client(server.http());
  // With the second argument false or 0, a non-empty long value wins, as for LONGO. Otherwise the
  // short value comes back, so VAZIO falls back to V3. A key with a quote is looked up normally
  // and, missing, answers "".
  EXPECT_EQ(client.Get(RestPath("Checa_Parametro", {"CURTO", "false", "null"})).body, "{\"result\":[\"V1\"]}");
  EXPECT_EQ(client.Get(RestPath("Checa_Parametro", {"LONGO", "0", ""})).body, "{\"result\":[\"texto longo\"]}");
  EXPECT_EQ(client.Get(RestPath("Checa_Parametro", {"VAZIO", "false", ""})).body, "{\"result\":[\"V3\"]}");
  EXPECT_EQ(client.Get(RestPath("Checa_Parametro", {"O'NAO", "false", ""})).body, "{\"result\":[\"\"]}");
  // With true, the value comes from the caminho_imagem column that the setup filled. Its backslash
  // comes back escaped in the JSON.
  EXPECT_EQ(client.Get(RestPath("Checa_Parametro", {"CAMINHO_IMAGEM", "true", ""})).body,
            "{\"result\":[\"C:\\\\Imagens\"]}");
  EXPECT_EQ(client.Get(RestPath("Checa_Parametro", {"NAO_EXISTE", "1", ""})).body, "{\"result\":[\"\"]}");
  // The second argument accepts false, 0, true and 1 here, and any other text makes the call fail
  // with 500.
  EXPECT_EQ(client.Get(RestPath("Checa_Parametro", {"CURTO", "talvez", ""})).status, 500);
  const std::string log = server.Log();
  // The key's line break is written escaped: one event, one line.
  EXPECT_NE(log.find("Parâmetro não encontrado :\\r\"O'NAO\""), std::string::npos) << log;
  EXPECT_NE(log.find("O parâmetro NAO_EXISTE não existe!"), std::string::npos) << log;
}

// Only files directly inside the folder are deleted, and subfolders keep their files.
TEST(RemoveArquivo, EmptiesTheFolderButKeepsSubfolders) {
  testsupport::TempDir dir;
  testsupport::WriteFile(dir / "a.jpg", "a");
  testsupport::WriteFile(dir / "b.txt", "b");
  testsupport::WriteFile(dir / "sub" / "c.txt", "c");
  utility::RemoveArquivo(dir.path());
  EXPECT_FALSE(fs::exists(dir / "a.jpg"));
  EXPECT_FALSE(fs::exists(dir / "b.txt"));
  EXPECT_TRUE(fs::exists(dir / "sub" / "c.txt"));
  utility::RemoveArquivo(dir / "nao-existe");  // nothing happens
}

// A remote call may empty only a folder one level below the home's Imagem_Mobile. Imagem_Mobile
// itself, deeper folders, other folders, paths climbing out with .. under either separator,
// absolute paths elsewhere and an empty path all fail with 500.
TEST(RemoveArquivo, CalledRemotelyEmptiesOnlyPerOperatorPictureFolders) {
  rpctest::TestServer server({{}, {}, false});
  testsupport::TempDir outside;
  testsupport::WriteFile(outside / "keep.txt", "k");
  const fs::path home = server.home();
  for (const fs::path& kept :
       {home / "Imagem_Mobile" / "1" / "p.jpg", home / "Imagem_Mobile" / "7" / "q.jpg",
        home / "Imagem_Mobile" / "solto.jpg", home / "config.ini", home / "LOG" / "Log_1_2026.txt",
        home / "Relatorio" / "r.pdf", home / "Imagem_Mobile" / "1" / "sub" / "s.jpg"}) {
    testsupport::WriteFile(kept, "x");
  }
  // The link inside Imagem_Mobile leads to LOG, so the call must refuse it rather than follow it
  // into the log folder.
  fs::create_directory_symlink(home / "LOG", home / "Imagem_Mobile" / "atalho");
  HttpClient client(server.http());
  for (const std::string& refused :
       {outside.path().string(), home.string(), std::string("../"), std::string(""), std::string("LOG"),
        std::string("LOG/"), (home / "LOG").string(), std::string("Relatorio"), std::string("."),
        std::string("Imagem_Mobile"), std::string("Imagem_Mobile/"), std::string("Imagem_Mobile/1/sub"),
        std::string("Imagem_Mobile/../LOG"), std::string("Imagem_Mobile\\..\\LOG"), std::string("Imagem_Mobile/atalho"),
        (home / "Imagem_Mobile" / ".." / "..").string()}) {
    EXPECT_EQ(client.Get(RestPath("RemoveArquivo", {refused})).status, 500) << refused;
  }
  EXPECT_TRUE(fs::exists(outside / "keep.txt"));
  // After every refused call, each file, including those in the allowed folders, is still present.
  for (const char* kept : {"config.ini", "LOG/Log_1_2026.txt", "Relatorio/r.pdf", "Imagem_Mobile/solto.jpg",
                           "Imagem_Mobile/1/p.jpg", "Imagem_Mobile/1/sub/s.jpg"}) {
    EXPECT_TRUE(fs::exists(home / kept)) << kept;
  }
  // The relative per-operator form empties that folder's files and keeps its sub folder.
  EXPECT_EQ(client.Get(RestPath("RemoveArquivo", {"Imagem_Mobile/1"})).status, 200);
  EXPECT_FALSE(fs::exists(home / "Imagem_Mobile" / "1" / "p.jpg"));
  EXPECT_TRUE(fs::exists(home / "Imagem_Mobile" / "1" / "sub" / "s.jpg"));
  // The form the picture lists build: the full path with Windows separators.
  EXPECT_EQ(client.Get(RestPath("RemoveArquivo", {(home / "Imagem_Mobile").string() + "\\7\\"})).status, 200);
  EXPECT_FALSE(fs::exists(home / "Imagem_Mobile" / "7" / "q.jpg"));
}

// CR LF breaks are skipped, and empty input decodes to empty. Missing padding, a character outside
// the alphabet, or = before the end throws runtime_error.
TEST(DecodeFile, DecodesBase64AndRefusesAnythingElse) {
  EXPECT_EQ(utility::DecodeFile("SGVsbG8="), "Hello");
  EXPECT_EQ(utility::DecodeFile("SGVs\r\nbG8h"),
            "Hell"
            "o!");
  EXPECT_EQ(utility::DecodeFile(""), "");
  EXPECT_THROW(utility::DecodeFile("SGVsbG8"), std::runtime_error);
  EXPECT_THROW(utility::DecodeFile("SGV*bG8="), std::runtime_error);
  EXPECT_THROW(utility::DecodeFile("SG=sbG8="), std::runtime_error);
}

TEST(MudaSQL, AcceptsTwoTextsAndDoesNothing) {
  rpctest::TestServer server({{}, {}, false});
  HttpClient client(server.http());
  // The call is accepted and answers with an empty result list.
  EXPECT_EQ(client.Get(RestPath("MudaSQL", {"DELETE FROM X", "1"})).body, "{\"result\":[]}");
}

}  // namespace
