#include "rpc/catalogue.h"

#include <algorithm>
#include <unordered_map>

#include "text/ascii.h"

namespace rpc {
namespace {

using Arg = ArgType;
using Result = ResultKind;

// The argument list every paged list takes (by operator, or by carrier for the logistics lists).
std::vector<ArgSpec> pagedBy(const char* owner) {
  return {{"vData", Arg::Text}, {owner, Arg::Text}, {"vTipo", Arg::Text}, {"vInicio", Arg::Integer},
          {"vFim", Arg::Integer}};
}
std::vector<ArgSpec> paged() { return pagedBy("vCd_Operador"); }
std::vector<ArgSpec> pagedByCarrier() { return pagedBy("vCd_Transportadora"); }

std::vector<MethodSpec> buildCatalogue() {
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
    {"Checa_Parametro", {{"Parametro", Arg::Text}, {"Par_Antigo", Arg::Boolean}, {"vCDSParametroTela", Arg::Object}}, Result::Text, "string"},
    {"F_Movimenta_Numero_de_Serie", {{"vConexao", Arg::Object}, {"vNREG_NUMERO_SERIE", Arg::Text}, {"vTIPO_MOV", Arg::Text}, {"vID", Arg::Text}, {"vCD_ESTOQUE", Arg::Text}, {"vCD_CLIENTE", Arg::Text}, {"vCHAVE", Arg::Text}, {"vSEQUENCIA", Arg::Text}, {"vTIPO", Arg::Text}, {"vCD_OPERADOR", Arg::Text}, {"vOBSERVACAO", Arg::Text}, {"vNR_LOTE", Arg::Text}, {"vNREG_CONF", Arg::Text}, {"vCD_ITENS_PROD", Arg::Text}, {"vNREG_ENDERECAMENTO", Arg::Text}, {"vNREG_ENDERECAMENTO_SAIDA", Arg::Text}, {"vCD_OPERADOR_SAIDA_CTL", Arg::Text}, {"vCHAVE_DEST_CTL", Arg::Text}, {"vSEQ_DEST_CTL", Arg::Text}}, Result::Boolean, "Boolean"},
    {"RemoveArquivo", {{"vCaminho", Arg::Text}}, Result::None, "none"},
    {"GerarPDF", {{"vTipoPedido", Arg::Text}, {"vCodigo", Arg::Text}, {"vTipoRelatorio", Arg::Text}, {"vOperador", Arg::Text}, {"Size", Arg::Int64, true}}, Result::Stream, "TStream"},
    {"RetornaSelect", {{"vTipo", Arg::Text}, {"vWhere", Arg::Text}, {"vOperador", Arg::Text}, {"vOutrasInformacoes", Arg::Text}, {"vOutrasInformacoes2", Arg::Text}, {"vOutrasInformacoes3", Arg::Text}}, Result::DataSets, "TFDJSONDataSets"},
    {"CancelaPedido", {{"vTipo", Arg::Text}, {"vCodigo", Arg::Text}, {"vSeq", Arg::Text}, {"vStatus", Arg::Text}, {"vOperador", Arg::Text}, {"vObservacao", Arg::Text}}, Result::Boolean, "Boolean"},
    {"RetornaQtdProdutoInventario", {{"vCodigoBusca", Arg::Text}, {"vNrInventario", Arg::Text}}, Result::Boolean, "Boolean"},
    {"AtualizaProdutoInventario", {{"vNreg", Arg::Text}, {"vNrInventario", Arg::Text}, {"vCdProduto", Arg::Text}, {"vQuantidade", Arg::Text}}, Result::Boolean, "Boolean"},
    {"GetJSONListaOperador", paged(), Result::Json, "TJSONValue"},
    {"GetJSONListaModulo", paged(), Result::Json, "TJSONValue"},
    {"GetJSONListaDadosBasico", {{"vData", Arg::Text}, {"vCd_Operador", Arg::Text}}, Result::Json, "TJSONValue"},
    {"GetJSONListaParametro", {{"vModulo", Arg::Text}}, Result::Json, "TJSONValue"},
    {"GetListaOperador", paged(), Result::TransferList, "TListaOperador"},
    {"GetListaModulo", paged(), Result::TransferList, "TListaModulo"},
    {"GetListaDadosBasico", {{"vData", Arg::Text}, {"vCd_Operador", Arg::Text}}, Result::TransferList, "TListaDadosBasico"},
    {"GetListaParametro", {{"vModulo", Arg::Text}}, Result::TransferList, "TListaParametro"},
    {"GetJSONListaCliente", paged(), Result::Json, "TJSONValue"},
    {"GetJSONListaProduto", paged(), Result::Json, "TJSONValue"},
    {"GetJSONListaContratoProduto", paged(), Result::Json, "TJSONValue"},
    {"GetJSONListaEscalonado", paged(), Result::Json, "TJSONValue"},
    {"GetJSONListaPagamento", paged(), Result::Json, "TJSONValue"},
    {"GetJSONListaDinamico", {{"vData", Arg::Text}, {"vCd_Operador", Arg::Text}}, Result::Json, "TJSONValue"},
    {"GetJSONListaEstoque", paged(), Result::Json, "TJSONValue"},
    {"GetJSONListaHistorico_Pedido", {{"vData", Arg::Text}, {"vCd_Operador", Arg::Text}, {"vCd_Cliente", Arg::Text}, {"vTipo", Arg::Text}, {"vInicio", Arg::Integer}, {"vFim", Arg::Integer}}, Result::Json, "TJSONValue"},
    {"GetJSONListaTabela_Preco", paged(), Result::Json, "TJSONValue"},
    {"GetJSONListaGrupo_Produto", paged(), Result::Json, "TJSONValue"},
    {"GetJSONListaImagem_Produto", {{"vCd_Operador", Arg::Text}, {"vTipo", Arg::Text}, {"vInicio", Arg::Integer}, {"vFim", Arg::Integer}}, Result::Json, "TJSONValue"},
    {"GetJSONListaHistorico_Itens", {{"vData", Arg::Text}, {"vCd_Operador", Arg::Text}, {"vCd_Cliente", Arg::Text}}, Result::Json, "TJSONValue"},
    {"GetJSONListaStatusCancela", paged(), Result::Json, "TJSONValue"},
    {"GetJSONListaServico", paged(), Result::Json, "TJSONValue"},
    {"GetListaCliente", paged(), Result::TransferList, "TListaCliente"},
    {"GetListaProduto", paged(), Result::TransferList, "TListaProduto"},
    {"GetListaContratoProduto", paged(), Result::TransferList, "TListaContratoProduto"},
    {"GetListaEscalonado", paged(), Result::TransferList, "TListaEscalonado"},
    {"GetListaPagamento", paged(), Result::TransferList, "TListaPagamento"},
    {"GetListaDinamico", {{"vData", Arg::Text}, {"vCd_Operador", Arg::Text}}, Result::TransferList, "TListaDinamico"},
    {"GetListaEstoque", paged(), Result::TransferList, "TListaEstoque"},
    {"GetListaHistorico_Pedido", {{"vData", Arg::Text}, {"vCd_Operador", Arg::Text}, {"vCd_Cliente", Arg::Text}, {"vTipo", Arg::Text}, {"vInicio", Arg::Integer}, {"vFim", Arg::Integer}}, Result::TransferList, "TListaHistorico_Pedido"},
    {"GetListaTabela_Preco", paged(), Result::TransferList, "TListaTabela_Preco"},
    {"GetListaGrupo_Produto", paged(), Result::TransferList, "TListaGrupo_Produto"},
    {"GetListaImagem_Produto", {{"vCd_Operador", Arg::Text}, {"vTipo", Arg::Text}, {"vInicio", Arg::Integer}, {"vFim", Arg::Integer}}, Result::TransferList, "TListaImagem_Produto"},
    {"GetListaHistorico_Itens", {{"vData", Arg::Text}, {"vCd_Operador", Arg::Text}, {"vCd_Cliente", Arg::Text}}, Result::TransferList, "TListaHistorico_Itens"},
    {"GetListaStatusCancela", paged(), Result::TransferList, "TListaStatusCancela"},
    {"GetListaServico", paged(), Result::TransferList, "TListaServico"},
    {"SincronizarPedido", {{"JSONPedido", Arg::Json}, {"vCodigoRetorno", Arg::Int64, true}}, Result::Boolean, "Boolean"},
    {"GetJSONListaEspelho_Entrada", paged(), Result::Json, "TJSONValue"},
    {"GetJSONListaCodigo_Barra", paged(), Result::Json, "TJSONValue"},
    {"GetListaEspelho_Entrada", paged(), Result::TransferList, "TListaEspelho_Entrada"},
    {"GetListaCodigo_Barra", paged(), Result::TransferList, "TListaCodigo_Barra"},
    {"SincronizarEspelho", {{"JSONEspelho_Preenchido", Arg::Json}}, Result::Boolean, "Boolean"},
    {"GetJSONListaCotacao_new", paged(), Result::Json, "TJSONValue"},
    {"GetJSONListaProdutos_Cotacao_new", paged(), Result::Json, "TJSONValue"},
    {"GetJSONListaNrSerie_Cotacao_new", paged(), Result::Json, "TJSONValue"},
    {"GetListaCotacao_new", paged(), Result::TransferList, "TListaCotacao_new"},
    {"GetListaProdutos_Cotacao_new", paged(), Result::TransferList, "TListaProdutos_Cotacao_new"},
    {"GetListaNrSerie_Cotacao_new", paged(), Result::TransferList, "TListaNrSerie_Cotacao_new"},
    {"SincronizarCotacao_new", {{"JSONConferenciaSaida", Arg::Json}}, Result::Boolean, "Boolean"},
    {"GetJSONListaColeta", {{"vData", Arg::Text}, {"vCd_Operador", Arg::Text}, {"vTipoColeta", Arg::Text}, {"vTipo", Arg::Text}, {"vInicio", Arg::Integer}, {"vFim", Arg::Integer}}, Result::Json, "TJSONValue"},
    {"GetJSONListaColetaNota", paged(), Result::Json, "TJSONValue"},
    {"GetJSONListaColetaTipo", paged(), Result::Json, "TJSONValue"},
    {"GetJSONListaColetaProduto", paged(), Result::Json, "TJSONValue"},
    {"GetJSONListaColetaProdutoCliente", paged(), Result::Json, "TJSONValue"},
    {"GetJSONListaItemColetaResiduo", paged(), Result::Json, "TJSONValue"},
    {"GetJSONListaItemColetaReciclado", paged(), Result::Json, "TJSONValue"},
    {"GetListaColeta", {{"vData", Arg::Text}, {"vCd_Operador", Arg::Text}, {"vTipoColeta", Arg::Text}, {"vTipo", Arg::Text}, {"vInicio", Arg::Integer}, {"vFim", Arg::Integer}}, Result::TransferList, "TListaColeta"},
    {"GetListaColetaNota", paged(), Result::TransferList, "TListaColetaNota"},
    {"GetListaColetaTipo", paged(), Result::TransferList, "TListaColetaTipo"},
    {"GetListaColetaProduto", paged(), Result::TransferList, "TListaColetaProduto"},
    {"GetListaColetaProdutoCliente", paged(), Result::TransferList, "TListaColetaProdutoCliente"},
    {"GetListaItemColetaResiduo", paged(), Result::TransferList, "TListaItemColetaResiduo"},
    {"GetListaItemColetaReciclado", paged(), Result::TransferList, "TListaItemColetaReciclado"},
    {"SincronizarColeta", {{"JSONColetaConferido", Arg::Json}}, Result::Boolean, "Boolean"},
    {"GetJSONListaInventario", paged(), Result::Json, "TJSONValue"},
    {"GetJSONListaInventario_barra", paged(), Result::Json, "TJSONValue"},
    {"GetListaInventario", paged(), Result::TransferList, "TListaInventario"},
    {"GetListaInventario_barra", paged(), Result::TransferList, "TListaInventario_barra"},
    {"SincronizarInventario", {{"JSONInventario_Conferido", Arg::Json}}, Result::Boolean, "Boolean"},
    {"GetJSONListaOrdemServico", {{"vData", Arg::Text}, {"vCd_Operador", Arg::Text}, {"vTipo", Arg::Text}, {"vCdOrdemServico", Arg::Text}, {"vInicio", Arg::Integer}, {"vFim", Arg::Integer}}, Result::Json, "TJSONValue"},
    {"GetJSONListaOperadorTecnica", paged(), Result::Json, "TJSONValue"},
    {"GetListaOrdemServico", {{"vData", Arg::Text}, {"vCd_Operador", Arg::Text}, {"vTipo", Arg::Text}, {"vCdOrdemServico", Arg::Text}, {"vInicio", Arg::Integer}, {"vFim", Arg::Integer}}, Result::TransferList, "TListaOrdemServico"},
    {"GetListaOperadorTecnica", paged(), Result::TransferList, "TListaOperadorTecnica"},
    {"SincronizarApropriacao", {{"JSONOrdemServico", Arg::Json}}, Result::Boolean, "Boolean"},
    {"GetJSONListaTransportadora", pagedByCarrier(), Result::Json, "TJSONValue"},
    {"GetJSONListaClienteLogistica", pagedByCarrier(), Result::Json, "TJSONValue"},
    {"GetJSONListaLogistica", pagedByCarrier(), Result::Json, "TJSONValue"},
    {"GetJSONListaFornecedorLogistica", pagedByCarrier(), Result::Json, "TJSONValue"},
    {"GetJSONListaVeiculoTransportadora", pagedByCarrier(), Result::Json, "TJSONValue"},
    {"GetListaTransportadora", pagedByCarrier(), Result::TransferList, "TListaTransportadora"},
    {"GetListaClienteLogistica", pagedByCarrier(), Result::TransferList, "TListaCliente"},
    {"GetListaLogistica", pagedByCarrier(), Result::TransferList, "TListaLogistica"},
    {"GetListaFornecedorLogistica", pagedByCarrier(), Result::TransferList, "TListaFornecedor"},
    {"GetListaVeiculoTransportadora", pagedByCarrier(), Result::TransferList, "TListaVeiculoTransportadora"},
    {"RetornaSQLItensLogistica", {{"vCdLogistica", Arg::Text}, {"vTipoVenda", Arg::Text}, {"vNrVenda", Arg::Text}}, Result::Text, "string"},
    {"DesignaLogisticaTransportadora", {{"vCdTransportadora", Arg::Text}, {"vChave", Arg::Text}}, Result::Text, "string"},
    {"SincronizarLogisticaAusencia", {{"JSONLogisticaAusencia", Arg::Json}}, Result::Boolean, "Boolean"},
    {"SincronizarLogistica", {{"JSONLogistica", Arg::Json}}, Result::Boolean, "Boolean"},
    {"SincronizarKM_Informado", {{"JSONKM_Informado", Arg::Json}}, Result::Boolean, "Boolean"},
    {"SincronizarCompra", {{"JSONCompra", Arg::Json}}, Result::Boolean, "Boolean"},
    {"GetJSONListaMesa", paged(), Result::Json, "TJSONValue"},
    {"GetJSONListaComanda", paged(), Result::Json, "TJSONValue"},
    {"GetJSONListaProdutoComplemento", paged(), Result::Json, "TJSONValue"},
    {"GetJSONListaGrupo_Restaurante", paged(), Result::Json, "TJSONValue"},
    {"GetJSONListaProduto_Restaurante", paged(), Result::Json, "TJSONValue"},
    {"GetJSONListaImagemProduto_Restaurante", paged(), Result::Json, "TJSONValue"},
    {"GetJSONListaProduto_Semana", paged(), Result::Json, "TJSONValue"},
    {"GetListaMesa", paged(), Result::TransferList, "TListaMesa"},
    {"GetListaComanda", paged(), Result::TransferList, "TListaComanda"},
    {"GetListaProdutoComplemento", paged(), Result::TransferList, "TListaProdutoComplemento"},
    {"GetListaGrupo_Restaurante", paged(), Result::TransferList, "TListaGrupo_Produto"},
    {"GetListaProduto_Restaurante", paged(), Result::TransferList, "TListaProduto"},
    {"GetListaImagemProduto_Restaurante", paged(), Result::TransferList, "TListaImagem_Produto"},
    {"GetListaProduto_Semana", paged(), Result::TransferList, "TListaProduto_Semana"},
    {"SincronizarLancamento", {{"JSONLancamento", Arg::Json}}, Result::Boolean, "Boolean"},
    {"SincronizarControleClienteComanda", {{"JSONControleClienteComanda", Arg::Json}}, Result::Boolean, "Boolean"},
    {"SolicitaFechamentoRestaurante", {{"vCdOperador", Arg::Text}, {"vMensagem", Arg::Text}}, Result::Boolean, "Boolean"},
    {"VerificaStatusComandaMesa", {{"vTipoMov", Arg::Text}, {"vTipo", Arg::Text}, {"vCodigo", Arg::Text}}, Result::Text, "string"},
    {"SincronizarFechamentoRestaurante", {{"JSONFechamentoRestaurante", Arg::Json}}, Result::Boolean, "Boolean"},
    {"SincronizarFotos", {{"JSONFotos", Arg::Json}}, Result::Boolean, "Boolean"},
  };
}

}  // namespace

