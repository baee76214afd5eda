// The published catalogue: every method of the session module, in publication order, with its
// argument names and types, out arguments and result type.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rpc/catalogue.h"

namespace {

// "<Method>(<[out ]name:type>, ...) <result type>", as the class publishes them.
const std::vector<std::string> kPublished = {
    "FDConnectionAfterConnect(Sender:TObject) none",
    "DSServerModuleCreate(Sender:TObject) none",
    "FormataFone(Fone:string, Area:string) string",
    "EchoString(Value:string) string",
    "ReverseString(Value:string) string",
    "MudaSQL(vSQL:string, vOp:string) none",
    "ProximoCodigo(vSequence:string) string",
    "P_Gera_Log(vErro:string) none",
    "F_Gera_Lote(CodProduto:string) string",
    "Checa_Parametro(Parametro:string, Par_Antigo:Boolean, vCDSParametroTela:TClientDataSet) string",
    "F_Movimenta_Numero_de_Serie(vConexao:TFDConnection, vNREG_NUMERO_SERIE:string, vTIPO_MOV:string, vID:string, "
    "vCD_ESTOQUE:string, vCD_CLIENTE:string, vCHAVE:string, vSEQUENCIA:string, vTIPO:string, vCD_OPERADOR:string, "
    "vOBSERVACAO:string, vNR_LOTE:string, vNREG_CONF:string, vCD_ITENS_PROD:string, vNREG_ENDERECAMENTO:string, "
    "vNREG_ENDERECAMENTO_SAIDA:string, vCD_OPERADOR_SAIDA_CTL:string, vCHAVE_DEST_CTL:string, vSEQ_DEST_CTL:string) "
    "Boolean",
    "RemoveArquivo(vCaminho:string) none",
    "GerarPDF(vTipoPedido:string, vCodigo:string, vTipoRelatorio:string, vOperador:string, out Size:Int64) TStream",
    "RetornaSelect(vTipo:string, vWhere:string, vOperador:string, vOutrasInformacoes:string, "
    "vOutrasInformacoes2:string, vOutrasInformacoes3:string) TFDJSONDataSets",
    "CancelaPedido(vTipo:string, vCodigo:string, vSeq:string, vStatus:string, vOperador:string, vObservacao:string) "
    "Boolean",
    "RetornaQtdProdutoInventario(vCodigoBusca:string, vNrInventario:string) Boolean",
    "AtualizaProdutoInventario(vNreg:string, vNrInventario:string, vCdProduto:string, vQuantidade:string) Boolean",
    "GetJSONListaOperador(vData:string, vCd_Operador:string, vTipo:string, vInicio:Integer, vFim:Integer) TJSONValue",
    "GetJSONListaModulo(vData:string, vCd_Operador:string, vTipo:string, vInicio:Integer, vFim:Integer) TJSONValue",
    "GetJSONListaDadosBasico(vData:string, vCd_Operador:string) TJSONValue",
    "GetJSONListaParametro(vModulo:string) TJSONValue",
    "GetListaOperador(vData:string, vCd_Operador:string, vTipo:string, vInicio:Integer, vFim:Integer) TListaOperador",
    "GetListaModulo(vData:string, vCd_Operador:string, vTipo:string, vInicio:Integer, vFim:Integer) TListaModulo",
    "GetListaDadosBasico(vData:string, vCd_Operador:string) TListaDadosBasico",
    "GetListaParametro(vModulo:string) TListaParametro",
    "GetJSONListaCliente(vData:string, vCd_Operador:string, vTipo:string, vInicio:Integer, vFim:Integer) TJSONValue",
    "GetJSONListaProduto(vData:string, vCd_Operador:string, vTipo:string, vInicio:Integer, vFim:Integer) TJSONValue",
    "GetJSONListaContratoProduto(vData:string, vCd_Operador:string, vTipo:string, vInicio:Integer, vFim:Integer) "
    "TJSONValue",
    "GetJSONListaEscalonado(vData:string, vCd_Operador:string, vTipo:string, vInicio:Integer, vFim:Integer) TJSONValue",
    "GetJSONListaPagamento(vData:string, vCd_Operador:string, vTipo:string, vInicio:Integer, vFim:Integer) TJSONValue",
    "GetJSONListaDinamico(vData:string, vCd_Operador:string) TJSONValue",
    "GetJSONListaEstoque(vData:string, vCd_Operador:string, vTipo:string, vInicio:Integer, vFim:Integer) TJSONValue",
    "GetJSONListaHistorico_Pedido(vData:string, vCd_Operador:string, vCd_Cliente:string, vTipo:string, "
    "vInicio:Integer, vFim:Integer) TJSONValue",
    "GetJSONListaTabela_Preco(vData:string, vCd_Operador:string, vTipo:string, vInicio:Integer, vFim:Integer) "
    "TJSONValue",
    "GetJSONListaGrupo_Produto(vData:string, vCd_Operador:string, vTipo:string, vInicio:Integer, vFim:Integer) "
    "TJSONValue",
    "GetJSONListaImagem_Produto(vCd_Operador:string, vTipo:string, vInicio:Integer, vFim:Integer) TJSONValue",
    "GetJSONListaHistorico_Itens(vData:string, vCd_Operador:string, vCd_Cliente:string) TJSONValue",
    "GetJSONListaStatusCancela(vData:string, vCd_Operador:string, vTipo:string, vInicio:Integer, vFim:Integer) "
    "TJSONValue",
    "GetJSONListaServico(vData:string, vCd_Operador:string, vTipo:string, vInicio:Integer, vFim:Integer) TJSONValue",
    "GetListaCliente(vData:string, vCd_Operador:string, vTipo:string, vInicio:Integer, vFim:Integer) TListaCliente",
    "GetListaProduto(vData:string, vCd_Operador:string, vTipo:string, vInicio:Integer, vFim:Integer) TListaProduto",
    "GetListaContratoProduto(vData:string, vCd_Operador:string, vTipo:string, vInicio:Integer, vFim:Integer) "
    "TListaContratoProduto",
    "GetListaEscalonado(vData:string, vCd_Operador:string, vTipo:string, vInicio:Integer, vFim:Integer) "
    "TListaEscalonado",
    "GetListaPagamento(vData:string, vCd_Operador:string, vTipo:string, vInicio:Integer, vFim:Integer) TListaPagamento",
    "GetListaDinamico(vData:string, vCd_Operador:string) TListaDinamico",
    "GetListaEstoque(vData:string, vCd_Operador:string, vTipo:string, vInicio:Integer, vFim:Integer) TListaEstoque",
    "GetListaHistorico_Pedido(vData:string, vCd_Operador:string, vCd_Cliente:string, vTipo:string, vInicio:Integer, "
    "vFim:Integer) TListaHistorico_Pedido",
    "GetListaTabela_Preco(vData:string, vCd_Operador:string, vTipo:string, vInicio:Integer, vFim:Integer) "
    "TListaTabela_Preco",
    "GetListaGrupo_Produto(vData:string, vCd_Operador:string, vTipo:string, vInicio:Integer, vFim:Integer) "
    "TListaGrupo_Produto",
    "GetListaImagem_Produto(vCd_Operador:string, vTipo:string, vInicio:Integer, vFim:Integer) TListaImagem_Produto",
    "GetListaHistorico_Itens(vData:string, vCd_Operador:string, vCd_Cliente:string) TListaHistorico_Itens",
    "GetListaStatusCancela(vData:string, vCd_Operador:string, vTipo:string, vInicio:Integer, vFim:Integer) "
    "TListaStatusCancela",
    "GetListaServico(vData:string, vCd_Operador:string, vTipo:string, vInicio:Integer, vFim:Integer) TListaServico",
    "SincronizarPedido(JSONPedido:TJSONValue, out vCodigoRetorno:Int64) Boolean",
    "GetJSONListaEspelho_Entrada(vData:string, vCd_Operador:string, vTipo:string, vInicio:Integer, vFim:Integer) "
    "TJSONValue",
    "GetJSONListaCodigo_Barra(vData:string, vCd_Operador:string, vTipo:string, vInicio:Integer, vFim:Integer) "
    "TJSONValue",
    "GetListaEspelho_Entrada(vData:string, vCd_Operador:string, vTipo:string, vInicio:Integer, vFim:Integer) "
    "TListaEspelho_Entrada",
    "GetListaCodigo_Barra(vData:string, vCd_Operador:string, vTipo:string, vInicio:Integer, vFim:Integer) "
    "TListaCodigo_Barra",
    "SincronizarEspelho(JSONEspelho_Preenchido:TJSONValue) Boolean",
    "GetJSONListaCotacao_new(vData:string, vCd_Operador:string, vTipo:string, vInicio:Integer, vFim:Integer) "
    "TJSONValue",
    "GetJSONListaProdutos_Cotacao_new(vData:string, vCd_Operador:string, vTipo:string, vInicio:Integer, vFim:Integer) "
    "TJSONValue",
    "GetJSONListaNrSerie_Cotacao_new(vData:string, vCd_Operador:string, vTipo:string, vInicio:Integer, vFim:Integer) "
    "TJSONValue",
    "GetListaCotacao_new(vData:string, vCd_Operador:string, vTipo:string, vInicio:Integer, vFim:Integer) "
    "TListaCotacao_new",
    "GetListaProdutos_Cotacao_new(vData:string, vCd_Operador:string, vTipo:string, vInicio:Integer, vFim:Integer) "
    "TListaProdutos_Cotacao_new",
    "GetListaNrSerie_Cotacao_new(vData:string, vCd_Operador:string, vTipo:string, vInicio:Integer, vFim:Integer) "
    "TListaNrSerie_Cotacao_new",
    "SincronizarCotacao_new(JSONConferenciaSaida:TJSONValue) Boolean",
    "GetJSONListaColeta(vData:string, vCd_Operador:string, vTipoColeta:string, vTipo:string, vInicio:Integer, "
    "vFim:Integer) TJSONValue",
    "GetJSONListaColetaNota(vData:string, vCd_Operador:string, vTipo:string, vInicio:Integer, vFim:Integer) TJSONValue",
    "GetJSONListaColetaTipo(vData:string, vCd_Operador:string, vTipo:string, vInicio:Integer, vFim:Integer) TJSONValue",
    "GetJSONListaColetaProduto(vData:string, vCd_Operador:string, vTipo:string, vInicio:Integer, vFim:Integer) "
    "TJSONValue",
    "GetJSONListaColetaProdutoCliente(vData:string, vCd_Operador:string, vTipo:string, vInicio:Integer, vFim:Integer) "
    "TJSONValue",
    "GetJSONListaItemColetaResiduo(vData:string, vCd_Operador:string, vTipo:string, vInicio:Integer, vFim:Integer) "
    "TJSONValue",
    "GetJSONListaItemColetaReciclado(vData:string, vCd_Operador:string, vTipo:string, vInicio:Integer, vFim:Integer) "
    "TJSONValue",
    "GetListaColeta(vData:string, vCd_Operador:string, vTipoColeta:string, vTipo:string, vInicio:Integer, "
    "vFim:Integer) TListaColeta",
    "GetListaColetaNota(vData:string, vCd_Operador:string, vTipo:string, vInicio:Integer, vFim:Integer) "
    "TListaColetaNota",
    "GetListaColetaTipo(vData:string, vCd_Operador:string, vTipo:string, vInicio:Integer, vFim:Integer) "
    "TListaColetaTipo",
    "GetListaColetaProduto(vData:string, vCd_Operador:string, vTipo:string, vInicio:Integer, vFim:Integer) "
    "TListaColetaProduto",
    "GetListaColetaProdutoCliente(vData:string, vCd_Operador:string, vTipo:string, vInicio:Integer, vFim:Integer) "
    "TListaColetaProdutoCliente",
    "GetListaItemColetaResiduo(vData:string, vCd_Operador:string, vTipo:string, vInicio:Integer, vFim:Integer) "
    "TListaItemColetaResiduo",
    "GetListaItemColetaReciclado(vData:string, vCd_Operador:string, vTipo:string, vInicio:Integer, vFim:Integer) "
    "TListaItemColetaReciclado",
    "SincronizarColeta(JSONColetaConferido:TJSONValue) Boolean",
    "GetJSONListaInventario(vData:string, vCd_Operador:string, vTipo:string, vInicio:Integer, vFim:Integer) TJSONValue",
    "GetJSONListaInventario_barra(vData:string, vCd_Operador:string, vTipo:string, vInicio:Integer, vFim:Integer) "
    "TJSONValue",
    "GetListaInventario(vData:string, vCd_Operador:string, vTipo:string, vInicio:Integer, vFim:Integer) "
    "TListaInventario",
    "GetListaInventario_barra(vData:string, vCd_Operador:string, vTipo:string, vInicio:Integer, vFim:Integer) "
    "TListaInventario_barra",
    "SincronizarInventario(JSONInventario_Conferido:TJSONValue) Boolean",
    "GetJSONListaOrdemServico(vData:string, vCd_Operador:string, vTipo:string, vCdOrdemServico:string, "
    "vInicio:Integer, vFim:Integer) TJSONValue",
    "GetJSONListaOperadorTecnica(vData:string, vCd_Operador:string, vTipo:string, vInicio:Integer, vFim:Integer) "
    "TJSONValue",
    "GetListaOrdemServico(vData:string, vCd_Operador:string, vTipo:string, vCdOrdemServico:string, vInicio:Integer, "
    "vFim:Integer) TListaOrdemServico",
    "GetListaOperadorTecnica(vData:string, vCd_Operador:string, vTipo:string, vInicio:Integer, vFim:Integer) "
    "TListaOperadorTecnica",
    "SincronizarApropriacao(JSONOrdemServico:TJSONValue) Boolean",
    "GetJSONListaTransportadora(vData:string, vCd_Transportadora:string, vTipo:string, vInicio:Integer, vFim:Integer) "
    "TJSONValue",
    "GetJSONListaClienteLogistica(vData:string, vCd_Transportadora:string, vTipo:string, vInicio:Integer, "
    "vFim:Integer) TJSONValue",
    "GetJSONListaLogistica(vData:string, vCd_Transportadora:string, vTipo:string, vInicio:Integer, vFim:Integer) "
    "TJSONValue",
    "GetJSONListaFornecedorLogistica(vData:string, vCd_Transportadora:string, vTipo:string, vInicio:Integer, "
    "vFim:Integer) TJSONValue",
    "GetJSONListaVeiculoTransportadora(vData:string, vCd_Transportadora:string, vTipo:string, vInicio:Integer, "
    "vFim:Integer) TJSONValue",
    "GetListaTransportadora(vData:string, vCd_Transportadora:string, vTipo:string, vInicio:Integer, vFim:Integer) "
    "TListaTransportadora",
    "GetListaClienteLogistica(vData:string, vCd_Transportadora:string, vTipo:string, vInicio:Integer, vFim:Integer) "
    "TListaCliente",
    "GetListaLogistica(vData:string, vCd_Transportadora:string, vTipo:string, vInicio:Integer, vFim:Integer) "
    "TListaLogistica",
    "GetListaFornecedorLogistica(vData:string, vCd_Transportadora:string, vTipo:string, vInicio:Integer, vFim:Integer) "
    "TListaFornecedor",
    "GetListaVeiculoTransportadora(vData:string, vCd_Transportadora:string, vTipo:string, vInicio:Integer, "
    "vFim:Integer) TListaVeiculoTransportadora",
    "RetornaSQLItensLogistica(vCdLogistica:string, vTipoVenda:string, vNrVenda:string) string",
    "DesignaLogisticaTransportadora(vCdTransportadora:string, vChave:string) string",
    "SincronizarLogisticaAusencia(JSONLogisticaAusencia:TJSONValue) Boolean",
    "SincronizarLogistica(JSONLogistica:TJSONValue) Boolean",
    "SincronizarKM_Informado(JSONKM_Informado:TJSONValue) Boolean",
    "SincronizarCompra(JSONCompra:TJSONValue) Boolean",
    "GetJSONListaMesa(vData:string, vCd_Operador:string, vTipo:string, vInicio:Integer, vFim:Integer) TJSONValue",
    "GetJSONListaComanda(vData:string, vCd_Operador:string, vTipo:string, vInicio:Integer, vFim:Integer) TJSONValue",
    "GetJSONListaProdutoComplemento(vData:string, vCd_Operador:string, vTipo:string, vInicio:Integer, vFim:Integer) "
    "TJSONValue",
    "GetJSONListaGrupo_Restaurante(vData:string, vCd_Operador:string, vTipo:string, vInicio:Integer, vFim:Integer) "
    "TJSONValue",
    "GetJSONListaProduto_Restaurante(vData:string, vCd_Operador:string, vTipo:string, vInicio:Integer, vFim:Integer) "
    "TJSONValue",
    "GetJSONListaImagemProduto_Restaurante(vData:string, vCd_Operador:string, vTipo:string, vInicio:Integer, "
    "vFim:Integer) TJSONValue",
    "GetJSONListaProduto_Semana(vData:string, vCd_Operador:string, vTipo:string, vInicio:Integer, vFim:Integer) "
    "TJSONValue",
    "GetListaMesa(vData:string, vCd_Operador:string, vTipo:string, vInicio:Integer, vFim:Integer) TListaMesa",
    "GetListaComanda(vData:string, vCd_Operador:string, vTipo:string, vInicio:Integer, vFim:Integer) TListaComanda",
    "GetListaProdutoComplemento(vData:string, vCd_Operador:string, vTipo:string, vInicio:Integer, vFim:Integer) "
    "TListaProdutoComplemento",
    "GetListaGrupo_Restaurante(vData:string, vCd_Operador:string, vTipo:string, vInicio:Integer, vFim:Integer) "
    "TListaGrupo_Produto",
    "GetListaProduto_Restaurante(vData:string, vCd_Operador:string, vTipo:string, vInicio:Integer, vFim:Integer) "
    "TListaProduto",
    "GetListaImagemProduto_Restaurante(vData:string, vCd_Operador:string, vTipo:string, vInicio:Integer, vFim:Integer) "
    "TListaImagem_Produto",
    "GetListaProduto_Semana(vData:string, vCd_Operador:string, vTipo:string, vInicio:Integer, vFim:Integer) "
    "TListaProduto_Semana",
    "SincronizarLancamento(JSONLancamento:TJSONValue) Boolean",
    "SincronizarControleClienteComanda(JSONControleClienteComanda:TJSONValue) Boolean",
    "SolicitaFechamentoRestaurante(vCdOperador:string, vMensagem:string) Boolean",
    "VerificaStatusComandaMesa(vTipoMov:string, vTipo:string, vCodigo:string) string",
    "SincronizarFechamentoRestaurante(JSONFechamentoRestaurante:TJSONValue) Boolean",
    "SincronizarFotos(JSONFotos:TJSONValue) Boolean",
};

// Gives the type name to print for one argument. The catalogue has a single Object kind for
// in-process objects. When the argument is an Object and the expectation names TObject,
// TClientDataSet or TFDConnection at this position, that name is echoed back. Otherwise, including
// an empty expectedType, ArgTypeName supplies the kind's own name.
std::string TypeAsPublished(const rpc::ArgSpec& arg, const std::string& expectedType) {
  // In-process objects (sender, data set, connection) share one argument kind.
  if (arg.type == rpc::ArgType::Object &&
      (expectedType == "TObject" || expectedType == "TClientDataSet" || expectedType == "TFDConnection")) {
    return expectedType;
  }
  return rpc::ArgTypeName(arg.type);
}

// Rebuilds a method's signature from its spec in the form of kPublished, walking the expected text
// alongside it to learn the declared type at each argument position. Worked for
// "FormataFone(Fone:string, Area:string) string": search starts at 12, just past '('. The first
// colon is at "Fone:", and the next ',' ends "string". search then moves past that comma, so the
// second lookup finds "Area:" and stops at ')'.
std::string Describe(const rpc::MethodSpec& method, const std::string& expected) {
  std::string text = method.name + "(";
  // Without '(' find gives npos, and adding 1 wraps to 0, so the search starts at the beginning.
  std::size_t search = expected.find('(') + 1;
  for (std::size_t i = 0; i < method.args.size(); ++i) {
    const rpc::ArgSpec& arg = method.args[i];
    // The declared type the expectation names at this position (to spell in-process objects alike).
    const std::size_t colon = expected.find(':', search);
    // Looking for ',' or ')' from the colon ends the type at the next argument or at the closing
    // parenthesis. Starting from npos, it also gives npos.
    const std::size_t end = expected.find_first_of(",)", colon);
    // When the expectation lists fewer arguments than the spec, colon is npos and the type stays
    // empty, so the fallback name is printed and the difference shows in the comparison. When end
    // is npos, substr takes the rest of the string.
    const std::string expectedType = colon == std::string::npos ? "" : expected.substr(colon + 1, end - colon - 1);
    // Moving past the separator makes the next find start inside the next argument. At the end,
    // search jumps to the string's size, so later finds give npos.
    search = end == std::string::npos ? expected.size() : end + 1;
    // Comma and space go between arguments, never before the first one.
    if (i) text += ", ";
    // Out arguments, such as GerarPDF's Size and SincronizarPedido's vCodigoRetorno, get the "out
    // " prefix, as in the expectation.
    text += (arg.out ? "out " : "") + arg.name + ":" + TypeAsPublished(arg, expectedType);
  }
  // The result type is printed as the spec holds it, "none" for methods without a result.
  return text + ") " + method.resultType;
}

// The catalogue must hold exactly the entries of kPublished, in the same order. Each is compared
// as one whole line, with the 1-based method number printed on failure.
TEST(Catalogue, PublishesEveryMethodInOrderWithItsSignature) {
  const auto& catalogue = rpc::Catalogue();
  // ASSERT rather than EXPECT, because with a longer catalogue the loop below would index past the
  // end of kPublished.
  ASSERT_EQ(catalogue.size(), kPublished.size());
  for (std::size_t i = 0; i < catalogue.size(); ++i) {
    EXPECT_EQ(Describe(catalogue[i], kPublished[i]), kPublished[i]) << "method #" << i + 1;
  }
}

// Each method's result kind must follow its declared result type: six fixed names map to their
// kinds, and any other type must be a list type starting with "TLista", served as a transfer list.
TEST(Catalogue, ResultKindsFollowTheDeclaredTypes) {
  for (const rpc::MethodSpec& method : rpc::Catalogue()) {
    const std::string& type = method.resultType;
    // This is the default for list types. The final else only checks the name prefix and keeps
    // this default.
    rpc::ResultKind expected = rpc::ResultKind::TransferList;
    // The type names are compared exactly, so their casing must match the catalogue's.
    if (type == "none")
      expected = rpc::ResultKind::None;
    else if (type == "string")
      expected = rpc::ResultKind::Text;
    else if (type == "Boolean")
      expected = rpc::ResultKind::Boolean;
    else if (type == "TJSONValue")
      expected = rpc::ResultKind::Json;
    else if (type == "TStream")
      expected = rpc::ResultKind::Stream;
    else if (type == "TFDJSONDataSets")
      expected = rpc::ResultKind::DataSets;
    else
      EXPECT_EQ(type.rfind("TLista", 0), 0u) << method.name;
    // Compared for every method, list types included.
    EXPECT_EQ(method.result, expected) << method.name;
  }
}

// Each GetLista method needs its GetJSONLista twin, with the same argument names and kinds in the
// same order and a JSON answer. The twins themselves begin with "GetJ" and are skipped by the
// prefix test.
TEST(Catalogue, EveryListHasItsJsonWrapperWithTheSameArguments) {
  int pairs = 0;
  for (const rpc::MethodSpec& method : rpc::Catalogue()) {
    if (method.name.rfind("GetLista", 0) != 0) continue;
    // substr(8) drops "GetLista", so GetListaMesa looks up GetJSONListaMesa. Pairing goes by name
    // only, so GetListaClienteLogistica, which returns TListaCliente, pairs with
    // GetJSONListaClienteLogistica.
    const rpc::MethodSpec* wrapper = rpc::FindMethod("GetJSONLista" + method.name.substr(8));
    // ASSERT stops at the first missing twin, since the lines after it dereference the twin.
    ASSERT_NE(wrapper, nullptr) << method.name;
    // ASSERT on the count, so the loop below never reads past the end of the twin's arguments.
    ASSERT_EQ(wrapper->args.size(), method.args.size()) << method.name;
    for (std::size_t i = 0; i < method.args.size(); ++i) {
      EXPECT_EQ(wrapper->args[i].name, method.args[i].name) << method.name;
      EXPECT_EQ(wrapper->args[i].type, method.args[i].type) << method.name;
    }
    EXPECT_EQ(wrapper->result, rpc::ResultKind::Json);
    ++pairs;
  }
  // Guards against a run in which the prefix test matched no method and nothing was compared.
  EXPECT_GT(pairs, 0);
}

// FindMethod compares whole names, ignoring case. Any casing finds EchoString and gives back its
// published spelling, while a longer name such as EchoStrings finds nothing.
TEST(Catalogue, LooksNamesUpIgnoringCase) {
  ASSERT_NE(rpc::FindMethod("echostring"), nullptr);
  EXPECT_EQ(rpc::FindMethod("ECHOSTRING")->name, "EchoString");
  EXPECT_EQ(rpc::FindMethod("EchoStrings"), nullptr);
  EXPECT_EQ(rpc::FindMethod("DecodeFile"), nullptr);  // called by uploads only, not published
}

// FindPublishedMethod also checks the class. Only TServerMethods1, in any casing, is accepted; a
// prefix or an extension of that name, another class, or an empty one gives nullptr even for a
// method that exists.
TEST(Catalogue, FindsACallOnlyInThePublishedClass) {
  struct Row {
    std::string_view className, methodName;
    const char* found;  // nullptr: not found
  };
  // Each row is checked on its own, with class and method printed on failure.
  for (const Row& r : {
           Row{"TServerMethods1", "EchoString", "EchoString"},
           Row{"tservermethods1", "ECHOSTRING", "EchoString"},
           Row{"TServerMethods1", "NoSuchMethod", nullptr},
           Row{"TServerMethods", "EchoString", nullptr},
           Row{"TServerMethods12", "EchoString", nullptr},
           Row{"DSAdmin", "GetPlatformName", nullptr},  // answered by each transport itself
           Row{"", "EchoString", nullptr},
       }) {
    const rpc::MethodSpec* method = rpc::FindPublishedMethod(r.className, r.methodName);
    if (r.found == nullptr) {
      EXPECT_EQ(method, nullptr) << r.className << "." << r.methodName;
    } else {
      // ASSERT before dereferencing the method that was found.
      ASSERT_NE(method, nullptr) << r.className << "." << r.methodName;
      // The published spelling comes back whatever casing the call used.
      EXPECT_EQ(method->name, r.found);
    }
  }
}

// The not-found text depends on the transport. Over HTTP, a known class with an unknown method
// names only the method, and an unknown class names only the class. Over TCP, both cases name
// class and method together. The HTTP class comparison ignores case, as the lower-case row shows.
TEST(Catalogue, NamesWhatWasNotFoundTheWayEachTransportAnswers) {
  struct Row {
    std::string_view className, methodName;
    rpc::Transport transport;
    std::string message;
  };
  for (const Row& r : {
           Row{"TServerMethods1", "Nada", rpc::Transport::kHttp, "Método Nada não encontrado."},
           Row{"tservermethods1", "Nada", rpc::Transport::kHttp, "Método Nada não encontrado."},
           Row{"TOutraClasse", "EchoString", rpc::Transport::kHttp, "Classe TOutraClasse não encontrada."},
           Row{"TServerMethods1", "Nada", rpc::Transport::kTcp, "Método TServerMethods1.Nada não encontrado."},
           Row{"TOutraClasse", "EchoString", rpc::Transport::kTcp, "Método TOutraClasse.EchoString não encontrado."},
       }) {
    // Each row is compared with its exact text, accents and final period included.
    EXPECT_EQ(rpc::MethodNotFoundMessage(r.className, r.methodName, r.transport), r.message)
        << r.className << "." << r.methodName;
  }
}

}  // namespace
