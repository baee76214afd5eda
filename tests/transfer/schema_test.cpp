// The class table is the wire format: every unit, class and field, in declaration order, must be
// exactly as the devices know them.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "transfer/schema.h"

namespace {

using transfer::ClassId;

// Every class as "<unit> <class>: <field> ...", an array field as "<field>:<element class>", in the
// order the devices' units declare them.
constexpr const char* kExpectedClasses = R"(
utOperador TOperador: FCd_Operador FNo_Operador FSenha FSupervisao FNivel_Aprovacao FCd_Categoria FTabela_Preco FAo_Ambiental FCd_Estoque FAo_Libera_Rel_Comissao FQtd_Registro FAo_Ordem_Sequencial
utOperador TListaOperador: FListaOperador:TOperador
utModulo TModulo: FCd_Modulo FDescricao FAcesso FCd_Operador FQtd_Registro
utModulo TListaModulo: FListaModulo:TModulo
utDadosBasico TDadosBasico: FData FDataControle
utDadosBasico TListaDadosBasico: FListaDadosBasico:TDadosBasico
utParametro TParametro: FChave FValor
utParametro TListaParametro: FListaParametro:TParametro
utCliente TCliente: FCd_Cliente FCd_Categoria FDs_Categoria FNome_Cliente FApelido FCPF FTelefone FCelular FEmail FConsumidorFinal FTabela_Preco FQtd_Registro FLimite_Desconto FEnderecoCliente:TEnderecoCliente FContatoCliente:TContatoCliente
utCliente TEnderecoCliente: FCd_Endereco FCd_Cliente FDs_Endereco FBairro FCidade FCEP FEstado FPonto_Ref FTp_Endereco FDs_Tipo_Endereco
utCliente TContatoCliente: FCd_Contato FCd_Cliente FNo_Contato FTelefone FRamal FEmail
utCliente TListaCliente: FListaCliente:TCliente
utProduto TProduto: FCd_Produto FCd_Original FCd_Barra FNo_Produto FValor FMenorValor FCd_Grupo FImagem FQtd_Minima FAo_Multiplo_Venda_Minima FQtd_Estoque FVl_Custo FQtd_Registro FCd_Estoque FDinamico1 FDinamico2 FDinamico3 FDinamico4 FDinamico5 FDinamico6 FDinamico7 FDinamico8 FCd_Plano_Contas_Produto FObriga_Observacao_Venda_Mobile FCd_Adicional
utProduto TListaProduto: FListaProduto:TProduto
utContratoProduto TContratoProduto: FTipo_Item FNreg FCd_Produto FForma_Vl FValor FAlteraValor FCd_Cliente FQtd_Registro FTp_Contrato
utContratoProduto TListaContratoProduto: FListaContratoProduto:TContratoProduto
utPagamento TPagamento: FCd_Cliente FCd_Forma_Pagto FDs_Forma_Pagto FAo_Operacao_Forma_Pagto FCd_Tipo_Pagto FDs_Tipo_Pagto FQtd_Registro
utPagamento TListaPagamento: FListaPagamento:TPagamento
utPedido TPedido: FCd_Venda FCd_Cliente FData FCd_Operador FCd_Forma_Pagto FCd_Tipo_Pagto FVl_Total FDinamico_Cliente FDinamico1 FDinamico2 FObservacao FCd_Estoque FTipo_Pedido FCodigo_Gestao FStatus FEncerrarPedido FNr_Documento_Financeiro FItensPedido:TItensPedido FItensPedidoServico:TItensPedidoServico
utPedido TItensPedido: FCd_Venda FCd_Produto FQtd_Produto FVl_Unitario FNreg_Escalonado FCd_Contrato FObservacao FVl_Unitario_Escalonado FTp_Contrato
utPedido TItensPedidoServico: FCd_Venda FCd_Servico FQtd_Servico FVl_Unitario FCd_Contrato FObservacao FTp_Contrato
utPedido TListaPedido: FListaPedido:TPedido
utServico TServico: FCd_Indice FDs_Indice FCd_Servico FDs_Servico FValor FQtd_Registro
utServico TListaServico: FListaServico:TServico
utDinamico TDinamico: FAo_Obriga FDinamico1 FDinamico2 FQtd_Paginacao_Produto
utDinamico TListaDinamico: FListaDinamico:TDinamico
utEscalonado TEscalonado: FCd_Produto FQtd_Registro FEscalonadoItens:TEscalonadoItens
utEscalonado TEscalonadoItens: FCd_Escalonado FQtd_Minima FQtd_Maxima FValor FEscalonadoItens:TEscalonadoItens
utEscalonado TListaEscalonado: FListaEscalonado:TEscalonado
utHistorico_Pedido THistorico_Pedido: FTipo FCodigo FData FCd_Cliente FValor FStatus FHistorico FNota_Fiscal FCd_Logistica FVl_Devolucao FData_NF FNo_Transportadora FVl_Conferido FVl_Produto FQtd_Registro FHistorico_Pedido_Itens:THistorico_Pedido_Itens
utHistorico_Pedido THistorico_Pedido_Itens: FCd_Produto FNo_Produto FQuantidade FValor_Unitario FValor_Total FQtd_Devolucao
utHistorico_Pedido TListaHistorico_Pedido: FListaHistorico_Pedido:THistorico_Pedido
utEstoque TEstoque: FCd_Produto FQuantidade FQtd_Registro
utEstoque TListaEstoque: FListaEstoque:TEstoque
utTabela_Preco TTabela_Preco: FAo_Vl_Custo FLucro_Produto FNreg_Itens FCd_Tabela FCd_Grupo FCd_Categoria FSupervisao FNivel_Aprovacao FCor FQtd_Registro
utTabela_Preco TListaTabela_Preco: FListaTabela_Preco:TTabela_Preco
utGrupo_Produto TGrupo_Produto: FCd_Grupo FNo_Grupo FImagem FQtd_Registro
utGrupo_Produto TListaGrupo_Produto: FListaGrupo_Produto:TGrupo_Produto
utImagem_Produto TImagem_Produto: FCd_Produto FImagem FQtd_Imagem FLinha
utImagem_Produto TListaImagem_Produto: FListaImagem_Produto:TImagem_Produto
utHistorico_Itens THistorico_Itens: FCodigo FTipo FCd_Cliente FHistorico_Itens_Produto:THistorico_Itens_Produto
utHistorico_Itens THistorico_Itens_Produto: FCd_Produto FCd_Produto_Original FNo_Produto FQuantidade FQtd_Entregar FQtd_Devolucao FVl_Unitario
utHistorico_Itens TListaHistorico_Itens: FListaHistorico_Itens:THistorico_Itens
utStatusCancela TStatusCancela: FCd_Motivo FDs_Motivo FQtd_Registro
utStatusCancela TListaStatusCancela: FListaStatusCancela:TStatusCancela
utEspelho_Entrada TEspelho_Entrada: FNr_Entrada FDt_Entrada FCd_Fornecedor FNo_Fornecedor FNr_Documento FQtd_Registro FItensEspelho_Entrada:TItensEspelho_Entrada
utEspelho_Entrada TItensEspelho_Entrada: FCd_Produto FCd_Codigo_Barra FCd_Codigo_Original FNo_Produto FCd_Unidade FDs_Unidade FUtiliza_Lote FQuantidade FNreg FLote_Automatico FObriga_Vencimento
utEspelho_Entrada TListaEspelho_Entrada: FListaEspelho_Entrada:TEspelho_Entrada
utEspelho_Preenchido TEspelho_Preenchido: FNr_Entrada FData FItensEspelho_Preenchido:TItensEspelho_Preenchido
utEspelho_Preenchido TItensEspelho_Preenchido: FNreg FQtd_Produto FCd_Produto FLote_Automatico FItensEspelho_Lote:TItensEspelho_Lote
utEspelho_Preenchido TItensEspelho_Lote: FLote FQuantidade FDt_Validade
utEspelho_Preenchido TListaEspelho_Preenchido: FListaEspelho_Preenchido:TEspelho_Preenchido
utCodigo_Barra TCodigo_Barra: FCd_Produto FCd_Produto_Original FCodigo_Barra FQuantidade FQtd_Registro
utCodigo_Barra TListaCodigo_Barra: FListaCodigo_Barra:TCodigo_Barra
utCotacao_new TCotacao_new: FCd_Cotacao FData FCd_Cliente FRazao_Social FNome_Fantasia FObservacao FQtd_Registro
utCotacao_new TListaCotacao_new: FListaCotacao_new:TCotacao_new
utProdutos_Cotacao_new TProdutos_Cotacao_new: FCd_Cotacao FCd_Produto FNo_Produto FPeso FQuantidade FNreg FSequencia FQtd_Registro
utProdutos_Cotacao_new TListaProdutos_Cotacao_new: FListaProdutos_Cotacao_new:TProdutos_Cotacao_new
utNrSerie_Cotacao_new TNrSerie_Cotacao_new: FCd_Produto FNr_Serie FNr_Serie_For FPeso FQtd_Registro
utNrSerie_Cotacao_new TListaNrSerie_Cotacao_new: FListaNrSerie_Cotacao_new:TNrSerie_Cotacao_new
utSincronizaConfSaida TSincronizaConfSaidaCotacao: FCd_Cotacao FCd_Operador FItensCotacao:TSincronizaConfSaidaProduto
utSincronizaConfSaida TSincronizaConfSaidaProduto: FNreg FSequencia FCd_Produto FPeso FNumerosSerie:TSincronizaConfSaidaNumeros
utSincronizaConfSaida TSincronizaConfSaidaNumeros: FCd_Numero_serie
utSincronizaConfSaida TListaSincronizaConfSaida: FListaSincronizaConfSaida:TSincronizaConfSaidaCotacao
utColetaProdutoCliente TColetaProdutoCliente: FCd_Produto FCd_Cliente FAo_Contrato FQtd_Registro
utColetaProdutoCliente TListaColetaProdutoCliente: FListaColetaProdutoCliente:TColetaProdutoCliente
utItemColetaResiduo TItemColetaResiduo: FCd_Item_Coleta_Residuo FCd_Coleta FCd_Residuo FPeso FDescricao FStatus_Mobile FQtd_Registro
utItemColetaResiduo TListaItemColetaResiduo: FListaItemColetaResiduo:TItemColetaResiduo
utItemColetaReciclado TItemColetaReciclado: FCd_Item_Coleta_Reciclado FCd_Coleta FCd_Produto FNo_Produto FPeso FDs_Unidade FStatus_Mobile FAo_Destruicao FQtd_Registro
utItemColetaReciclado TListaItemColetaReciclado: FListaItemColetaReciclado:TItemColetaReciclado
utColetaConferido TColetaConferido: FCd_Coleta FTipo FConfere_Peso_Nota FFotoColetaConferido:TFotoColetaConferido FItemColetaConferido:TItemColetaConferido FItemColetaRecClass:TItemColetaRecClass FColetaObservacaoReciclado:TColetaObservacaoReciclado FColetaObservacaoResiduo:TColetaObservacaoResiduo
utColetaConferido TFotoColetaConferido: FDt_Foto FFoto FCd_Item_Coleta_Reciclado
utColetaConferido TItemColetaConferido: FCd_Item FStatus
utColetaConferido TItemColetaRecClass: FCd_Item FCd_Coleta_Tipo_Classificacao
utColetaConferido TColetaObservacaoReciclado: FObservacao FDt_Observacao FCd_Operador FCd_Produto FCd_Coleta_Nota_Classificacao FCd_Item_Coleta_Reciclado
utColetaConferido TColetaObservacaoResiduo: FObservacao FDt_Observacao FCd_Operador FCd_Coleta
utColetaConferido TListaColetaConferido: FListaColetaConferido:TColetaConferido
utColeta TColeta: FCd_Coleta FCd_Cliente FNo_Cliente FNo_Empresa FStatus FConfere_Peso_Nota FQtd_Registro
utColeta TListaColeta: FListaColeta:TColeta
utColetaNota TColetaNota: FCd_Coleta_Nota_Classificacao FDescricao FQtd_Registro
utColetaNota TListaColetaNota: FListaColetaNota:TColetaNota
utColetaTipo TColetaTipo: FCd_Coleta_Tipo_Classificacao FDescricao FQtd_Registro
utColetaTipo TListaColetaTipo: FListaColetaTipo:TColetaTipo
utColetaProduto TColetaProduto: FCd_Produto FNo_Produto FQtd_Registro
utColetaProduto TListaColetaProduto: FListaColetaProduto:TColetaProduto
utInventario TInventario: FNr_Inventario FDt_Inventario FCd_Estoque FDescricao FQtd_Registro FItensInventario:TItensInventario
utInventario TItensInventario: FNreg FCd_Produto FCd_Produto_Original FDescricao FQtd_Conferida FDsPlano_Contas FDsEndereco FDsGrupo FDsFabricante
utInventario TListaInventario: FListaInventario:TInventario
utInventario_barra TInventario_barra: FCd_Produto FCd_Produto_Original FDescricao FCodigo_Barra FQuantidade FQtd_Registro
utInventario_barra TListaInventario_barra: FListaInventario_barra:TInventario_barra
utInventario_conferido TInventario_conferido: FNreg FQuantidade FCd_Produto FNr_Inventario
utInventario_conferido TListaInventario_conferido: FListaInventario_conferido:TInventario_conferido
utOrdemServico TOrdemServico: FNreg FTipo FCd_Cotacao FCd_Sequencia FCd_Servico FNo_Servico FCd_Cliente FNo_Cliente FCd_Indice FNo_Indice FQtd_Horas FQtd_Horas_Tratada FObservacao FPlaca FQtd_Registro FImagem_Assinatura FCodigo_Mobile FCd_Numero_Serie FMarca FDefeito FDt_Previsao FNo_Contato FTelefone FEndereco FApropriado_Outro_Operador FOrdemServicoApropriado:TOrdemServicoApropriado FOrdemServicoFoto:TOrdemServicoFoto
utOrdemServico TOrdemServicoApropriado: FCd_Serv_Apro_Orc FCd_Operador FDt_Ini_Prev FDt_Fim_Prev FDt_Ini_Real FDt_Fim_Real FStatus FObservacao_Operador FOrdemServicoHora:TOrdemServicoHora
utOrdemServico TOrdemServicoHora: FCd_Ordem_Servico_Hora FNreg_Mobile FHora_Inicio FHora_Fim FObservacao FLatitude_Ini FLongitude_Ini FLatitude_Fim FLongitude_Fim
utOrdemServico TOrdemServicoFoto: FImagem FDataFoto FLatitude FLongitude
utOrdemServico TListaOrdemServico: FListaOrdemServico:TOrdemServico
utOperadorTecnica TOperadorTecnica: FCd_Operador FNo_Operador FQtd_Registro
utOperadorTecnica TListaOperadorTecnica: FListaOperadorTecnica:TOperadorTecnica
utTransportadora TTransportadora: FCd_Transportadora FNo_Transportadora FNo_Abreviado FSenha FPermite_Designar FQtd_Registro
utTransportadora TListaTransportadora: FListaTransportadora:TTransportadora
utLogistica TLogistica: FCd_Logistica FTipo_Venda FNr_Venda FStatus FTipo FCd_Cliente FNreg_Endereco FCd_Transportadora FCd_Romaneio FNr_Nota FDt_Designacao FObs_Designacao FCd_Retirada FQtd_Registro FLatitude FLongitude FCd_Fornecedor FObs_Entrega FAssinatura_Romaneio FAssinatura_Imagem FDt_Entrega FItensLogistica:TItensLogistica FLogisticaFoto:TLogisticaFoto FVolumeLogistica:TVolumeLogistica
utLogistica TItensLogistica: FNreg_Itens FNreg_Conferencia FCd_Produto FNo_Produto FQuantidade FQuantidade_Original FCd_Item_Logistica
utLogistica TVolumeLogistica: FCd_Volume_Logistica FNr_Volume FCodigo_Barra FVolumeItensLogistica:TVolumeItensLogistica
utLogistica TVolumeItensLogistica: FCd_Volume_Itens_Logistica FCd_Item_Logistica FQuantidade
utLogistica TLogisticaFoto: FFoto FDt_Foto FLatitude FLongitude FTipo_Foto
utLogistica TListaLogistica: FListaLogistica:TLogistica
utLogistica_Ausencia TLogistica_Ausencia: FCd_Logistica FCd_Transportadora FDt_Entrega FObservacao FLatitude FLongitude FLogistica_Ausencia_foto:TLogistica_Ausencia_foto
utLogistica_Ausencia TLogistica_Ausencia_foto: FFoto FDt_Foto FLatitude FLongitude
utLogistica_Ausencia TListaLogistica_Ausencia: FListaLogistica_Ausencia:TLogistica_Ausencia
utFornecedor TFornecedor: FCd_Fornecedor FDs_Fornecedor FEndereco FBairro FCEP FCidade FEstado FTelefone FCelular FQtd_Registro
utFornecedor TListaFornecedor: FListaFornecedor:TFornecedor
utVeiculoTransportadora TVeiculoTransportadora: FCd_Transportadora FNreg_Veiculo FDescricao FQtd_Registro
utVeiculoTransportadora TListaVeiculoTransportadora: FListaVeiculoTransportadora:TVeiculoTransportadora
utKM_Informado TKM_Informado: FCd_Transportadora FNreg_Veiculo FData FKM FFoto
utKM_Informado TListaKM_Informado: FListaKM_Informado:TKM_Informado
utCompra TCompra: FData FCd_Operador FObservacao FItensCompra:TItensCompra
utCompra TItensCompra: FCd_Produto FQtd_Solicitada FCd_Estoque
utCompra TListaCompra: FListaCompra:TCompra
utComanda TComanda: FCd_Comanda FNr_Comanda FQtd_Registro
utComanda TListaComanda: FListaComanda:TComanda
utMesa TMesa: FCd_Local_Rest FDescricao FNr_Local_Rest FQtd_Registro
utMesa TListaMesa: FListaMesa:TMesa
utProdutoComplemento TProdutoComplemento: FCd_Produto_Complemento FCd_Produto FDescricao FValor FQtd_Registro
utProdutoComplemento TListaProdutoComplemento: FListaProdutoComplemento:TProdutoComplemento
utLancamento TLancamento: FCd_Cliente FCd_Comanda FCd_Local_Rest FItensLancamento:TItensLancamento
utLancamento TItensLancamento: FCd_Produto FQtd_Produto FCd_Local_Rest FCd_Operador FObservacao FAo_Cortesia FCd_Operador_Cortesia FItensLancamentoComplemento:TItensLancamentoComplemento
utLancamento TItensLancamentoComplemento: FCd_Produto_Complemento
utLancamento TListaLancamento: FListaLancamento:TLancamento
utProduto_Semana TProduto_Semana: FCd_Produto FDia_Semana FQtd_Registro
utProduto_Semana TListaProduto_Semana: FListaProduto_Semana:TProduto_Semana
utControleClienteComanda TControleClienteComanda: FCd_Cliente FCd_Comanda FNo_Cliente FDinamico1 FDinamico2
utControleClienteComanda TListaControleClienteComanda: FListaControleClienteComanda:TControleClienteComanda
utFechamentoRestaurante TFechamentoRestaurante: FAo_Cobra_Taxa FAo_Cobra_Couvert FQtd_Pessoa FItensFechamentoRestaurante:TItensFechamentoRestaurante
utFechamentoRestaurante TItensFechamentoRestaurante: FCodigo
utFechamentoRestaurante TListaFechamentoRestaurante: FListaFechamentoRestaurante:TFechamentoRestaurante
utFotos TFotos: FScanner FCd_Operador FDt_Foto FNome_Arquivo FFoto FLatitude FLongitude
utFotos TListaFotos: FListaFotos:TFotos
)";

