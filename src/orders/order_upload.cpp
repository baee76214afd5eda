// SincronizarPedido: quotations, counter sales, service controls and budgets drawn up on a device,
// created or updated in the ERP through its procedures, in one transaction per call.
#include <optional>
#include <string>

#include "db/query.h"
#include "db/sql_text.h"
#include "db/stored_proc.h"
#include "orders/orders.h"
#include "session/methods.h"
#include "transfer/converters.h"
#include "uploads/upload.h"

namespace orders {

// RegisterOrderMethods calls this and RegisterQuotationPdf after publishing SincronizarPedido, so
// that one registration call publishes all three methods.
void RegisterOrderCancel(rpc::Registry& registry);
void RegisterQuotationPdf(rpc::Registry& registry);

namespace {

namespace TPedido = transfer::TPedido;
namespace TItensPedido = transfer::TItensPedido;
namespace TItensPedidoServico = transfer::TItensPedidoServico;
using uploads::Present;

// What each document type names: its label, its payment statements, its surcharge table and tax kinds.
struct DocumentType {
  // One-letter code that TypeOf matches exactly against FTipo_Pedido. It is also passed as the
  // type argument to the line, deletion, instalment and closing procedures.
  std::string_view tipo;
  // Label used in log lines, in the success message of Work, in the RequireDocument error and in
  // the header observation written by NewHeader.
  std::string_view vSistema;
  std::string_view paymentUpdate;  // up to the form; then "<spaces>,CD_TIPO_PAGTO = " and the key
  std::string_view paymentUpdateTail;
  // Prefix of the log line written before the payment update of an existing document that is not
  // in status "E".
  std::string_view paymentLog;
  // Ends with the key comparison, so Document appends only the quoted code. Its columns feed
  // P_GERA_VENCIMENTO.
  std::string_view paymentSelect;
  // Third argument of P_ATUALIZA_GRADE_ACRESCIMO.
  std::string_view surchargeTable;
  // Each kind is passed in turn to P_CALCULA_IMPOSTO. The counter sale has one kind; the other
  // three types have two.
  std::vector<std::string_view> taxKinds;
  std::string_view table;  // the document's table and key column
  std::string_view key;
};

// The function-local static is built once, on first use, and then shared. The four tipo codes are
// distinct, so TypeOf finds at most one entry.
const std::vector<DocumentType>& DocumentTypes() {
  static const std::vector<DocumentType> types{
      {"C",
       "Cotação",
       " UPDATE COTACAO SET CD_FORMA_PAGTO = ",
       "                    ,CD_TIPO_PAGTO = ",
       "Atualizando forma e tipo de pagamento da cotação: ",
       "SELECT C.CD_FORMA_PAGTO,        C.CD_TIPO_PAGTO,        F.ENTRADA,        C.CD_TRANSPORTADORA,        "
       "C.VL_FRETE,        TO_CHAR(SYSDATE + F.ENTRADA, 'DD/MM/RRRR') DT_ENTRADA   FROM COTACAO C INNER JOIN "
       "FORMAS_DE_PAGAMENTO F ON C.CD_FORMA_PAGTO = F.CD_FORMA_PAGTO  WHERE C.CD_COTACAO = ",
       "COTACAO",
       {"COTACAO-P", "COTACAO-S"},
       "COTACAO",
       "CD_COTACAO"},
      {"V",
       "Venda Balcão",
       " UPDATE VENDAS_BALCAO SET CD_FORMA_PAGTO = ",
       "                          ,CD_TIPO_PAGTO = ",
       "Atualizando forma e tipo de pagamento da venda: ",
       "SELECT C.CD_FORMA_PAGTO,        C.CD_TIPO_PAGTO,        F.ENTRADA,        C.CD_TRANSPORTADORA,        "
       "C.VL_FRETE,        TO_CHAR(SYSDATE + F.ENTRADA, 'DD/MM/RRRR') DT_ENTRADA   FROM VENDAS_BALCAO C INNER JOIN "
       "FORMAS_DE_PAGAMENTO F ON C.CD_FORMA_PAGTO = F.CD_FORMA_PAGTO  WHERE C.NR_VENDA = ",
       "VENDA_BALCAO",
       {"VENDAS BALCAO"},
       "VENDAS_BALCAO",
       "NR_VENDA"},
      {"S",
       "Ctrl. Serviço",
       " UPDATE COTACAO_NEW SET CD_FORMA_PAGTO = ",
       "                    ,CD_TIPO_PAGTO = ",
       "Atualizando forma e tipo de pagamento do ctrl. Serviço: ",
       "SELECT C.CD_FORMA_PAGTO,        C.CD_TIPO_PAGTO,        F.ENTRADA,        C.CD_TRANSPORTADORA,        "
       "C.VL_FRETE,        TO_CHAR(SYSDATE + F.ENTRADA, 'DD/MM/RRRR') DT_ENTRADA   FROM COTACAO_NEW C INNER JOIN "
       "FORMAS_DE_PAGAMENTO F ON C.CD_FORMA_PAGTO = F.CD_FORMA_PAGTO  WHERE C.CD_COTACAO = ",
       "COTACAO_NEW",
       {"COTACAO_NEW-P", "COTACAO_NEW-S"},
       "COTACAO_NEW",
       "CD_COTACAO"},
      {"O",
       "Orçamento",
       " UPDATE ORCAMENTO SET CD_FORMA_PAGTO = ",
       "                     ,CD_TIPO_PAGTO = ",
       "Atualizando forma e tipo de pagamento do orçamento: ",
       "SELECT C.CD_FORMA_PAGTO,        C.CD_TIPO_PAGTO,        F.ENTRADA,        C.CD_TRANSPORTADORA,        "
       "C.VL_FRETE,        TO_CHAR(SYSDATE + F.ENTRADA, 'DD/MM/RRRR') DT_ENTRADA   FROM ORCAMENTO C INNER JOIN "
       "FORMAS_DE_PAGAMENTO F ON C.CD_FORMA_PAGTO = F.CD_FORMA_PAGTO  WHERE C.CD_ORCAMENTO = ",
       "ORCAMENTO",
       {"ORCAMENTO-P", "ORCAMENTO-S"},
       "ORCAMENTO",
       "CD_ORCAMENTO"},
  };
  return types;
}

// Every statement and procedure is keyed by these four types; another type would reach none of them
// and is refused as bad input.
const DocumentType& TypeOf(const std::string& tipo) {
  // The comparison is exact and case-sensitive, so "c" is refused just like any unknown letter.
  for (const DocumentType& type : DocumentTypes())
    if (type.tipo == tipo) return type;
  throw std::runtime_error("Tipo de pedido inválido: \"" + tipo + "\"");
}

// Both payment values go through db::QuotedStr, and so does the code in the WHERE clause. The
// spaces in paymentUpdateTail only pad the SQL text.
std::string PaymentUpdate(const DocumentType& type, const transfer::Record& pedido, const std::string& vCodCotacao) {
  return std::string(type.paymentUpdate) + db::QuotedStr(pedido.Get(TPedido::FCd_Forma_Pagto)) +
         std::string(type.paymentUpdateTail) + db::QuotedStr(pedido.Get(TPedido::FCd_Tipo_Pagto)) + " WHERE " +
         std::string(type.key) + " = " + db::QuotedStr(vCodCotacao);
}

// An update that touched no row names a document the ERP does not have: its lines, taxes and
// instalments would be written for nothing and the device would drop an order never stored.
void RequireDocument(const DocumentType& type, const std::string& vCodCotacao, std::int64_t rowsTouched) {
  // Zero is the only count refused; a count of two or more passes.
  if (rowsTouched == 0)
    throw std::runtime_error(std::string(type.vSistema) + " " + vCodCotacao + " não existe no ERP; nada foi gravado.");
}

// FVl_Total with a decimal point, read by the Brazilian settings; empty is 0.
db::Value Total(std::string text) {
  if (text.empty()) return db::Value::Integer(0);
  for (char& c : text)
    if (c == '.') c = ',';
  db::Value value;
  if (!db::Value::TryNumber(text, value)) throw db::Error("'" + text + "' is not a valid floating point value");
  return value;
}

// "0" from the device means no contract and is sent as a default db::Value instead of text. Any
// other string, empty included, is sent as text.
db::Value Contract(const std::string& cdContrato) {
  return cdContrato == "0" ? db::Value() : db::Value::Text(cdContrato);
}

// Prepare must run before Work, because Document dereferences the optional procedures that only
// Prepare fills. The four string fields carry from one document to the next within one call.
// vCodEmpresa_ is set only by NewHeader, so an existing document uses whatever the last NewHeader
// of this object stored, or empty.
class PedidoUpload final : public uploads::Upload {
 public:
  void Prepare(uploads::Context& context) override {
    db::Connection& connection = context.connection();
    // Each of the eight procedures is built on the call's connection and prepared once by name.
    // Every document and line then reuses it by setting its parameters by position.
    for (auto [proc, name] : {std::pair{&geraPedido_, "PCK_GESTAO_WEB.P_GERA_PEDIDO"},
                              {&geraItens_, "PCK_GESTAO_WEB.P_GERA_ITENS_PEDIDO"},
                              {&geraServicos_, "PCK_GESTAO_WEB.P_GERA_ITENS_SERVICO"},
                              {&calculaImposto_, "PCK_FISCAL.P_CALCULA_IMPOSTO"},
                              {&excluiItens_, "PCK_GESTAO_WEB.P_EXCLUI_ITENS_PEDIDO"},
                              {&geraVencimento_, "PCK_FINANCEIRO.P_GERA_VENCIMENTO"},
                              {&gradeAcrescimo_, "P_ATUALIZA_GRADE_ACRESCIMO"},
                              {&encerraPedido_, "PCK_GESTAO_WEB.P_ENCERRA_PEDIDO"}}) {
      // emplace replaces any procedure left by an earlier Prepare.
      proc->emplace(connection);
      (*proc)->Prepare(name);
    }
  }

