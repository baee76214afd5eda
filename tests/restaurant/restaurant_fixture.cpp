/*
 * Builds a restaurant test server in one of two modes. Demo mode uses the demo data and the source
 * tree's files. Fixture mode uses kFixture's rows and pictures written into a temporary folder
 * that C:\ERP paths resolve to. Both modes register the restaurant and queries methods and attach
 * one HttpClient. The Server members read rows, post uploads, read the log and list working-folder
 * files. CallList and TextResult build list calls and expected single-text answers.
 */
#include "restaurant_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "files/erp_paths.h"
#include "files/pictures.h"
#include "log/home_folder.h"
#include "queries/named_query.h"
#include "restaurant/restaurant_methods.h"
#include "tests/support/fixture_readers.h"

namespace restauranttest {

namespace {

// Rows hold edge cases: an inactive place (3), a closed comanda (52), blocked comandas (53, 54), a
// comanda already tied to a client (51), a group whose picture file is never written (sumiu.jpg),
// one whose file is not a picture (ruim.jpg), an inactive group (64), a group not for mobile (65),
// a product with no price (R2), an inactive one (R3), one not sent to mobile (R4), negative stock
// (R1 in stock 2) and two image rows for R1.
constexpr const char* kFixture =
    "INSERT INTO parametro (chave, valor) VALUES ('AO_TIPO_CONTROLE_RESTAURANTE', 'C'),"
    " ('AO_OBRIGA_VINCULO_COMANDA_CLIENTE', 'N');"
    "INSERT INTO operador (cd_operador, no_operador) VALUES (1, 'Ana'), (2, 'Bruno');"
    "INSERT INTO estoque (cd_estoque, descricao) VALUES (1, 'Cozinha'), (2, 'Bar'), (3, 'Depósito');"
    "INSERT INTO operador_estoque (cd_operador, cd_estoque, ao_principal) VALUES (1, 1, 'S'), (1, 2, 'S'),"
    " (1, 3, 'N'), (2, 3, 'S');"
    "INSERT INTO local_rest (cd_local_rest, nr_local_rest, descricao, ativo) VALUES (1, 10, 'Varanda 2', 'S'),"
    " (2, 11, 'Salão 1', 'S'), (3, 12, 'Antiga', 'N'), (4, 13, 'Varanda 1', 'S');"
    "INSERT INTO controle_cliente_rest (cd_controle_cliente_rest, cd_cliente, no_cliente) VALUES (900, 7, 'Rui'),"
    " (901, 8, 'Lia');"
    "INSERT INTO comanda (cd_comanda, nr_comanda, dt_encerramento, ao_bloqueada, cd_controle_cliente_rest) VALUES"
    " (50, 12, NULL, 'N', NULL), (51, 13, NULL, 'N', 900), (52, 14, DATE '2026-06-14', 'N', NULL),"
    " (53, 11, NULL, 'S', 901), (54, 15, NULL, 'S', NULL);"
    "INSERT INTO grupo (cd_grupo, ds_grupo, caminho_imagem, ao_mobile_restaurante, ao_ativo) VALUES"
    " (60, 'Pratos', 'C:\\ERP\\Menu\\pratos.jpg', 'S', 'S'), (61, 'Bebidas', NULL, 'S', 'S'),"
    " (62, 'Sobremesas', 'C:\\ERP\\Menu\\sumiu.jpg', 'S', 'S'), (63, 'Vinhos', 'C:\\ERP\\Menu\\ruim.jpg', 'S', 'S'),"
    " (64, 'Antigos', 'C:\\ERP\\Menu\\pratos.jpg', 'S', 'N'), (65, 'Loja', NULL, 'N', 'S');"
    "INSERT INTO produto (cd_produto, cd_produto_original, codigo_barra, no_produto, vl_venda, cd_grupo, qtd_minima,"
    " ao_multiplo_venda_minima, ativo, ao_envia_mobile) VALUES"
    " ('R1', 'B-1', '789001', 'Bife', 30, 60, 2, 'S', 'S', 'S'), ('R2', NULL, NULL, 'Suco', NULL, 61, NULL, 'N', 'S', "
    "'S'),"
    " ('R3', NULL, NULL, 'Velho', 9, 60, NULL, 'N', 'N', 'S'), ('R4', NULL, NULL, 'Interno', 9, 60, NULL, 'N', 'S', "
    "'N');"
    "INSERT INTO produto_estoque (cd_produto, cd_estoque, qtd_estoque) VALUES ('R1', 1, 5), ('R1', 2, -3), ('R2', 1, "
    "10),"
    " ('R2', 3, 4), ('R3', 1, 1), ('R4', 1, 1);"
    "INSERT INTO imagem_produto (nreg, cd_produto, cd_imagem, ao_excluida, tamanho_img, ao_mobile) VALUES"
    " (1, 'R1', 'C:\\ERP\\Produtos\\bife_velho.jpg', 'N', 'N', 'S'), (2, 'R1', 'C:\\ERP\\Produtos\\bife.jpg', 'N', "
    "'N', 'S'),"
    " (3, 'R2', 'C:\\ERP\\Produtos\\suco.png', 'N', 'N', 'S'), (4, 'R3', 'C:\\ERP\\Produtos\\bife.jpg', 'N', 'N', 'S');"
    "INSERT INTO produto_complemento (cd_produto_complemento, cd_produto, descricao, valor) VALUES"
    " ('C2', 'R1', 'Batata', 5), ('C1', 'R1', 'Arroz extra', 6), ('C3', 'R2', 'Gelo', 0);"
    "INSERT INTO produto_dia_semana (cd_produto, dia_semana) VALUES ('R2', 'SABADO'), ('R1', 'SEXTA'),"
    " ('R3', 'DOMINGO'), ('R1', 'SEGUNDA')";

// A small picture whose pixels depend on seed.
files::Picture Pixels(int width, int height, int channels, int seed) {
  files::Picture picture{width, height, channels, {}};
  // The size is multiplied in std::size_t, so width * height * channels is not computed in int.
  picture.pixels.resize(static_cast<std::size_t>(width) * height * channels);
  // Each byte is i * seed kept to its low 8 bits, so seed 3 gives 0, 3, 6 and wraps at 256; each
  // seed gives different pixels.
  for (std::size_t i = 0; i < picture.pixels.size(); ++i) picture.pixels[i] = static_cast<unsigned char>(i * seed);
  return picture;
}

}  // namespace

std::unique_ptr<Server> Start(Data data) {
  auto server = std::make_unique<Server>();
  files::FileSettings settings;
  settings.folders.push_back(
      {"C:\\ERP", data == Data::kDemo ? testsupport::SourceDir() / "erp/demo/files" : server->erpFolder.path()});
  rpctest::TestServerOptions options;
  // settings is captured by copy, so the lambda still holds it after Start returns.
  options.registry = [settings](rpc::Registry& registry) {
    // The test server's home is the process's home folder by now.
    restaurant::RegisterRestaurantMethods(registry, synclog::HomeFolder(), settings);
    queries::RegisterQueriesMethods(registry);
  };
  server->server = std::make_unique<rpctest::TestServer>(options);
  server->client = std::make_unique<rpctest::HttpClient>(server->server->http());
  if (data == Data::kDemo) {
    server->server->erp().LoadDemoData();
    // Demo mode returns before the fixture rows and the pictures are written.
    return server;
  }
  server->server->erp().Exec(kFixture);
  const testsupport::TempDir& erp = server->erpFolder;
  // Files go under erpFolder, so C:\ERP\Menu\pratos.jpg resolves to this file; sumiu.jpg is left
  // absent on purpose.
  testsupport::WriteFile(erp / "Menu/pratos.jpg", files::EncodeJpeg(Pixels(32, 24, 3, 3), 90));
  testsupport::WriteFile(erp / "Menu/ruim.jpg", "not a picture");
  testsupport::WriteFile(erp / "Produtos/bife_velho.jpg", files::EncodeJpeg(Pixels(8, 8, 3, 5), 90));
  // bife.jpg serves both image row 2 of R1 and image row 4 of R3.
  testsupport::WriteFile(erp / "Produtos/bife.jpg", files::EncodeJpeg(Pixels(40, 30, 3, 7), 90));
  testsupport::WriteFile(erp / "Produtos/suco.png", files::EncodePng(Pixels(10, 6, 4, 11)));
  return server;
}

std::vector<std::string> Server::Rows(const std::string& nativeSql) const {
  return testsupport::Rows(server->erp(), nativeSql);
}

rpctest::HttpReply Server::Upload(const std::string& method, const std::string& json) {
  // The method name is wrapped in %22, the URL encoding of a double quote, and the JSON is posted
  // as the body.
  return client->Request("POST", "/datasnap/rest/TServerMethods1/%22" + method + "%22/", json);
}

std::vector<std::string> Server::LogFrom(const std::string& first) const {
  return testsupport::LogFrom(liststest::LogTexts(*server), first);
}

// Resolves to <home>/Imagem_Mobile/<operator>.
std::filesystem::path Server::WorkingFolder(const std::string& vCd_Operador) const {
  return server->home() / "Imagem_Mobile" / vCd_Operador;
}

std::vector<std::string> Server::FileNames(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  // Only the folder's direct entries are listed; sorting makes comparisons independent of
  // directory order.
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

liststest::ListAnswer CallList(Server& server, const std::string& suffix, transfer::ClassId listClass,
                               const std::string& vCd_Operador, const std::string& vTipo, int vInicio, int vFim) {
  // The first argument is fixed, and vInicio and vFim are sent as decimal text.
  return liststest::CallList(*server.client, "GetJSONLista" + suffix,
                             {"13/12/2026", vCd_Operador, vTipo, std::to_string(vInicio), std::to_string(vFim)},
                             listClass);
}

// text is inserted unescaped, so it must hold no double quote or backslash for the result to be
// valid JSON.
std::string TextResult(const std::string& text) { return "{\"result\":[\"" + text + "\"]}"; }

}  // namespace restauranttest