// Every unit with the converters it offers.
constexpr const char* kExpectedConverters = R"(
utOperador: OperadorToJSON
utModulo: ModuloToJSON
utDadosBasico: DadosBasicoToJSON
utParametro: ParametroToJSON
utCliente: ClienteToJSON
utProduto: ProdutoToJSON
utContratoProduto: ContratoProdutoToJSON
utPagamento: PagamentoToJSON
utPedido: JSONToPedido
utServico: ServicoToJSON
utDinamico: DinamicoToJSON
utEscalonado: EscalonadoToJSON
utHistorico_Pedido: Historico_PedidoToJSON
utEstoque: EstoqueToJSON
utTabela_Preco: Tabela_PrecoToJSON
utGrupo_Produto: Grupo_ProdutoToJSON
utImagem_Produto: Imagem_ProdutoToJSON
utHistorico_Itens: Historico_ItensToJSON
utStatusCancela: StatusCancelaToJSON
utEspelho_Entrada: Espelho_EntradaToJSON
utEspelho_Preenchido: JSONToEspelho_Preenchido
utCodigo_Barra: Codigo_BarraToJSON
utCotacao_new: Cotacao_newToJSON
utProdutos_Cotacao_new: Produtos_Cotacao_newToJSON
utNrSerie_Cotacao_new: NrSerie_Cotacao_newToJSON
utSincronizaConfSaida: JSONToSincronizaConfSaida
utColetaProdutoCliente: ColetaProdutoClienteToJSON
utItemColetaResiduo: ItemColetaResiduoToJSON
utItemColetaReciclado: ItemColetaRecicladoToJSON
utColetaConferido: JSONToColetaConferido
utColeta: ColetaToJSON
utColetaNota: ColetaNotaToJSON
utColetaTipo: ColetaTipoToJSON
utColetaProduto: ColetaProdutoToJSON
utInventario: InventarioToJSON
utInventario_barra: Inventario_barraToJSON
utInventario_conferido: JSONToInventario_conferido
utOrdemServico: OrdemServicoToJSON JSONToOrdemServico
utOperadorTecnica: OperadorTecnicaToJSON
utTransportadora: TransportadoraToJSON
utLogistica: LogisticaToJSON JSONToLogistica
utLogistica_Ausencia: JSONToLogistica_Ausencia
utFornecedor: FornecedorToJSON
utVeiculoTransportadora: VeiculoTransportadoraToJSON
utKM_Informado: JSONToKM_Informado
utCompra: JSONToCompra
utComanda: ComandaToJSON
utMesa: MesaToJSON
utProdutoComplemento: ProdutoComplementoToJSON
utLancamento: JSONToLancamento
utProduto_Semana: Produto_SemanaToJSON
utControleClienteComanda: JSONToControleClienteComanda
utFechamentoRestaurante: JSONToFechamentoRestaurante
utFotos: JSONToFotos
)";