  // Every document in the list is processed, even after one is refused. The success message names
  // the label and code of the last document only; a last budget with code 55 gives "Orçamento: 55
  // gerada com sucesso !".
  uploads::Outcome Work(uploads::Context& context, transfer::List& list) override {
    bool refused = false;
    for (const transfer::Record* pedido : list.items()) {
      Document(context, Present(pedido));
      // vErro_ is written only by NewHeader, so once a header is refused the flag stays set for
      // the rest of the call.
      refused = refused || !vErro_.empty();
    }
    // A refused header rolls the whole call back, whatever follows it: the device keeps every document
    // of the call and sends them again.
    if (refused) return {false, {}};
    return {true, vSistema_ + ": " + vCodCotacao_ + " gerada com sucesso !"};
  }

 private:
  // Steps in order: the header is updated or created; an existing document's lines are deleted,
  // then product and service lines are written; then come the surcharge grid, taxes, header totals
  // and instalments, and last the optional close.
  void Document(uploads::Context& context, const transfer::Record& pedido) {
    const std::string& tipo = pedido.Get(TPedido::FTipo_Pedido);
    const DocumentType& type = TypeOf(tipo);
    vSistema_ = std::string(type.vSistema);
    // A non-empty FCodigo_Gestao names a document the ERP already has. An empty one makes
    // NewHeader create a document.
    const bool existing = !pedido.Get(TPedido::FCodigo_Gestao).empty();
    db::Query& QAux = context.module().QAux;
    if (existing) {
      vCodCotacao_ = pedido.Get(TPedido::FCodigo_Gestao);
      context.Log("Atualizando " + vSistema_ + ": " + vCodCotacao_);
      // For any status other than "E", only the payment form and type change on the existing
      // header.
      if (pedido.Get(TPedido::FStatus) != "E") {
        QAux.Close();
        context.Log(std::string(type.paymentLog) + vCodCotacao_);
        RequireDocument(type, vCodCotacao_, QAux.Execute(PaymentUpdate(type, pedido, vCodCotacao_)));
      } else if (tipo == "C") {
        QAux.Close();
        RequireDocument(
            type, vCodCotacao_,
            QAux.Execute(
                "UPDATE COTACAO SET CD_STATUS = F_VERIFICA_PARAMETRO('CD_STATUS_COTACAO_MOBILE')                 "
                "    ,CD_FORMA_PAGTO = " +
                db::QuotedStr(pedido.Get(TPedido::FCd_Forma_Pagto)) +
                "                    ,CD_TIPO_PAGTO = " + db::QuotedStr(pedido.Get(TPedido::FCd_Tipo_Pagto)) +
                " WHERE CD_COTACAO = " + db::QuotedStr(vCodCotacao_)));
        context.Log("Atualizando status da cotação: " + vCodCotacao_);
        // Unlike the procedures prepared in Prepare, this notice procedure is built and prepared
        // afresh on each call.
        db::StoredProc aviso(context.connection());
        aviso.Prepare("PCK_MOBILE.P_ENVIA_MENSAGEM_AVISO_MOBILE");
        aviso.SetText(0, vCodCotacao_);
        aviso.SetText(1, pedido.Get(TPedido::FCd_Operador));
        aviso.SetText(2, "A PROPOSTA número " + vCodCotacao_ + " se tornou um PEDIDO e foi enviado via VIMO Mobile");
        aviso.SetText(3, "C");
        aviso.SetText(4, "CD_OPERADOR_MOBILE_AVISO");
        aviso.SetText(5, pedido.Get(TPedido::FCd_Cliente));
        aviso.Execute();
      } else {
        // Nothing of the header changes here, but the lines are written for it all the same.
        QAux.Close();
        // The count gives RequireDocument zero for an unknown code, as the row count of an update
        // does in the other branches.
        QAux.Open("SELECT COUNT(*) N FROM " + std::string(type.table) + " WHERE " + std::string(type.key) + " = " +
                  db::QuotedStr(vCodCotacao_));
        RequireDocument(type, vCodCotacao_, db::AsInteger(QAux.Field("N")));
      }
    } else {
      NewHeader(context, pedido);
    }
    // A refused new header stops here, so no lines, taxes or instalments are written under an
    // empty code.
    if (!vErro_.empty()) return;

    // Deleting the stored lines first makes resent lines replace the old ones instead of adding to
    // them. The code here is FCodigo_Gestao, which equals vCodCotacao_ in this branch.
    if (existing) {
      excluiItens_->SetText(0, tipo);
      excluiItens_->SetText(1, pedido.Get(TPedido::FCodigo_Gestao));
      excluiItens_->SetInteger(2, 0);
      excluiItens_->Execute();
    }
    // Errors on single lines are only logged. They leave vErro_ untouched, so they never refuse
    // the call.
    for (const transfer::Record* item : pedido.items(TPedido::FItensPedido)) ProductLine(context, tipo, Present(item));
    for (const transfer::Record* item : pedido.items(TPedido::FItensPedidoServico))
      ServiceLine(context, tipo, Present(item));

    // The grid and the taxes run only after every line of the document has been written.
    gradeAcrescimo_->SetText(0, vCodCotacao_);
    gradeAcrescimo_->SetInteger(1, 0);
    gradeAcrescimo_->SetText(2, std::string(type.surchargeTable));
    gradeAcrescimo_->SetText(3, vCodEmpresa_);
    gradeAcrescimo_->Execute();
    for (std::string_view kind : type.taxKinds) CalculaImposto(kind, vCodCotacao_, vCodEmpresa_);

    // The code is the device's receipt: the frame gives it only to a committed call.
    context.SetOut("vCodigoRetorno", db::AsInteger(db::Value::Text(vCodCotacao_)));
    // Per its declaration, an "S" document's totals are left unchanged here.
    AtualizaValoresTabelas(context.connection(), tipo, vCodCotacao_);

    QAux.Close();
    // The select inner-joins FORMAS_DE_PAGAMENTO, so a form missing from that table yields no row
    // and no instalments.
    QAux.Open(std::string(type.paymentSelect) + db::QuotedStr(vCodCotacao_));
    if (QAux.rowCount() > 0) {
      // Only the first row is read. DT_ENTRADA is today plus ENTRADA days, formatted DD/MM/RRRR by
      // the select.
      geraVencimento_->SetInteger(0, db::AsInteger(QAux.Field("CD_FORMA_PAGTO")));
      geraVencimento_->SetInteger(1, db::AsInteger(QAux.Field("CD_TIPO_PAGTO")));
      geraVencimento_->SetText(2, QAux.row(0).Text("DT_ENTRADA"));
      geraVencimento_->SetText(3, QAux.row(0).Text("CD_TRANSPORTADORA"));
      geraVencimento_->SetFloat(4, db::AsFloat(QAux.Field("VL_FRETE")));
      geraVencimento_->SetText(5, vCodCotacao_);
      geraVencimento_->SetInteger(6, 0);
      geraVencimento_->SetText(7, tipo);
      geraVencimento_->Execute();
    }

    // Closing needs both FEncerrarPedido "S" and status "E"; either flag alone leaves the document
    // open.
    if (pedido.Get(TPedido::FEncerrarPedido) == "S" && pedido.Get(TPedido::FStatus) == "E") {
      encerraPedido_->SetText(0, tipo);
      encerraPedido_->SetText(1, vCodCotacao_);
      encerraPedido_->SetInteger(2, 0);
      encerraPedido_->Execute();
    }
  }

