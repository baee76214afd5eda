// The client list over HTTP: the operator's mobile clients and the final consumer, each with its
// addresses and contacts; the operator code spliced bare in one place.
#include <gtest/gtest.h>

#include <algorithm>

#include "lists/paged_list.h"
#include "sales/sales_methods.h"
#include "sales_server.h"
#include "session/server_methods.h"
#include "transfer/converters.h"
#include "transfer/schema.h"

namespace {

using liststest::Column;
using salestest::CallList;
using salestest::LogFrom;
namespace TCliente = transfer::TCliente;
namespace TEndereco = transfer::TEnderecoCliente;
namespace TContato = transfer::TContatoCliente;
// Class identifier of the client list type; every CallList below receives it along with the JSON
// answer.
constexpr transfer::ClassId kClientes = transfer::TListaCliente::Class;

// Operator 7 reaches client 20 (2 addresses, 2 contacts) through categories 1 and 2, client 30
// (1 address, 1 contact, no surname, a client type without discount limit) through category 1, and
// client 40 only through a category not released for mobile; client 1 is the final consumer (no
// addresses or contacts); operator 8 reaches nobody.
constexpr const char* kClients =
    "INSERT INTO operador (cd_operador, no_operador) VALUES (7, 'Ana'), (8, 'Bia');"
    "INSERT INTO parametro (chave, valor) VALUES ('COD_CLIENTE_CONSUMIDOR', '1');"
    "INSERT INTO tipo_de_cliente (tp_cliente, limite_desconto_pecas) VALUES ('A', 12.5), ('B', NULL);"
    "INSERT INTO categoria_cotacao_orcamento (cd_categoria, ds_categoria) VALUES (1, 'Varejo'), (2, 'Atacado'),"
    " (3, 'Interno');"
    "INSERT INTO cliente (cd_cliente, no_cliente, sobrenome, apelido, cpf, telefone, celular, email, tab_preco_util,"
    "                     tp_cliente) VALUES"
    " (30, 'Bruno', NULL, 'Bar do Bruno', '111', '3333', NULL, NULL, NULL, 'B'),"
    " (20, 'Maria', 'Silva', 'Mercado', '222', '4444', '9999', 'm@x.br', '2', 'A'),"
    " (40, 'Carlos', 'Lima', NULL, NULL, NULL, NULL, NULL, NULL, 'A'),"
    " (1, 'Consumidor', 'Final', NULL, NULL, NULL, NULL, NULL, '1', 'A');"
    "INSERT INTO cliente_categoria_operador (cd_operador, cd_categoria, cd_cliente, ao_mobile) VALUES"
    " (7, 2, 20, 'S'), (7, 1, 30, 'S'), (7, 1, 20, 'S'), (7, 3, 40, 'N');"
    "INSERT INTO tipo_de_endereco (tp_endereco, ds_endereco) VALUES ('E', 'Entrega'), ('C', 'Cobrança');"
    "INSERT INTO endereco (nreg, cd_cliente, ds_endereco, nr_endereco, bairro, cep, cidade, estado, ponto_ref,"
    "                      tp_endereco) VALUES"
    " (501, 20, 'Rua A', '10', 'Centro', '13000-000', 'Campinas', 'SP', 'Praça', 'E'),"
    " (502, 20, 'Rua B', NULL, 'Vila', '13001-000', 'Campinas', 'SP', NULL, 'C'),"
    " (503, 30, 'Av. C', '5', NULL, NULL, 'Recife', 'PE', NULL, 'E'),"
    " (504, 40, 'Rua D', '1', NULL, NULL, 'Natal', 'RN', NULL, 'E');"
    "INSERT INTO contato (nreg, cd_cliente, no_contato, telefone, ramal, email) VALUES"
    " (601, 20, 'João', '5555', '12', 'j@x.br'), (602, 20, 'Rita', NULL, NULL, NULL), (603, 30, 'Lia', '6666', NULL, "
    "NULL)";

// Each test gets a fresh server loaded with kClients and an HTTP client bound to it. The data goes
// in before the client exists, so every request sees the whole data set.
class Clients : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = salestest::StartServer();
    // This has to run before any request, because each test's first call already expects these
    // rows.
    server_->erp().Exec(kClients);
    // The client is built on the server's HTTP endpoint, so it can only be created after
    // StartServer has returned.
    client_ = std::make_unique<rpctest::HttpClient>(server_->http());
  }
  // Declared before client_, so C++ destroys it after client_, and the client never outlives the
  // server it talks to.
  std::unique_ptr<rpctest::TestServer> server_;
  std::unique_ptr<rpctest::HttpClient> client_;
};