// Splits on whitespace. For a converter line, the first word is the unit with its colon and the
// rest are converter names: "utLogistica: LogisticaToJSON JSONToLogistica" gives three words.
std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// Keeps non-empty lines only, so the newlines just inside each raw literal add no entries and line
// i lines up with table entry i.
std::vector<std::string> Lines(const char* text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string l; std::getline(in, l);)
    if (!l.empty()) out.push_back(l);
  return out;
}

// Renders a class in kExpectedClasses notation: unit, class name and a colon, then each field in
// table order, with ":" and the element class name appended for array fields. TListaCompra gives
// "utCompra TListaCompra: FListaCompra:TCompra". Any renamed, reordered, added or dropped field,
// or any changed element class, alters the string.
std::string Describe(const transfer::ClassDef& c) {
  std::string out = std::string(c.unit) + " " + std::string(c.name) + ":";
  for (const auto& f : c.fields) {
    out += " " + std::string(f.name);
    if (f.kind == transfer::FieldKind::Array) out += ":" + std::string(transfer::ClassDefOf(f.element).name);
  }
  return out;
}

// Order matters, not only membership: entry i must render as line i. Each class's type must be its
// unit and name joined by a dot, such as "utCompra.TCompra", the string an envelope's "type"
// carries.
TEST(TransferSchema, ClassTableReadsBackInDeclarationOrder) {
  const auto expected = Lines(kExpectedClasses);
  const auto classes = transfer::Classes();
  // Checks the literal itself first, so a blank or merged line in the expected text fails here
  // instead of shifting every later comparison.
  ASSERT_EQ(expected.size(), 138u);
  ASSERT_EQ(classes.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    // The index in the message locates the first class that differs.
    EXPECT_EQ(Describe(classes[i]), expected[i]) << "class #" << i;
    EXPECT_EQ(classes[i].type, std::string(classes[i].unit) + "." + std::string(classes[i].name));
  }
}