  // Parameters are set by position. After Execute, position 13 is read back as the new code and
  // position 14 as the error text.
  void NewHeader(uploads::Context& context, const transfer::Record& pedido) {
    db::Query lookup(context.connection());
    lookup.Open(
        " SELECT E.ID    FROM ESTOQUE E,         OPERADOR O   WHERE E.CD_ESTOQUE = O.CD_ESTOQUE     AND O.CD_OPERADOR "
        "= " +
        db::QuotedStr(pedido.Get(TPedido::FCd_Operador)));
    // An operator whose stock has no row leaves vCodEmpresa_ empty. That empty value then reaches
    // the header, the surcharge grid and the tax calls.
    vCodEmpresa_ = lookup.rowCount() > 0 ? lookup.row(0).Text("ID") : std::string();

    const std::string& observacao = pedido.Get(TPedido::FObservacao);
    db::StoredProc& p = *geraPedido_;
    p.SetText(0, pedido.Get(TPedido::FTipo_Pedido));
    p.SetText(1, pedido.Get(TPedido::FCd_Cliente));
    // The label with a fixed suffix, followed by " - " and the device's observation only when that
    // observation is non-empty.
    p.SetText(2, observacao.empty() ? vSistema_ + " realizada pelo VIMO Mobile"
                                    : vSistema_ + " realizada pelo VIMO Mobile - " + observacao);
    p.SetText(3, vCodEmpresa_);
    p.Set(4, Total(pedido.Get(TPedido::FVl_Total)));
    for (std::size_t position : {5, 6, 7, 9}) p.SetInteger(position, 0);
    for (std::size_t position : {8, 10, 12}) p.SetText(position, "");
    p.SetText(11, pedido.Get(TPedido::FCd_Forma_Pagto));
    p.SetText(15, "0");
    // Status "E" is sent as "M"; any other status, empty included, is sent as "R".
    p.SetText(16, pedido.Get(TPedido::FStatus) == "E" ? "M" : "R");
    p.SetText(17, pedido.Get(TPedido::FCd_Operador));
    p.SetText(19, pedido.Get(TPedido::FDinamico_Cliente));
    p.SetText(20, pedido.Get(TPedido::FDinamico1));
    p.SetText(21, pedido.Get(TPedido::FDinamico2));
    p.SetText(22, pedido.Get(TPedido::FCd_Tipo_Pagto));
    p.SetText(24, pedido.Get(TPedido::FCd_Estoque));
    p.SetText(28, pedido.Get(TPedido::FNr_Documento_Financeiro));
    p.Execute();
    // An empty error means the header was created. Work checks vErro_ after each document to
    // decide whether the call is refused.
    vErro_ = db::RenderForDevice(p.Get(14));
    // Every later step of Document, and the next documents' messages, use this code.
    vCodCotacao_ = db::RenderForDevice(p.Get(13));
    context.Log(vErro_.empty() ? "Gerando " + vSistema_ + ": " + vCodCotacao_
                               : "Erro ao gerar " + vSistema_ + ": " + vErro_);
  }

