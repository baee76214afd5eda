// The upload mechanism over HTTP: a test upload (published under an upload name of the catalogue)
// writes one row per record, swallowing one record's database error in its savepoint, and a file of
// a fixed name per record; the hooks run once on commit or once on rollback, failure and abort, and
// the file appears only when the call commits.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <set>

#include "db/query.h"
#include "journal/journal.h"
#include "text/json_depth.h"
#include "list_client.h"
#include "rpc_client.h"
#include "session/methods.h"
#include "test_server.h"
#include "tests/support/erp_database.h"
#include "transfer/converters.h"
#include "uploads/upload.h"

namespace {

namespace TPedido = transfer::TPedido;

struct HookCounts {
  std::atomic<int> committed{0}, rolledBack{0}, failed{0};
};

// Each TPedido becomes a row of TESTE_UPLOAD (its FCd_Cliente as the number); FStatus "R" asks for a
// rollback, "F" fails the work, FObservacao "prepare" fails the preparation.
class TestUpload final : public uploads::Upload {
 public:
  TestUpload(HookCounts& counts, bool failPrepare, std::filesystem::path folder)
      : counts_(counts), failPrepare_(failPrepare), folder_(std::move(folder)) {}
  void Prepare(uploads::Context& context) override {
    context.AfterCommit([this] { ++counts_.committed; });
    context.OnRollback([this] { ++counts_.rolledBack; });
    context.OnFailure([this, &context] {
      ++counts_.failed;
      context.Log("Antes da linha de erro");
    });
    if (failPrepare_) throw std::runtime_error("preparação falhou");
  }
  uploads::Outcome Work(uploads::Context& context, transfer::List& list) override {
    bool rollback = false;
    for (const transfer::Record* record : list.items()) {
      const std::string& value = record->Get(TPedido::FCd_Cliente);
      context.Record(
          [&] {
            db::Query(context.connection())
                .Execute("INSERT INTO TESTE_UPLOAD (VALOR) VALUES (:V)", {{"V", db::Value::Text(value)}});
            // A fixed name, as a signature has: the last record of a committed call wins.
            context.Files().Write({folder_, folder_ / "Assinatura"}, value);
          },
          [&](const db::Error&) { context.Log("Registro recusado: " + value); });
      if (record->Get(TPedido::FStatus) == "F") throw std::runtime_error("falha no registro " + value);
      rollback = rollback || record->Get(TPedido::FStatus) == "R";
    }
    if (rollback) return {false, {}};
    return {true, "Teste gravado com sucesso !"};
  }

 private:
  HookCounts& counts_;
  bool failPrepare_;
  std::filesystem::path folder_;
};

class UploadMechanism : public ::testing::Test {
 protected:
  void SetUp() override {
    rpctest::TestServerOptions options;
    options.registry = [this](rpc::Registry& registry) {
      session::Publish(registry, "SincronizarColeta", [this](session::TServerMethods1& module, rpc::Call& call) {
        const std::string& json = call.Json("JSONColetaConferido");
        TestUpload upload(counts_, json.find("prepare") != std::string::npos,
                          std::filesystem::canonical(folder_.path()));
        static const uploads::Description description{
            "SincronizarColeta", "Abrindo o teste...", "Lista Teste não associada!",
            transfer::ClassId::TListaPedido};
        return rpc::Result::Boolean(uploads::Run(module, call, description, upload));
      });
      // The same upload published as the uploads are: its body is checked by the parse of its list.
      uploads::Publish(registry, "SincronizarCompra", [this](session::TServerMethods1& module, rpc::Call& call) {
        TestUpload upload(counts_, false, std::filesystem::canonical(folder_.path()));
        static const uploads::Description description{"SincronizarCompra", "Abrindo o teste...",
                                                      "Lista Teste não associada!", transfer::ClassId::TListaPedido};
        return rpc::Result::Boolean(uploads::Run(module, call, description, upload));
      });
    };
    server_ = std::make_unique<rpctest::TestServer>(options);
    server_->erp().Exec("CREATE TABLE teste_upload (valor numeric NOT NULL CHECK (valor > 0))");
    client_ = std::make_unique<rpctest::HttpClient>(server_->http());
  }