std::size_t MethodSpec::inputCount() const {
  return static_cast<std::size_t>(std::count_if(args.begin(), args.end(), [](const ArgSpec& a) { return !a.out; }));
}

std::size_t MethodSpec::outCount() const { return args.size() - inputCount(); }

const std::vector<MethodSpec>& catalogue() {
  static const std::vector<MethodSpec> table = buildCatalogue();
  return table;
}

const MethodSpec* findMethod(std::string_view name) {
  static const std::unordered_map<std::string, const MethodSpec*> byName = [] {
    std::unordered_map<std::string, const MethodSpec*> map;
    for (const MethodSpec& m : catalogue()) map.emplace(text::ToLowerAscii(m.name), &m);
    return map;
  }();
  auto it = byName.find(text::ToLowerAscii(name));
  return it == byName.end() ? nullptr : it->second;
}

const MethodSpec* FindPublishedMethod(std::string_view className, std::string_view methodName) {
  return text::EqualsIgnoreCase(className, kPublishedClass) ? findMethod(methodName) : nullptr;
}

std::string MethodNotFoundMessage(std::string_view className, std::string_view methodName, Transport transport) {
  const std::string classText(className), methodText(methodName);
  if (transport == Transport::kTcp) return "Método " + classText + "." + methodText + " não encontrado.";
  if (!text::EqualsIgnoreCase(className, kPublishedClass)) return "Classe " + classText + " não encontrada.";
  return "Método " + methodText + " não encontrado.";
}

std::size_t methodIndex(const MethodSpec& method) {
  return static_cast<std::size_t>(&method - catalogue().data());
}

const char* argTypeName(ArgType type) {
  switch (type) {
    case ArgType::Text: return "string";
    case ArgType::Integer: return "Integer";
    case ArgType::Boolean: return "Boolean";
    case ArgType::Int64: return "Int64";
    case ArgType::Json: return "TJSONValue";
    case ArgType::Object: return "TObject";
  }
  return "?";
}

}  // namespace rpc
