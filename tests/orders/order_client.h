// Order uploads over HTTP for the tests: a server with the order methods, a small ERP fixture, the
// JSON of a TListaPedido built from plain values, and reads of the stand-in's tables.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "rpc_client.h"
#include "test_server.h"

namespace orderstest {

// One product or service line: code, quantity, unit price, contract.
struct Linha {
  std::string codigo, quantidade, unitario, contrato = "0";
};
using Produto = Linha;
using Servico = Linha;
struct Pedido {
  std::string tipo = "C";
  std::string cliente = "10";
  std::string operador = "1";
  std::string forma = "1";
  std::string tipoPagto = "2";
  std::string total;
  std::string observacao;
  std::string codigoGestao;
  std::string status;
  std::string encerrar;
  std::vector<Produto> produtos;
  std::vector<Servico> servicos;
};

// The JSON form of a TListaPedido holding these documents.
std::string PedidoJSON(const std::vector<Pedido>& pedidos);

// Client 10 with a delivery address, operator 1 (stock 1 of company 3), operator 2 (no stock),
// payment form 1 (first instalment after 10 days, 2 instalments of 30 days), payment type 2, products
// P1 (IPI 10%) and P2 (no taxes), service 5 (ISS 5%), the status and notice parameters.
extern const char* const kFixture;

// On top of kFixture: company 3 with a PNG logo, client 10 with a delivery address (and an older
// billing one), payment form 1 and type 2; quotation 123 of 60 items (item g: product Vg, quantity g, unit price
// 100 + 1.25 g, IPI 0.10 g, ICMS-ST 0.05 g), a rejected item, a service and a rejected service.
// Quotations 124-126 each miss one thing the report's header joins (address, payment type, company);
// quotation 127 has a service of 50 and no item.
extern const char* const kQuotationFixture;

std::unique_ptr<rpctest::TestServer> StartServer();

struct UploadAnswer {
  int status = 0;
  std::string body;
  bool result = false;
  long long vCodigoRetorno = 0;
};

// POST "SincronizarPedido" with this body.
UploadAnswer Upload(rpctest::HttpClient& client, const std::string& body);

// Runs a native query on the test database and returns the first column of each row as text.
std::vector<std::string> Column(rpctest::TestServer& server, const std::string& sql);
// The single value of a one-row, one-column query ("" for null).
std::string Scalar(rpctest::TestServer& server, const std::string& sql);

}  // namespace orderstest
