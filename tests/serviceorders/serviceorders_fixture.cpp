/*
 * Builds the server that the service-order tests share. Start maps C:\ERP onto a fresh temporary
 * folder, registers the service-order methods with that mapping, and opens an HTTP client on the
 * server. It then loads either the demo SQL with its uploads, or the inline fixture with the one
 * signature file that appropriation 100 points at. Upload and CallOrdens wrap the two HTTP calls
 * the tests make, and CallOrdens sends every list argument as text.
 */
#include "serviceorders_fixture.h"

#include <filesystem>
#include <fstream>

#include "serviceorders/serviceorders_methods.h"

namespace serviceorderstest {

namespace {

// Several statements separated by ';', run in one Exec. Signature paths are stored with
// backslashes and relative to CAMINHO_IMAGEM_SERVICO, so 100's resolves to
// Servicos\Apropriacoes\Assinatura\AssinaturaOS_100.jpg under the mapped folder. 110's path has no
// file on disk.
constexpr const char* kFixture =
    "INSERT INTO parametro (chave, valor) VALUES ('CAMINHO_IMAGEM_SERVICO', 'C:\\ERP\\Servicos'),"
    " ('TRABALHA_APROPRIACAO_STATUS', 'N'), ('PAR_APROVADO_COT', '5'), ('AO_UTILIZA_HR_FRAC', 'N');"
    "INSERT INTO operador (cd_operador, no_operador, ao_mobile, apro_servico, ao_ativo, ao_mobile_todas_ordens)"
    " VALUES (7, 'Téo', 'S', 'S', 'S', 'S'), (8, 'Rui', 'S', 'S', 'S', 'N'), (9, 'Ivo', 'S', 'S', 'N', 'N');"
    "INSERT INTO cliente (cd_cliente, no_cliente, sobrenome) VALUES (55, 'Ana', 'Reis');"
    "INSERT INTO contato (nreg, cd_cliente, no_contato, telefone) VALUES (1, 55, 'Carla', '(19) 3333-0000');"
    "INSERT INTO endereco (nreg, cd_cliente, ds_endereco, nr_endereco, bairro, cidade, estado, cep)"
    " VALUES (1, 55, 'Rua A', '10', 'Centro', 'Campinas', 'SP', '13000-000');"
    "INSERT INTO indice (cd_indice, ds_indice) VALUES (1, 'Elétrica');"
    "INSERT INTO servico (cd_servico, cd_indice, ds_servico, ao_muda_status_controle)"
    " VALUES (10, 1, 'Troca de disjuntor', 'N'), (11, 1, 'Revisão', 'N');"
    "INSERT INTO servico_operador (cd_servico, cd_operador) VALUES (10, 7), (11, 7), (10, 8);"
    "INSERT INTO cotacao_new (cd_cotacao, cd_cliente, aoencerramento, ao_cancelado, placa, cd_contato,"
    " nreg_endereco_entrega, observacao) VALUES (500, 55, 'N', 'N', 'ABC1D23', 1, 1, 'Cliente aguarda'),"
    " (501, 55, 'N', 'N', NULL, NULL, NULL, NULL), (502, 55, 'S', 'N', NULL, NULL, NULL, NULL);"
    "INSERT INTO servicos_cotacao_new (nreg, cd_cotacao, cd_sequencia, cd_servico, qtd_horas, dt_previsao) VALUES"
    " (1, 500, 1, 10, 1.5, DATE '2026-12-20'), (2, 501, 1, 11, 2, NULL), (3, 500, 2, 11, 1, NULL),"
    " (4, 502, 1, 10, 1, NULL);"
    "INSERT INTO cotacao (cd_cotacao, cd_cliente, aoencerramento) VALUES (600, 55, 'N');"
    "INSERT INTO servicos_cotacao (nreg, cd_cotacao, cd_sequencia, cd_servico, qtd_horas) VALUES (21, 600, 1, 10, 3);"
    "INSERT INTO orcamento (cd_orcamento, cd_sequencia, cd_cliente, aoencerramento) VALUES (700, 1, 55, 'N');"
    "INSERT INTO servicos_orcamento (nreg, cd_orcamento, cd_sequencia, cd_servico, qtd_horas)"
    " VALUES (31, 700, 1, 11, 4);"
    "INSERT INTO apro_serv_orc (cd_serv_apro_orc, nreg, cd_operador, tipo, ao_encerrado, dt_ini_prev,"
    " imagem_assinatura) VALUES"
    " (100, 1, 7, 'S', 'N', TIMESTAMP '2026-12-10 08:00:00', 'Apropriacoes\\Assinatura\\AssinaturaOS_100.jpg'),"
    " (101, 3, 8, 'S', 'N', NULL, NULL),"
    " (110, 21, 7, 'C', 'N', NULL, 'Apropriacoes\\Assinatura\\AssinaturaOS_110.jpg'),"
    " (120, 31, 7, 'O', 'N', NULL, NULL), (121, 31, 8, 'O', 'N', NULL, NULL);"
    "INSERT INTO hora_trab_serv_orc (nreg, cd_serv_apro_orc, hora_ini, hora_fim, justificativa) VALUES"
    " (1000, 100, TIMESTAMP '2026-12-10 08:00:00', TIMESTAMP '2026-12-10 10:00:00', 'Início'),"
    " (1001, 100, TIMESTAMP '2026-12-11 08:00:00', NULL, NULL);"
    "INSERT INTO marcas (cd_marca, ds_marca) VALUES (1, 'WEG');"
    "INSERT INTO modelos (cd_modelo, ds_modelo) VALUES (1, 'CFW500');"
    "INSERT INTO servicos_informado_cotacao_new (nreg, cd_cliente, cd_numero_serie, cd_marca, cd_modelo)"
    " VALUES (1, 55, 'SN-1', 1, 1);"
    "INSERT INTO itens_numero_serie (cd_itens_numero_serie, cd_cotacao, cd_serv_info_cot_new, defeito)"
    " VALUES (1, 500, 1, 'Não liga');";

}  // namespace

// The explicit length of 19 (4 escaped bytes plus 15 characters of text) builds the string from
// exactly those bytes rather than stopping at the first NUL. The list test compares Base64 of this
// against the returned signature.
std::string SignatureBytes() { return std::string("\xFF\xD8\xFF\xE0 assinatura 100", 19); }

std::unique_ptr<Server> Start(Data data) {
  auto server = std::make_unique<Server>();
  files::FileSettings settings;
  // Any path the methods meet under C:\ERP, including the 'C:\ERP\Servicos' parameter, is read and
  // written under erpFolder instead.
  settings.folders.push_back({"C:\\ERP", server->erpFolder.path()});
  rpctest::TestServerOptions options;
  // Captures the settings by value, so the registration can run after this function's local goes
  // away.
  options.registry = [settings, home = server->erpFolder.path()](rpc::Registry& registry) {
    serviceorders::RegisterServiceOrderMethods(registry, settings, home);
  };
  server->server = std::make_unique<rpctest::TestServer>(options);
  // Needs the server first, because it connects to the server's http() endpoint.
  server->client = std::make_unique<rpctest::HttpClient>(server->server->http());
  // The demo branch returns early: it gets none of kFixture's rows and no AssinaturaOS_100.jpg.
  if (data == Data::kDemo) {
    server->server->erp().LoadDemoData();
    // C:\ERP\Uploads as scripts/demo.sh fills it.
    std::filesystem::copy(testsupport::SourceDir() / "erp" / "demo" / "uploads", server->erpFolder / "Uploads",
                          std::filesystem::copy_options::recursive);
    return server;
  }
  server->Exec(kFixture);
  // The folder must exist before the ofstream below, which would otherwise fail to open and write
  // nothing.
  const std::filesystem::path folder = server->erpFolder.path() / "Servicos" / "Apropriacoes" / "Assinatura";
  std::filesystem::create_directories(folder);
  // Binary mode, so the bytes land unchanged and their Base64 matches SignatureBytes().
  std::ofstream(folder / "AssinaturaOS_100.jpg", std::ios::binary) << SignatureBytes();
  return server;
}

rpctest::HttpReply Server::Upload(const std::string& json) {
  // The method name sits between %22 quotes in the REST path, and the JSON goes as the POST body.
  return client->Request("POST", "/datasnap/rest/TServerMethods1/%22SincronizarApropriacao%22/", json);
}

liststest::ListAnswer CallOrdens(Server& server, const std::string& vCd_Operador, const std::string& vTipo,
                                 const std::string& vCdOrdemServico, int vInicio, int vFim) {
  // The date argument is always the same fixed text. vInicio and vFim become decimal strings; both
  // default to 0, as the full-list calls use.
  return liststest::CallList(
      *server.client, "GetJSONListaOrdemServico",
      {"13/12/2026", vCd_Operador, vTipo, vCdOrdemServico, std::to_string(vInicio), std::to_string(vFim)},
      transfer::ClassId::TListaOrdemServico);
}

}  // namespace serviceorderstest