// Stripping the colon and the two-letter "ut" prefix from a unit gives x. The unit's list class
// must then be TLista + x in that same unit, with a single array field FLista + x. For
// "utCompra:", x is "Compra", so the list is TListaCompra holding FListaCompra.
TEST(TransferSchema, UnitsOfferTheirConvertersAndListClasses) {
  const auto expected = Lines(kExpectedConverters);
  const auto units = transfer::Units();
  // Same guard as for the class table: one expected line per unit.
  ASSERT_EQ(expected.size(), 54u);
  ASSERT_EQ(units.size(), expected.size());
  for (std::size_t i = 0; i < units.size(); ++i) {
    const auto w = Words(expected[i]);
    // Assumes the first word ends with the colon, which is dropped to get the unit name.
    const std::string unit = w[0].substr(0, w[0].size() - 1);
    const std::string x = unit.substr(2);
    EXPECT_EQ(units[i].name, unit);
    const auto& list = transfer::ClassDefOf(units[i].list);
    EXPECT_EQ(list.name, "TLista" + x);
    EXPECT_EQ(list.unit, unit);
    // An ASSERT, because the next line reads fields[0] and must not run on an empty field list.
    ASSERT_EQ(list.fields.size(), 1u) << unit;
    EXPECT_EQ(list.fields[0].name, "FLista" + x);
    EXPECT_EQ(list.fields[0].kind, transfer::FieldKind::Array);

    std::vector<std::string> offered;
    // Converters come from the unit's direction: anything but FromJson offers xToJSON, and
    // anything but ToJson offers JSONTox. A unit such as utOrdemServico offers both, and its
    // expected line must list the ToJSON converter first.
    if (units[i].direction != transfer::Direction::FromJson) offered.push_back(x + "ToJSON");
    if (units[i].direction != transfer::Direction::ToJson) offered.push_back("JSONTo" + x);
    EXPECT_EQ(offered, std::vector<std::string>(w.begin() + 1, w.end())) << unit;
  }
}