// Flattens each nested address of a client into one pipe-joined line. Null columns come out as
// empty fields, and the description field already joins street and number with ", ". For example,
// 501 gives "Rua A, 10", while 502, with no number, gives just "Rua B" and an empty reference
// point.
std::vector<std::string> Addresses(const transfer::Record& cliente) {
  std::vector<std::string> rows;
  for (const transfer::Record* e : cliente.items(TCliente::FEnderecoCliente)) {
    rows.push_back(e->Get(TEndereco::FCd_Endereco) + "|" + e->Get(TEndereco::FCd_Cliente) + "|" +
                   e->Get(TEndereco::FDs_Endereco) + "|" + e->Get(TEndereco::FBairro) + "|" +
                   e->Get(TEndereco::FCidade) + "|" + e->Get(TEndereco::FCEP) + "|" + e->Get(TEndereco::FEstado) + "|" +
                   e->Get(TEndereco::FPonto_Ref) + "|" + e->Get(TEndereco::FTp_Endereco) + "|" +
                   e->Get(TEndereco::FDs_Tipo_Endereco));
  }
  std::sort(rows.begin(), rows.end());  // the statement imposes no order
  return rows;
}

// Same flattening for contacts. Contact 602 has only a name, so it becomes "602|20|Rita|||".
std::vector<std::string> Contacts(const transfer::Record& cliente) {
  std::vector<std::string> rows;
  for (const transfer::Record* e : cliente.items(TCliente::FContatoCliente)) {
    rows.push_back(e->Get(TContato::FCd_Contato) + "|" + e->Get(TContato::FCd_Cliente) + "|" +
                   e->Get(TContato::FNo_Contato) + "|" + e->Get(TContato::FTelefone) + "|" + e->Get(TContato::FRamal) +
                   "|" + e->Get(TContato::FEmail));
  }
  // Sorting makes the comparison ignore the order in which the answer lists the contacts.
  std::sort(rows.begin(), rows.end());
  return rows;
}

