#pragma once
// The warehouse domain: what the warehouse app downloads (open receipts with their items and bar
// codes, service controls with their serial-controlled lines and the serial numbers in stock, open
// inventories with their items and bar codes) and sends back (checked receipts with their lots,
// serial numbers going out, inventory counts), the lot-number generator and the serial-number move.
#include <array>
#include <string>
#include <string_view>

#include "lists/paged_list.h"

namespace db {
class StoredProc;
}  // namespace db

namespace rpc {
class Registry;
}  // namespace rpc

namespace session {
class TServerMethods1;
}  // namespace session

namespace uploads {
class Context;
}  // namespace uploads

namespace warehouse {

// Goods receipt: the open, unchecked receipts (at most nine) with their items; the bar codes of the
// products still to check.
const lists::PagedList& EspelhoEntradaList();
const lists::PagedList& CodigoBarraList();

// The lot number of a product: the ERP's mask (parameter MASCARA_LOTE) with each symbol of
// LOTE_MASCARA replaced, in SIGLA order, by the value its formula gives for the product. A formula
// that fails stops the generator with its error.
std::string F_Gera_Lote(session::TServerMethods1& module, std::string_view CodProduto);

// Shipping check: the open service controls holding serial-controlled products, their lines, and the
// serial numbers in stock for them.
const lists::PagedList& CotacaoNewList();
const lists::PagedList& ProdutosCotacaoNewList();
const lists::PagedList& NrSerieCotacaoNewList();

// The eighteen values of a serial-number move, in the order the method takes them (the remark is the
// tenth) : vNREG_NUMERO_SERIE, vTIPO_MOV, vID, vCD_ESTOQUE, vCD_CLIENTE, vCHAVE, vSEQUENCIA, vTIPO,
// vCD_OPERADOR, vOBSERVACAO, vNR_LOTE, vNREG_CONF, vCD_ITENS_PROD, vNREG_ENDERECAMENTO,
// vNREG_ENDERECAMENTO_SAIDA, vCD_OPERADOR_SAIDA_CTL, vCHAVE_DEST_CTL, vSEQ_DEST_CTL.
using MovimentoNumeroSerie = std::array<std::string, 18>;

// The ERP's serial-number move, prepared once per call (its eighteen parameters known by position).
inline constexpr std::string_view kMovimentaNumeroSerie = "PCK_ESTOQUE.P_MOVIMENTA_NUMERO_DE_SERIE";

// Moves one serial number through the prepared procedure inside a savepoint of the upload's
// transaction: a move the database refuses is rolled back alone, logged
// "Erro: F_Movimenta_Numero_de_Serie - <message>", and the answer is false; any other error ends the
// upload. Positions 5 and 10 to 17 go as null when empty; the remark goes last.
bool F_Movimenta_Numero_de_Serie(uploads::Context& context, db::StoredProc& procedure,
                                 const MovimentoNumeroSerie& values);

// Inventory: the open, active inventories with items, with their items; the bar codes of their
// products (no page form: only "T" counts, anything else gives every row).
const lists::PagedList& InventarioList();
const lists::PagedList& InventarioBarraList();

// Scan: finds the one product the code names (package bar code, further bar code, serial number,
// product code) and adds its quantity to the inventory; false when no lookup names a single product.
bool RetornaQtdProdutoInventario(session::TServerMethods1& module, std::string_view vCodigoBusca,
                                 std::string_view vNrInventario);
// "UPDATE PRODUTO SET BLOQUEADO = 'I-<inventory>' WHERE CD_PRODUTO = '<product>'": the product
// counted by a scan or a direct count is blocked by the inventory (both values quoted).
std::string BloqueiaProduto(std::string_view vNrInventario, std::string_view vCdProduto);
// Direct count: sets the item's counted quantity; false on any error.
bool AtualizaProdutoInventario(session::TServerMethods1& module, std::string_view vNreg, std::string_view vNrInventario,
                               std::string_view vCdProduto, std::string_view vQuantidade);

// Registers the seven list pairs, the three uploads, F_Gera_Lote, F_Movimenta_Numero_de_Serie, the
// scan and the direct count.
void RegisterWarehouseMethods(rpc::Registry& registry);

}  // namespace warehouse
