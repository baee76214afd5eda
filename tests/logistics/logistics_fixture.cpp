#include "logistics_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "files/erp_paths.h"
#include "logistics/logistics_methods.h"
#include "tests/support/fixture_readers.h"
#include "text/base64.h"

namespace logisticstest {

namespace {

constexpr const char* kFixture =
    "INSERT INTO parametro (chave, valor) VALUES ('CAMINHO_IMAGEM', 'C:\\ERP\\Imagens\\'),"
    " ('AO_UTILIZA_CONTROLE_ROMANEIO', 'N'), ('UTILIZA_VOLUME_LOGISTICA', 'N'), ('COD_TIPO_ENDERECO_ENTREGA', 'E');"
    "INSERT INTO transportadora (cd_transportadora, no_transportadora, abreviado_mobile, senha_mobile,"
    " ao_permite_designar, ativo) VALUES (1, 'Rápido Sul', 'RSUL', '1234', 'S', 'S'),"
    " (2, 'Lento', 'LENTO', '9999', 'N', 'N'), (3, 'Sem Senha', 'SS', NULL, 'N', 'S');"
    "INSERT INTO marcas (cd_marca, ds_marca) VALUES (1, 'Volvo'), (2, 'Fiat');"
    "INSERT INTO modelos (cd_modelo, ds_modelo) VALUES (1, 'FH 540'), (2, 'Ducato');"
    "INSERT INTO veiculo (nreg, placa, cd_marca, cd_modelo) VALUES (12, 'DEF-5678', 2, 2), (11, 'ABC-1234', 1, 1),"
    " (13, 'GHI-9012', 1, 2);"
    "INSERT INTO motorista (cd_transportadora, nreg_veiculo) VALUES (1, 12), (1, 11), (2, 13);"
    "INSERT INTO cliente (cd_cliente, no_cliente, sobrenome, apelido, telefone, celular, email, cd_fornecedor)"
    " VALUES (10, 'Ana', 'Reis', 'Mercado da Ana', '(19) 3333-0001', '(19) 99999-0001', 'ana@ex.com', 500),"
    " (20, 'Rui', NULL, 'Bar do Rui', NULL, NULL, NULL, NULL);"
    "INSERT INTO tipo_de_endereco (tp_endereco, ds_endereco) VALUES ('E', 'Entrega'), ('C', 'Cobrança');"
    "INSERT INTO endereco (nreg, cd_cliente, tp_endereco, ds_endereco, nr_endereco, bairro, cidade, estado) VALUES"
    " (101, 10, 'E', 'Rua A', '10', 'Centro', 'Campinas', 'SP'), (102, 10, 'C', 'Rua B', NULL, 'Cambuí', 'Campinas',"
    " 'SP'), (201, 20, 'C', 'Av. C', '5', 'Taquaral', 'Campinas', 'SP');"
    "INSERT INTO fornecedor (cd_fornecedor, ds_fornecedor, cidade) VALUES (7, 'Distribuidora Sete', 'Campinas'),"
    " (500, 'Ana Fornecedora', 'Valinhos'), (600, 'Ninguém', 'Sumaré');"
    "INSERT INTO produto (cd_produto, no_produto) VALUES ('P1', 'Cimento'), ('P2', 'Areia'), ('P3', 'Brita');"
    "INSERT INTO vendas_balcao (nr_venda, cd_cliente, observacao, cd_cli_fornecedor, nreg_endereco_entrega,"
    " nreg_endereco_icms) VALUES (5001, 10, 'Balcão', 7, 101, 102), (5002, 20, NULL, 7, 999, NULL),"
    " (5003, 10, NULL, 7, 101, NULL), (5004, 10, NULL, 7, 101, NULL);"
    "INSERT INTO itens_venda_balcao (nreg, nr_venda, cd_produto, quantidade) VALUES (1, 5001, 'P1', 5),"
    " (2, 5001, 'P2', 3), (3, 5001, 'P3', 4), (4, 5002, 'P1', 1), (5, 5003, 'P1', 1);"
    "INSERT INTO orcamento (cd_orcamento, cd_sequencia, cd_cliente, observacao, cd_cli_fornecedor,"
    " nreg_endereco_icms) VALUES (7001, 1, 20, 'Orçamento', 7, 201), (7002, 1, 20, NULL, 7, 201),"
    " (7003, 2, 20, NULL, 7, 201);"
    "INSERT INTO pecas_orcamento (nreg, cd_orcamento, cd_produto, quantidade) VALUES (1, 7001, 'P1', 2);"
    "INSERT INTO saida_estoque (nr_saida, observacao) VALUES (8001, 'Saída');"
    "INSERT INTO itens_saida_estoque (nreg, nr_saida, cd_produto, quantidade) VALUES (1, 8001, 'P2', 6);"
    "INSERT INTO logistica (cd_logistica, tipo_venda, nr_venda, cd_seq, status, tipo, cd_cliente,"
    " cd_transportadora, obs_desig, cd_retirada) VALUES"
    " (1, 'V', 5001, 0, 'D', 'E', 10, 1, 'Entregar de manhã', 900),"
    " (2, 'O', 7001, 1, 'D', 'E', 20, 1, NULL, NULL),"
    " (3, 'O', 7002, 1, 'P', 'E', 20, NULL, NULL, NULL),"
    " (4, 'V', 5003, 0, 'F', 'E', 10, 1, NULL, NULL),"
    " (5, 'V', 5002, 0, 'D', 'E', 20, 1, NULL, NULL),"
    " (6, 'SE', 8001, NULL, 'D', 'E', 10, 1, NULL, NULL),"
    " (7, 'V', 5004, 0, 'P', 'E', 10, NULL, NULL, NULL),"
    " (8, 'O', 7003, 2, 'D', 'E', 20, 2, NULL, NULL);"
    "INSERT INTO itens_logistica (cd_logistica, cd_item, qtd, nreg_itens, nreg_conferencia, cd_item_logistica)"
    " VALUES (1, 'P1', 5, 1, 0, '11'), (1, 'P2', 3, 2, 0, '12'), (1, 'P3', 4, 3, 7, '13'), (2, 'P1', 2, 1, 0, '21'),"
    " (6, 'P2', 6, 1, 0, '61'), (4, 'P1', 1, 5, 0, '41');"
    "INSERT INTO volume_logistica (cd_volume_logistica, cd_logistica, nr_volume, codigo_barra) VALUES"
    " (1, 1, 1, 'VOL-1'), (2, 1, 2, 'VOL-2'), (4, 4, 1, 'VOL-4');"
    "INSERT INTO volume_itens_logistica (cd_volume_itens_logistica, cd_volume_logistica, cd_item_logistica,"
    " quantidade) VALUES (1, 1, '11', 2), (2, 1, '12', 3);"
    "INSERT INTO retirada_pedido (nreg, cd_cliente, cd_cliente_autorizado, chave, sequencia, tipo, no_cliente, cpf,"
    " rg, data_cadastro, cd_documento, solicitacao_coleta, pessoa, cd_operador, cd_transportadora) VALUES"
    " (900, 10, 11, 5001, 0, 'V', 'Ana D''Ávila', '123.456.789-00', '12.345.678-9', DATE '2026-01-05',"
    " 'DOC-1', 'N', 'F', 3, 1);"
    "INSERT INTO retirada_pedido (nreg, cd_cliente, chave, tipo) VALUES (901, 10, 5001, 'V');"
    "INSERT INTO retirada_pedido (nreg, cd_cliente, tipo) VALUES (902, 10, 'V');"
    // The fixture's own withdrawals gave deliveries through the trigger; the tests start without them.
    "DELETE FROM logistica WHERE cd_retirada IN (900, 901, 902) AND cd_logistica > 100;";

}  // namespace

std::unique_ptr<Server> Start() {
  auto server = std::make_unique<Server>();
  files::FileSettings settings;
  settings.folders.push_back({"C:\\ERP", server->erpFolder.path()});
  rpctest::TestServerOptions options;
  options.registry = [settings](rpc::Registry& registry) { logistics::RegisterLogisticsMethods(registry, settings); };
  server->server = std::make_unique<rpctest::TestServer>(options);
  server->server->erp().Exec(kFixture);
  server->client = std::make_unique<rpctest::HttpClient>(server->server->http());
  return server;
}

std::vector<std::string> Server::Rows(const std::string& nativeSql) const {
  return testsupport::Rows(server->erp(), nativeSql);
}

std::string Server::Row(const std::string& nativeSql) const { return testsupport::Row(server->erp(), nativeSql); }

rpctest::HttpReply Server::Upload(const std::string& method, const std::string& json) {
  return client->Request("POST", "/datasnap/rest/TServerMethods1/%22" + method + "%22/", json);
}

std::vector<std::string> Server::Files() const { return testsupport::FilesUnder(erpFolder.path()); }

std::string Server::FileText(const std::string& relative) const {
  return testsupport::ReadFile(erpFolder.path() / relative);
}

std::vector<std::string> Server::LogFrom(const std::string& first) const {
  return testsupport::LogFrom(liststest::LogTexts(*server), first);
}

liststest::ListAnswer CallList(Server& server, const std::string& suffix, transfer::ClassId listClass,
                               const std::string& vCd_Transportadora, const std::string& vTipo, int vInicio, int vFim) {
  return liststest::CallList(*server.client, "GetJSONLista" + suffix,
                             {"13/12/2026", vCd_Transportadora, vTipo, std::to_string(vInicio), std::to_string(vFim)},
                             listClass);
}

std::string Base64(const std::string& bytes) { return text::Base64Encode(bytes); }

}  // namespace logisticstest
