#include "order_client.h"

#include <rapidjson/document.h>

#include <array>

#include "db/query.h"
#include "orders/orders.h"
#include "transfer/converters.h"

namespace orderstest {

namespace TPedido = transfer::TPedido;
namespace TItensPedido = transfer::TItensPedido;
namespace TItensPedidoServico = transfer::TItensPedidoServico;

// Code, quantity, unit price and contract fields of a line class.
void AddLines(transfer::List& lista, transfer::Record& pedido, transfer::ArrayField field,
              const std::vector<Linha>& items, const std::array<transfer::TextField, 4>& fields) {
  for (const Linha& item : items) {
    transfer::Record& line = lista.Add(pedido, field);
    line.Set(fields[0], item.codigo);
    line.Set(fields[1], item.quantidade);
    line.Set(fields[2], item.unitario);
    line.Set(fields[3], item.contrato);
  }
}

std::string PedidoJSON(const std::vector<Pedido>& pedidos) {
  transfer::List lista(transfer::ClassId::TListaPedido);
  for (const Pedido& p : pedidos) {
    transfer::Record& r = lista.Add();
    r.Set(TPedido::FTipo_Pedido, p.tipo);
    r.Set(TPedido::FCd_Cliente, p.cliente);
    r.Set(TPedido::FCd_Operador, p.operador);
    r.Set(TPedido::FCd_Forma_Pagto, p.forma);
    r.Set(TPedido::FCd_Tipo_Pagto, p.tipoPagto);
    r.Set(TPedido::FVl_Total, p.total);
    r.Set(TPedido::FObservacao, p.observacao);
    r.Set(TPedido::FCodigo_Gestao, p.codigoGestao);
    r.Set(TPedido::FStatus, p.status);
    r.Set(TPedido::FEncerrarPedido, p.encerrar);
    r.Set(TPedido::FCd_Estoque, "1");
    AddLines(lista, r, TPedido::FItensPedido, p.produtos,
             {TItensPedido::FCd_Produto, TItensPedido::FQtd_Produto, TItensPedido::FVl_Unitario,
              TItensPedido::FCd_Contrato});
    AddLines(lista, r, TPedido::FItensPedidoServico, p.servicos,
             {TItensPedidoServico::FCd_Servico, TItensPedidoServico::FQtd_Servico, TItensPedidoServico::FVl_Unitario,
              TItensPedidoServico::FCd_Contrato});
  }
  return transfer::ToJSON(&lista);
}

const char* const kFixture =
    "INSERT INTO empresa (id, nome_empresa) VALUES (3, 'Matriz');"
    "INSERT INTO estoque (cd_estoque, descricao, id) VALUES (1, 'Central', 3);"
    "INSERT INTO operador (cd_operador, no_operador, ao_mobile, ao_ativo, cd_estoque)"
    " VALUES (1, 'Ana', 'S', 'S', 1), (2, 'Bruno', 'S', 'S', NULL);"
    "INSERT INTO cliente (cd_cliente, no_cliente) VALUES (10, 'Padaria São João');"
    "INSERT INTO endereco_cliente (nreg, cd_cliente, endereco, cidade, estado, ao_principal)"
    " VALUES (77, 10, 'Rua A, 1', 'Recife', 'PE', 'S');"
    "INSERT INTO formas_de_pagamento (cd_forma_pagto, descricao, entrada, qtd_parcelas, intervalo, perc_acrescimo)"
    " VALUES (1, '30/60', 10, 2, 30, 0), (4, 'Cartão', 0, 1, 30, 2);"
    "INSERT INTO tipo_pagto (cd_tipo_pagto, descricao) VALUES (2, 'Boleto'), (3, 'Cartão');"
    "INSERT INTO produto (cd_produto, no_produto, tipo_composicao, aliquota_ipi, peso)"
    " VALUES ('P1', 'Parafuso', 'N', 10, 0.5), ('P2', 'Porca', 'N', 0, 0.1);"
    "INSERT INTO servico (cd_servico, ds_servico, aliquota_iss) VALUES (5, 'Montagem', 5);"
    "INSERT INTO parametro (chave, valor) VALUES ('CD_STATUS_COTACAO_MOBILE', '4'),"
    " ('CD_OPERADOR_MOBILE_AVISO', '9')";

std::unique_ptr<rpctest::TestServer> StartServer() {
  rpctest::TestServerOptions options;
  options.registry = [](rpc::Registry& registry) { orders::RegisterOrderMethods(registry); };
  auto server = std::make_unique<rpctest::TestServer>(options);
  server->erp().Exec(kFixture);
  return server;
}

UploadAnswer Upload(rpctest::HttpClient& client, const std::string& body) {
  rpctest::HttpReply reply = client.Request("POST", "/datasnap/rest/TServerMethods1/%22SincronizarPedido%22/", body);
  UploadAnswer answer{reply.status, reply.body};
  if (reply.status != 200) return answer;
  rapidjson::Document document;
  document.Parse(reply.body.c_str());
  const rapidjson::Value& result = document["result"];
  answer.vCodigoRetorno = result[0].GetInt64();
  answer.result = result[1].GetBool();
  return answer;
}

std::vector<std::string> Column(rpctest::TestServer& server, const std::string& sql) {
  auto connection = server.erp().Connect();
  db::Query query(*connection);
  query.Open(sql, {}, db::Sql::kNative);
  std::vector<std::string> values;
  for (const db::Row& row : query) values.push_back(db::RenderForDevice(row[0]));
  return values;
}

std::string Scalar(rpctest::TestServer& server, const std::string& sql) {
  std::vector<std::string> values = Column(server, sql);
  return values.empty() ? "<no row>" : values[0];
}

}  // namespace orderstest