// The full list (empty vTipo) for operator 7. Client 40 must be absent, because its only link has
// ao_mobile 'N'.
TEST_F(Clients, EveryClientOncePerCategoryWithAddressesAndContacts) {
  // An empty vTipo asks for every row with its nested addresses and contacts, and no paging.
  liststest::ListAnswer answer = CallList(*client_, "Cliente", kClientes, "7", "");
  ASSERT_EQ(answer.status, 200) << answer.body;
  ASSERT_TRUE(answer.list);
  // By client code, then category: the consumer (-1), Maria in categories 1 and 2, Bruno.
  EXPECT_EQ(Column(*answer.list, TCliente::FCd_Cliente), (std::vector<std::string>{"1", "20", "20", "30"}));
  // The consumer row carries category -1. It has no link in cliente_categoria_operador, yet it
  // still appears, chosen by the COD_CLIENTE_CONSUMIDOR parameter.
  EXPECT_EQ(Column(*answer.list, TCliente::FCd_Categoria), (std::vector<std::string>{"-1", "1", "2", "1"}));
  // "CONSUMIDOR FINAL" is not in categoria_cotacao_orcamento, so the consumer row's description is
  // a fixed text.
  EXPECT_EQ(Column(*answer.list, TCliente::FDs_Categoria),
            (std::vector<std::string>{"CONSUMIDOR FINAL", "Varejo", "Atacado", "Varejo"}));
  // Only the row chosen by the parameter gets "S"; every client reached through a category gets
  // "N".
  EXPECT_EQ(Column(*answer.list, TCliente::FConsumidorFinal), (std::vector<std::string>{"S", "N", "N", "N"}));

  // The name joins no_cliente and sobrenome with one blank: "Consumidor" + " " + "Final".
  const transfer::Record& consumidor = *answer.list->items()[0];
  EXPECT_EQ(consumidor.Get(TCliente::FNome_Cliente), "Consumidor Final");
  // The price table comes from tab_preco_util, here '1'.
  EXPECT_EQ(consumidor.Get(TCliente::FTabela_Preco), "1");
  EXPECT_TRUE(consumidor.items(TCliente::FEnderecoCliente).empty());
  EXPECT_TRUE(consumidor.items(TCliente::FContatoCliente).empty());

  const transfer::Record& maria = *answer.list->items()[1];
  // Maria is items()[1], the first of her two rows: client 20, category 1.
  EXPECT_EQ(maria.Get(TCliente::FNome_Cliente), "Maria Silva");
  EXPECT_EQ(maria.Get(TCliente::FApelido), "Mercado");
  EXPECT_EQ(maria.Get(TCliente::FCPF), "222");
  EXPECT_EQ(maria.Get(TCliente::FTelefone), "4444");
  EXPECT_EQ(maria.Get(TCliente::FCelular), "9999");
  EXPECT_EQ(maria.Get(TCliente::FEmail), "m@x.br");
  EXPECT_EQ(maria.Get(TCliente::FTabela_Preco), "2");
  // Type 'A' holds 12.5, and the answer writes it with a decimal comma.
  EXPECT_EQ(maria.Get(TCliente::FLimite_Desconto), "12,5");
  // The row count is filled only in a count answer (vTipo "T"). Here it stays empty.
  EXPECT_EQ(maria.Get(TCliente::FQtd_Registro), "");
  // ds_tipo_endereco is joined from tipo_de_endereco by tp_endereco: 'E' gives Entrega and 'C'
  // gives Cobrança. Address 504 belongs to client 40, so it shows up nowhere.
  EXPECT_EQ(Addresses(maria), (std::vector<std::string>{"501|20|Rua A, 10|Centro|Campinas|13000-000|SP|Praça|E|Entrega",
                                                        "502|20|Rua B|Vila|Campinas|13001-000|SP||C|Cobrança"}));
  EXPECT_EQ(Contacts(maria), (std::vector<std::string>{"601|20|João|5555|12|j@x.br", "602|20|Rita|||"}));
  // items()[2] is Maria in category 2. Each category row carries its own full copy of the client's
  // addresses.
  EXPECT_EQ(Addresses(*answer.list->items()[2]), Addresses(maria)) << "the same client in its other category";

  const transfer::Record& bruno = *answer.list->items()[3];
  EXPECT_EQ(bruno.Get(TCliente::FNome_Cliente), "Bruno ") << "without surname: the name and one blank";
  // Type 'B' has a null discount limit, which comes out as "0" rather than empty.
  EXPECT_EQ(bruno.Get(TCliente::FLimite_Desconto), "0");
  EXPECT_EQ(bruno.Get(TCliente::FEmail), "");
  // Bruno's null bairro and cep leave empty fields between the pipes.
  EXPECT_EQ(Addresses(bruno), (std::vector<std::string>{"503|30|Av. C, 5||Recife||PE||E|Entrega"}));
  EXPECT_EQ(Contacts(bruno), (std::vector<std::string>{"603|30|Lia|6666||"}));

  // One "Obtendo Cliente" line is written per row, so Maria appears twice, and Bruno's line keeps
  // the trailing blank. A closing line and 28 dashes end the run.
  EXPECT_EQ(LogFrom(*server_, "Obtendo Cliente: Consumidor Final"),
            (std::vector<std::string>{"Obtendo Cliente: Consumidor Final", "Obtendo Cliente: Maria Silva",
                                      "Obtendo Cliente: Maria Silva", "Obtendo Cliente: Bruno ",
                                      "Cliente - Processo Finalizado.", std::string(28, '-')}));
}

