/*
 * Helpers the order tests share over HTTP. PedidoJSON turns plain Pedido values into the JSON of a
 * TListaPedido built with transfer::List, and AddLines hangs each product or service line under
 * its header record. StartServer builds a test server whose registry hook registers the order
 * methods, then loads kFixture. kQuotationFixture is not loaded by StartServer; it runs on top of
 * kFixture and updates rows that kFixture inserted. Upload posts a body to SincronizarPedido and
 * unpacks the two-element result array, while Column and Scalar read the database through a fresh
 * connection per call.
 */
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
  // Every item becomes one record added to the list under the header's array field. The four field
  // ids must come in Linha's member order: code, quantity, unit price, contract.
  for (const Linha& item : items) {
    // The line is owned by the list, and attached to the header through the given array field.
    transfer::Record& line = lista.Add(pedido, field);
    line.Set(fields[0], item.codigo);
    line.Set(fields[1], item.quantidade);
    line.Set(fields[2], item.unitario);
    line.Set(fields[3], item.contrato);
  }
}

// Each Pedido becomes one header record of the list, followed by its products and then its
// services. Values go in as the strings held by Pedido, so malformed numbers reach the server
// unchanged. This is what the bad-input tests rely on.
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
    // The stock field is fixed at "1" for every document, matching the one stock row of kFixture.
    r.Set(TPedido::FCd_Estoque, "1");
    // Products go under FItensPedido with the TItensPedido field ids. Services go under
    // FItensPedidoServico with their own ids.
    AddLines(lista, r, TPedido::FItensPedido, p.produtos,
             {TItensPedido::FCd_Produto, TItensPedido::FQtd_Produto, TItensPedido::FVl_Unitario,
              TItensPedido::FCd_Contrato});
    AddLines(lista, r, TPedido::FItensPedidoServico, p.servicos,
             {TItensPedidoServico::FCd_Servico, TItensPedidoServico::FQtd_Servico, TItensPedidoServico::FVl_Unitario,
              TItensPedidoServico::FCd_Contrato});
  }
  // The whole list, headers and lines, is serialised in one call.
  return transfer::ToJSON(&lista);
}

// One SQL batch of semicolon-separated statements, run through a single Exec. The parameter rows
// hold the status and notice-operator values the upload tests read back (4 and 9).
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

// Company 3 with a PNG logo, client 10 with a delivery address (and an older billing one), payment
// form 1 and type 2; quotation 123 of 60 items (item g: quantity g, unit price 100 + 1.25 g, IPI
// 0.10 g, ICMS-ST 0.05 g), a rejected item, a service and a rejected service. Quotations 124-126
// each miss one thing the header joins.
const char* const kQuotationFixture =
    "UPDATE empresa SET nome_empresa = 'Comércio Exemplo Ltda', cgc_empresa = '12.345.678/0001-90',"
    " endereco_empresa = 'Rua das Acácias, 12', bairro_empresa = 'Centro', cidade_empresa = 'São Paulo',"
    " estado_empresa = 'SP', telefone_empresa = '(11) 3333-4444', logotipo = decode("
    "'iVBORw0KGgoAAAANSUhEUgAAADwAAAAUCAIAAABeYcl+AAAAUUlEQVR42mP4PwQBw6ijB9TRJ+TkMNHgdTRW5w42pzOQ5OJB4m4qOFrEZgF9EBZH"
    "E+liTHePOnrU0aOOHnX00HP0yKpcRtseI6eVN9oJoBUAALkrR5a4uPGcAAAAAElFTkSuQmCC', 'base64') WHERE id = 3;"
    "UPDATE cliente SET sobrenome = 'Conceição', rg = '12.345.678-9', cpf = '123.456.789-09',"
    " email = 'compras@padaria.com.br', telefone = '(19) 3232-1010', celular = '(19) 99876-5432' WHERE cd_cliente = 10;"
    "INSERT INTO cliente (cd_cliente, no_cliente) VALUES (11, 'Sem Endereço');"
    "INSERT INTO endereco (nreg, cd_cliente, ds_endereco, nr_endereco, bairro, cidade, estado, tp_endereco)"
    " VALUES (54, 10, 'Av. Cobrança', '1', 'Centro', 'Campinas', 'SP', 'C'),"
    " (55, 10, 'Rua Ipê Amarelo', '45', 'Jardim Paraíso', 'Campinas', 'SP', 'E');"
    "INSERT INTO tipo_de_pagamento (cd_tipo_pagto, ds_tipo_pagto) VALUES (2, 'Boleto bancário');"
    "UPDATE formas_de_pagamento SET descricao = '30/60 dias' WHERE cd_forma_pagto = 1;"
    "INSERT INTO produto (cd_produto, cd_produto_original, no_produto, tipo_composicao)"
    " SELECT 'V' || g, 'OR-' || g, 'Válvula de pressão ação nº ' || g, 'N' FROM generate_series(1, 60) g;"
    "INSERT INTO produto (cd_produto, no_produto, tipo_composicao) VALUES ('PX', 'Rejeitado', 'N');"
    "INSERT INTO cotacao (cd_cotacao, cd_cliente, id, cd_forma_pagto, cd_tipo_pagto, dt_cotacao, vl_frete,"
    " vl_total_desconto)"
    " VALUES (123, 10, 3, 1, 2, DATE '2026-03-05', 25.5, 10), (124, 11, 3, 1, 2, DATE '2026-03-05', 0, 0),"
    " (125, 10, 3, 1, 9, DATE '2026-03-05', 0, 0), (126, 10, 99, 1, 2, DATE '2026-03-05', 0, 0),"
    " (127, 10, 3, 1, 2, DATE '2026-03-06', 0, 0);"
    "INSERT INTO pecas_cotacao (nreg, cd_cotacao, cd_produto, quantidade, vl_unitario, vl_desconto, vl_acrescimo,"
    " vl_ipi, vl_icms_sub, item_rejeitado)"
    " SELECT 1000 - g, 123, 'V' || g, g, 100 + 1.25 * g, 0, 0, 0.10 * g, 0.05 * g, 'N' FROM generate_series(1, 60) g;"
    "UPDATE pecas_cotacao SET cd_sequencia = 1000 - nreg WHERE cd_cotacao = 123;"
    "INSERT INTO pecas_cotacao (nreg, cd_cotacao, cd_produto, quantidade, vl_unitario, item_rejeitado)"
    " VALUES (2000, 123, 'PX', 1, 5000, 'S');"
    "INSERT INTO servicos_cotacao (nreg, cd_cotacao, vl_total, vl_desconto, item_rejeitado)"
    " VALUES (3001, 123, 200, 20, 'N'), (3002, 123, 999, 0, 'S'), (3003, 124, 777, 0, 'N'), (3004, 127, 50, 0, 'N');";