// ClassByType matches the whole type exactly: case counts, spaces are not trimmed, and unit and
// class must agree. A bare class name, a unit with only its dot, a near miss such as TClientes and
// the empty string all give ClassId::None.
TEST(TransferSchema, TypeNamesResolveToTheirClass) {
  for (const auto& c : transfer::Classes()) EXPECT_EQ(transfer::ClassByType(c.type), c.id);
  for (const char* wrong : {"", "TCliente", "utCliente.", "utCliente.TClientes", "utPedido.TCliente",
                            "UTCLIENTE.TCLIENTE", "utCliente.TCliente "})
    EXPECT_EQ(transfer::ClassByType(wrong), ClassId::None) << wrong;
}

// FieldIndex finds a field by its exact, case-sensitive name within one class. It gives
// std::nullopt when that class lacks the field, even if another class has one by that name.
// TCliente's FQtd_Registro is its twelfth field, index 11.
TEST(TransferSchema, FieldsAreFoundByNameForGenericCode) {
  EXPECT_EQ(transfer::FieldIndex(ClassId::TCliente, "FQtd_Registro"), transfer::TCliente::FQtd_Registro.index);
  EXPECT_EQ(transfer::FieldIndex(ClassId::TCliente, "FQTD_REGISTRO"), std::nullopt);
  EXPECT_EQ(transfer::FieldIndex(ClassId::TParametro, "FQtd_Registro"), std::nullopt);
}

// The field constants are constexpr, so these static_asserts fail the build, not the run. Index is
// the zero-based declaration position: FContatoCliente is TCliente's fifteenth field, index 14. An
// array constant carries its element class, which for TEscalonadoItens is the class itself.
// FieldCount is 27 for TOrdemServico.
TEST(TransferSchema, FieldConstantsNameTheirClassAndPosition) {
  static_assert(transfer::TCliente::FCd_Cliente.index == 0);
  static_assert(transfer::TCliente::FContatoCliente.index == 14);
  static_assert(transfer::TCliente::FContatoCliente.element == ClassId::TContatoCliente);
  static_assert(transfer::TEscalonadoItens::FEscalonadoItens.element == ClassId::TEscalonadoItens);
  static_assert(transfer::TOrdemServico::FieldCount == 27);
  // The index from a constant reaches the same entry in the runtime field table, which carries the
  // expected name.
  EXPECT_EQ(transfer::ClassDefOf(ClassId::TLogistica).fields[transfer::TLogistica::FVolumeLogistica.index].name,
            "FVolumeLogistica");
}

}  // namespace