// A count followed by one-row pages must give the same four rows as the full list, in the same
// order.
TEST_F(Clients, CountAndPagesGiveEveryRowOnce) {
  // vTipo "T" answers a single element that only carries the total.
  liststest::ListAnswer count = CallList(*client_, "Cliente", kClientes, "7", "T");
  ASSERT_EQ(count.status, 200) << count.body;
  ASSERT_TRUE(count.list);
  ASSERT_EQ(count.list->items().size(), 1u);
  const transfer::Record& element = *count.list->items()[0];
  // The total 4 counts rows rather than distinct clients: the consumer, Maria twice and Bruno.
  EXPECT_EQ(element.Get(TCliente::FQtd_Registro), "4");
  // Apart from the total, the count element leaves the client fields empty and has no nested
  // items.
  EXPECT_EQ(element.Get(TCliente::FCd_Cliente), "");
  EXPECT_TRUE(element.items(TCliente::FEnderecoCliente).empty());
  // The count line says "produtos", as the devices' logs always have.
  EXPECT_EQ(LogFrom(*server_, "Preparando para receber produtos. Total: 4"),
            (std::vector<std::string>{"Preparando para receber produtos. Total: 4", "Cliente - Processo Finalizado.",
                                      std::string(28, '-')}));

  std::vector<std::string> paged;
  // Each request asks for rows start through start (1-based and inclusive), so the four calls
  // cover rows 1 to 4 once each.
  for (int start = 1; start <= 4; start += 1) {
    liststest::ListAnswer page = CallList(*client_, "Cliente", kClientes, "7", "I", start, start);
    ASSERT_EQ(page.status, 200) << page.body;
    ASSERT_TRUE(page.list);
    ASSERT_EQ(page.list->items().size(), 1u);
    const transfer::Record& e = *page.list->items()[0];
    // Each row is summed up as code/category/address count/contact count. Row 2, for example,
    // becomes "20/1/2/2".
    paged.push_back(e.Get(TCliente::FCd_Cliente) + "/" + e.Get(TCliente::FCd_Categoria) + "/" +
                    std::to_string(e.items(TCliente::FEnderecoCliente).size()) + "/" +
                    std::to_string(e.items(TCliente::FContatoCliente).size()));
  }
  // Each page still carries the nested items, so Maria shows 2 addresses and 2 contacts on both of
  // her rows, pages 2 and 3.
  EXPECT_EQ(paged, (std::vector<std::string>{"1/-1/0/0", "20/1/2/2", "20/2/2/2", "30/1/1/1"}));
}

// Operator 8 has no category links at all, so only the parameter can add a row.
TEST_F(Clients, AnOperatorWithoutClientsGetsTheFinalConsumerOrNothing) {
  // Even with no clients reached, the final consumer row is answered.
  liststest::ListAnswer only = CallList(*client_, "Cliente", kClientes, "8", "I", 1, 20);
  ASSERT_EQ(only.status, 200) << only.body;
  ASSERT_TRUE(only.list);
  ASSERT_EQ(only.list->items().size(), 1u);
  EXPECT_EQ(only.list->items()[0]->Get(TCliente::FCd_Categoria), "-1");
  EXPECT_EQ(only.list->items()[0]->Get(TCliente::FConsumidorFinal), "S");

  // First the parameter is emptied, then it is set to 999, a code that has no cliente row. Either
  // way the consumer row disappears too.
  for (const char* consumidor : {"", "999"}) {
    server_->erp().Exec(std::string("UPDATE parametro SET valor = '") + consumidor +
                        "' WHERE chave = 'COD_CLIENTE_CONSUMIDOR'");
    liststest::ListAnswer none = CallList(*client_, "Cliente", kClientes, "8", "I", 1, 20);
    ASSERT_EQ(none.status, 200) << none.body;
    // A result with no rows comes back without a list object rather than with an empty one.
    EXPECT_FALSE(none.list) << consumidor;
    // The count still answers one element, with a total of "0".
    liststest::ListAnswer zero = CallList(*client_, "Cliente", kClientes, "8", "T");
    ASSERT_EQ(zero.status, 200) << zero.body;
    ASSERT_TRUE(zero.list);
    EXPECT_EQ(zero.list->items()[0]->Get(TCliente::FQtd_Registro), "0");
    // Even with no rows, the closing line is written. It is the last line but one, just before the
    // dashes.
    EXPECT_EQ(liststest::LogTexts(*server_).end()[-2], "Cliente - Processo Finalizado.");
  }
}

// The operator code stands bare in the final consumer's row: anything but a number is refused before
// any statement runs, and the session goes on serving.
TEST_F(Clients, AnOperatorCodeThatIsNoNumberIsRefused) {
  // A valid count request sent directly on the REST path, with the operator in the second segment
  // and "T" in the third. It succeeds before logLines is taken, so the lines it writes are not
  // part of what the loop below compares.
  rpctest::HttpReply first = client_->Get(rpctest::RestPath("GetJSONListaCliente", {"", "7", "T", "0", "0"}));
  ASSERT_EQ(first.status, 200) << first.body;
  // Every refused call below is checked against this size.
  const std::size_t logLines = liststest::LogTexts(*server_).size();
  // Six non-numeric operator values, including an empty one and ones carrying SQL text, are each
  // tried with all three vTipo values: 18 calls in all.
  for (const char* operador : {"7 OR 1=1", "", "7)", "1e3", "x", "7; DROP TABLE cliente"}) {
    for (const char* vTipo : {"T", "I", ""}) {
      liststest::ListAnswer answer = CallList(*client_, "Cliente", kClientes, operador, vTipo, 1, 10);
      // Each one must fail with status 500 and "invalid number" in the body, whatever the vTipo.
      EXPECT_EQ(answer.status, 500) << operador << ": " << answer.body;
      EXPECT_NE(answer.body.find("invalid number"), std::string::npos) << answer.body;
    }
  }
  EXPECT_EQ(liststest::LogTexts(*server_).size(), logLines) << "nothing ran, nothing was logged";
  // After the refusals, the same server and client still answer operator 7's count of 4.
  liststest::ListAnswer after = CallList(*client_, "Cliente", kClientes, "7", "T");
  ASSERT_EQ(after.status, 200) << after.body;
  EXPECT_EQ(after.list->items()[0]->Get(TCliente::FQtd_Registro), "4");
  liststest::ListAnswer table = CallList(*client_, "Cliente", kClientes, "8", "T");
  // Operator 8 still counts 1, the consumer row, so the cliente table and the parameter are still
  // intact.
  EXPECT_EQ(table.list->items()[0]->Get(TCliente::FQtd_Registro), "1");
}

}  // namespace