// Each call starts a new server and database. Tests that need an isolated state call this once per
// case.
std::unique_ptr<rpctest::TestServer> StartServer() {
  rpctest::TestServerOptions options;
  // The hook receives the server's registry and adds the order methods to it.
  options.registry = [](rpc::Registry& registry) { orders::RegisterOrderMethods(registry); };
  auto server = std::make_unique<rpctest::TestServer>(options);
  // The fixture is loaded after construction, through the server's ERP connection.
  server->erp().Exec(kFixture);
  return server;
}

// The request targets the REST path with the method name inside percent-encoded quotes.
UploadAnswer Upload(rpctest::HttpClient& client, const std::string& body) {
  rpctest::HttpReply reply = client.Request("POST", "/datasnap/rest/TServerMethods1/%22SincronizarPedido%22/", body);
  UploadAnswer answer{reply.status, reply.body};
  // For any status other than 200, the answer keeps the raw body with result false and
  // vCodigoRetorno 0, and no JSON is parsed.
  if (reply.status != 200) return answer;
  rapidjson::Document document;
  document.Parse(reply.body.c_str());
  // The reply's "result" is an array: element 0 is the returned document code as a 64-bit integer,
  // and element 1 is the success flag.
  const rapidjson::Value& result = document["result"];
  answer.vCodigoRetorno = result[0].GetInt64();
  answer.result = result[1].GetBool();
  return answer;
}

std::vector<std::string> Column(rpctest::TestServer& server, const std::string& sql) {
  // A separate connection per call, so reads see only what the server has committed.
  auto connection = server.erp().Connect();
  db::Query query(*connection);
  // The SQL runs with no parameters, in native mode.
  query.Open(sql, {}, db::Sql::kNative);
  std::vector<std::string> values;
  // Only the first column of each row is kept, rendered to text by db::RenderForDevice. Rows come
  // in the query's order.
  for (const db::Row& row : query) values.push_back(db::RenderForDevice(row[0]));
  return values;
}

std::string Scalar(rpctest::TestServer& server, const std::string& sql) {
  std::vector<std::string> values = Column(server, sql);
  // With no rows this returns the marker "<no row>" instead of an empty string, so a missing row
  // and an empty value compare differently.
  return values.empty() ? "<no row>" : values[0];
}

}  // namespace orderstest