  // Position 9 is read back after Execute as the line's error text. A failed product is logged and
  // skipped, and the remaining lines go on.
  void ProductLine(uploads::Context& context, const std::string& tipo, const transfer::Record& item) {
    db::StoredProc& p = *geraItens_;
    p.SetText(0, tipo);
    p.SetText(1, vCodCotacao_);
    p.SetText(2, item.Get(TItensPedido::FCd_Produto));
    p.SetText(3, item.Get(TItensPedido::FQtd_Produto));
    p.SetText(4, item.Get(TItensPedido::FVl_Unitario));
    for (std::size_t position : {5, 6, 7, 8}) p.SetInteger(position, 0);
    p.SetText(10, "M");
    p.Set(11, Contract(item.Get(TItensPedido::FCd_Contrato)));
    p.SetText(12, item.Get(TItensPedido::FNreg_Escalonado));
    p.SetText(13, item.Get(TItensPedido::FVl_Unitario_Escalonado));
    p.SetText(14, item.Get(TItensPedido::FObservacao));
    p.SetText(15, item.Get(TItensPedido::FTp_Contrato));
    p.Execute();
    const std::string vErroItem = db::RenderForDevice(p.Get(9));
    if (!vErroItem.empty())
      context.Log("Erro ao inserir produto : " + item.Get(TItensPedido::FCd_Produto) + " - " + vErroItem);
  }