namespace {

// The frame's option of fetching the nested statements once per page answers the same JSON and
// writes the same log lines as the statements per client, also beyond the 1000 keys one statement
// takes, and for a client listed in two categories.
TEST(ClientsNestedPerPage, SameAnswerAndLinesAsPerClient) {
  auto server = salestest::StartServer();
  server->erp().Exec(kClients);
  // This adds clients 1000 to 2100 (1101 of them), all linked to operator 7 in category 1.
  // Addresses go to every third code from 1000 (367 clients) and contacts to odd codes from 1001
  // (550 clients), so some clients have one kind, both, or neither.
  server->erp().Exec(
      "INSERT INTO cliente (cd_cliente, no_cliente, tp_cliente) SELECT g, 'C' || g, 'A' FROM generate_series(1000, "
      "2100) g;"
      "INSERT INTO cliente_categoria_operador (cd_operador, cd_categoria, cd_cliente, ao_mobile)"
      "  SELECT 7, 1, g, 'S' FROM generate_series(1000, 2100) g;"
      "INSERT INTO endereco (nreg, cd_cliente, ds_endereco, tp_endereco) SELECT g, g, 'Rua ' || g, 'E'"
      "  FROM generate_series(1000, 2100, 3) g;"
      "INSERT INTO contato (nreg, cd_cliente, no_contato) SELECT g, g, 'Contato ' || g FROM generate_series(1001, "
      "2100, 2) g");
  // Both runs below share this one module and its connection, so their log lines land in the same
  // log.
  const std::unique_ptr<session::TServerMethods1> module = server->SessionModule();
  module->FDConnection();  // as a published method does before its body: the connection's lines come first

  // perPage is a copy of the list definition with the flag turned on. The reference run builds a
  // fresh ClienteList, which keeps the default.
  lists::PagedList perPage = sales::ClienteList();
  perPage.nestedPerPage = true;
  // The full list, and a page from row 2 to row 1105. With 4 seed rows plus 1101 new ones there
  // are 1105 rows, so the page drops only the consumer row.
  for (const lists::ListArgs& args :
       {lists::ListArgs{.vTipo = "", .texts = {{"vData", ""}, {"vCd_Operador", "7"}}},
        lists::ListArgs{.vTipo = "I", .vInicio = 2, .vFim = 1105, .texts = {{"vData", ""}, {"vCd_Operador", "7"}}}}) {
    // Records where this argument set's lines start, so each run's lines can be cut out of the
    // shared log.
    const std::size_t before = liststest::LogTexts(*server).size();
    // The per-client run goes first. Its lines run from before up to the end of log.
    const std::string perClient = transfer::ToJSON(lists::RunList(*module, sales::ClienteList(), args).get());
    const std::vector<std::string> log = liststest::LogTexts(*server);
    const std::vector<std::string> perClientLines(log.begin() + static_cast<std::ptrdiff_t>(before), log.end());
    // The per-page run's lines start at log.size(), right after the per-client run's lines.
    const std::string once = transfer::ToJSON(lists::RunList(*module, perPage, args).get());
    const std::vector<std::string> after = liststest::LogTexts(*server);
    EXPECT_EQ(once, perClient) << args.vTipo;
    EXPECT_EQ(std::vector<std::string>(after.begin() + static_cast<std::ptrdiff_t>(log.size()), after.end()),
              perClientLines);
    // At more than 1100 lines, each of the generated clients must have written its own line.
    EXPECT_GT(perClientLines.size(), 1100u);
  }
}

}  // namespace