  static std::string Lista(const std::string& valor, const std::string& observacao) {
    transfer::List lista(transfer::ClassId::TListaPedido);
    transfer::Record& r = lista.Add();
    r.Set(TPedido::FCd_Cliente, valor);
    r.Set(TPedido::FObservacao, observacao);
    return transfer::ToJSON(&lista);
  }

  rpctest::HttpReply Send(std::initializer_list<std::pair<const char*, const char*>> records,
                          const char* observacao = "") {
    transfer::List lista(transfer::ClassId::TListaPedido);
    for (const auto& [valor, status] : records) {
      transfer::Record& r = lista.Add();
      r.Set(TPedido::FCd_Cliente, valor);
      r.Set(TPedido::FStatus, status);
      r.Set(TPedido::FObservacao, observacao);
    }
    return client_->Request("POST", "/datasnap/rest/TServerMethods1/%22SincronizarColeta%22/",
                            transfer::ToJSON(&lista));
  }
  std::string Rows() {
    auto connection = server_->erp().Connect();
    db::Query query(*connection);
    query.Open("SELECT string_agg(valor::text, ',' ORDER BY valor) FROM teste_upload", {}, db::Sql::kNative);
    return query.row(0).Text("STRING_AGG");
  }

  // What the folder holds: "name=content" per file, in name order.
  std::string Files() {
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.path()))
      files.insert(entry.path().filename().string() + "=" + testsupport::ReadFile(entry.path()));
    std::string text;
    for (const std::string& file : files) text += (text.empty() ? "" : ",") + file;
    return text;
  }

  HookCounts counts_;
  testsupport::TempDir folder_;
  std::unique_ptr<rpctest::TestServer> server_;
  std::unique_ptr<rpctest::HttpClient> client_;
};

TEST_F(UploadMechanism, OneRefusedRecordIsSwallowedInItsSavepoint) {
  rpctest::HttpReply reply = Send({{"1", ""}, {"-5", ""}, {"abc", ""}, {"3", ""}});
  ASSERT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(reply.body, "{\"result\":[true]}");
  EXPECT_EQ(Rows(), "1,3");
  const std::vector<std::string> log = liststest::LogTexts(*server_);
  const std::vector<std::string> tail(log.end() - 6, log.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"Abrindo o teste...", "Registro recusado: -5", "Registro recusado: abc",
                                            "Teste gravado com sucesso !", "Processo Finalizado.",
                                            "----------------------------"}));
  EXPECT_EQ(counts_.committed, 1);
  EXPECT_EQ(counts_.rolledBack, 0);
}

TEST_F(UploadMechanism, HooksRunOnceByHowTheCallEnds) {
  const struct {
    const char* name;
    std::function<rpctest::HttpReply()> send;
    int status;
    const char* body;  // "" when the error text is not fixed
    int committed, rolledBack, failed;
    const char* rows;
    const char* files;  // the committed call's file, untouched by every call after it
  } cases[] = {
      {"committed",
       [&] {
         return Send({{"2", ""}});
       },
       200, "{\"result\":[true]}", 1, 0, 0, "2", "Assinatura=2"},
      {"rolled back by the method's rule",
       [&] {
         return Send({{"4", ""}, {"5", "R"}});
       },
       200, "{\"result\":[false]}", 0, 1, 0, "2", "Assinatura=2"},
      {"work failed",
       [&] {
         return Send({{"6", ""}, {"7", "F"}});
       },
       200, "{\"result\":[false]}", 0, 1, 1, "2", "Assinatura=2"},
      {"preparation aborted",
       [&] {
         return Send({{"8", ""}}, "prepare");
       },
       500, "", 0, 1, 1, "2", "Assinatura=2"},
      {"no list",
       [&] { return client_->Request("POST", "/datasnap/rest/TServerMethods1/%22SincronizarColeta%22/", "null"); }, 200,
       "{\"result\":[false]}", 0, 1, 0, "2", "Assinatura=2"},
  };
  for (const auto& c : cases) {
    counts_.committed = 0;
    counts_.rolledBack = 0;
    counts_.failed = 0;
    rpctest::HttpReply reply = c.send();
    EXPECT_EQ(reply.status, c.status) << c.name << ": " << reply.body;
    if (*c.body) {
      EXPECT_EQ(reply.body, c.body) << c.name;
    }
    EXPECT_EQ(counts_.committed, c.committed) << c.name;
    EXPECT_EQ(counts_.rolledBack, c.rolledBack) << c.name;
    EXPECT_EQ(counts_.failed, c.failed) << c.name;
    EXPECT_EQ(Rows(), c.rows) << c.name;
    EXPECT_EQ(Files(), c.files) << c.name;  // no temporary left either
  }
  const std::vector<std::string> log = liststest::LogTexts(*server_);
  // The failure hooks write before the error line of either error path.
  for (const char* error : {"SincronizarColeta - Erro:preparação falhou", "Erro: falha no registro 7"}) {
    const auto found = std::find(log.begin(), log.end(), error);
    ASSERT_NE(found, log.end()) << error;
    ASSERT_NE(found, log.begin());
    EXPECT_EQ(*(found - 1), "Antes da linha de erro") << error;
  }
  EXPECT_NE(std::find(log.begin(), log.end(), "Lista Teste não associada!"), log.end());
}

