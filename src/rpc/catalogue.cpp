/*
 * Builds the table of published methods once and answers lookups into it. BuildCatalogue lists
 * each method's name, its arguments in call order (an out argument flagged by a third field), its
 * result kind and its declared result type text. Catalogue() keeps that vector as a function-local
 * static, so every MethodSpec pointer or reference handed out stays valid for the whole run.
 * FindMethod builds, on its first call, a map from lowercased names to pointers into that same
 * vector, and FindPublishedMethod adds the class check that both transports share. MethodIndex
 * turns such a reference back into its position in the table, so the order of entries is also the
 * numbering callers see.
 */
#include "rpc/catalogue.h"

#include <algorithm>
#include <unordered_map>

#include "text/ascii.h"

namespace rpc {
namespace {

using Arg = ArgType;
using Result = ResultKind;

// The argument list every paged list takes (by operator, or by carrier for the logistics lists).
std::vector<ArgSpec> PagedBy(const char* owner) {
  // Every paged list takes the same five inputs in this order: a date text, the owner code, a type
  // text and the two 32-bit paging bounds. Only the second name differs, so a binding by position
  // always finds the owner code second for both kinds of list.
  return {{"vData", Arg::Text},
          {owner, Arg::Text},
          {"vTipo", Arg::Text},
          {"vInicio", Arg::Integer},
          {"vFim", Arg::Integer}};
}
// The operator-owned form. For example, GetListaCliente takes vData, vCd_Operador, vTipo, vInicio
// and vFim, which over HTTP means five path values in that order.
std::vector<ArgSpec> Paged() { return PagedBy("vCd_Operador"); }
// The carrier-owned form, used by the logistics lists. Its second argument is named
// vCd_Transportadora, so a body must read that name, not vCd_Operador, for these methods.
std::vector<ArgSpec> PagedByCarrier() { return PagedBy("vCd_Transportadora"); }

// Each entry reads {name, arguments, result kind, declared result type}. An entry's position is
// its MethodIndex, so inserting or reordering entries renumbers every method that comes after it.
std::vector<MethodSpec> BuildCatalogue() {
  // Object arguments (Sender, vCDSParametroTela, vConexao) are in-process objects that a remote
  // caller can only send as null, yet they still count as inputs and take a position. Two entries
  // have an out flag: GerarPDF's Size and SincronizarPedido's vCodigoRetorno. These are Int64
  // values the body sets with SetOut; the caller does not send them, and they are encoded ahead of
  // the result. Every Json input is its method's last input, so the HTTP binding takes it from the
  // request body.
  return {
      {"FDConnectionAfterConnect", {{"Sender", Arg::Object}}, Result::None, "none"},
      {"DSServerModuleCreate", {{"Sender", Arg::Object}}, Result::None, "none"},
      {"FormataFone", {{"Fone", Arg::Text}, {"Area", Arg::Text}}, Result::Text, "string"},
      {"EchoString", {{"Value", Arg::Text}}, Result::Text, "string"},
      {"ReverseString", {{"Value", Arg::Text}}, Result::Text, "string"},
      {"MudaSQL", {{"vSQL", Arg::Text}, {"vOp", Arg::Text}}, Result::None, "none"},
      {"ProximoCodigo", {{"vSequence", Arg::Text}}, Result::Text, "string"},
      {"P_Gera_Log", {{"vErro", Arg::Text}}, Result::None, "none"},
      {"F_Gera_Lote", {{"CodProduto", Arg::Text}}, Result::Text, "string"},
      {"Checa_Parametro",
       {{"Parametro", Arg::Text}, {"Par_Antigo", Arg::Boolean}, {"vCDSParametroTela", Arg::Object}},
       Result::Text,
       "string"},
      {"F_Movimenta_Numero_de_Serie",
       {{"vConexao", Arg::Object},
        {"vNREG_NUMERO_SERIE", Arg::Text},
        {"vTIPO_MOV", Arg::Text},
        {"vID", Arg::Text},
        {"vCD_ESTOQUE", Arg::Text},
        {"vCD_CLIENTE", Arg::Text},
        {"vCHAVE", Arg::Text},
        {"vSEQUENCIA", Arg::Text},
        {"vTIPO", Arg::Text},
        {"vCD_OPERADOR", Arg::Text},
        {"vOBSERVACAO", Arg::Text},
        {"vNR_LOTE", Arg::Text},
        {"vNREG_CONF", Arg::Text},
        {"vCD_ITENS_PROD", Arg::Text},
        {"vNREG_ENDERECAMENTO", Arg::Text},
        {"vNREG_ENDERECAMENTO_SAIDA", Arg::Text},
        {"vCD_OPERADOR_SAIDA_CTL", Arg::Text},
        {"vCHAVE_DEST_CTL", Arg::Text},
        {"vSEQ_DEST_CTL", Arg::Text}},
       Result::Boolean,
       "Boolean"},
      {"RemoveArquivo", {{"vCaminho", Arg::Text}}, Result::None, "none"},
      {"GerarPDF",
       {{"vTipoPedido", Arg::Text},
        {"vCodigo", Arg::Text},
        {"vTipoRelatorio", Arg::Text},
        {"vOperador", Arg::Text},
        {"Size", Arg::Int64, true}},
       Result::Stream,
       "TStream"},
      {"RetornaSelect",
       {{"vTipo", Arg::Text},
        {"vWhere", Arg::Text},
        {"vOperador", Arg::Text},
        {"vOutrasInformacoes", Arg::Text},
        {"vOutrasInformacoes2", Arg::Text},
        {"vOutrasInformacoes3", Arg::Text}},
       Result::DataSets,
       "TFDJSONDataSets"},
      {"CancelaPedido",
       {{"vTipo", Arg::Text},
        {"vCodigo", Arg::Text},
        {"vSeq", Arg::Text},
        {"vStatus", Arg::Text},
        {"vOperador", Arg::Text},
        {"vObservacao", Arg::Text}},
       Result::Boolean,
       "Boolean"},
      {"RetornaQtdProdutoInventario",
       {{"vCodigoBusca", Arg::Text}, {"vNrInventario", Arg::Text}},
       Result::Boolean,
       "Boolean"},
      {"AtualizaProdutoInventario",
       {{"vNreg", Arg::Text}, {"vNrInventario", Arg::Text}, {"vCdProduto", Arg::Text}, {"vQuantidade", Arg::Text}},
       Result::Boolean,
       "Boolean"},
      {"GetJSONListaOperador", Paged(), Result::Json, "TJSONValue"},
      {"GetJSONListaModulo", Paged(), Result::Json, "TJSONValue"},
      {"GetJSONListaDadosBasico", {{"vData", Arg::Text}, {"vCd_Operador", Arg::Text}}, Result::Json, "TJSONValue"},
      {"GetJSONListaParametro", {{"vModulo", Arg::Text}}, Result::Json, "TJSONValue"},
      {"GetListaOperador", Paged(), Result::TransferList, "TListaOperador"},
      {"GetListaModulo", Paged(), Result::TransferList, "TListaModulo"},
      {"GetListaDadosBasico",
       {{"vData", Arg::Text}, {"vCd_Operador", Arg::Text}},
       Result::TransferList,
       "TListaDadosBasico"},
      {"GetListaParametro", {{"vModulo", Arg::Text}}, Result::TransferList, "TListaParametro"},
      {"GetJSONListaCliente", Paged(), Result::Json, "TJSONValue"},
      {"GetJSONListaProduto", Paged(), Result::Json, "TJSONValue"},
      {"GetJSONListaContratoProduto", Paged(), Result::Json, "TJSONValue"},
      {"GetJSONListaEscalonado", Paged(), Result::Json, "TJSONValue"},
      {"GetJSONListaPagamento", Paged(), Result::Json, "TJSONValue"},
      {"GetJSONListaDinamico", {{"vData", Arg::Text}, {"vCd_Operador", Arg::Text}}, Result::Json, "TJSONValue"},
      {"GetJSONListaEstoque", Paged(), Result::Json, "TJSONValue"},
      {"GetJSONListaHistorico_Pedido",
       {{"vData", Arg::Text},
        {"vCd_Operador", Arg::Text},
        {"vCd_Cliente", Arg::Text},
        {"vTipo", Arg::Text},
        {"vInicio", Arg::Integer},
        {"vFim", Arg::Integer}},
       Result::Json,
       "TJSONValue"},
      {"GetJSONListaTabela_Preco", Paged(), Result::Json, "TJSONValue"},
      {"GetJSONListaGrupo_Produto", Paged(), Result::Json, "TJSONValue"},
      {"GetJSONListaImagem_Produto",
       {{"vCd_Operador", Arg::Text}, {"vTipo", Arg::Text}, {"vInicio", Arg::Integer}, {"vFim", Arg::Integer}},
       Result::Json,
       "TJSONValue"},
      {"GetJSONListaHistorico_Itens",
       {{"vData", Arg::Text}, {"vCd_Operador", Arg::Text}, {"vCd_Cliente", Arg::Text}},
       Result::Json,
       "TJSONValue"},
      {"GetJSONListaStatusCancela", Paged(), Result::Json, "TJSONValue"},
      {"GetJSONListaServico", Paged(), Result::Json, "TJSONValue"},
      {"GetListaCliente", Paged(), Result::TransferList, "TListaCliente"},
      {"GetListaProduto", Paged(), Result::TransferList, "TListaProduto"},
      {"GetListaContratoProduto", Paged(), Result::TransferList, "TListaContratoProduto"},
      {"GetListaEscalonado", Paged(), Result::TransferList, "TListaEscalonado"},
      {"GetListaPagamento", Paged(), Result::TransferList, "TListaPagamento"},
      {"GetListaDinamico", {{"vData", Arg::Text}, {"vCd_Operador", Arg::Text}}, Result::TransferList, "TListaDinamico"},
      {"GetListaEstoque", Paged(), Result::TransferList, "TListaEstoque"},
      {"GetListaHistorico_Pedido",
       {{"vData", Arg::Text},
        {"vCd_Operador", Arg::Text},
        {"vCd_Cliente", Arg::Text},
        {"vTipo", Arg::Text},
        {"vInicio", Arg::Integer},
        {"vFim", Arg::Integer}},
       Result::TransferList,
       "TListaHistorico_Pedido"},
      {"GetListaTabela_Preco", Paged(), Result::TransferList, "TListaTabela_Preco"},
      {"GetListaGrupo_Produto", Paged(), Result::TransferList, "TListaGrupo_Produto"},
      {"GetListaImagem_Produto",
       {{"vCd_Operador", Arg::Text}, {"vTipo", Arg::Text}, {"vInicio", Arg::Integer}, {"vFim", Arg::Integer}},
       Result::TransferList,
       "TListaImagem_Produto"},
      {"GetListaHistorico_Itens",
       {{"vData", Arg::Text}, {"vCd_Operador", Arg::Text}, {"vCd_Cliente", Arg::Text}},
       Result::TransferList,
       "TListaHistorico_Itens"},
      {"GetListaStatusCancela", Paged(), Result::TransferList, "TListaStatusCancela"},
      {"GetListaServico", Paged(), Result::TransferList, "TListaServico"},
      {"SincronizarPedido",
       {{"JSONPedido", Arg::Json}, {"vCodigoRetorno", Arg::Int64, true}},
       Result::Boolean,
       "Boolean"},
      {"GetJSONListaEspelho_Entrada", Paged(), Result::Json, "TJSONValue"},
      {"GetJSONListaCodigo_Barra", Paged(), Result::Json, "TJSONValue"},
      {"GetListaEspelho_Entrada", Paged(), Result::TransferList, "TListaEspelho_Entrada"},
      {"GetListaCodigo_Barra", Paged(), Result::TransferList, "TListaCodigo_Barra"},
      {"SincronizarEspelho", {{"JSONEspelho_Preenchido", Arg::Json}}, Result::Boolean, "Boolean"},
      {"GetJSONListaCotacao_new", Paged(), Result::Json, "TJSONValue"},
      {"GetJSONListaProdutos_Cotacao_new", Paged(), Result::Json, "TJSONValue"},
      {"GetJSONListaNrSerie_Cotacao_new", Paged(), Result::Json, "TJSONValue"},
      {"GetListaCotacao_new", Paged(), Result::TransferList, "TListaCotacao_new"},
      {"GetListaProdutos_Cotacao_new", Paged(), Result::TransferList, "TListaProdutos_Cotacao_new"},
      {"GetListaNrSerie_Cotacao_new", Paged(), Result::TransferList, "TListaNrSerie_Cotacao_new"},
      {"SincronizarCotacao_new", {{"JSONConferenciaSaida", Arg::Json}}, Result::Boolean, "Boolean"},
      {"GetJSONListaColeta",
       {{"vData", Arg::Text},
        {"vCd_Operador", Arg::Text},
        {"vTipoColeta", Arg::Text},
        {"vTipo", Arg::Text},
        {"vInicio", Arg::Integer},
        {"vFim", Arg::Integer}},
       Result::Json,
       "TJSONValue"},
      {"GetJSONListaColetaNota", Paged(), Result::Json, "TJSONValue"},
      {"GetJSONListaColetaTipo", Paged(), Result::Json, "TJSONValue"},
      {"GetJSONListaColetaProduto", Paged(), Result::Json, "TJSONValue"},
      {"GetJSONListaColetaProdutoCliente", Paged(), Result::Json, "TJSONValue"},
      {"GetJSONListaItemColetaResiduo", Paged(), Result::Json, "TJSONValue"},
      {"GetJSONListaItemColetaReciclado", Paged(), Result::Json, "TJSONValue"},
      {"GetListaColeta",
       {{"vData", Arg::Text},
        {"vCd_Operador", Arg::Text},
        {"vTipoColeta", Arg::Text},
        {"vTipo", Arg::Text},
        {"vInicio", Arg::Integer},
        {"vFim", Arg::Integer}},
       Result::TransferList,
       "TListaColeta"},
      {"GetListaColetaNota", Paged(), Result::TransferList, "TListaColetaNota"},
      {"GetListaColetaTipo", Paged(), Result::TransferList, "TListaColetaTipo"},
      {"GetListaColetaProduto", Paged(), Result::TransferList, "TListaColetaProduto"},
      {"GetListaColetaProdutoCliente", Paged(), Result::TransferList, "TListaColetaProdutoCliente"},
      {"GetListaItemColetaResiduo", Paged(), Result::TransferList, "TListaItemColetaResiduo"},
      {"GetListaItemColetaReciclado", Paged(), Result::TransferList, "TListaItemColetaReciclado"},
      {"SincronizarColeta", {{"JSONColetaConferido", Arg::Json}}, Result::Boolean, "Boolean"},
      {"GetJSONListaInventario", Paged(), Result::Json, "TJSONValue"},
      {"GetJSONListaInventario_barra", Paged(), Result::Json, "TJSONValue"},
      {"GetListaInventario", Paged(), Result::TransferList, "TListaInventario"},
      {"GetListaInventario_barra", Paged(), Result::TransferList, "TListaInventario_barra"},
      {"SincronizarInventario", {{"JSONInventario_Conferido", Arg::Json}}, Result::Boolean, "Boolean"},
      {"GetJSONListaOrdemServico",
       {{"vData", Arg::Text},
        {"vCd_Operador", Arg::Text},
        {"vTipo", Arg::Text},
        {"vCdOrdemServico", Arg::Text},
        {"vInicio", Arg::Integer},
        {"vFim", Arg::Integer}},
       Result::Json,
       "TJSONValue"},
      {"GetJSONListaOperadorTecnica", Paged(), Result::Json, "TJSONValue"},
      {"GetListaOrdemServico",
       {{"vData", Arg::Text},
        {"vCd_Operador", Arg::Text},
        {"vTipo", Arg::Text},
        {"vCdOrdemServico", Arg::Text},
        {"vInicio", Arg::Integer},
        {"vFim", Arg::Integer}},
       Result::TransferList,
       "TListaOrdemServico"},
      {"GetListaOperadorTecnica", Paged(), Result::TransferList, "TListaOperadorTecnica"},
      {"SincronizarApropriacao", {{"JSONOrdemServico", Arg::Json}}, Result::Boolean, "Boolean"},
      {"GetJSONListaTransportadora", PagedByCarrier(), Result::Json, "TJSONValue"},
      {"GetJSONListaClienteLogistica", PagedByCarrier(), Result::Json, "TJSONValue"},
      {"GetJSONListaLogistica", PagedByCarrier(), Result::Json, "TJSONValue"},
      {"GetJSONListaFornecedorLogistica", PagedByCarrier(), Result::Json, "TJSONValue"},
      {"GetJSONListaVeiculoTransportadora", PagedByCarrier(), Result::Json, "TJSONValue"},
      {"GetListaTransportadora", PagedByCarrier(), Result::TransferList, "TListaTransportadora"},
      {"GetListaClienteLogistica", PagedByCarrier(), Result::TransferList, "TListaCliente"},
      {"GetListaLogistica", PagedByCarrier(), Result::TransferList, "TListaLogistica"},
      {"GetListaFornecedorLogistica", PagedByCarrier(), Result::TransferList, "TListaFornecedor"},
      {"GetListaVeiculoTransportadora", PagedByCarrier(), Result::TransferList, "TListaVeiculoTransportadora"},
      {"RetornaSQLItensLogistica",
       {{"vCdLogistica", Arg::Text}, {"vTipoVenda", Arg::Text}, {"vNrVenda", Arg::Text}},
       Result::Text,
       "string"},
      {"DesignaLogisticaTransportadora",
       {{"vCdTransportadora", Arg::Text}, {"vChave", Arg::Text}},
       Result::Text,
       "string"},
      {"SincronizarLogisticaAusencia", {{"JSONLogisticaAusencia", Arg::Json}}, Result::Boolean, "Boolean"},
      {"SincronizarLogistica", {{"JSONLogistica", Arg::Json}}, Result::Boolean, "Boolean"},
      {"SincronizarKM_Informado", {{"JSONKM_Informado", Arg::Json}}, Result::Boolean, "Boolean"},
      {"SincronizarCompra", {{"JSONCompra", Arg::Json}}, Result::Boolean, "Boolean"},
      {"GetJSONListaMesa", Paged(), Result::Json, "TJSONValue"},
      {"GetJSONListaComanda", Paged(), Result::Json, "TJSONValue"},
      {"GetJSONListaProdutoComplemento", Paged(), Result::Json, "TJSONValue"},
      {"GetJSONListaGrupo_Restaurante", Paged(), Result::Json, "TJSONValue"},
      {"GetJSONListaProduto_Restaurante", Paged(), Result::Json, "TJSONValue"},
      {"GetJSONListaImagemProduto_Restaurante", Paged(), Result::Json, "TJSONValue"},
      {"GetJSONListaProduto_Semana", Paged(), Result::Json, "TJSONValue"},
      {"GetListaMesa", Paged(), Result::TransferList, "TListaMesa"},
      {"GetListaComanda", Paged(), Result::TransferList, "TListaComanda"},
      {"GetListaProdutoComplemento", Paged(), Result::TransferList, "TListaProdutoComplemento"},
      {"GetListaGrupo_Restaurante", Paged(), Result::TransferList, "TListaGrupo_Produto"},
      {"GetListaProduto_Restaurante", Paged(), Result::TransferList, "TListaProduto"},
      {"GetListaImagemProduto_Restaurante", Paged(), Result::TransferList, "TListaImagem_Produto"},
      {"GetListaProduto_Semana", Paged(), Result::TransferList, "TListaProduto_Semana"},
      {"SincronizarLancamento", {{"JSONLancamento", Arg::Json}}, Result::Boolean, "Boolean"},
      {"SincronizarControleClienteComanda", {{"JSONControleClienteComanda", Arg::Json}}, Result::Boolean, "Boolean"},
      {"SolicitaFechamentoRestaurante",
       {{"vCdOperador", Arg::Text}, {"vMensagem", Arg::Text}},
       Result::Boolean,
       "Boolean"},
      {"VerificaStatusComandaMesa",
       {{"vTipoMov", Arg::Text}, {"vTipo", Arg::Text}, {"vCodigo", Arg::Text}},
       Result::Text,
       "string"},
      {"SincronizarFechamentoRestaurante", {{"JSONFechamentoRestaurante", Arg::Json}}, Result::Boolean, "Boolean"},
      {"SincronizarFotos", {{"JSONFotos", Arg::Json}}, Result::Boolean, "Boolean"},
  };
}

}  // namespace

// Counts the arguments a caller sends, which is all but the out ones. GerarPDF declares five
// arguments with Size as out, so this gives 4. It walks args on each call rather than caching the
// count.
std::size_t MethodSpec::inputCount() const {
  return static_cast<std::size_t>(std::count_if(args.begin(), args.end(), [](const ArgSpec& a) { return !a.out; }));
}

// The remaining arguments, so inputCount() + outCount() always equals args.size(). GerarPDF gives
// 5 − 4 = 1, SincronizarPedido gives 2 − 1 = 1, and every other entry gives 0.
std::size_t MethodSpec::outCount() const { return args.size() - inputCount(); }

const std::vector<MethodSpec>& Catalogue() {
  // Built on first use. The language runs this initialisation once even when several threads make
  // the first call together. The vector is const afterwards, so its elements never move, which
  // FindMethod's map and MethodIndex both rely on.
  static const std::vector<MethodSpec> table = BuildCatalogue();
  return table;
}

const MethodSpec* FindMethod(std::string_view name) {
  // The name map is built once, on the first lookup, and holds pointers into the table from
  // Catalogue() rather than copies of the specs.
  static const std::unordered_map<std::string, const MethodSpec*> byName = [] {
    std::unordered_map<std::string, const MethodSpec*> map;
    // Keys are lowercased so that lookups ignore case. emplace keeps the first entry when two
    // names lower to the same key, so any later duplicate would be unreachable by name.
    for (const MethodSpec& m : Catalogue()) map.emplace(text::ToLowerAscii(m.name), &m);
    return map;
  }();
  // The requested name is lowered the same way, so "getlistacliente" and "GETLISTACLIENTE" both
  // find GetListaCliente. A name not in the map gives nullptr.
  auto it = byName.find(text::ToLowerAscii(name));
  return it == byName.end() ? nullptr : it->second;
}

// The class is checked first. With any class other than TServerMethods1 (in any case) the result
// is nullptr, even when the method name is published, e.g. ("Foo", "EchoString").
const MethodSpec* FindPublishedMethod(std::string_view className, std::string_view methodName) {
  return text::EqualsIgnoreCase(className, kPublishedClass) ? FindMethod(methodName) : nullptr;
}

// Chooses the wording by transport. Trace for class "Foo" and method "Bar": TCP answers "Método
// Foo.Bar não encontrado." whatever part is wrong. HTTP answers "Classe Foo não encontrada."
// because the class fails the check; with class "tservermethods1" it answers "Método Bar não
// encontrado.".
std::string MethodNotFoundMessage(std::string_view className, std::string_view methodName, Transport transport) {
  // Copied into strings because a string_view cannot be joined to string literals with +.
  const std::string classText(className), methodText(methodName);
  if (transport == Transport::kTcp) return "Método " + classText + "." + methodText + " não encontrado.";
  if (!text::EqualsIgnoreCase(className, kPublishedClass)) return "Classe " + classText + " não encontrada.";
  return "Método " + methodText + " não encontrado.";
}

// The index is the distance from the table's first element, so the reference must point into
// Catalogue() itself, as the results of FindMethod and FindPublishedMethod do. A MethodSpec copied
// elsewhere has no meaningful index. EchoString, the fourth entry, gives 3.
std::size_t MethodIndex(const MethodSpec& method) { return static_cast<std::size_t>(&method - Catalogue().data()); }

// Gives the declared type name of each ArgType, written like the resultType texts in the table:
// TJSONValue for Json and TObject for Object.
const char* ArgTypeName(ArgType type) {
  switch (type) {
    case ArgType::Text:
      return "string";
    case ArgType::Integer:
      return "Integer";
    case ArgType::Boolean:
      return "Boolean";
    case ArgType::Int64:
      return "Int64";
    case ArgType::Json:
      return "TJSONValue";
    case ArgType::Object:
      return "TObject";
  }
  // Reached only for a value outside the six enumerators, since each enumerator returns inside the
  // switch.
  return "?";
}

}  // namespace rpc