  // A failed service is only logged, like a failed product line.
  void ServiceLine(uploads::Context& context, const std::string& tipo, const transfer::Record& item) {
    db::StoredProc& p = *geraServicos_;
    p.SetText(0, tipo);
    p.SetText(1, vCodCotacao_);
    p.SetText(2, item.Get(TItensPedidoServico::FCd_Servico));
    p.SetText(3, item.Get(TItensPedidoServico::FQtd_Servico));
    p.SetText(4, item.Get(TItensPedidoServico::FVl_Unitario));
    p.Set(5, Contract(item.Get(TItensPedidoServico::FCd_Contrato)));
    p.SetText(6, item.Get(TItensPedidoServico::FObservacao));
    p.SetText(7, item.Get(TItensPedidoServico::FTp_Contrato));
    p.Execute();
    const std::string vErroItem = db::RenderForDevice(p.Get(7));
    if (!vErroItem.empty())
      context.Log("Erro ao inserir serviço : " + item.Get(TItensPedidoServico::FCd_Servico) + " - " + vErroItem);
  }

  // Document calls this once for each tax kind of the type, with the document code and the company
  // ID found by NewHeader.
  void CalculaImposto(std::string_view vTipo, const std::string& vCodigo, const std::string& vID) {
    db::StoredProc& p = *calculaImposto_;
    p.SetText(0, std::string(vTipo));
    p.SetText(1, vCodigo);
    p.SetInteger(2, 0);
    p.SetText(3, vID);
    p.Execute();
  }

  std::string vCodCotacao_, vErro_, vSistema_, vCodEmpresa_;
  // These stay empty until Prepare emplaces them.
  std::optional<db::StoredProc> geraPedido_, geraItens_, geraServicos_, calculaImposto_, excluiItens_, geraVencimento_,
      gradeAcrescimo_, encerraPedido_;
};

// The upload method's name, its start log text, its missing-list message and the class ID of the
// expected list, built once.
const uploads::Description& PedidoDescription() {
  static const uploads::Description description{
      "SincronizarPedido", "Criando variáveis para receber pedido do mobile...", "Lista Pedido não associada!",
      transfer::ClassId::TListaPedido};
  return description;
}

}  // namespace

void RegisterOrderMethods(rpc::Registry& registry) {
  // Each call builds a fresh PedidoUpload, so the codes, error and company fields start empty for
  // every call. Run's result is returned as a boolean.
  uploads::Publish(registry, "SincronizarPedido", [](session::TServerMethods1& module, rpc::Call& call) {
    PedidoUpload upload;
    return rpc::Result::Boolean(uploads::Run(module, call, PedidoDescription(), upload));
  });
  RegisterOrderCancel(registry);
  RegisterQuotationPdf(registry);
}

}  // namespace orders