// An upload's request body gets the checks every method's body gets at binding, in the one parse that
// reads its list: the same answer, before the upload writes a log line or opens its transaction. The
// journal keeps the refused call with its error.
TEST_F(UploadMechanism, ABodyRefusedByTheRequestChecksRunsNothing) {
  journal::SetProcessJournal(journal::Journal::ForServer(server_->home(), {}));
  const struct {
    const char* name;
    std::string body;
    const char* error;
  } cases[] = {
      {"not JSON", R"({"type":)", "não é um JSON válido"},
      {"a NUL byte after the list", Lista("9", "") + std::string(1, '\0') + "{}", "não é um JSON válido"},
      {"nested too deep", std::string(text::kMaxJsonDepth + 1, '[') + std::string(text::kMaxJsonDepth + 1, ']'),
       "JSON aninhado além do limite"},
      {"an escaped NUL", Lista("9", std::string("a\0b", 3)), "contém o caractere nulo"},
  };
  const auto openings = [&] {
    const std::vector<std::string> log = liststest::LogTexts(*server_);
    return std::count(log.begin(), log.end(), "Abrindo o teste...");
  };
  const auto before = openings();
  for (const auto& c : cases) {
    const rpctest::HttpReply checkedFirst =
        client_->Request("POST", "/datasnap/rest/TServerMethods1/%22SincronizarColeta%22/", c.body);
    const rpctest::HttpReply checkedByTheUpload =
        client_->Request("POST", "/datasnap/rest/TServerMethods1/%22SincronizarCompra%22/", c.body);
    EXPECT_EQ(checkedByTheUpload.status, 500) << c.name;
    EXPECT_NE(checkedByTheUpload.body.find(c.error), std::string::npos) << c.name << ": " << checkedByTheUpload.body;
    EXPECT_EQ(checkedFirst.status, 500) << c.name;
    EXPECT_NE(checkedFirst.body.find(c.error), std::string::npos) << c.name << ": " << checkedFirst.body;
    const std::vector<journal::Row> rows = journal::ProcessJournal()->Last(1);
    ASSERT_EQ(rows.size(), 1u) << c.name;
    EXPECT_EQ(rows[0].method, "SincronizarCompra") << c.name;
    EXPECT_EQ(journal::OutcomeName(rows[0].outcome), "failed") << c.name;
    EXPECT_NE(rows[0].error.find(c.error), std::string::npos) << c.name << ": " << rows[0].error;
  }
  EXPECT_EQ(openings(), before);
  EXPECT_EQ(Rows(), "");
  EXPECT_EQ(counts_.rolledBack + counts_.committed + counts_.failed, 0);
  // A valid body still runs.
  EXPECT_EQ(client_->Request("POST", "/datasnap/rest/TServerMethods1/%22SincronizarCompra%22/", Lista("9", "")).body,
            "{\"result\":[true]}");
  EXPECT_EQ(Rows(), "9");
  journal::SetProcessJournal(nullptr);
}

}  // namespace
